#pragma once
// The audit list: the audit entries in a browse, with find, copy to a text
// file, purge and the printed list over a date range. Below level 6 the
// list can only be searched and copied.

#include <optional>
#include <string>

#include "users/audit_log.h"

namespace wb {

// The screen of the menu item "บันทึกการแก้ไข"; `level` is the user's level
// at its rights position.
void AUDITLIST(int level);

// The date-range dialog of copy, purge and print (title Windows-874): both
// dates start as today and must be given; a "from" date after the "to"
// date is refused and the dialog stays. Empty when cancelled.
std::optional<AuditRange> askAuditRange(const std::string& title);

inline constexpr const char* kAuditListTitle = "  บันทึกการแก้ไขข้อมูลการชั่ง";
inline constexpr const char* kTitleRangeCopy = "  สำเนาบันทึกการแก้ไข";
inline constexpr const char* kTitleRangePurge = "  ลบบันทึกการแก้ไข";
inline constexpr const char* kTitleRangePrint = "  พิมพ์บันทึกการแก้ไข";
inline constexpr const char* kMsgRangeReversed = "วันที่เริ่มต้นต้องไม่เกินวันที่สิ้นสุด";
inline constexpr const char* kMsgPurgeConfirm = "คุณยืนยันการสั่งลบข้อมูลการแก้ไข ?";
inline constexpr const char* kTitlePurgeConfirm = "  คำเตือน !";
inline constexpr const char* kTitleCopyFile = "บันทึกเป็นแฟ้มข้อมูล ?";

// Names the robot and the tour find the controls by.
inline constexpr const char* kAuditBrowseName = "auditBrowse";
inline constexpr const char* kVarAuditSearch = "cAuditSearch";
inline constexpr const char* kVarRangeFrom = "dAuditFrom";
inline constexpr const char* kVarRangeTo = "dAuditTo";

}  // namespace wb
