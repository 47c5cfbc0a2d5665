/*
 * Looks up trucks waiting for their second weighing on the "wdata" table through its plate order
 * (STAT then TRUCK), then returns the table to its working order by day, time in and ticket.
 * findTruck builds its key from the field widths of the open table and leaves the plate in the
 * CTRK and CTRUCK buffers for the screen. GETTABLE saves and restores the table's place around its
 * scan.
 */
#include "truck_search.h"

#include "ledger/record_guard.h"
#include "ledger/record_view.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

constexpr int kPlateOrder = 1;    // STAT+TRUCK
constexpr int kWorkingOrder = 2;  // DTOS(DAYIN)+TMIN+TICKET

// The width as the open table declares it, so keys built here match the padded values stored on
// disk.
std::size_t widthOf(const WorkArea& a, const char* field) {
  return static_cast<std::size_t>(a.fields()[static_cast<std::size_t>(a.fieldIndex(field))].width);
}

// The key of order 1 for a state and a plate.
std::string plateKey(const WorkArea& a, std::string_view stat, std::string_view plate) {
  // Both parts are padded to their field widths so the key compares equal to the stored index key,
  // e.g. STAT of width 1 and TRUCK of width 10 give "1" followed by the plate padded to 10.
  return padRight(stat, widthOf(a, "STAT")) + padRight(plate, widthOf(a, "TRUCK"));
}

std::string keyOfCurrent(const WorkArea& a) { return plateKey(a, a.field("STAT").text(), a.field("TRUCK").text()); }

}  // namespace

int GETTRUCK(bool weigh, const PlateAsker& askPlate) {
  // An empty asker is treated like a cancelled dialog and returns 0.
  if (!weigh) return 3;
  std::optional<std::string> typed = askPlate ? askPlate() : std::nullopt;
  if (!typed) return 0;
  return findTruck(*typed);
}

int findTruck(std::string_view typed) {
  const std::string plate = upper(typed);
  if (trim(plate).empty()) return 0;
  WorkArea& a = wdataArea();
  // Only trailing blanks are cut before padding, so leading blanks stay part of the plate.
  const std::string key = plateKey(a, "1", trimRight(plate));
  a.setOrder(kPlateOrder);
  int result = 1;
  // Equal keys stand in the order of appending; marked records are passed.
  for (a.seek(Value(key)); !a.eof() && keyOfCurrent(a) == key; a.skip(1)) {
    if (!a.deleted()) {
      result = 2;
      break;
    }
  }
  // Back to the working order, the record found staying current.
  a.setOrder(kWorkingOrder);
  // When found, the stored TRUCK text is taken, padded as on disk; otherwise the upper-cased plate
  // as typed. CTRUCK copies it and is redrawn.
  vars().set("CTRK", result == 2 ? a.field("TRUCK").text() : plate);
  vars().set("CTRUCK", vars().get("CTRK"));
  recordView().refreshField("CTRUCK");
  return result;
}

std::vector<PendingTruck> GETTABLE() {
  WorkArea& a = wdataArea();
  const RecordPlace back = placeOf(a);
  const int order = a.order();
  const std::string waiting = padRight("1", widthOf(a, "STAT"));
  std::vector<PendingTruck> rows;
  a.setOrder(kPlateOrder);
  for (a.seek(Value(waiting)); !a.eof() && a.field("STAT").text() == waiting; a.skip(1)) {
    PendingTruck r;
    r.recno = a.recno();
    r.ticket = a.field("TICKET").text();
    r.truck = a.field("TRUCK").text();
    r.dayIn = a.field("DAYIN").dateValue();
    r.timeIn = a.field("TMIN").text();
    r.weightIn = a.field("WIN").number();
    // Marked records are listed too, flagged so choosePendingTruck can refuse them.
    r.deleted = a.deleted();
    rows.push_back(std::move(r));
  }
  a.setOrder(order);
  returnTo(a, back);
  if (rows.empty()) prompter().info(th(kMsgNoWaitingTruck), th(kTitleNoWaitingTruck));
  return rows;
}

bool choosePendingTruck(const PendingTruck& row) {
  if (row.deleted) {
    prompter().beep();
    return false;
  }
  vars().set("CTRK", row.truck);
  return true;
}

}  // namespace wb
