#pragma once
// The restore (FGRESTORE): a transaction backup merged into the live
// tables, or the code tables copied back.
//
// Merge rules: a backup record is added only when neither its key
// (DTOS(DAYIN)+TMIN+TICKET, DTOS(DATE)+TICKET, INDENT+RECORD) nor its
// number (TICKET; lines RECORD) is in the live table, marked or not; a
// live record is never changed and a mark never removed. Backup fields
// are taken by name, missing ones blank; a field of another type or a
// value too wide for the live field refuses the table before anything is
// added. Records are committed in small all-or-nothing units, so a rerun
// completes a restore that was cut short. Before the merge each running
// number series of the table is raised to the highest backup number + 1,
// so no workstation takes a number that the backup still brings.
//
// Code tables are restored only while held exclusively (5 s); the live
// files are first copied to CDRV3 "PRE-RESTORE-yyyymmdd-hhmmss/". The new
// table is written beside the old, its index file removed, renamed over
// it, and the index built. CONSEC keeps each series at the larger of the
// live and the restored number. EMPLOYEE is restored only by a user with
// level 6 at position 20 and only from a backup giving that user level 6
// there.

#include <string>
#include <string_view>
#include <vector>

#include "step_outcome.h"
#include "table_sets.h"

namespace wb {

// One table: count = records added, kept = backup records skipped.
// Writes the audit entry ("FGRESTORE").
StepOutcome RESTLOOP(const TransactionTable& t, std::string_view backupName);
// The thirteen tables of backup `name`, each under its step notice; hot
// journals are recovered first. No steps for a name backupNameProblem refuses.
std::vector<StepOutcome> restoreTransactions(std::string_view name);

// The twelve code tables from CDRV3 (each replacing the live table after
// Yes to the overwrite question). `preRestoreFolder` (optional) gets the
// folder the live files were copied to.
std::vector<StepOutcome> restoreCodeTables(std::string* preRestoreFolder = nullptr);

// Raises CSNO of series `code` to at least `next` under its record lock;
// false when the series or the table cannot be had.
bool raiseRunningNumber(std::string_view code, double next);

// Texts (UTF-8).
inline constexpr const char* kTitleRestoreDialog = "  อ่านข้อมูลการชั่ง";
inline constexpr const char* kTitleRestoreTransactions = "  ส่วนอ่านข้อมูลการทำงาน";
inline constexpr const char* kTitleRestoreCodes = "  ส่วนอ่านข้อมูลตารางรหัส";
inline constexpr const char* kTitleRestoreMissing = "  ส่วนการอ่านแฟ้นสำเนาข้อมูล";
inline constexpr const char* kTitleRestoreOpen = "  ส่วนการอ่านข้อมูล";
inline constexpr const char* kMsgEmployeeAdminOnly = "ตารางรหัสพนักงานอ่านกลับได้เฉพาะผู้ดูแลระบบ";
inline constexpr const char* kPreRestorePrefix = "PRE-RESTORE-";
// The rights position whose level 6 marks the administrator.
inline constexpr int kAdministratorPosition = 20;

}  // namespace wb
