/*
 * Captures a record's place, STAT, deletion mark and CLEAR when work begins; lockUnchanged later
 * relocks and compares against that capture so a change from another workstation is refused.
 * withRecordLock wraps single-record writes and restores the caller's current area.
 */
#include "record_guard.h"

#include "kind_codes.h"
#include "money_compare.h"
#include "storage/catalog/opening.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/table/work_areas.h"

namespace wb {

RecordPlace placeOf(const WorkArea& a) { return {a.recno(), a.eof()}; }

void returnTo(WorkArea& a, const RecordPlace& p) {
  // Record 0 is outside every table: the new-record position, even when
  // another workstation appended since.
  a.goTo(p.atEnd ? 0 : p.recno);
}

RecordState recordState(const WorkArea& a) {
  RecordState s;
  s.place = placeOf(a);
  if (a.fieldIndex("STAT") >= 0) s.stat = trim(a.field("STAT").text());
  if (a.fieldIndex("CLEAR") >= 0) s.clear = a.field("CLEAR").number();
  // The new-record position never counts as deleted.
  s.deleted = !a.eof() && a.deleted();
  return s;
}

bool sameState(const RecordState& a, const RecordState& b) {
  // CLEAR is compared at 2 decimals, so 0.004 and 0 count as the same.
  return a.place.atEnd == b.place.atEnd && a.place.recno == b.place.recno && a.stat == b.stat &&
         a.deleted == b.deleted && moneyEqual(a.clear, b.clear);
}

WorkArea& wdataArea() {
  WorkAreas& w = areas();
  w.select(kWdata);
  return w.cur();
}

bool lockUnchanged(WorkArea& a, const RecordState& seen) {
  areas().select(a.number());
  if (!seen.place.atEnd) a.goTo(seen.place.recno);
  // The phantom cannot be locked; a record that vanished counts as changed.
  if (!seen.place.atEnd && !a.eof() && REC_LOCK(0)) {
    if (sameState(recordState(a), seen)) return true;
    a.unlock();
  }
  prompter().alert(th(kMsgChangedElsewhere), th(kTitleSave));
  return false;
}

void withRecordLock(WorkArea& a, const std::function<void()>& change) {
  const int before = areas().current();
  areas().select(a.number());
  // A lock this station already holds is used and left for the caller to release.
  const bool held = a.table().canWrite(a.recno());
  if (!held) REC_LOCK(0);
  change();
  a.commit();
  if (!held) a.unlock();
  areas().select(before);
}

}  // namespace wb
