/*
 * Purges a date range from the transaction tables. Each table is opened exclusively, rewritten
 * without the records PurgeRule removes, and given freshly built index files before it is let go.
 * PurgeRule decides per record from the field positions of the open file, and DELLOOP counts what
 * was in range and what was kept, then writes the audit entry. After a line table, the
 * deleted-lines table is pruned to the lines that still exist.
 */
#include "purge.h"

#include <cmath>
#include <optional>
#include <set>

#include "ledger/transaction.h"
#include "maintenance_files.h"
#include "progress.h"
#include "shell/core/screen_guard.h"
#include "storage/catalog/opening.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/table/dbf_format.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

// Field lookup ignoring letter case; -1 when the field is absent, which PurgeRule takes as a check
// to skip.
int find(const std::vector<DbfField>& fields, std::string_view name) {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (equalsNoCase(fields[i].name, name)) return static_cast<int>(i);
  return -1;
}

std::string_view bytesOf(std::string_view rec, const DbfField& f) {
  return rec.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width));
}

// Holds a table exclusively, rewrites it keeping what `keep` accepts, and
// builds its index files before letting it go. False when it cannot be had.
template <class Keep>
bool rewriteExclusive(const TableDef& t, Keep&& keep, std::uint32_t* removed) {
  // Every area is closed, so no other area holds the table while it is opened exclusively.
  areas().closeAll();
  areas().select(0);
  if (!NET_USE(catalogTablePath(t), true, 5, "Source")) {
    areas().closeAll();
    return false;
  }
  try {
    WorkArea& a = areas().cur();
    const std::vector<std::string> indexes = maintenanceIndexFiles(t);
    // The bar counts each record examined plus one unit per index built.
    ProgressTicker ticker(a.table().recordCount() + indexes.size());
    *removed = a.table().packWhere(
        [&](std::string_view rec) {
          ticker.tick();
          return keep(rec);
        },
        [&indexes] { removeFiles(indexes); });
    for (std::size_t i = 0; i < indexes.size(); ++i) {
      a.createIndex(indexes[i], t.indexes[i].key);
      ticker.tick();
    }
    ticker.finish();
    a.commit();
  } catch (...) {
    areas().closeAll();
    throw;
  }
  areas().closeAll();
  return true;
}

// A line's INDENT and RECORD, whatever their widths in this file.
std::string lineKey(std::string_view rec, const DbfField& indent, const DbfField& record) {
  // Trailing blanks are dropped and a newline joins the parts, so keys match across files whose
  // field widths differ.
  return trimRight(bytesOf(rec, indent)) + '\n' + trimRight(bytesOf(rec, record));
}

// The lines still in the line tables, marked or not.
std::set<std::string> liveLines() {
  std::set<std::string> out;
  for (const char* table : {"DETAIL1", "DETAIL2"}) {
    const TableDef& t = *findTable(table);
    if (!maintenanceFileExists(maintenanceTableFile(t))) continue;
    std::unique_ptr<DbfTable> d = DbfTable::open(maintenanceTableFile(t), OpenMode::ReadOnly);
    if (!d) continue;
    const int indent = d->fieldIndex("INDENT"), record = d->fieldIndex("RECORD");
    // A line table missing either field adds no lines.
    if (indent < 0 || record < 0) continue;
    const DbfField fi = d->fields()[static_cast<std::size_t>(indent)];
    const DbfField fr = d->fields()[static_cast<std::size_t>(record)];
    std::string rec;
    for (std::uint32_t r = 1, n = d->recordCount(); r <= n; ++r)
      if (d->readRecord(r, rec)) out.insert(lineKey(rec, fi, fr));
  }
  return out;
}

// The deleted-line entries of lines no longer in the line tables go; a
// side table that cannot be had now is pruned by the next purge.
void pruneDeletedLines() {
  const TableDef& t = *findTable("DELLINE");
  if (!maintenanceFileExists(maintenanceTableFile(t))) return;
  const std::set<std::string> lines = liveLines();
  std::uint32_t removed = 0;
  std::optional<std::pair<DbfField, DbfField>> key;
  rewriteExclusive(
      t,
      [&](std::string_view rec) {
        // Field positions are looked up on the first record, once the table is open in the current
        // area; without INDENT or RECORD, every entry is kept.
        if (!key) {
          DbfTable& d = areas().cur().table();
          const int indent = d.fieldIndex("INDENT"), record = d.fieldIndex("RECORD");
          if (indent < 0 || record < 0) return true;
          key.emplace(d.fields()[static_cast<std::size_t>(indent)], d.fields()[static_cast<std::size_t>(record)]);
        }
        // An entry stays only while its line is still in DETAIL1 or DETAIL2.
        return lines.count(lineKey(rec, key->first, key->second)) > 0;
      },
      &removed);
}

}  // namespace

