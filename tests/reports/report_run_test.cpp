// The report command's steps over a fresh installation: the checks before
// the dialog, the tables each code opens, the ranges' defaults, and
// printing with its messages.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "documents/doc_fixture.h"
#include "reports/report_csv.h"
#include "reports/report_run.h"
#include "weighing/core/weighing_fixture.h"

namespace wb::report_test {
namespace {

using weighing_test::Row;

class ReportRunTest : public weighing_test::WeighingTest {
 protected:
  void writeDefinition(const std::string& code, const std::vector<std::string>& lines) {
    // Binary mode writes each "\r\n" as given instead of letting the stream translate line ends.
    std::ofstream out(root_ + "/tables/" + code + ".txt", std::ios::binary);
    for (const std::string& l : lines) out << l << "\r\n";
  }
  // The one message said, as "title|text" in UTF-8.
  std::string message() const {
    // Any count other than one is returned as text, so a failing comparison shows how many
    // messages came.
    if (said.messages.size() != 1) return "messages: " + std::to_string(said.messages.size());
    return toUtf8(said.messages[0].title) + "|" + toUtf8(said.messages[0].text);
  }
  static Row weighing(const char* ticket, const char* party, Date day, double net, bool deleted = false) {
    // WIN exceeds WOUT by the net weight and QTY holds it, so net 1000 weighs in at 6000 and out
    // at 5000.
    return {{"STAT", Value("2")},       {"TICKET", Value(ticket)},   {"COMPANY", Value(party)},
            {"PRODUCT", Value("P001")}, {"WHOUSE", Value("W01")},    {"DAYIN", Value::date(day)},
            {"TMIN", Value("08:00")},   {"WIN", Value(net + 5000)},  {"WOUT", Value(5000.0)},
            {"QTY", Value(net)},        {"*DELETED", Value(deleted)}};
  }
  // A fixed day, so default date ranges and the records built on it always agree.
  Date today() const { return makeDate(2024, 3, 5); }

  std::vector<std::string> trk01() {
    // Groups and blocks are both COMPANY, ordered by COMPANY+TICKET. The SM line sums QTY into
    // slot 1, which T prints as CTOT[1] without decimals.
    return {"I,FILES,WDATA1",
            "I,FORMS,6",
            "I,INDEX,COMPANY+TICKET",
            "I,GROUP,COMPANY",
            "I,BLOCK,COMPANY",
            "H,LO,SAYC3,00050,00400,CREPNAME",
            "G,LF,SAYR2,00050,TRIM(COMPANY)+\" \"+TRIM(FARMER->NAME)",
            "D,LF,SAYR1,00100,TICKET+\" \"+TRIM(PRODUCT->NAME)",
            "D,SM,     ,00100,QTY",
            "T,LF,SAYL1,00600,\"TOTAL \"+LTRIM(STR(CTOT[1],12,0))"};
  }

