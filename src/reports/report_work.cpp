/*
 * Builds the work tables the computed reports print from. buildAccountTable opens the shared
 * sources under "src_" aliases and creates the user's "detail" table and the three balance copies.
 * It seeds each copy from today's balances, then passes every record from the start date through a
 * RevCalc, which appends a line and rolls the copies back. buildSummaryTable opens its sources the
 * same way and appends one row per summary code: three balance totals and nine period sums. Each
 * build returns false after an open fails, and on success closes the sources and leaves "detail"
 * current at its first record.
 */
#include "report_work.h"

#include <filesystem>
#include <vector>

#include "report_run.h"
#include "revcalc.h"
#include "shell/core/number_helpers.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/core/error.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

struct SummaryRow {
  const char* code;
  const char* description;  // UTF-8
};
// The codes in the order buildSummaryTable appends its rows; summaryDescription maps a code to its
// text through th(), and that text goes into DESCRIPT.
constexpr SummaryRow kSummaryRows[] = {
    {"01", "ยอดสินค้าคงเหลือ"},  {"02", "ยอดเจ้าหนี้คงเหลือ"},   {"03", "ยอดลูกหนี้คงเหลือ"},  {"10", "ยอดการรับซื้อสินค้าเข้า"},
    {"20", "ยอดการส่งคืนสินค้า"}, {"30", "ยอดการขายสินค้าออก"}, {"40", "ยอดการรับคืนสินค้า"}, {"50", "ยอดการรับจ้างชั่ง"},
    {"60", "ยอดการจ่ายเงิน"},   {"70", "ยอดการรับเงิน"},      {"80", "ยอดการให้ยืมเงิน"},  {"90", "ยอดการขอยืมเงิน"},
};

// The shared tables a build reads, under aliases of their own.
std::string sourceAlias(const std::string& table) { return "src_" + lower(table); }

// Opens `tables` shared; false, with those opened closed again, when one
// could not be opened (OPEN said why).
bool openSources(const std::vector<std::string>& tables) {
  // Stops at the first table that is unknown or will not open, then closes aliases 0 through i,
  // the failed one included, so no half-opened set is left behind.
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const TableDef* t = findTable(tables[i]);
    if (t && openCatalogTable(*t, false, sourceAlias(tables[i]))) continue;
    for (std::size_t j = 0; j <= i; ++j) areas().close(sourceAlias(tables[j]));
    return false;
  }
  return true;
}

void closeSources(const std::vector<std::string>& tables) {
  for (const std::string& t : tables) areas().close(sourceAlias(t));
}

// Only valid for a table that openSources opened: the result of find is dereferenced as it stands.
WorkArea& source(const std::string& table) { return *areas().find(sourceAlias(table)); }

std::vector<DbfField> dbfFields(const std::vector<FieldDef>& layout) {
  std::vector<DbfField> out;
  for (const FieldDef& f : layout) out.push_back(DbfField{f.name, f.type, f.width, f.decimals, 0});
  return out;
}

// Creates the user's work table prefix + CUSER in CDRV4 (its index file
// deleted first) and holds it exclusively as `alias`, current. An `indexKey`
// orders it; an empty one leaves it in record order. False when the table
// cannot be had.
bool openUserTable(const char* prefix, const std::vector<FieldDef>& layout, const std::string& alias,
                   const std::string& indexKey) {
  // An empty name means there is no table to make, so nothing on disk is touched.
  const std::string name = workTableName(prefix, vars().text("CUSER"));
  if (name.empty()) return false;
  const std::string path = resolveFolder(vars().text("CDRV4")) + name;
  // Closing the alias first releases a work table left open by an earlier build before the file is
  // recreated.
  areas().close(alias);
  std::error_code ec;
  // Errors land in ec, so an index that is already gone is not a failure.
  for (const char* ext : {".NTX", ".ntx"}) std::filesystem::remove(path + ext, ec);
  try {
    createTable(path, dbfFields(layout));
    areas().select(0);
    // Exclusive open, waiting up to kRepPrnWaitSeconds; on false the new table exists on disk but
    // is not open.
    if (!NET_USE(path, true, kRepPrnWaitSeconds, alias)) return false;
  } catch (const RuntimeError&) {
    areas().close(alias);
    return false;
  }
  // A key that does not evaluate is the definition's fault: the error
  // handler reports it.
  if (!indexKey.empty()) areas().cur().createIndex(path, indexKey);
  return true;
}

bool openReportTable(const std::vector<FieldDef>& layout, const std::string& indexKey) {
  // The report table is always aliased "detail"; that is the name RevCalc and the summary rows
  // write to.
  if (openUserTable("D_", layout, "detail", indexKey)) return true;
  prompter().alert(th(kMsgWorkInUse), th(kReportFormTitle));
  return false;
}

