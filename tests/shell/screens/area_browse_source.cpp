/*
 * Feeds a browse from one work area. reload walks the area from top to end of file in its
 * controlling order and fills recnos_ (row to record number) and rowOf_ (record number to row).
 * rowCount reloads on every call, so the rows include records added since the last call. goToRow
 * moves the area's record pointer, and currentRow maps that pointer back to a row. cellText and
 * rowColours work on a row's record through onRecord, which selects and positions the area and
 * afterwards restores the previous record and current area.
 */
#include "area_browse_source.h"

#include "shell/core/text_helpers.h"
#include "storage/core/error.h"
#include "storage/expr/expr.h"
#include "storage/table/work_areas.h"

namespace wb {

WorkAreaBrowseSource::WorkAreaBrowseSource(int area) : area_(area) { reload(); }

// The Restore guard also runs when fn throws, so a failing expression leaves the caller's area and
// record as they were. A failed goTo inside the destructor is swallowed, because throwing out of a
// destructor during unwinding would terminate.
template <class F>
auto WorkAreaBrowseSource::onRecord(std::uint32_t recno, F&& fn) {
  WorkAreas& w = areas();
  const int before = w.current();
  w.select(area_);
  WorkArea& a = w.cur();
  const std::uint32_t saved = a.recno();
  struct Restore {
    WorkAreas& w;
    WorkArea& a;
    std::uint32_t saved;
    int before;
    ~Restore() {
      try {
        a.goTo(saved);
      } catch (...) {
      }
      w.select(before);
    }
  } restore{w, a, saved, before};
  a.goTo(recno);
  return fn(a);
}

// Rebuilds both maps from scratch; an unused area gives no rows. The record pointer is saved and
// put back, so counting rows does not move the browse's cursor.
void WorkAreaBrowseSource::reload() {
  recnos_.clear();
  rowOf_.clear();
  WorkAreas& w = areas();
  const int before = w.current();
  w.select(area_);
  WorkArea& a = w.cur();
  if (a.used()) {
    const std::uint32_t saved = a.recno();
    a.goTop();
    while (!a.eof()) {
      // Recorded before the push_back, so the row is the index the record number is about to take
      // in recnos_.
      rowOf_[a.recno()] = static_cast<int>(recnos_.size());
      recnos_.push_back(a.recno());
      a.skip(1);
    }
    a.goTo(saved);
  }
  w.select(before);
}

int WorkAreaBrowseSource::rowCount() {
  runGuarded([this] { reload(); return true; }, false, true, true);
  return static_cast<int>(recnos_.size());
}

int WorkAreaBrowseSource::currentRow() {
  WorkArea& a = areas().area(area_);
  // Gives -1 when no record is under the pointer, or when the record was not present at the last
  // reload.
  if (!a.used() || a.eof()) return -1;
  auto it = rowOf_.find(a.recno());
  return it == rowOf_.end() ? -1 : it->second;
}

void WorkAreaBrowseSource::goToRow(int row) {
  // Out-of-range rows are ignored and leave the record pointer where it is.
  if (row < 0 || row >= static_cast<int>(recnos_.size())) return;
  WorkArea& a = areas().area(area_);
  const std::uint32_t recno = recnos_[static_cast<std::size_t>(row)];
  runGuarded([&] { a.goTo(recno); return true; }, false, true, true);
}

std::string WorkAreaBrowseSource::cellText(int row, const ui::BrowseColumn& column, int) {
  if (row < 0 || row >= static_cast<int>(recnos_.size())) return {};
  // A cell whose expression fails shows empty after the error handler.
  return runGuarded(
      [&] {
        return onRecord(recnos_[static_cast<std::size_t>(row)], [&](WorkArea&) {
          Value v = evaluate(column.expression);
          // Text values are shown as they are; any other value is shown in its display form.
          return v.isText() ? v.text() : v.toDisplay();
        });
      },
      std::string(), false, true);
}

ui::RowColours WorkAreaBrowseSource::rowColours(int row) {
  if (row < 0 || row >= static_cast<int>(recnos_.size())) return {};
  const bool deleted = runGuarded(
      [&] { return onRecord(recnos_[static_cast<std::size_t>(row)], [](WorkArea& a) { return a.deleted(); }); },
      false, false, true);
  // The colour depends only on the deleted flag. The second colour is a default-constructed
  // QColor.
  const Rgb rgb = SELCOLOR(deleted);
  return ui::RowColours{QColor(rgb.red, rgb.green, rgb.blue), QColor()};
}

}  // namespace wb
