#pragma once
// Finding the waiting truck of a plate (GETTRUCK) and the list of trucks
// waiting for weigh-out (GETTABLE), on the weighing table open as "wdata".
//
// A waiting record is one with STAT "1" that does not carry the deletion
// mark; a marked one is never offered for weigh-out. Plates are matched
// exactly, in upper case, over the width of the TRUCK field as the table
// on disk has it (a longer plate is cut as the save would cut it). Among
// several waiting records of one plate the first appended is taken.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/core/date.h"

namespace wb {

// The truck dialog: the plate as typed, or nothing when cancelled.
using PlateAsker = std::function<std::optional<std::string>()>;

// The step a weighing button starts. With `weigh` false: 3 (edit) at once.
// Otherwise asks for the plate and returns 0 (cancelled or empty plate),
// 1 (no waiting record: first weighing) or 2 (the waiting record is now
// current: second weighing). Sets CTRK and CTRUCK, except on 0.
int GETTRUCK(bool weigh, const PlateAsker& askPlate);

// GETTRUCK after its dialog: the search for `plate`.
int findTruck(std::string_view plate);

// A row of the pending-truck list.
struct PendingTruck {
  std::uint32_t recno = 0;
  std::string ticket;
  std::string truck;
  Date dayIn = kEmptyDate;
  std::string timeIn;
  double weightIn = 0;
  bool deleted = false;  // shown in red, cannot be chosen
};

// GETTABLE's data: every record with STAT "1", in plate order. When there
// is none, tells the operator ("ไม่มีข้อมูลรถบรรทุกรอการชั่งออก"). The
// table's order and current record are as before.
std::vector<PendingTruck> GETTABLE();

// A row chosen in the list: CTRK := its plate, true. A row carrying the
// deletion mark cannot be chosen: a beep, false, CTRK unchanged.
bool choosePendingTruck(const PendingTruck& row);

// Texts of the dialog and the list (UTF-8).
inline constexpr const char* kTitleTruckDialog = "  กรุณาระบุทะเบียนรถ";
inline constexpr const char* kMsgNoWaitingTruck = "ไม่มีข้อมูลรถบรรทุกรอการชั่งออก";
inline constexpr const char* kTitleNoWaitingTruck = "  ส่วนบันทึกการชั่งรถบรรทุก";
inline constexpr const char* kMsgPlateMissing = "กรุณาพิมพ์ทะเบียนรถ หรือเลือกจากรายการรถที่รอชั่งออก";
inline constexpr const char* kTitlePendingList = "  รายการรถบรรทุกรอการชั่งออก";

}  // namespace wb