// Progress over a number of records: calls back only when the percentage
// moves.
class Progress {
 public:
  // A total of 0 or less counts as 1, so the division stays finite. Example: total 200 calls back
  // 0 on the first step, 1 on the third and 100 on the two-hundredth. f_ is held by reference, so
  // the function passed in must outlive the Progress.
  Progress(const std::function<void(int)>& f, double total) : f_(f), total_(total > 0 ? total : 1) {}
  void step() {
    if (!f_) return;
    const int p = static_cast<int>(++done_ * 100 / total_);
    if (p != last_) f_(last_ = p);
  }

 private:
  const std::function<void(int)>& f_;
  double total_, done_ = 0;
  int last_ = -1;
};

bool isSecondWeighing(const WorkArea& a, int stat) { return a.fieldBytes(stat) == "2"; }

// The copies of the balance tables, BEGIN (and BBEGIN) starting at today's
// BALANCE (and BORROW). Records in the shared table's own order, so a code
// held twice finds the same row first as UPSTATUS does.
void copyBalances(WorkArea& from, WorkArea& to, bool stock) {
  from.setOrder(0);
  // A stock copy has no BORROW and an account copy no WHOUSE; -1 marks the column that branch
  // never reads.
  const int code = from.fieldIndex("CODE"), whouse = stock ? from.fieldIndex("WHOUSE") : -1;
  const int balance = from.fieldIndex("BALANCE"), borrow = stock ? -1 : from.fieldIndex("BORROW");
  for (from.goTop(); !from.eof(); from.skip(1)) {
    // raise aborts the whole build rather than leaving a copy with a row missing.
    if (!to.appendBlank()) raise(ErrorKind::Generic, "Cannot append to the balance copy", to.alias(), "REPCREA");
    // Codes are trimmed here; addBack later pads them to the field width, so both sides of a seek
    // compare the same way.
    to.setField("CODE", Value(trimRight(from.fieldBytes(code))));
    const double b = from.field(balance).number();
    to.setField("BALANCE", Value(b));
    to.setField("BEGIN", Value(b));
    if (stock) {
      to.setField("WHOUSE", Value(trimRight(from.fieldBytes(whouse))));
    } else {
      const double o = from.field(borrow).number();
      to.setField("BORROW", Value(o));
      to.setField("BBEGIN", Value(o));
    }
  }
}

struct Copy {
  const char *prefix, *alias, *table, *key;
  bool stock;
};
constexpr Copy kCopies[] = {{"S_", "stock", "STOCK", "CODE+WHOUSE", true},
                            {"AP_", "apacc", "APACC", "CODE", false},
                            {"AR_", "aracc", "ARACC", "CODE", false}};

}  // namespace

std::string summaryDescription(const std::string& code) {
  for (const SummaryRow& r : kSummaryRows)
    if (code == r.code) return th(r.description);
  return {};
}

bool buildAccountTable(const std::string& indexKey, Date start, const std::function<void(int)>& progress) {
  // Four balance and unit tables, then the ten REVCALC sources in kind order; closeSources takes
  // the same list, so every alias is closed.
  std::vector<std::string> tables = {"STOCK", "APACC", "ARACC", "UNIT"};
  for (int k = 1; k <= 10; ++k) tables.push_back(revcalcTable(k));
  if (!openSources(tables)) return false;
  if (!openReportTable(balanceWorkFields(), indexKey)) {
    closeSources(tables);
    return false;
  }
  for (const Copy& c : kCopies) {
    // Each copy is opened without a key because its index is built only after it has been filled.
    if (openUserTable(c.prefix, c.stock ? stockCopyFields() : accountCopyFields(), c.alias, "")) continue;
    prompter().alert(th(kMsgWorkInUse), th(kReportFormTitle));
    closeSources(tables);
    return false;
  }
  for (const Copy& c : kCopies) {
    WorkArea& to = *areas().find(c.alias);
    copyBalances(source(c.table), to, c.stock);
    areas().select(to.number());
    // The index keys (CODE+WHOUSE, CODE) are what addBack seeks with, padded to the field widths,
    // so it has to exist before any record is rolled back.
    to.createIndex(resolveFolder(vars().text("CDRV4")) + workTableName(c.prefix, vars().text("CUSER")), c.key);
  }
  double total = 0;
  // Counts every record of all ten sources, including the ones the loops below skip or never
  // reach.
  for (int k = 1; k <= 10; ++k) total += source(revcalcTable(k)).recordCount();
  Progress bar(progress, total);
  // Constructed only now because RevCalc looks up "detail", "stock", "apacc" and "aracc" as it is
  // built.
  RevCalc rev(&source("UNIT"));
  const std::string from = DTOS(start);
  for (int k = 1; k <= 9; ++k) {
    WorkArea& a = source(revcalcTable(k));
    // Weighings by DTOS(DAYIN)+TMIN+TICKET, money documents by
    // DTOS(DATE)+TICKET: everything from the start date to the end.
    const int stat = k <= 5 ? a.fieldIndex("STAT") : -1;
    for (a.seekKey(from, true); !a.eof(); a.skip(1)) {
      bar.step();
      // Skipped records still advance the progress bar.
      if (a.deleted() || (stat >= 0 && !isSecondWeighing(a, stat))) continue;
      rev(k, a);
    }
  }
  // The production lines are walked whole in record order and filtered by DOC_DATE; a missing date
  // becomes kEmptyDate and is compared like any other.
  WorkArea& lines = source(revcalcTable(10));
  lines.setOrder(0);
  const int docDate = lines.fieldIndex("DOC_DATE");
  for (lines.goTop(); !lines.eof(); lines.skip(1)) {
    bar.step();
    if (lines.deleted()) continue;
    const Value d = lines.field(docDate);
    if ((d.isDate() ? d.dateValue() : kEmptyDate) < start) continue;
    rev(10, lines);
  }
  // Only the sources are closed; "detail" and the three copies stay open for the print loop.
  closeSources(tables);
  WorkArea& detail = *areas().find("detail");
  detail.commit();
  areas().select(detail.number());
  // Leaves "detail" current at its first record in index order for the print loop.
  detail.goTop();
  return true;
}

