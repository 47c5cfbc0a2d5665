#pragma once
// Packing and reindexing (FGINDEX's run): each table of the ticked groups,
// in a fixed order, held exclusively while its deleted records are removed
// and its index files are built anew from the catalog's keys.
//
// A pack writes the new table beside the old one, removes the index files,
// renames it over the old one and builds the index files before the table
// is let go: a crash leaves the old table or the new one, at worst without
// index files, which the next opening builds.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/catalog/catalog.h"

namespace wb {

// The four groups of the dialog (LTRUS1 ... LTRUS4).
enum class ReindexGroup { Weighings = 1, Money = 2, Balances = 3, Codes = 4 };
using ReindexGroups = std::array<bool, 4>;  // [group - 1]

struct ReindexEntry {
  ReindexGroup group;
  const TableDef* table;
};
// Every table of the ticked groups in run order: WDATA1-5; MONEY1-4,
// STOCK1, DETAIL1-3, DELLINE; AUDIT, STOCK, APACC, ARACC, ORACC; the
// twelve code tables, then LOGGER (skipped quietly when absent).
std::vector<ReindexEntry> reindexRunList(const ReindexGroups& groups);

enum class FindexResult {
  Done,
  Absent,   // an optional table this installation does not have: nothing said
  Missing,  // "ไม่พบแฟ้ม" + table was shown
  InUse,    // table + "ถูกใช้งานอยู่" was shown; its index files unchanged
  Failed,   // (runReindex only) a run-time error went to the error handler
};

// One table of the run: closes all tables, tells the progress "แฟ้ม " +
// table, opens the table exclusively (waiting at most 5 s), packs it with
// the progress moving per record, builds each index file, closes it,
// writes the audit entry ("FGINDEX", table, records removed) and sounds
// the 800 Hz tone. `removed` (optional) gets the records removed.
// A run-time error during the work goes to the caller; the table is
// closed and keeps old or new content.
FindexResult FINDEX(const TableDef& t, std::uint32_t* removed = nullptr);

struct ReindexOutcome {
  const TableDef* table;
  FindexResult result;
  std::uint32_t removed;
};
// FGINDEX2's run over reindexRunList(groups), hot journals recovered
// first. Tables whose work failed with a run-time error are reported to
// the error handler and the run goes on.
std::vector<ReindexOutcome> runReindex(const ReindexGroups& groups);

// The seconds a table is waited for.
inline constexpr int kMaintenanceWaitSeconds = 5;

// Texts (UTF-8).
inline constexpr const char* kTitleReindexDialog = "  การบำรุงรักษาแฟ้มข้อมูล";
inline constexpr const char* kTitleReindexAlert = "ส่วนบำรุงรักษาแฟ้มข้อมูล";
inline constexpr const char* kMsgReindexMissing = "ไม่พบแฟ้ม";  // + table
inline constexpr const char* kMsgReindexInUse = "ถูกใช้งานอยู่";  // table +
inline constexpr const char* kReindexStatusStart = "ส่วนบำรุงรักษาแฟ้ม";
inline constexpr const char* kReindexStatusTable = "แฟ้ม ";  // + table
inline constexpr const char* kReindexGroupCaptions[4] = {"ข้อมูลบันทึกการชั่ง", "ข้อมูลรับ/จ่าย/ผลิต", "ข้อมูลยอดบัญชีต่างๆ",
                                                         "ข้อมูลตารางรหัสต่างๆ"};
inline constexpr const char* kReindexGroupVars[4] = {"LTRUS1", "LTRUS2", "LTRUS3", "LTRUS4"};
inline constexpr int kReindexToneHertz = 800;
inline constexpr int kClockTickMs = 55;  // one tick of the PC clock, 1/18.2 s

}  // namespace wb