  doc_test::RecordingOutput output;
};

TEST_F(ReportRunTest, RefusedBeforeAnythingOpens) {
  struct Case {
    const char* name;
    std::string code;
    std::vector<std::string> definition;  // empty: no file
    const char* pageLines;
    std::string said;
  };
  // Erasing element 4 drops "I,BLOCK,COMPANY"; otherTable turns the definition into one for
  // COMPANY on form 1.
  std::vector<std::string> noBlock = trk01();
  noBlock.erase(noBlock.begin() + 4);
  std::vector<std::string> otherTable = trk01();
  otherTable[0] = "I,FILES,COMPANY";
  otherTable[1] = "I,FORMS,1";
  const std::string title = "  ส่วนจัดทำรายงาน|";
  // Every case must fail in prepareReport with exactly one message and leave no "detail" work
  // area. A code reaching outside the tables folder is reported as not found.
  const Case cases[] = {
      {"page lines 0", "TRK01", trk01(), "0", title + "จำนวนบรรทัดต่อหน้า (PageL) ต้องมากกว่า 0"},
      {"page lines -5", "TRK01", trk01(), "-5", title + "จำนวนบรรทัดต่อหน้า (PageL) ต้องมากกว่า 0"},
      {"no definition", "TRK02", {}, "60", title + "ไม่พบรูปแบบรายงาน TRK02"},
      {"outside the folder", "../TRK01", {}, "60", title + "ไม่พบรูปแบบรายงาน ../TRK01"},
      {"no BLOCK line", "TRK01", noBlock, "60", title + "รูปแบบรายงานระบุเงื่อนไขไม่ครบ"},
      {"code not covered", "TRK06", trk01(), "60", title + "ไม่พบเงื่อนไขรายงานที่ระบุ"},
      {"COD file of another table", "COD01", otherTable, "60", title + "ไม่พบเงื่อนไขรายงานที่ระบุ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    said.messages.clear();
    // Clears any definition left by an earlier case; removing a missing file is not an error.
    std::filesystem::remove(root_ + "/tables/" + c.code + ".txt");
    if (!c.definition.empty()) writeDefinition(c.code, c.definition);
    // CPAGEL holds the page lines; 0 and -5 are refused even with a complete definition.
    vars().set("CPAGEL", std::string(c.pageLines));
    EXPECT_FALSE(prepareReport(c.code, "name"));
    EXPECT_EQ(message(), c.said);
    EXPECT_EQ(areas().find("detail"), nullptr);
  }
}

TEST_F(ReportRunTest, TruckReportPrintsQualifyingWeighingsWithTheirNames) {
  // Ticket 000003 is deleted and 000004 falls the day before the default date range. That leaves
  // 000001 and 000005 for F001 and 000002 for F002, totalling 1000 + 16000 + 2000 = 19000.
  addRecords("WDATA1", {weighing("000001", "F001", today(), 1000), weighing("000002", "F002", today(), 2000),
                        weighing("000003", "F001", today(), 4000, true),         // deleted
                        weighing("000004", "F001", makeDate(2024, 3, 4), 8000),  // the day before
                        weighing("000005", "F001", today(), 16000)});
  writeDefinition("TRK01", trk01());
  // The trailing blank after the code is accepted; the name given becomes the title printed
  // through CREPNAME.
  auto r = prepareReport("TRK01 ", th("ชั่งซื้อ"));
  ASSERT_TRUE(r) << message();
  ASSERT_TRUE(openReportTables(*r));
  // The defaults span company codes F001 to F002 and tickets up to 999999.
  setDefaultRanges(r->tables, today());
  EXPECT_EQ(trimRight(vars().text("CCODBEG")), "F001");
  EXPECT_EQ(trimRight(vars().text("CCODEND")), "F002");
  EXPECT_EQ(vars().text("CDOCEND"), "999999");
  const ReportResult res = REPCREA(*r, output);
  ASSERT_EQ(res.outcome, ReportOutcome::Printed);
  const auto t = doc_test::texts(output.pages()[0]);
  // In COMPANY+TICKET order, F001's tickets 000001 and 000005 come before F002's group.
  const std::vector<std::string> want = {th("ชั่งซื้อ"),
                                         "F001 " + th("นายสมชาย ใจดี"),
                                         "000001 " + th("ข้าวเปลือกเจ้า"),
                                         "000005 " + th("ข้าวเปลือกเจ้า"),
                                         "F002 " + th("นางสาวมาลี ศรีสุข"),
                                         "000002 " + th("ข้าวเปลือกเจ้า"),
                                         "TOTAL 19000"};
  EXPECT_EQ(t, want);
  // The order is the user's own, in the work folder; none is left beside
  // the shared table for another user's report to rebuild.
  EXPECT_TRUE(std::filesystem::exists(root_ + "/work/X_CLERK.NTX"));
  EXPECT_FALSE(std::filesystem::exists(root_ + "/data/DETAIL.NTX"));

  // Narrower ranges: both ends included.
  output.printed.clear();
  // With tickets 000002 to 000005 and companies up to F001, only 000005 remains. Its line is the
  // third text, and the total is 16000.
  vars().set("CDOCBEG", std::string("000002"));
  vars().set("CDOCEND", std::string("000005"));
  vars().set("CCODEND", std::string("F001"));
  REPCREA(*r, output);
  EXPECT_EQ(doc_test::texts(output.pages()[0]).at(2), "000005 " + th("ข้าวเปลือกเจ้า"));
  EXPECT_EQ(doc_test::texts(output.pages()[0]).back(), "TOTAL 16000");
}

TEST_F(ReportRunTest, NoQualifyingRecordSaysSoAndPrintsNothing) {
  // The only weighing falls the day before, outside the default date range.
  addRecords("WDATA1", {weighing("000001", "F001", makeDate(2024, 3, 4), 1000)});
  writeDefinition("TRK01", trk01());
  auto r = prepareReport("TRK01", "x");
  ASSERT_TRUE(r);
  ASSERT_TRUE(openReportTables(*r));
  setDefaultRanges(r->tables, today());
  EXPECT_EQ(REPCREA(*r, output).outcome, ReportOutcome::NoData);
  EXPECT_EQ(message(), "  ส่วนจัดทำรายงาน|ไม่มีข้อมูลตามเงื่อนไขที่ระบุ");
  EXPECT_EQ(output.begun, 0);
}

TEST_F(ReportRunTest, CodeTableReportWalksItsTableInCodeOrder) {
  // GROUP and BLOCK are the constant "", so every record falls in one group and one block.
  writeDefinition("COD03", {"I,FILES,PRODUCT", "I,FORMS,1", "I,INDEX,CODE", "I,GROUP,\"\"", "I,BLOCK,\"\"",
                            "I,CONDI,PRICE1 < 50", "D,LF,SAYR1,00100,TRIM(CODE)"});
  auto r = prepareReport("COD03", "x");
  ASSERT_TRUE(r);
  ASSERT_TRUE(openReportTables(*r));
  setDefaultRanges(r->tables, today());
  // The default upper code end is P0021. Raising CCODBEG to P002 then leaves P002 and P0021 in
  // range.
  EXPECT_EQ(trimRight(vars().text("CCODEND")), "P0021");
  vars().set("CCODBEG", std::string("P002"));
  REPCREA(*r, output);
  // P0021 costs 99: CONDI leaves it out; P001 is below the range.
  EXPECT_EQ(doc_test::texts(output.pages()[0]), std::vector<std::string>{"P002"});
}

// Every code: of three records in its ranges, the deleted one and the one
// CONDI refuses do not print.
TEST_F(ReportRunTest, DeletedRecordsAndConditionLeaveRecordsOutForEveryCode) {
  // Holds the code, its form, the table it reads, the field that tells the three records apart
  // with their values, and the fields all three share.
  struct Case {
    const char* code;
    int form;
    const char* table;
    const char* id;  // the field told apart; CONDI refuses its third value
    const char* ids[3];
    Row common;
  };
  const Value day = Value::date(today());
  const Row detailLine = {{"DOC_NO", Value("000001")}, {"DOC_DATE", day}};
  const Row moneyHead = {{"TICKET", Value("000001")}, {"DATE", day}};
  // Takes the row by value, so each call returns a changed copy and leaves its source untouched.
  auto with = [](Row r, const char* field, const char* value) {
    r[field] = Value(value);
    return r;
  };
  auto truck = [&](const char* party) {
    return Row{{"STAT", Value("2")},
               {"COMPANY", Value(party)},
               {"PRODUCT", Value("P001")},
               {"WHOUSE", Value("W01")},
               {"DAYIN", day}};
  };
  // The head tables, one record for all lines.
  const std::map<std::string, std::pair<const char*, Row>> heads = {
      {"MON01", {"MONEY1", with(moneyHead, "COMPANY", "F001")}},
      {"MON02", {"MONEY2", with(moneyHead, "COMPANY", "C001")}},
      {"STK01", {"STOCK1", moneyHead}}};
  const Case cases[] = {
      {"COD07", 1, "TRUCKDT", "CODE", {"T11", "T12", "T13"}, {}},
      {"MON01", 2, "DETAIL1", "RECORD", {"K", "D", "C"}, detailLine},
      {"MON02", 2, "DETAIL2", "RECORD", {"K", "D", "C"}, detailLine},
      {"MON03", 2, "MONEY3", "TICKET", {"000011", "000012", "000013"}, {{"COMPANY", Value("F001")}, {"DATE", day}}},
      {"MON04", 2, "MONEY4", "TICKET", {"000011", "000012", "000013"}, {{"COMPANY", Value("C002")}, {"DATE", day}}},
      {"STK01", 2, "DETAIL3", "RECORD", {"K", "D", "C"}, with(detailLine, "CODE", "P001")},
      {"STA01", 3, "STOCK", "WHOUSE", {"K1", "D1", "C1"}, {{"CODE", Value("P001")}}},
      {"STA02", 3, "APACC", "CODE", {"F0011", "F0012", "F0013"}, {}},
      {"STA03", 3, "ARACC", "CODE", {"C0011", "C0012", "C0013"}, {}},
      {"STA04", 3, "ORACC", "CODE", {"PO1", "PO2", "PO3"}, {{"COMPANY", Value("C001")}, {"PRODUCT", Value("P001")}}},
      {"TRK01", 6, "WDATA1", "TICKET", {"000001", "000002", "000003"}, truck("F001")},
      {"TRK02", 6, "WDATA2", "TICKET", {"000001", "000002", "000003"}, truck("F002")},
      {"TRK03", 6, "WDATA3", "TICKET", {"000001", "000002", "000003"}, truck("C001")},
      {"TRK04", 6, "WDATA4", "TICKET", {"000001", "000002", "000003"}, truck("C002")},
      {"TRK05", 7, "WDATA5", "TICKET", {"000001", "000002", "000003"}, truck("C001")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::vector<Row> rows;
    for (int i = 0; i < 3; ++i) {
      Row row = with(c.common, c.id, c.ids[i]);
      // The middle record is deleted and CONDI refuses the third, so only ids[0] may print.
      row["*DELETED"] = Value(i == 1);
      rows.push_back(row);
    }
    addRecords(c.table, rows);
    // MON01, MON02 and STK01 also get one head record whose TICKET and day match the lines' DOC_NO
    // and DOC_DATE.
    if (auto h = heads.find(c.code); h != heads.end()) addRecords(h->second.first, {h->second.second});
    const std::string id = c.id;
    // The id field serves as INDEX, GROUP and BLOCK, and CONDI compares its trimmed value with the
    // third id.
    writeDefinition(c.code, {"I,FILES," + std::string(c.table), "I,FORMS," + std::to_string(c.form), "I,INDEX," + id,
                             "I,GROUP," + id, "I,BLOCK," + id, "I,CONDI,TRIM(" + id + ") <> \"" + c.ids[2] + "\"",
                             "D,LF,SAYR1,00100,TRIM(" + id + ")"});
    output.printed.clear();
    auto r = prepareReport(c.code, "x");
    ASSERT_TRUE(r) << message();
    ASSERT_TRUE(openReportTables(*r));
    // No range is set by hand, so each code's default ranges must already admit its records.
    setDefaultRanges(r->tables, today());
    ASSERT_EQ(REPCREA(*r, output).outcome, ReportOutcome::Printed) << message();
    EXPECT_EQ(doc_test::texts(output.pages()[0]), std::vector<std::string>{c.ids[0]});
    // Closing every area keeps one code's tables from still being open when the next code is
    // prepared.
    areas().closeAll();
  }
}

TEST_F(ReportRunTest, CsvHasARowPerPrintedRecordWithNamesAndNoSecrets) {
  // REMARK1 holds quotes and a comma, so its CSV field must be quoted with each inner quote
  // doubled.
  Row tricky = weighing("000001", "F002", today(), 1234.5);
  tricky["REMARK1"] = Value(std::string("say \"hi\", ok"));
  addRecords("WDATA1", {tricky, weighing("000002", "F001", today(), 10, true)});
  writeDefinition("TRK01", trk01());
  auto r = prepareReport("TRK01", "x");
  ASSERT_TRUE(r);
  ASSERT_TRUE(openReportTables(*r));
  setDefaultRanges(r->tables, today());
  // Each of the three names adds a NAME column after the record's own fields and a PRINT column,
  // as the header check shows.
  ReportCsv csv(*areas().find("detail"), {"farmer", "product", "whouse"});
  ReportHooks hooks;
  // detailDone runs for printed details only, so the deleted 000002 never becomes a row.
  hooks.detailDone = [&] { csv.row(); };
  REPCREA(*r, output, hooks);
  const std::string& t = csv.text();
  // The text opens with the UTF-8 byte order mark, and the header ends at the first "\r\n".
  ASSERT_EQ(t.substr(0, 3), "\xEF\xBB\xBF");
  const std::size_t headerEnd = t.find("\r\n");
  const std::string header = t.substr(3, headerEnd - 3);
  EXPECT_EQ(header.substr(0, 25), "STAT,TICKET,TRUCK,COMPANY");
  EXPECT_NE(header.find(",DAYIN,"), std::string::npos);
  EXPECT_TRUE(header.ends_with(",PRINT,FARMER->NAME,PRODUCT->NAME,WHOUSE->NAME")) << header;
  const std::string row = t.substr(headerEnd + 2);
  // The row opens with STAT, TICKET, an empty TRUCK and the company's first letter. Dates are
  // written day, month, year, and QTY carries two decimals.
  EXPECT_EQ(row.substr(0, 11), "2,000001,,F");
  EXPECT_NE(row.find(",\"say \"\"hi\"\", ok\","), std::string::npos) << row;
  EXPECT_NE(row.find(",05/03/2024,"), std::string::npos) << row;
  EXPECT_NE(row.find(",1234.50,"), std::string::npos) << row;
  EXPECT_NE(row.find(toUtf8(th("นางสาวมาลี ศรีสุข"))), std::string::npos) << row;
  EXPECT_EQ(row.find("000002"), std::string::npos);  // deleted: never printed
  // Exactly one '\n' means exactly one data row follows the header.
  EXPECT_EQ(std::count(row.begin(), row.end(), '\n'), 1);
  areas().closeAll();

  // The users' list never carries passwords or rights.
  addRecords("EMPLOYEE",
             {{{"CODE", Value("U1")}, {"NAME", Value("A")}, {"PASS_W", Value("SECRET")}, {"TRUSTEE", Value("666")}}});
  // The EMPLOYEE record holds PASS_W and TRUSTEE, yet with no lookups the CSV must hold only CODE
  // and NAME.
  writeDefinition("COD04", {"I,FILES,EMPLOYEE", "I,FORMS,1", "I,INDEX,CODE", "I,GROUP,CODE", "I,BLOCK,CODE",
                            "D,LF,SAYR1,00100,CODE"});
  auto u = prepareReport("COD04", "x");
  ASSERT_TRUE(u);
  ASSERT_TRUE(openReportTables(*u));
  setDefaultRanges(u->tables, today());
  ReportCsv users(*areas().find("detail"), {});
  // The same hooks object is reused, its detailDone now feeding the second CSV.
  hooks.detailDone = [&] { users.row(); };
  REPCREA(*u, output, hooks);
  EXPECT_EQ(users.text(),
            "\xEF\xBB\xBF"
            "CODE,NAME\r\nU1,A\r\n");
}

}  // namespace
}  // namespace wb::report_test