bool buildSummaryTable(const std::string& indexKey, Date from, Date to) {
  std::vector<std::string> tables = {"STOCK", "APACC", "ARACC"};
  for (int k = 1; k <= 5; ++k) tables.push_back(weighingTable(k).file);
  for (int k = 1; k <= 4; ++k) tables.push_back(moneyTable(k).file);
  if (!openSources(tables)) return false;
  if (!openReportTable(summaryWorkFields(), indexKey)) {
    closeSources(tables);
    return false;
  }
  WorkArea& detail = *areas().find("detail");
  // Amounts are rounded to cents; QTY is always 0 in the summary layout.
  auto row = [&](const char* code, double cash, double drcr, double cheque, double balance, double borrow) {
    if (!detail.appendBlank()) raise(ErrorKind::Generic, "Cannot append to the report table", "detail", "REPCREA");
    detail.setField("CODE", Value(code));
    detail.setField("DESCRIPT", Value(summaryDescription(code)));
    detail.setField("CASH", Value(XROUND(cash, 2)));
    detail.setField("DRCR", Value(XROUND(drcr, 2)));
    detail.setField("CHEQUE", Value(XROUND(cheque, 2)));
    detail.setField("QTY", Value(0.0));
    detail.setField("BALANCE", Value(XROUND(balance, 2)));
    detail.setField("BORROW", Value(XROUND(borrow, 2)));
  };
  // Today's balances, over the rows that are not deleted.
  const char* balanceCodes[] = {"01", "02", "03"};
  // The first three tables, STOCK, APACC and ARACC, give rows "01" to "03"; a table without BORROW
  // gets -1 and adds nothing to it.
  for (int i = 0; i < 3; ++i) {
    WorkArea& a = source(tables[static_cast<std::size_t>(i)]);
    a.setOrder(0);
    const int balance = a.fieldIndex("BALANCE"), borrow = a.fieldIndex("BORROW");
    double b = 0, o = 0;
    for (a.goTop(); !a.eof(); a.skip(1)) {
      if (a.deleted()) continue;
      b += a.field(balance).number();
      if (borrow >= 0) o += a.field(borrow).number();
    }
    row(balanceCodes[i], 0, 0, 0, b, o);
  }
  // The period's movements: each table's date order runs from the start
  // date to the first later date than the end.
  const char* movementCodes[] = {"10", "20", "30", "40", "50", "60", "70", "80", "90"};
  for (int i = 0; i < 9; ++i) {
    // Tables 3 to 7 are the weighings (codes "10"-"50") and 8 to 11 the money documents
    // ("60"-"90"), so i + 3 picks the table for code i.
    WorkArea& a = source(tables[static_cast<std::size_t>(i + 3)]);
    const bool weighing = i < 5;
    const int date = a.fieldIndex(weighing ? "DAYIN" : "DATE"), stat = weighing ? a.fieldIndex("STAT") : -1;
    const int cash = a.fieldIndex("CASH"), drcr = a.fieldIndex("DRCR"), cheque = a.fieldIndex("CHEQUE");
    double c = 0, d = 0, q = 0;
    for (a.seekKey(DTOS(from), true); !a.eof(); a.skip(1)) {
      const Value v = a.field(date);
      // The end test comes before the deleted check, so a deleted record past the end still stops
      // the walk; this relies on the date order the seek set up.
      if ((v.isDate() ? v.dateValue() : kEmptyDate) > to) break;
      if (a.deleted() || (stat >= 0 && !isSecondWeighing(a, stat))) continue;
      c += a.field(cash).number();
      d += a.field(drcr).number();
      q += a.field(cheque).number();
    }
    row(movementCodes[i], c, d, q, 0, 0);
  }
  closeSources(tables);
  detail.commit();
  areas().select(detail.number());
  detail.goTop();
  return true;
}

}  // namespace wb
