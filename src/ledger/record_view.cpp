/*
 * Holds one installable record view, falling back to a default view when none is set.
 */
#include "record_view.h"

namespace wb {

namespace {

RecordView gSilent;
RecordView* gView = nullptr;

}  // namespace

RecordView& recordView() { return gView ? *gView : gSilent; }

// Returns the previous view so the caller can restore it.
RecordView* setRecordView(RecordView* v) {
  RecordView* old = gView;
  gView = v;
  return old;
}

}  // namespace wb
