// The account and summary reports: REVCALC's lines and roll-back amounts,
// the openings the roll-back gives against what UPSTATUS did, the account
// report's range test, and the period summary. No report writes a shared
// table.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "documents/doc_fixture.h"
#include "ledger/balances.h"
#include "reports/report_run.h"
#include "reports/report_work.h"
#include "reports/revcalc.h"
#include "weighing/core/weighing_fixture.h"

namespace wb::report_test {
namespace {

using weighing_test::Row;

// An amount in cents; a missing row is none.
long long cents(std::optional<double> v) { return v ? std::llround(*v * 100) : LLONG_MIN; }
// Rounds to the nearest cent, so 12345.67 compares as 1234567 and float error cannot break an
// equality. The optional overload gives LLONG_MIN for a missing row, which never equals a real
// amount.
long long cents(double v) { return std::llround(v * 100); }

TEST(Revcalc, LineValuesAndRollBackOfEveryKind) {
  // One source for every kind: amount 1750 is cash 1000 plus drcr 500 plus cheque 250. A rate of
  // 1000 converts 2.5 TON for kind 10.
  RevSource s;
  s.ticket = "000123";
  s.date = makeDate(2024, 3, 5);
  s.company = "X01";
  s.product = "P001";
  s.whouse = "W01";
  s.unit = "TON";
  s.qty = 2.5;
  s.amount = 1750;
  s.cash = 1000;
  s.drcr = 500;
  s.cheque = 250;
  s.rate = 1000;
  // The code that columns with no value get, such as the party a kind does not have or the product
  // of a kind without goods.
  const std::string none = noneCode();
  struct Case {
    int kind;
    const char* type;
    bool seller, goods;  // party column; product, warehouse and unit kept
    double qty, cash, drcr, cheque, borrow;
    RevAmounts back;  // stock, seller BEGIN, BBEGIN, customer BEGIN, BBEGIN
  };
  // Worked rows: kind 1 takes back -2.5 stock and -500 owed to the seller. Kind 6 takes back cash
  // 1000 + cheque 250 + borrow 500 = 1750 on BEGIN and 500 on BBEGIN. Kind 8 takes back -(1000 +
  // 250) = -1250 on BBEGIN. Kind 10 counts 2.5 × 1000 = 2500 and takes it out of stock.
  const Case cases[] = {
      {1, "REC", true, true, 2.5, 1000, 500, 250, 0, {-2.5, -500, 0, 0, 0}},
      {2, "CAN", true, true, 2.5, 1000, 500, 250, 0, {2.5, 500, 0, 0, 0}},
      {3, "INV", false, true, 2.5, 1000, 500, 250, 0, {2.5, 0, 0, -500, 0}},
      {4, "RET", false, true, 2.5, 1000, 500, 250, 0, {-2.5, 0, 0, 500, 0}},
      {5, "SCL", false, false, 0, 1000, 500, 0, 0, {0, 0, 0, -500, 0}},
      // Payments and receipts take back the loan deduction too.
      {6, "MON1", true, false, 0, 1000, 0, 250, 500, {0, 1750, 500, 0, 0}},
      {7, "MON2", false, false, 0, 1000, 0, 250, 500, {0, 0, 0, 1750, 500}},
      {8, "MON3", true, false, 0, 1000, 0, 250, 0, {0, 0, -1250, 0, 0}},
      {9, "MON4", false, false, 0, 1000, 0, 250, 0, {0, 0, 0, 0, -1250}},
      {10, "STK1", false, true, 2500, 0, 0, 0, 0, {-2500, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const RevResult r = revcalc(c.kind, s);
    const RevLine& l = r.line;
    EXPECT_EQ(l.type, c.type);
    EXPECT_EQ(l.ticket, "000123");
    EXPECT_EQ(l.date, s.date);
    // Kind 10 has no party at all, so both columns get none, even though its seller flag is false.
    EXPECT_EQ(l.farmer, c.kind != 10 && c.seller ? "X01" : none);
    EXPECT_EQ(l.company, c.kind != 10 && !c.seller ? "X01" : none);
    EXPECT_EQ(l.product, c.goods ? "P001" : none);
    // Without goods, warehouse and unit are left empty rather than set to none.
    EXPECT_EQ(l.whouse, c.goods ? "W01" : "");
    EXPECT_EQ(l.unit, c.goods ? "TON" : "");
    EXPECT_EQ(l.qty, c.qty);
    EXPECT_EQ(l.cash, c.cash);
    EXPECT_EQ(l.drcr, c.drcr);
    EXPECT_EQ(l.cheque, c.cheque);
    EXPECT_EQ(l.borrow, c.borrow);
    EXPECT_EQ(r.back.stock, c.back.stock);
    EXPECT_EQ(r.back.sellerBegin, c.back.sellerBegin);
    EXPECT_EQ(r.back.sellerBbegin, c.back.sellerBbegin);
    EXPECT_EQ(r.back.customerBegin, c.back.customerBegin);
    EXPECT_EQ(r.back.customerBbegin, c.back.customerBbegin);
  }
  // A hire paid in full leaves the account as it was; a unit of rate 0
  // counts its quantity as base units, rounded to cents as stock holds it.
  RevSource paid = s;
  // Drcr is still 500 here, yet the roll-back of the hire is 0 once cash covers the whole 1750.
  paid.cash = 1750;
  paid.cheque = 0;
  EXPECT_EQ(revcalc(5, paid).back.customerBegin, 0);
  RevSource lot = s;
  lot.qty = 10;
  lot.rate = 0;
  // Rate 0 keeps the quantity as typed: 10 stays 10.
  EXPECT_EQ(revcalc(10, lot).line.qty, 10);
  lot.qty = 1.2345;
  lot.rate = 3;
  // 1.2345 × 3 = 3.7035, which is 3.70 to the cent, so the stock taken back is -3.7.
  EXPECT_EQ(revcalc(10, lot).back.stock, -3.7);
}

class AccountReport : public weighing_test::WeighingTest {
 protected:
  void SetUp() override {
    // Today's balances that every roll-back is measured against: P001 in W01 holds 12345.67, F001
    // owes 5000 with 2000 borrowed, and C001 has 7000 with 3000.
    WeighingTest::SetUp();
    addRecords("STOCK", {{{"CODE", Value("P001")}, {"WHOUSE", Value("W01")}, {"BALANCE", Value(12345.67)}}});
    addRecords("APACC", {{{"CODE", Value("F001")}, {"BALANCE", Value(5000.0)}, {"BORROW", Value(2000.0)}}});
    addRecords("ARACC", {{{"CODE", Value("C001")}, {"BALANCE", Value(7000.0)}, {"BORROW", Value(3000.0)}}});
  }

  // A finished weighing, STAT "2" by default, with 300 paid in cash. AMOUNT is drcr + 300, so drcr
  // is the part left on account.
  static Row weighing(const char* ticket, const char* party, Date day, double qty, double drcr,
                      const char* stat = "2") {
    return {{"STAT", Value(stat)},         {"TICKET", Value(ticket)}, {"COMPANY", Value(party)},
            {"PRODUCT", Value("P001")},    {"WHOUSE", Value("W01")},  {"UNIT", Value("KG")},
            {"DAYIN", Value::date(day)},   {"TMIN", Value("08:00")},  {"QTY", Value(qty)},
            {"AMOUNT", Value(drcr + 300)}, {"CASH", Value(300.0)},    {"DRCR", Value(drcr)}};
  }
  // A money record whose AMOUNT is cash + drcr; deleted sets *DELETED for the tests that expect it
  // to be left out.
  static Row money(const char* ticket, const char* party, Date day, double cash, double drcr, bool deleted = false) {
    return {{"TICKET", Value(ticket)},   {"COMPANY", Value(party)}, {"DATE", Value::date(day)},
            {"CASH", Value(cash)},       {"DRCR", Value(drcr)},     {"AMOUNT", Value(cash + drcr)},
            {"*DELETED", Value(deleted)}};
  }
  // A production line whose INDENT and DOC_NO both carry the document number, with product P001 in
  // W01.
  static Row productionLine(const char* doc, Date day, const char* unit, double qty) {
    return {{"INDENT", Value(doc)},  {"DOC_NO", Value(doc)},   {"DOC_DATE", Value::date(day)},
            {"CODE", Value("P001")}, {"WHOUSE", Value("W01")}, {"UNIT", Value(unit)},
            {"QTY", Value(qty)}};
  }

  // BEGIN (or another field) of a copy's row; nothing when it has none.
  static std::optional<double> copy(const char* alias, const std::string& code, const char* field = "BEGIN",
                                    const std::string& whouse = "") {
    // Reads the report's open copies, not the shared tables. No area, or no matching row, gives
    // nothing; a second matching row fails the test. The warehouse filter applies only when one is
    // given.
    WorkArea* a = areas().find(alias);
    if (!a) return std::nullopt;
    std::optional<double> found;
    for (a->goTop(); !a->eof(); a->skip(1)) {
      if (trimRight(a->field("CODE").text()) != code) continue;
      if (!whouse.empty() && trimRight(a->field("WHOUSE").text()) != whouse) continue;
      EXPECT_FALSE(found) << "two rows for " << code;
      found = a->field(field).number();
    }
    return found;
  }
  // The raw bytes of a data file; a missing file reads as empty.
  std::string bytes(const std::string& file) {
    std::ifstream in(root_ + "/data/" + file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The six balance tables and their indexes, byte for byte. Comparing this string before and
  // after a report shows no report writes to them.
  std::string balanceFiles() {
    std::string all;
    for (const char* f : {"STOCK.DBF", "STOCK.NTX", "APACC.DBF", "APACC.NTX", "ARACC.DBF", "ARACC.NTX"})
      all += bytes(f) + "|";
    return all;
  }
  // A report definition is a text file under tables named by its code, one CRLF-terminated line
  // per entry.
  void writeDefinition(const std::string& code, const std::vector<std::string>& lines) {
    std::ofstream out(root_ + "/tables/" + code + ".txt", std::ios::binary);
    for (const std::string& l : lines) out << l << "\r\n";
  }
  // Prints `code` over the period; the detail lines, or what went wrong.
  std::vector<std::string> print(const std::string& code, Date from, Date to,
                                 const std::vector<std::pair<const char*, const char*>>& ranges = {}) {
    // Failure to prepare or open gives {"not opened"}, an empty report gives an empty vector, and
    // any other failure gives {"not printed"}. Otherwise the drawn texts of every page are
    // returned in order. CDAYBEG sets the period start and setDefaultRanges the end; ranges then
    // narrow it.
    auto r = prepareReport(code, code);
    if (!r || !openReportTables(*r)) return {"not opened"};
    setDefaultRanges(r->tables, to);
    vars().set("CDAYBEG", Value::date(from));
    for (const auto& [var, value] : ranges) vars().set(var, std::string(value));
    doc_test::RecordingOutput out;
    const ReportResult res = REPCREA(*r, out);
    if (res.outcome == ReportOutcome::NoData) return {};
    if (res.outcome != ReportOutcome::Printed) return {"not printed"};
    std::vector<std::string> t;
    for (const auto& page : out.pages())
      for (const std::string& s : doc_test::texts(page)) t.push_back(s);
    return t;
  }
  // ACC01 prints one line per detail row as type and ticket, for example "REC 000010". Its index
  // on date, type and ticket puts same-day lines in type order.
  void writeAcc() {
    writeDefinition("ACC01", {"I,FILES,D_", "I,FORMS,4", "I,INDEX,DTOS(DATE)+TYPE+TICKET", "I,GROUP,\"\"",
                              "I,BLOCK,\"\"", "D,LF,SAYR1,00100,TRIM(TYPE)+\" \"+TICKET"});
  }

  // The working day, 2024-03-05, shared by most records below.
  const Date day = makeDate(2024, 3, 5);
};

// Each kind saved through UPSTATUS and then rolled back from its day gives
// the balances from before the save, to the cent.
TEST_F(AccountReport, RollBackUndoesWhatEachSaveDid) {
  struct Case {
    int kind;
    const char* code;     // UPSTATUS's kind code
    const char* table;    // the source
    const char* account;  // the party's balance table, "" for none
    const char* party;
    std::vector<std::pair<const char*, const char*>> tables;  // file, alias UPSTATUS reads
  };
  // Tables opened for every kind, alongside each kind's own account and source under the aliases
  // UPSTATUS reads.
  const std::vector<std::pair<const char*, const char*>> common = {
      {"STOCK", "Stock"}, {"ORACC", "Order"}, {"AUDIT", "Audit"}};
  const Case cases[] = {
      {1, "TRK01", "WDATA1", "APACC", "F001", {{"APACC", "Account"}, {"WDATA1", "wdata"}}},
      {2, "TRK02", "WDATA2", "APACC", "F001", {{"APACC", "Account"}, {"WDATA2", "wdata"}}},
      {3, "TRK03", "WDATA3", "ARACC", "C001", {{"ARACC", "Account"}, {"WDATA3", "wdata"}}},
      {4, "TRK04", "WDATA4", "ARACC", "C001", {{"ARACC", "Account"}, {"WDATA4", "wdata"}}},
      {5, "TRK05", "WDATA5", "ARACC", "C001", {{"ARACC", "Account"}, {"WDATA5", "wdata"}}},
      {6, "MON01", "MONEY1", "APACC", "F001", {{"APACC", "Account"}, {"MONEY1", "wdata"}}},
      {7, "MON02", "MONEY2", "ARACC", "C001", {{"ARACC", "Account"}, {"MONEY2", "wdata"}}},
      {8, "MON03", "MONEY3", "APACC", "F001", {{"APACC", "Account"}, {"MONEY3", "wdata"}}},
      {9, "MON04", "MONEY4", "ARACC", "C001", {{"ARACC", "Account"}, {"MONEY4", "wdata"}}},
      {10, "STK_1", "DETAIL3", "", "", {{"UNIT", "unit"}, {"DETAIL3", "detail"}, {"STOCK1", "wdata"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    if (c.kind <= 5) {
      // Each weighing kind saves 1234.5 of P001 with 8000 on account and a cheque of 200.
      Row w = weighing("000001", c.party, day, 1234.5, 8000);
      w["CHEQUE"] = Value(200.0);
      addRecords(c.table, {w});
    } else if (c.kind <= 9) {
      // 1,000 cash with a loan deduction of 500 (and a cheque).
      Row m = money("000001", c.party, day, 1000, 500);
      m["CHEQUE"] = Value(250.0);
      addRecords(c.table, {m});
    } else {
      // Kind 10 saves document X with one line of 1.2345 TON.
      addRecords("STOCK1", {{{"TICKET", Value("000001")}, {"DATE", Value::date(day)}, {"INDENT", Value("X")}}});
      addRecords("DETAIL3", {productionLine("X", day, "TON", 1.2345)});
    }
    for (const auto& [file, alias] : common) ASSERT_TRUE(openCatalogTable(*findTable(file), false, alias));
    for (const auto& [file, alias] : c.tables) ASSERT_TRUE(openCatalogTable(*findTable(file), false, alias));
    // UPSTATUS works on the current record, so the source is put on its first row.
    areas().find(c.kind == 10 ? "detail" : "wdata")->goTop();
    UPSTATUS(c.code, 1);
    areas().closeAll();
    ASSERT_TRUE(said.messages.empty());
    if (c.kind == 10) {
      // 12345.67 + 1235 kg = 13580.67, that is 1358067 cents.
      EXPECT_EQ(cents(stock("P001", "W01")), 1358067) << "QTY holds 1.235 TON, which counts 1,235 kg";
    }
    // Snapshot after the save; building the account table must leave these bytes untouched.
    const std::string shared = balanceFiles();

    // Rolling back from the day must give openings equal to the balances from before the save, for
    // every party and for stock.
    ASSERT_TRUE(buildAccountTable("DTOS(DATE)+TICKET", day));
    EXPECT_EQ(cents(copy("stock", "P001", "BEGIN", "W01")), 1234567);
    EXPECT_EQ(cents(copy("stock", "P001", "BALANCE", "W01")), cents(stock("P001", "W01")));
    EXPECT_EQ(cents(copy("apacc", "F001")), 500000);
    EXPECT_EQ(cents(copy("apacc", "F001", "BBEGIN")), 200000);
    EXPECT_EQ(cents(copy("aracc", "C001")), 700000);
    EXPECT_EQ(cents(copy("aracc", "C001", "BBEGIN")), 300000);
    if (*c.account) {
      EXPECT_EQ(cents(copy(std::string(c.account) == "APACC" ? "apacc" : "aracc", c.party, "BALANCE")),
                cents(account(c.account, c.party)))
          << "today's balance beside the opening";
    }
    // At least one balance must differ from SetUp's, so the save really moved something and the
    // equal openings are not trivial.
    EXPECT_TRUE(cents(stock("P001", "W01")) != 1234567 || cents(account("APACC", "F001")) != 500000 ||
                cents(balance("APACC", "F001", "", "BORROW")) != 200000 || cents(account("ARACC", "C001")) != 700000 ||
                cents(balance("ARACC", "C001", "", "BORROW")) != 300000)
        << "the save moved a balance";
    if (c.kind == 6) {  // BEGIN + 1,500 and BBEGIN + 500 against today's
      EXPECT_EQ(cents(account("APACC", "F001")), 500000 - 175000);
      EXPECT_EQ(cents(balance("APACC", "F001", "", "BORROW")), 200000 - 50000);
    }
    // The single saved record gives exactly one detail line.
    EXPECT_EQ(areas().find("detail")->recordCount(), 1u);
    areas().closeAll();
    EXPECT_EQ(balanceFiles(), shared) << "the shared balance tables are only read";

    // The next kind starts from a fresh installation with the same balances.
    SetUp();
  }
}

TEST_F(AccountReport, OpeningsOfThePeriodAndWhatIsLeftOut) {
  // Both dates fall outside the period of 2 to 8 March, which is the one printed below.
  const Date before = makeDate(2024, 3, 1), after = makeDate(2024, 3, 9);
  // Today's balances hold every record below: F001 owes 5,000 after a
  // purchase of 1,000 kg on account for 5,000 in the period.
  addRecords("WDATA1", {weighing("000010", "F001", day, 1000, 5000),
                        weighing("000011", "F001", day, 777, 777, "1"),  // second weighing missing
                        weighing("000009", "F001", before, 50, 50),      // before the period
                        weighing("000012", "F002", after, 200, 400)});   // after the period, no balance row
  // Deleted, so it neither prints nor moves an opening.
  addRecords("MONEY1", {money("000020", "F001", day, 999, 0, true)});    // deleted
  addRecords("DETAIL3", {productionLine("000030", day, "LOT", 10)});     // rate 0: 10 units
  writeAcc();
  const std::string shared = balanceFiles();

  // Only the finished purchase in the period and the production line print. The missing second
  // weighing, the purchase before the period, the one after it and the deleted payment are all
  // left out.
  EXPECT_EQ(print("ACC01", makeDate(2024, 3, 2), makeDate(2024, 3, 8)),
            (std::vector<std::string>{"REC 000010", "STK1 000030"}));
  // F001 owes 5000 today, and all 5000 of it came from the purchase in the period, so its opening
  // is 0.
  EXPECT_EQ(cents(copy("apacc", "F001")), 0) << "5,000 owed now, 5,000 of it from the period";
  // The purchase after the period is rolled back too, giving F002 an opening of -400 in a row that
  // exists only in the copy, with a balance of 0.
  EXPECT_EQ(cents(copy("apacc", "F002")), -40000) << "a row in the copy only, for the purchase after the period";
  EXPECT_EQ(cents(copy("apacc", "F002", "BALANCE")), 0);
  // Stock rolls back the 1000 kg in the period, the 200 kg after it and the 10 LOT units: 1234567
  // - 100000 - 20000 - 1000 cents. The weighing before the period stays in.
  EXPECT_EQ(cents(copy("stock", "P001", "BEGIN", "W01")), 1234567 - 100000 - 20000 - 1000);
  EXPECT_EQ(areas().find("detail")->recordCount(), 3u) << "the later purchase is built, not printed";
  areas().closeAll();
  EXPECT_EQ(balanceFiles(), shared);
  // The copy's row for F002 never reaches the shared APACC.
  EXPECT_FALSE(balance("APACC", "F002").has_value());
  // The work tables are built under work with the user's name, D_CLERK for the detail and AP_CLERK
  // for the seller copy.
  EXPECT_TRUE(std::filesystem::exists(root_ + "/work/D_CLERK.DBF"));
  EXPECT_TRUE(std::filesystem::exists(root_ + "/work/AP_CLERK.DBF"));
}

TEST_F(AccountReport, RangesLetThroughLinesWithoutThatColumn) {
  // Two sellers, one customer sale, one customer receipt and a production line, all on one day.
  addRecords("WDATA1", {weighing("000001", "F001", day, 10, 0), weighing("000002", "F002", day, 10, 0)});
  addRecords("WDATA3", {weighing("000003", "C001", day, 10, 0)});
  addRecords("MONEY2", {money("000004", "C002", day, 10, 0)});
  addRecords("DETAIL3", {productionLine("000005", day, "KG", 1)});
  writeAcc();
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> ranges;
    std::vector<std::string> printed;
  };
  // Lines without the ranged column always pass. One seller drops only REC 000001. CCOD2BEG alone
  // at C002 drops INV 000003 of C001, since C001 sorts before C002. Product P002 drops every line
  // with P001, keeping only MON2, which has no product.
  const Case cases[] = {
      {"wide", {}, {"INV 000003", "MON2 000004", "REC 000001", "REC 000002", "STK1 000005"}},
      {"one seller",
       {{"CCODBEG", "F002"}, {"CCODEND", "F002"}},
       {"INV 000003", "MON2 000004", "REC 000002", "STK1 000005"}},
      {"one customer", {{"CCOD2BEG", "C002"}}, {"MON2 000004", "REC 000001", "REC 000002", "STK1 000005"}},
      {"another product", {{"CPROBEG", "P002"}, {"CPROEND", "P002"}}, {"MON2 000004"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(print("ACC01", day, day, c.ranges), c.printed);
    areas().closeAll();
  }
  // The date range: another day prints nothing.
  EXPECT_EQ(print("ACC01", day + 1, day + 1), std::vector<std::string>{});
}

TEST_F(AccountReport, SummaryOfThePeriod) {
  const Date first = makeDate(2024, 3, 1), last = makeDate(2024, 3, 31);
  auto paid = [](Row r, double cheque) {
    r["CHEQUE"] = Value(cheque);
    return r;
  };
  addRecords(
      "STOCK",
      {{{"CODE", Value("P002")}, {"WHOUSE", Value("W01")}, {"BALANCE", Value(100.0)}},
       {{"CODE", Value("P002")}, {"WHOUSE", Value("W02")}, {"BALANCE", Value(900.0)}, {"*DELETED", Value(true)}}});
  addRecords("WDATA1", {weighing("000001", "F001", first, 1, 1000), weighing("000002", "F001", last, 1, 2000),
                        weighing("000003", "F001", first - 1, 1, 4000), weighing("000004", "F001", last + 1, 1, 8000),
                        weighing("000005", "F001", first, 1, 16000, "1")});
  Row gone = weighing("000006", "F001", first, 1, 32000);
  gone["*DELETED"] = Value(true);
  addRecords("WDATA5", {paid(weighing("000001", "C001", last, 0, 70), 5), gone});
  addRecords("MONEY2", {paid(money("000001", "C001", first, 100, 10), 1), money("000002", "C001", last, 200, 20),
                        money("000003", "C001", last, 400, 40, true)});
  addRecords("MONEY4", {money("000001", "C002", last + 1, 100, 0)});
  writeDefinition("GLR", {"I,FILES,D_", "I,FORMS,5", "I,INDEX,CODE", "I,GROUP,\"\"", "I,BLOCK,\"\"",
                          "D,LF,SAYR1,00100,TRIM(CODE)+TRIM(DESCRIPT)+STR(CASH,9,2)+STR(DRCR,9,2)+STR(CHEQUE,9,2)+"
                          "STR(QTY,5,2)+STR(BALANCE,10,2)+STR(BORROW,9,2)"});
  // Builds an expected line with the same widths as the definition's STR calls; quantity is 0 on
  // every summary line.
  auto r = [](const char* code, const char* text, double cash, double drcr, double cheque, double balance,
              double borrow) {
    char n[96];
    std::snprintf(n, sizeof n, "%9.2f%9.2f%9.2f%5.2f%10.2f%9.2f", cash, drcr, cheque, 0.0, balance, borrow);
    return std::string(code) + th(text) + n;
  };
  const std::vector<std::string> want = {
      r("01", "ยอดสินค้าคงเหลือ", 0, 0, 0, 12445.67, 0), r("02", "ยอดเจ้าหนี้คงเหลือ", 0, 0, 0, 5000, 2000),
      r("03", "ยอดลูกหนี้คงเหลือ", 0, 0, 0, 7000, 3000),  r("10", "ยอดการรับซื้อสินค้าเข้า", 600, 3000, 0, 0, 0),
      r("20", "ยอดการส่งคืนสินค้า", 0, 0, 0, 0, 0),       r("30", "ยอดการขายสินค้าออก", 0, 0, 0, 0, 0),
      r("40", "ยอดการรับคืนสินค้า", 0, 0, 0, 0, 0),       r("50", "ยอดการรับจ้างชั่ง", 300, 70, 5, 0, 0),
      r("60", "ยอดการจ่ายเงิน", 0, 0, 0, 0, 0),         r("70", "ยอดการรับเงิน", 300, 30, 1, 0, 0),
      r("80", "ยอดการให้ยืมเงิน", 0, 0, 0, 0, 0),        r("90", "ยอดการขอยืมเงิน", 0, 0, 0, 0, 0),
  };
  const std::string shared = balanceFiles();
  EXPECT_EQ(print("GLR", first, last), want);
  EXPECT_EQ(balanceFiles(), shared);
}

TEST_F(AccountReport, ATableThatCannotBeOpenedBuildsNothing) {
  // Without MONEY3 the build stops before creating anything.
  std::filesystem::remove(root_ + "/data/MONEY3.DBF");
  writeAcc();
  EXPECT_EQ(print("ACC01", day, day), std::vector<std::string>{"not printed"});
  ASSERT_EQ(said.messages.size(), 1u);
  // A prefix test: the message must start with the file-not-found text and may name the file after
  // it.
  EXPECT_EQ(said.messages[0].text.rfind(th(kMsgFileNotFound), 0), 0u) << toUtf8(said.messages[0].text);
  EXPECT_FALSE(std::filesystem::exists(root_ + "/work/D_CLERK.DBF"));
  EXPECT_EQ(areas().find("detail"), nullptr);
}

// Another process of the same user holds the report table: said, nothing
// printed.
TEST_F(AccountReport, ReportTableInUseIsSaid) {
  // D_CLERK is the report table this user's report builds, created here so another process can
  // hold it.
  const std::string table = root_ + "/work/D_CLERK";
  createTable(table, {{"CODE", 'C', 10, 0, 0}});
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::close(ready[0]);
    ::close(done[1]);
    // The child opens the table exclusively and reports y or n through the ready pipe.
    areas().select(0);
    const bool opened = areas().open(table, "HOLD", OpenMode::Exclusive);
    (void)!::write(ready[1], opened ? "y" : "n", 1);
    char c;
    (void)!::read(done[0], &c, 1);
    ::_exit(opened ? 0 : 1);
  }
  ::close(ready[1]);
  ::close(done[0]);
  char c = 0;
  // The report is only tried once the holder confirms the table is open.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  writeAcc();
  // With the table held exclusively, the report cannot use it and prints nothing.
  EXPECT_EQ(print("ACC01", day, day), std::vector<std::string>{"not printed"});
  ::close(done[1]);
  int status = 0;
  // Reaps the holder after its table is released.
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  // Exactly one message, with the report section's title and the table-in-use text.
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(toUtf8(said.messages[0].title), "  ส่วนการจัดทำรายงาน");
  EXPECT_EQ(toUtf8(said.messages[0].text), "แฟ้มรายงานกำลังถูกใช้");
}

}  // namespace
}  // namespace wb::report_test
