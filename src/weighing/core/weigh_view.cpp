/*
 * Keeps the current weighing view, falling back to a silent default; setWeighView returns the
 * previous one.
 */
#include "weigh_view.h"

namespace wb {

namespace {

WeighView gSilent;
WeighView* gView = nullptr;

}  // namespace

WeighView& weighView() { return gView ? *gView : gSilent; }

WeighView* setWeighView(WeighView* v) {
  WeighView* old = gView;
  gView = v;
  return old;
}

}  // namespace wb