PurgeRule::PurgeRule(const std::vector<DbfField>& fields, const char* dateField, const DateRange& range)
    : fields_(fields), from_(DTOS(range.from)), to_(DTOS(range.to)) {
  date_ = find(fields, dateField);
  stat_ = find(fields, "STAT");
  account_ = find(fields, "ACCOUNT");
  drcr_ = find(fields, "DRCR");
  clear_ = find(fields, "CLEAR");
}

bool PurgeRule::inRange(std::string_view rec) const {
  // Without the date field no record is in range, so the table loses nothing.
  if (date_ < 0) return false;
  const std::string_view d = bytesOf(rec, fields_[static_cast<std::size_t>(date_)]).substr(0, 8);
  // Only the first 8 bytes are compared, as YYYYMMDD text; a blank date never matches.
  return d[0] != ' ' && d >= from_ && d <= to_;
}

bool PurgeRule::removes(std::string_view rec) const {
  if (!inRange(rec)) return false;
  // A record in range that is already marked deleted always goes, whatever its status or balance.
  if (rec[0] == kDbfDeleted) return true;
  // A STAT field holding exactly "1" keeps the record.
  if (stat_ >= 0 && bytesOf(rec, fields_[static_cast<std::size_t>(stat_)]) == "1") return false;
  // The open-item check applies only to records with an empty ACCOUNT, and only when all three
  // fields exist.
  if (account_ >= 0 && drcr_ >= 0 && clear_ >= 0 &&
      trim(bytesOf(rec, fields_[static_cast<std::size_t>(account_)])).empty()) {
    const double drcr =
        decodeField(fields_[static_cast<std::size_t>(drcr_)], bytesOf(rec, fields_[static_cast<std::size_t>(drcr_)]))
            .number();
    const double clear =
        decodeField(fields_[static_cast<std::size_t>(clear_)], bytesOf(rec, fields_[static_cast<std::size_t>(clear_)]))
            .number();
    // Amounts are in satang: an item is open while a satang is left.
    if (std::abs(drcr - clear) >= 0.005) return false;
  }
  return true;
}

StepOutcome DELLOOP(const TransactionTable& t, const DateRange& range, bool ask) {
  StepOutcome o;
  o.table = t.table;
  if (ask && !prompter().noYes(th(kMsgPurgeTable) + th(t.purgeName), th(kTitlePurgeTable))) {
    o.result = StepResult::Declined;
    return o;
  }
  const TableDef& def = *findTable(t.table);
  const std::string path = catalogTablePath(def);
  if (!maintenanceFileExists(maintenanceTableFile(def))) {
    prompter().alert(th("ไม่พบแฟ้ม ") + path, th(kTitlePurgeStep));
    o.result = StepResult::Missing;
    return o;
  }
  std::uint64_t inRange = 0;
  std::uint32_t removed = 0;
  std::unique_ptr<PurgeRule> rule;
  const bool had = rewriteExclusive(
      def,
      [&](std::string_view rec) {
        // The rule is built on the first record, from the fields of the file actually open.
        if (!rule) rule = std::make_unique<PurgeRule>(areas().cur().table().fields(), t.dateField, range);
        if (rule->inRange(rec)) ++inRange;
        return !rule->removes(rec);
      },
      &removed);
  if (!had) {
    prompter().alert(th("ไม่สามารถเปิดแฟ้ม ") + path + th(" ได้"), th(kTitlePurgeStep));
    o.result = StepResult::CannotOpen;
    return o;
  }
  if (t.mode == TableMode::Lines) pruneDeletedLines();
  o.result = StepResult::Done;
  o.count = removed;
  // Every removed record was in range, so kept is the rest: 120 in range with 100 removed leaves
  // 20 kept for their status or open balance.
  o.kept = inRange - removed;
  maintenanceAudit("FGDELETE", t.table, range.text(), removed, th("ลบข้อมูลการทำงาน"));
  return o;
}

std::vector<StepOutcome> purgeTransactions(const DateRange& range, bool ask) {
  std::vector<StepOutcome> out;
  guardedAction([] { recoverTransactions(); });
  for (const TransactionTable& t : transactionTables()) {
    StepOutcome o;
    o.table = t.table;
    // Stays Failed when DELLOOP returns no outcome.
    o.result = StepResult::Failed;
    // The question comes before the notice, as the notice shows the work.
    if (ask && !prompter().noYes(th(kMsgPurgeTable) + th(t.purgeName), th(kTitlePurgeTable))) {
      o.result = StepResult::Declined;
      out.push_back(o);
      continue;
    }
    MaintenanceProgress& p = maintenanceProgress();
    p.begin(th(kTitlePurge), th(t.purgeCaption));
    // ask is false because the question was already asked above.
    guardedAction([&] { o = DELLOOP(t, range, false); });
    areas().closeAll();
    p.end();
    out.push_back(o);
  }
  return out;
}

}  // namespace wb
