#include "code_records.h"

#include "code_rules.h"
#include "storage/catalog/opening.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/table/work_areas.h"

namespace wb {

bool writeCodeRecord(bool adding, const FieldValues& fields) {
  WorkAreas& w = areas();
  if (!w.cur().used()) return false;
  if (adding) {
    if (!ADD_REC(0)) return false;
  } else if (w.cur().eof()) {
    return false;
  }
  if (!REC_LOCK(0)) return false;
  // The lock is released whatever happens to the writes, so a failure
  // reported to the error handler never leaves the record locked.
  try {
    for (const auto& [name, value] : fields) w.cur().setField(name, value);
    w.commitAll();
  } catch (...) {
    w.unlockAll();
    throw;
  }
  w.unlockAll();
  return true;
}

bool toggleDeletionMark(bool inUse) {
  WorkAreas& w = areas();
  WorkArea& a = w.cur();
  if (!a.used() || a.eof()) return false;
  const bool marked = a.deleted();
  const char* ask = marked ? kAskUnmark : (inUse ? kAskMarkInUse : kAskMark);
  if (!prompter().noYes(th(ask), th(kTitleConfirm))) return false;
  if (!REC_LOCK(0)) return false;
  bool changed = false;
  try {
    // The lock re-read the record: another workstation may have changed
    // the mark meanwhile, and the question was about the mark it showed.
    if (a.deleted() == marked) {
      changed = true;
      if (marked)
        a.recall();
      else
        a.markDeleted();
    }
    w.commitAll();
  } catch (...) {
    w.unlockAll();
    throw;
  }
  w.unlockAll();
  return changed;
}

}  // namespace wb
