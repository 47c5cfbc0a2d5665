#pragma once
// The commands of the menu "จัดการแฟ้มข้อมูล" besides reindexing: backups
// of the transactions of a date range or of the code tables, the purge of
// a date range, and the restores. Each dialog only collects the dates or
// the name; the work runs in maintenance_core under step notices.

namespace wb {

// `level`: the user's level at the command's rights position.
void FGBACKUP1(int level);
void FGBACKUP2(int level);
void FGDELETE(int level);
void FGRESTORE1(int level);
void FGRESTORE2(int level);

// Variables the dialogs bind (the robot finds the entries by them).
inline constexpr const char* kVarMaintFrom = "dMaintFrom";
inline constexpr const char* kVarMaintTo = "dMaintTo";
inline constexpr const char* kVarMaintName = "cMaintName";

// Titles (UTF-8).
inline constexpr const char* kTitleBackupDialog = "  ทำสำเนาข้อมูลการชั่ง";
inline constexpr const char* kTitlePurgeSummary = "  สรุปผลการลบข้อมูล";
inline constexpr const char* kTitleRestoreSummary = "  สรุปผลการอ่านข้อมูล";

}  // namespace wb
