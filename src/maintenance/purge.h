#pragma once
// The purge of a date range (FGDELETE): from each of the thirteen
// transaction tables, held exclusively, the records of the range are
// removed for good, except waiting weighings (STAT "1") and open items
// (ACCOUNT blank, DRCR - CLEAR not 0) that are not marked deleted. Records
// outside the range stay as they are, marks included.
//
// The kept records are written beside the table, its index files removed,
// the new table renamed over the old and its index files built before it
// is let go: a crash leaves the old or the new table, at worst without
// index files (the next opening builds them). The deleted-line side table
// loses the entries of lines that are gone.

#include <string_view>
#include <vector>

#include "step_outcome.h"
#include "storage/catalog/catalog.h"
#include "storage/table/dbf_format.h"
#include "table_sets.h"

namespace wb {

// Whether the purge of `range` removes a record (bytes as stored, deletion
// mark first) of a table with these fields.
class PurgeRule {
 public:
  PurgeRule(const std::vector<DbfField>& fields, const char* dateField, const DateRange& range);
  bool removes(std::string_view record) const;
  bool inRange(std::string_view record) const;

 private:
  int date_ = -1, stat_ = -1, account_ = -1, drcr_ = -1, clear_ = -1;
  std::vector<DbfField> fields_;
  std::string from_, to_;
};

// Purges one table: asks "ลบข้อมูล" + name first (No the default; `ask`
// false skips the question), then works as above. count: removed, kept:
// records of the range that stayed. Writes the audit entry ("FGDELETE").
StepOutcome DELLOOP(const TransactionTable& t, const DateRange& range, bool ask = true);

// The thirteen tables in order, each under its step notice; hot journals
// are recovered first. REQUIRES: range.from <= range.to.
std::vector<StepOutcome> purgeTransactions(const DateRange& range, bool ask = true);

// Texts (UTF-8).
inline constexpr const char* kMsgPurgeAsk = "คุณต้องการลบข้อมูล !";
inline constexpr const char* kTitlePurgeAsk = "  ส่วนสั่งลบข้อมูล";
inline constexpr const char* kTitlePurgeDialog = "  ลบข้อมูลสินค้า";
inline constexpr const char* kMsgPurgeTable = "ลบข้อมูล";  // + name
inline constexpr const char* kTitlePurgeTable = "  คุณยืนยันการสั่งลบข้อมูล !";
inline constexpr const char* kTitlePurge = "  ส่วนลบข้อมูลการทำงาน";
inline constexpr const char* kTitlePurgeStep = "  ส่วนการลบข้อมูล";

}  // namespace wb
