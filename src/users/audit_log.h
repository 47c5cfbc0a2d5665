#pragma once
// The audit list's work on the audit table, without widgets: opening it as
// the list does, the find, the delimited copy of a date range and the purge
// of a date range. Messages go through prompter(); texts are Windows-874.

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/core/date.h"

namespace wb {

class WorkArea;

// Both ends included.
struct AuditRange {
  Date from = kEmptyDate;
  Date to = kEmptyDate;
  bool contains(Date d) const { return d != kEmptyDate && d >= from && d <= to; }
  // "dd/mm/yyyy-dd/mm/yyyy"
  std::string text() const;
};

// Opens the audit table from CDRV2 under the alias "Audit" with its index
// (rebuilt when exclusive), as OPEN does: false, with OPEN's message shown,
// when it cannot be had.
bool openAuditLog(bool exclusive);

// What the find searches in an entry: DATE as dd/mm/yyyy, then TIME,
// TICKET, STAFF, DESCRIP, OLDDATA, NEWDATA as stored, upper-cased.
std::string auditEntryText(const WorkArea& a);

// On the audit area (made current): from the entry after the current one,
// the first whose text contains `text` (trimmed, upper-cased); it stays
// current. None up to the end: "ไม่พบข้อมูลตามที่ระบุ !" is shown and the
// starting entry is current again. An empty text moves nothing. The search
// never wraps to the top. True when an entry was found.
bool auditFind(std::string_view text);

// The file a copy writes: `name` with ".TXT" added when it has none.
std::string auditCopyFile(const std::string& name);

// Writes the entries dated within `range`, in index order, to `file` as
// delimited text (written beside and renamed over it). The audit area's
// position is kept. Returns the entries written; raises RuntimeError when
// the file cannot be written (an old file stays whole).
std::uint32_t auditExport(const AuditRange& range, const std::string& file);

// The copy as the list runs it, once the range and the name are known:
// an existing file is only replaced after "Yes" to the overwrite question
// (No the default); then the success or the failure message. Messages name
// the file as auditCopyFile() gives it. True when the file was written.
bool auditCopy(const AuditRange& range, const std::string& name);

enum class AuditPurge {
  Done,          // purged, the audit table open shared again
  InUse,         // not opened exclusively: nothing removed, open shared again
  ReopenFailed,  // the shared reopen failed (OPEN's message shown): no table open
};

// Closes all tables, opens the audit table exclusively and keeps exactly
// the entries dated outside `range` (written beside, renamed over the old
// table, index rebuilt), then writes the purge's own entry (key "AUDITDEL",
// old value the range, new value the number removed, STAFF CUSER) and shows
// "ทำการลบบันทึกข้อมูลการแก้ไขแล้ว !". In every case all tables are closed
// afterwards and the audit table is opened shared again, at its first
// entry. `removed` (optional) gets the number removed.
AuditPurge auditPurge(const AuditRange& range, std::uint32_t* removed = nullptr);

inline constexpr const char* kAuditLogAlias = "Audit";
inline constexpr const char* kAuditLogTable = "Audit";
inline constexpr const char* kAuditLogKey = "dtos(date)+time";
inline constexpr const char* kAuditLogDisplay = "บันทึกการแก้ไข";

inline constexpr const char* kMsgAuditNotFound = "ไม่พบข้อมูลตามที่ระบุ !";
inline constexpr const char* kTitleAuditFind = "  ส่วนการค้นหาข้อมูลการแก้ไข";
inline constexpr const char* kMsgAuditOverwrite = "บันทึกทับแฟ้ม ";  // + name + " เดิม ?"
inline constexpr const char* kTitleAuditOverwrite = "  ส่วนการบันทึกการแก้ไข";
inline constexpr const char* kMsgAuditCopied = "ทำสำเนาบันทึกการแก้ไขแล้ว !";
inline constexpr const char* kMsgAuditCopyFailed = "ไม่สามารถบันทึกแฟ้ม ";  // + name + " ได้"
inline constexpr const char* kTitleAuditCopy = "  ส่วนทำสำเนาบันทึกการแก้ไข";
inline constexpr const char* kMsgAuditPurged = "ทำการลบบันทึกข้อมูลการแก้ไขแล้ว !";
inline constexpr const char* kTitleAuditPurge = "  ส่วนลบบันทึกการแก้ไข";
inline constexpr const char* kAuditPurgeKey = "AUDITDEL";
inline constexpr const char* kAuditPurgeDescription = "ลบบันทึกการแก้ไข";

}  // namespace wb
