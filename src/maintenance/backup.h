#pragma once
// Backups (FGBACKUP): the transactions of a date range to the backup
// folder (CDRV3) under a name of the operator's, with the balance tables
// copied whole beside them; or the twelve code tables copied whole.
//
// Every file is written beside its target and renamed over it when
// complete. A whole-file copy is taken under the table's file lock, so no
// save is half in it. Each step runs under a step notice of the progress
// in force; the steps are independent of each other's success.

#include <string>
#include <string_view>
#include <vector>

#include "step_outcome.h"
#include "table_sets.h"

namespace wb {

// "" when `name` (as typed, blanks trimmed) may name a backup; else the
// message (UTF-8): "ชื่อแฟ้มไม่ถูกต้อง" for anything but 1-7 letters and
// digits or a name whose files would be a balance or code-table copy
// ("APAC" + "C" is APACC).
std::string backupNameProblem(std::string_view name);

// Copies one table: modes 1-3 the records not marked deleted whose date
// field lies in `range` (a target that exists is only replaced after Yes
// to the overwrite question, No the default); mode 4 the whole file under
// its file lock. `source` and `target` are full file names with ".dbf".
StepOutcome BACKLOOP(const std::string& source, const std::string& target, TableMode mode, const DateRange& range);

// The thirteen tables of `range` as CDRV3 + name + suffix, then the four
// balance tables whole, then (when the station has one) the weight log,
// whole, as CDRV3 + "WEIGHT.LOG";
// hot journals are recovered first. Each step writes its audit entry
// ("FGBACKUP"). Nothing is done (no steps) unless backupNameProblem(name)
// is "" and range.from <= range.to.
std::vector<StepOutcome> backupTransactions(std::string_view name, const DateRange& range);
// The twelve code tables from CDRV1 to CDRV3, whole.
std::vector<StepOutcome> backupCodeTables();

// The file of a backup table: CDRV3 + trimmed upper-case name + suffix + ".DBF"
// (an existing file of another letter case is taken).
std::string backupFile(std::string_view name, char suffix);

// Texts (UTF-8).
inline constexpr const char* kTitleBackupTransactions = "  ส่วนทำสำเนาข้อมูลการทำงาน";
inline constexpr const char* kTitleBackupCodes = "  ส่วนทำสำเนาข้อมูลตารางรหัส";
inline constexpr const char* kTitleBackupStep = "  ส่วนการทำสำเนาข้อมูล";
inline constexpr const char* kMsgBackupOverwrite = "เขียนทับแฟ้ม ";  // + target + " ?"
inline constexpr const char* kMsgNoFile = "ไม่พบแฟ้ม ";
inline constexpr const char* kMsgCannotOpenFile = "ไม่สามารถเปิดแฟ้ม ";  // + file + " ได้"
inline constexpr const char* kMsgCannotOpenEnd = " ได้";
inline constexpr const char* kMsgBadBackupName = "ชื่อแฟ้มไม่ถูกต้อง";
inline constexpr const char* kMsgRangeReversedMaint = "วันที่เริ่มต้นต้องไม่เกินวันที่สิ้นสุด";
inline constexpr const char* kCaptionWeightLog = "สมุดบันทึกน้ำหนัก";
inline constexpr int kBackupNameWidth = 7;
inline constexpr int kCueOverwrite = 8;

}  // namespace wb
