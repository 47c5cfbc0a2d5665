// The demo templates in a fresh demo installation (wbsys-admin init --demo):
// every document name the screens ask for prints without an error from the
// tables its screen has open, and the purchase ticket of a weighed truck
// printed to PDF reads back with its plate, weights, amount and the amount
// in words.
//
// With WBSYS_DOCS_OUT set, every document is also written there as PDF
// and PNG, to look at.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <QProcess>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "doc_fixture.h"
#include "documents/pdf_output.h"
#include "documents/template_line.h"
#include "pdf_text.h"
#include "shell/core/baht.h"
#include "storage/core/date.h"
#include "support/fixture_paths.h"
#include "ui/print_devices_qt.h"
#include "ui/ui_test_app.h"

namespace wb::doc_test {
namespace {

namespace fs = std::filesystem;
using uitest::ensureApp;

using Fields = std::vector<std::pair<const char*, Value>>;

// Passes a UTF-8 literal through th, the same conversion the searched texts get with th(want), so
// field values and expected texts share one encoding.
Value T(const char* utf8) { return Value(th(utf8)); }
// A date field value from year, month and day, e.g. D(2026, 6, 19) for the weighing days used
// below.
Value D(int y, int m, int d) { return Value::date(makeDate(y, m, d)); }

// Reads the whole file as bytes in binary mode, so CR LF line ends stay as written; the template
// check below depends on that, and the init log is shown this way on failure.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The demo installation, made once for the whole suite.
class DemoStation : public ::testing::Test {
 protected:
  // The installation is built once per suite by running the admin tool in a fresh mkdtemp folder;
  // mkdtemp fills the XXXXXX in place, so tmpl must be a writable string. The password goes in on
  // stdin and all tool output goes to init.log.
  static void SetUpTestSuite() {
    std::string tmpl = (fs::temp_directory_path() / "wbdemo.XXXXXX").string();
    root_ = ::mkdtemp(tmpl.data());
    const std::string cmd = "echo abc | " + std::string(WB_ADMIN_BIN) + " init " + root_ +
                            "/station --admin ADMIN --password-stdin --demo >" + root_ + "/init.log 2>&1";
    // Kept, not asserted here: each test's SetUp checks it, so a failed init fails every test with
    // the log attached.
    initStatus_ = std::system(cmd.c_str());
  }
  // Removes the station and everything printed into it; the error_code form keeps a failed removal
  // from throwing at suite end.
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Each test starts from cleared variables, reloads the station's settings from TRUCK.INI and
  // logs in as ADMIN, the admin the init created and the STAFF of the records; the error handler,
  // prompter and sound player are swapped for recorders whose old values TearDown restores in
  // reverse order.
  void SetUp() override {
    ensureApp();
    ui::installQtPrinting();
    ASSERT_EQ(initStatus_, 0) << readAll(root_ + "/init.log");
    vars().clear();
    initShellStorage();
    registerShellFunctions();
    ASSERT_TRUE(readInstallationSettings(root_ + "/station/TRUCK.INI"));
    vars().set("CUSER", std::string("ADMIN"));
    oldHandler_ = setErrorHandler(&handler);
    oldPrompter_ = setPrompter(&said);
    oldSound_ = setSoundPlayer(&sound);
  }
  void TearDown() override {
    // Closes every table the test opened before the recorders are unhooked and the variables
    // cleared.
    areas().closeAll();
    setSoundPlayer(oldSound_);
    setPrompter(oldPrompter_);
    setErrorHandler(oldHandler_);
    vars().clear();
  }

  // Opens a table by its catalog name, optionally under an alias; the name is attached to a failed
  // assertion.
  void open(const char* file, const char* alias = "") {
    ASSERT_TRUE(openCatalogTable(*findTable(file), false, alias)) << file;
  }
  // Makes the child area follow the parent's current record through the given key field; the
  // parent alias must already be open.
  void relate(const char* parent, const char* child, const char* key) { areas().find(parent)->setRelation(child, key); }

  // The tables a weighing screen of `kind` has open, with its relations.
  void openWeighingScreen(int kind) {
    // Kinds 1 and 2 deal with FARMER and grade by MOISTURE and MIXTURE; kinds 3 to 5 deal with
    // COMPANY, and 3 and 4 grade by QUALITY. Kind 5 opens no product, warehouse, unit, truck or
    // grade table at all.
    const bool sellers = kind <= 2;
    open(sellers ? "FARMER" : "COMPANY");
    open("EMPLOYEE");
    if (kind != 5) {
      for (const char* t : {"PRODUCT", "WHOUSE", "UNIT", "TRUCKDT"}) open(t);
      for (const char* t :
           sellers ? std::vector<const char*>{"MOISTURE", "MIXTURE"} : std::vector<const char*>{"QUALITY"})
        open(t);
    }
    open("AUDIT");
    // The weighing table of the kind, e.g. WDATA3, always opens as wdata, the alias the relations
    // and the document fields go through.
    open(("WDATA" + std::to_string(kind)).c_str(), "wdata");
    // The partner relation uses the alias of whichever partner table was opened, keyed by COMPANY
    // in both cases.
    relate("wdata", sellers ? "farmer" : "company", "COMPANY");
    if (kind != 5) {
      relate("wdata", "product", "PRODUCT");
      relate("wdata", "whouse", "WHOUSE");
      relate("wdata", "truckdt", "TRUCK");
      if (sellers) {
        relate("wdata", "moisture", "MOISTURE");
        relate("wdata", "mixture", "MIXTURE");
      } else {
        relate("wdata", "quality", "QUALITY");
      }
    }
  }

  // Appends a record to the area and stays on it.
  void add(const char* alias, const Fields& fields) {
    // Appends through ADD_REC(0), then sets the fields in list order, so a later entry for the
    // same field overwrites an earlier one; commit and unlock follow.
    areas().select(alias);
    ASSERT_TRUE(ADD_REC(0));
    WorkArea& a = areas().cur();
    for (const auto& [name, value] : fields) a.setField(name, value);
    a.commit();
    a.unlock();
    // Going to its own record again makes the related areas move to the matching rows, so the next
    // print sees this record's farmer, product and grades.
    a.goTo(a.recno());  // the related tables follow
  }

 public:
  // A purchase truck after its second weighing, as the screen saves it.
  static Fields purchase() {
    // The figures agree: WIN 25480 minus WOUT 11500 is 13980 net; less ADJ_W1 209.70 and ADJ_W2
    // 139.80 gives QTY 13630.50; times PRICE 12.5 is 170381.25, less ADJ_M1 30 gives AMOUNT
    // 170351.25, paid as CASH 100000 plus DRCR 70351.25.
    return {{"STAT", Value("2")},         {"TICKET", Value("000001")},
            {"TRUCK", Value("70-1234")},  {"COMPANY", Value("F001")},
            {"PRODUCT", Value("P001")},   {"WHOUSE", Value("W01")},
            {"UNIT", Value("KG")},        {"MOISTURE", Value("M15")},
            {"MIXTURE", Value("X2")},     {"REMARK1", T("ข้าวใหม่ ตากแห้งแล้ว")},
            {"DAYIN", D(2026, 6, 19)},    {"TMIN", Value("08:42")},
            {"WIN", Value(25480)},        {"DAYOUT", D(2026, 6, 19)},
            {"TMOUT", Value("09:17")},    {"WOUT", Value(11500)},
            {"ADJ_W1", Value(209.70)},    {"ADJ_W2", Value(139.80)},
            {"ADJ_M1", Value(30.0)},      {"RATE", Value(1)},
            {"QTY", Value(13630.50)},     {"PRICE", Value(12.5)},
            {"AMOUNT", Value(170351.25)}, {"CASH", Value(100000.0)},
            {"DRCR", Value(70351.25)},    {"STAFF", Value("ADMIN")}};
  }

 protected:
  // Shared by every test of this suite and of DemoDocuments; initStatus_ starts at -1, so if init
  // never ran SetUp fails.
  static std::string root_;
  static int initStatus_;
  // The hooks SetUp installs; tests read what they recorded after printing.
  RecordingHandler handler;
  RecordingPrompter said;
  RecordingSoundPlayer sound;

 private:
  // The hooks in place before SetUp, put back by TearDown.
  ErrorHandler* oldHandler_ = nullptr;
  Prompter* oldPrompter_ = nullptr;
  SoundPlayer* oldSound_ = nullptr;
};

std::string DemoStation::root_;
int DemoStation::initStatus_ = -1;

TEST_F(DemoStation, PurchaseTicketPrintsToPdf) {
  // Kind 1 screen with the finished purchase as the current record of wdata.
  openWeighingScreen(1);
  add("wdata", purchase());
  const std::string printed = root_ + "/station/printed";
  // Written inside the station folder, so the suite's teardown removes them.
  const std::string pdf = printed + "/Ticket12-000001.pdf", png = printed + "/Ticket12-000001.png";
  // Ticket12 is kind 1's second-weighing ticket; it goes to a PDF and a PNG image.
  ASSERT_TRUE(printDocumentToPdf("Ticket12", false, pdf, png));
  // The streamed message is built only when the check fails, so front() is reached only when
  // errors is not empty.
  EXPECT_TRUE(handler.errors.empty()) << errorMessageLine(handler.errors.front());
  EXPECT_TRUE(said.messages.empty());
  ASSERT_TRUE(fs::exists(png));
  // Optional copy for a person to look at; overwrite_existing keeps repeated runs from failing.
  if (const char* out = std::getenv("WBSYS_DOCS_OUT")) {
    fs::create_directories(out);
    fs::copy_file(pdf, fs::path(out) / "Ticket12-000001.pdf", fs::copy_options::overwrite_existing);
    fs::copy_file(png, fs::path(out) / "Ticket12-000001.png", fs::copy_options::overwrite_existing);
  }

  // The text is read back from the written PDF, so what is checked is what the file holds.
  const QString text = pdfText(pdf);
  ASSERT_FALSE(text.isEmpty());
  // Both the page text and each wanted text go through baseLetters before the search, so they are
  // compared in the same reduced form. The list covers plate, ticket, net weight 13,980 (25480 -
  // 11500), both weights, the amount in figures and in words, and the farmer's and product's
  // names, which reach the page only through the relations.
  const std::u32string base = baseLetters(text);
  for (const std::string& want :
       {std::string("70-1234"), std::string("000001"), std::string("13,980"), std::string("25,480"),
        std::string("11,500"), std::string("170,351.25"), BAHT(170351.25), th("นายสมชาย ใจดี"), th("ข้าวเปลือกหอมมะลิ")})
    EXPECT_NE(base.find(baseLetters(want)), std::u32string::npos) << toUtf8(want) << "\n" << text.toStdString();

  // The print is counted; printing again logs the reprint.
  areas().select("wdata");
  // The first print raised the record's print count to 1.
  EXPECT_EQ(areas().cur().field("PRINT").number(), 1);
  // A second print of the same record; only this reprint writes an audit entry, so the table holds
  // exactly one.
  ASSERT_TRUE(printDocumentToPdf("Ticket12", false, printed + "/again.pdf"));
  areas().select("audit");
  ASSERT_EQ(areas().cur().recordCount(), 1u);
}

// Keeps what each job drew while writing it as the PDF export does.
class CapturingPdfOutput : public PdfDocumentOutput {
 public:
  using PdfDocumentOutput::PdfDocumentOutput;
  // Pages of the most recent job, replaced on each finished call.
  std::vector<std::vector<PrintOp>> pages;
  // Copies the drawn pages before the base class writes the file; the static_cast requires every
  // job this output begins to be a RecordingPrintJob.
  void finished(PrintJob& job, const DocumentInfo& doc, bool produced) override {
    pages = static_cast<RecordingPrintJob&>(job).pages();
    PdfDocumentOutput::finished(job, doc, produced);
  }
};

// Substring match over text ops only, so a wanted text may sit inside a longer printed text; a
// page without text never matches.
bool pageHas(const std::vector<PrintOp>& page, const std::string& text) {
  for (const PrintOp& op : page)
    if (op.kind == PrintOp::Kind::Text && op.text.find(text) != std::string::npos) return true;
  return false;
}

class DemoDocuments : public DemoStation {
 protected:
  // Every document of these tests goes through the capturing output, writing into WBSYS_DOCS_OUT
  // when it is set, else into printed under the temporary folder.
  void SetUp() override {
    DemoStation::SetUp();
    const char* keep = std::getenv("WBSYS_DOCS_OUT");
    out_ = std::make_unique<CapturingPdfOutput>(keep ? std::string(keep) : root_ + "/printed");
    scope_ = std::make_unique<ScopedDocumentOutput>(*out_);
  }
  void TearDown() override {
    // Unhooks the capturing output before the base closes the tables and restores the other hooks.
    scope_.reset();
    DemoStation::TearDown();
  }

  // Prints and checks what every document has: no error, no message, the
  // company's name and the document number on the first page.
  const std::vector<std::vector<PrintOp>>& print(const std::string& name, bool lines, const std::string& ticket) {
    SCOPED_TRACE(name);
    // Cleared first, so an empty result means this print drew nothing rather than showing the
    // previous document's pages.
    out_->pages.clear();
    PROPRN(name, lines);
    // The ternaries keep front() from being called on an empty list when the message is built.
    EXPECT_TRUE(handler.errors.empty()) << (handler.errors.empty() ? "" : errorMessageLine(handler.errors.front()));
    EXPECT_TRUE(said.messages.empty()) << (said.messages.empty() ? "" : toUtf8(said.messages.front().text));
    // Clearing lets the next print in the same test start with no recorded errors or messages.
    handler.errors.clear();
    said.messages.clear();
    EXPECT_FALSE(out_->pages.empty());
    if (!out_->pages.empty()) {
      // CHLINE is trimmed so padding around the company line does not stop the substring match.
      EXPECT_TRUE(pageHas(out_->pages[0], trim(vars().text("CHLINE"))));
      EXPECT_TRUE(pageHas(out_->pages[0], ticket));
    }
    // Returns the output's own vector; the next print clears it, so callers must finish with it
    // before printing again.
    return out_->pages;
  }

  std::unique_ptr<CapturingPdfOutput> out_;
  std::unique_ptr<ScopedDocumentOutput> scope_;
};

struct WeighingCase {
  // 1 to 5: the number in WDATA<kind> and in names such as Ticket<kind>1.
  int kind;
  Fields first, second;               // a truck waiting for its second weighing, a finished one
  // Each is searched with th and pageHas on the first page of both the Ticket and the Print
  // document of the second stage.
  std::vector<const char*> expected;  // texts of the finished one's documents (UTF-8)
};

std::vector<WeighingCase> weighingCases() {
  // Appends more to f; because add applies fields in order, a later duplicate wins: kind 1's
  // second record takes purchase(), whose TICKET 000001 is overridden by the appended 000002.
  auto common = [](Fields f, Fields more) {
    f.insert(f.end(), more.begin(), more.end());
    return f;
  };
  // Shared by both kind 3 records: a sale truck's first weighing of 15800.
  Fields sale = {{"TRUCK", Value("72-0909")},       {"COMPANY", Value("C001")},
                 {"PRODUCT", Value("P005")},        {"WHOUSE", Value("W01")},
                 {"UNIT", Value("SACK")},           {"QUALITY", Value("QA")},
                 {"REMARK4", Value("PO-2569/118")}, {"DAYIN", D(2026, 6, 20)},
                 {"TMIN", Value("13:05")},          {"WIN", Value(15800)},
                 {"STAFF", Value("ADMIN")}};
  // Second-stage figures agree: kind 2, 9250 - 5200 = 4050 = QTY, times 9.8 = 39690; kind 3, 35320
  // - 15800 = 19520, over RATE 50 is 390.4, times 900 = 351360, less ADJ_M1 500 = 350860; kind 4,
  // 3900 - 1850 = 2050, over 50 is 41, times 900 = 36900; kind 5, 28760 - 11540 = 17220 with an
  // amount of 60.
  return {
      {1,
       common({{"STAT", Value("1")}, {"TICKET", Value("000001")}, {"TRUCK", Value("81-5678")}},
              {{"COMPANY", Value("F003")},
               {"PRODUCT", Value("P003")},
               {"WHOUSE", Value("W02")},
               {"UNIT", Value("KG")},
               {"MOISTURE", Value("M14")},
               {"MIXTURE", Value("X0")},
               {"DAYIN", D(2026, 6, 19)},
               {"TMIN", Value("10:03")},
               {"WIN", Value(14270)},
               {"STAFF", Value("ADMIN")}}),
       common(DemoStation::purchase(), {{"TICKET", Value("000002")}}),
       {"นายสมชาย ใจดี", "ข้าวเปลือกหอมมะลิ", "ความชื้น 15%", "13,980"}},
      {2,
       common({{"STAT", Value("1")}, {"TICKET", Value("000001")}}, {{"TRUCK", Value("81-5678")},
                                                                    {"COMPANY", Value("F002")},
                                                                    {"PRODUCT", Value("P002")},
                                                                    {"WHOUSE", Value("W01")},
                                                                    {"UNIT", Value("KG")},
                                                                    {"DAYIN", D(2026, 6, 20)},
                                                                    {"TMIN", Value("07:55")},
                                                                    {"WIN", Value(5200)},
                                                                    {"STAFF", Value("ADMIN")}}),
       {{"STAT", Value("2")},       {"TICKET", Value("000002")}, {"TRUCK", Value("81-5678")},
        {"COMPANY", Value("F002")}, {"PRODUCT", Value("P002")},  {"WHOUSE", Value("W01")},
        {"UNIT", Value("KG")},      {"MOISTURE", Value("M14")},  {"MIXTURE", Value("X0")},
        {"DAYIN", D(2026, 6, 20)},  {"TMIN", Value("07:55")},    {"WIN", Value(5200)},
        {"DAYOUT", D(2026, 6, 20)}, {"TMOUT", Value("08:40")},   {"WOUT", Value(9250)},
        {"RATE", Value(1)},         {"QTY", Value(4050)},        {"PRICE", Value(9.8)},
        {"AMOUNT", Value(39690)},   {"DRCR", Value(39690)},      {"STAFF", Value("ADMIN")}},
       {"นางสาวมาลี ศรีสุข", "ข้าวเปลือกเจ้า", "4,050"}},
      {3,
       common(sale, {{"STAT", Value("1")}, {"TICKET", Value("000001")}}),
       common(sale, {{"STAT", Value("2")},
                     {"TICKET", Value("000002")},
                     {"DAYOUT", D(2026, 6, 20)},
                     {"TMOUT", Value("14:20")},
                     {"WOUT", Value(35320)},
                     {"RATE", Value(50)},
                     {"QTY", Value(19520)},
                     {"PRICE", Value(900)},
                     {"ADJ_M1", Value(500)},
                     {"AMOUNT", Value(350860)},
                     {"CHEQUE", Value(350860)},
                     {"CHQ_NO", Value("0012345")},
                     {"CHQ_BANK", Value("KTB")}}),
       {"ข้าวทองอุตสาหกรรม", "PO-2569/118", "19,520", "350,860.00", "0012345"}},
      {4,
       {{"STAT", Value("1")},
        {"TICKET", Value("000001")},
        {"TRUCK", T("บท-4421")},
        {"COMPANY", Value("C002")},
        {"PRODUCT", Value("P005")},
        {"WHOUSE", Value("W01")},
        {"UNIT", Value("SACK")},
        {"QUALITY", Value("QB")},
        {"DAYIN", D(2026, 6, 21)},
        {"TMIN", Value("09:12")},
        {"WIN", Value(3900)},
        {"STAFF", Value("ADMIN")}},
       {{"STAT", Value("2")},       {"TICKET", Value("000002")}, {"TRUCK", T("บท-4421")}, {"COMPANY", Value("C002")},
        {"PRODUCT", Value("P005")}, {"WHOUSE", Value("W01")},    {"UNIT", Value("SACK")}, {"QUALITY", Value("QB")},
        {"DAYIN", D(2026, 6, 21)},  {"TMIN", Value("09:12")},    {"WIN", Value(3900)},    {"DAYOUT", D(2026, 6, 21)},
        {"TMOUT", Value("09:40")},  {"WOUT", Value(1850)},       {"RATE", Value(50)},     {"QTY", Value(2050)},
        {"PRICE", Value(900)},      {"AMOUNT", Value(36900)},    {"CASH", Value(36900)},  {"STAFF", Value("ADMIN")}},
       {"โรงสีไฟเจริญผล", "2,050", "36,900.00"}},
      {5,
       {{"STAT", Value("1")},
        {"TICKET", Value("000001")},
        {"TRUCK", Value("70-1234")},
        {"COMPANY", Value("C003")},
        {"REMARK1", T("ชั่งรถบรรทุกอ้อย")},
        {"DAYIN", D(2026, 6, 22)},
        {"TMIN", Value("16:30")},
        {"WIN", Value(28760)},
        {"STAFF", Value("ADMIN")}},
       {{"STAT", Value("2")},
        {"TICKET", Value("000002")},
        {"TRUCK", Value("70-1234")},
        {"COMPANY", Value("C003")},
        {"REMARK1", T("ชั่งรถบรรทุกอ้อย")},
        {"DAYIN", D(2026, 6, 22)},
        {"TMIN", Value("16:30")},
        {"WIN", Value(28760)},
        {"DAYOUT", D(2026, 6, 22)},
        {"TMOUT", Value("16:52")},
        {"WOUT", Value(11540)},
        {"AMOUNT", Value(60)},
        {"CASH", Value(60)},
        {"STAFF", Value("ADMIN")}},
       {"สยามพืชผล", "17,220", "60.00"}},
  };
}

// Per kind: prints the first-stage Ticket and Print documents (e.g. Ticket31, Print31) with the
// waiting record current, then adds the finished record and prints the second-stage ones
// (Ticket32, Print32).
TEST_F(DemoDocuments, EveryWeighingDocumentPrints) {
  for (const WeighingCase& c : weighingCases()) {
    SCOPED_TRACE(c.kind);
    openWeighingScreen(c.kind);
    const std::string k = std::to_string(c.kind);
    add("wdata", c.first);
    for (const char* doc : {"Ticket", "Print"}) {
      // doc + k + "1" builds a name such as Ticket11; every first-stage document must fit one
      // page.
      const auto& pages = print(doc + k + "1", false, "000001");
      ASSERT_EQ(pages.size(), 1u);
      EXPECT_TRUE(pageHas(pages[0], "000001"));
    }
    add("wdata", c.second);
    for (const char* doc : {"Ticket", "Print"}) {
      const auto& pages = print(doc + k + "2", false, "000002");
      ASSERT_EQ(pages.size(), 1u);
      areas().select("wdata");
      // The amount in words comes from the AMOUNT the record holds, e.g. BAHT(39690) for kind 2,
      // so the check follows the case data.
      EXPECT_TRUE(pageHas(pages[0], BAHT(areas().cur().field("AMOUNT").number()))) << doc;
      for (const char* want : c.expected) EXPECT_TRUE(pageHas(pages[0], th(want))) << doc << " " << want;
    }
    // Closing everything lets the next kind open a different weighing table under the same wdata
    // alias.
    areas().closeAll();
  }
}

// The weighing screens hand the tickets the weight log's entry numbers:
// each is printed beside its weight, a typed weight marked "ป้อนมือ".
TEST_F(DemoDocuments, TicketsPrintTheWeightLogEntriesBesideTheWeights) {
  // Prints with the given print values and returns the first page's texts in drawing order, or
  // none when nothing was drawn.
  auto texts = [&](const std::string& name, const PrintValues& values) {
    out_->pages.clear();
    PROPRN(name, false, values);
    EXPECT_TRUE(handler.errors.empty()) << (handler.errors.empty() ? "" : errorMessageLine(handler.errors.front()));
    std::vector<std::string> all;
    if (!out_->pages.empty())
      for (const PrintOp& op : out_->pages[0])
        if (op.kind == PrintOp::Kind::Text) all.push_back(op.text);
    return all;
  };
  // Exact match, unlike pageHas, so "4712" must be a text of its own and not part of a marked one.
  auto has = [](const std::vector<std::string>& all, const std::string& text) {
    return std::find(all.begin(), all.end(), text) != all.end();
  };
  for (const WeighingCase& c : weighingCases()) {
    SCOPED_TRACE(c.kind);
    openWeighingScreen(c.kind);
    const std::string k = std::to_string(c.kind);
    add("wdata", c.first);
    // LWMANIN true marks the first weight as typed, so its entry number must print with the mark.
    const auto first = texts("Ticket" + k + "1", {{"NWLOGIN", Value(4711)}, {"LWMANIN", Value(true)}});
    EXPECT_TRUE(has(first, th("4711 ป้อนมือ")));
    add("wdata", c.second);
    // No typed mark is passed this time, so both numbers must print bare.
    const auto second = texts("Ticket" + k + "2", {{"NWLOGIN", Value(4712)}, {"NWLOGOUT", Value(4713)}});
    EXPECT_TRUE(has(second, "4712"));
    EXPECT_TRUE(has(second, "4713"));
    EXPECT_FALSE(has(second, th("4712 ป้อนมือ")));
    // Printed from elsewhere, without numbers: a dash.
    const auto none = texts("Ticket" + k + "2", {});
    // One dash for each of the two entry numbers a second-stage ticket shows.
    EXPECT_EQ(std::count(none.begin(), none.end(), "-"), 2);
    areas().closeAll();
  }
}

TEST_F(DemoDocuments, MoneyDocumentsPrintTheirLinesOverPages) {
  // Kind 1 pays a farmer and kind 2 a company; each money record lists the Detail lines that share
  // its INDENT.
  for (int kind : {1, 2}) {
    SCOPED_TRACE(kind);
    open(kind == 1 ? "FARMER" : "COMPANY");
    open("AUDIT");
    open(("DETAIL" + std::to_string(kind)).c_str(), "Detail");
    open(("MONEY" + std::to_string(kind)).c_str(), "wdata");
    relate("wdata", kind == 1 ? "farmer" : "company", "COMPANY");
    // e.g. 202606200001 for kind 1; it also prefixes each line's RECORD.
    const std::string indent = "20260620000" + std::to_string(kind);
    double total = 0;
    for (int i = 1; i <= 20; ++i) {
      // Eight bytes hold the six digits and the terminator; tickets run 000101 to 000120.
      char ticket[8];
      std::snprintf(ticket, sizeof ticket, "%06d", 100 + i);
      add("Detail", {{"INDENT", Value(indent)},
                     {"RECORD", Value(indent + ticket)},
                     {"TYPE", Value(kind == 1 ? (i % 5 ? "REC" : "CAN") : (i % 5 ? "INV" : "RET"))},
                     {"TICKET", Value(ticket)},
                     {"DATE", D(2026, 6, i)},
                     {"AMOUNT", Value(1000.0 * i + 0.5)}});
      // The sum of 1000 * i + 0.5 for i from 1 to 20 is 210000 + 10 = 210010.
      total += 1000.0 * i + 0.5;
    }
    // The total is split as 205010 in cash and 5000 in DRCR.
    add("wdata", {{"TICKET", Value("000007")},
                  {"DATE", D(2026, 6, 25)},
                  {"COMPANY", Value(kind == 1 ? "F001" : "C001")},
                  {"REMARK1", T("ชำระค่าสินค้าเดือนมิถุนายน")},
                  {"AMOUNT", Value(total)},
                  {"CASH", Value(total - 5000)},
                  {"DRCR", Value(5000)},
                  {"INDENT", Value(indent)},
                  {"STAFF", Value("ADMIN")}});
    // Twenty lines at 15 a page: 000101 to 000115 on the first page and 000116 to 000120 on the
    // second, which alone carries the continuation mark and the total in words.
    const auto& pages = print("Money" + std::to_string(kind), true, "000007");
    ASSERT_EQ(pages.size(), 2u);  // 15 lines a page
    EXPECT_TRUE(pageHas(pages[0], "000115"));
    EXPECT_FALSE(pageHas(pages[0], "000116"));
    EXPECT_TRUE(pageHas(pages[1], "000120"));
    EXPECT_TRUE(pageHas(pages[1], th("(ต่อ)")));
    EXPECT_FALSE(pageHas(pages[0], BAHT(total)));
    EXPECT_TRUE(pageHas(pages[1], BAHT(total)));
    areas().closeAll();
  }
}

TEST_F(DemoDocuments, LoansAndProductionPrint) {
  // Kinds 3 and 4 are single money records with no detail lines, each fitting one page.
  for (int kind : {3, 4}) {
    SCOPED_TRACE(kind);
    open(kind == 3 ? "FARMER" : "COMPANY");
    open("AUDIT");
    open(("MONEY" + std::to_string(kind)).c_str(), "wdata");
    relate("wdata", kind == 3 ? "farmer" : "company", "COMPANY");
    // AMOUNT 5000 is paid as CASH 3000 plus CHEQUE 2000; the page must show 5000 in words and the
    // cheque number.
    add("wdata", {{"TICKET", Value("000003")},
                  {"DATE", D(2026, 6, 5)},
                  {"COMPANY", Value(kind == 3 ? "F004" : "C004")},
                  {"REMARK1", T("เบิกล่วงหน้าค่าปุ๋ย")},
                  {"AMOUNT", Value(5000)},
                  {"CASH", Value(3000)},
                  {"CHEQUE", Value(2000)},
                  {"CHQ_NO", Value("7788990")},
                  {"CHQ_BANK", Value("BAAC")},
                  {"STAFF", Value("ADMIN")}});
    const auto& pages = print("Money" + std::to_string(kind), false, "000003");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pageHas(pages[0], th("(ห้าพันบาทถ้วน)")));
    EXPECT_TRUE(pageHas(pages[0], "7788990"));
    areas().closeAll();
  }

  // The production document: DETAIL3 lines open as Detail and STOCK1 as Wdata, with Detail related
  // to product through CODE so each line can name its product.
  for (const char* t : {"EMPLOYEE", "UNIT", "WHOUSE", "PRODUCT", "AUDIT", "STOCK"}) open(t);
  open("DETAIL3", "Detail");
  open("STOCK1", "Wdata");
  relate("Detail", "product", "CODE");
  const std::string indent = "202606300001";
  // Negative quantities get KG and positive ones SACK through the UNIT choice below; -12000 must
  // print as -12,000.000.
  const std::pair<const char*, double> lines[] = {{"P001", -12000}, {"P005", 150}, {"P002", -800}};
  int n = 0;
  for (auto [product, qty] : lines)
    add("Detail", {{"INDENT", Value(indent)},
                   {"RECORD", Value(indent + std::to_string(++n))},
                   {"DOC_NO", Value("000004")},
                   {"CODE", Value(product)},
                   {"WHOUSE", Value("W01")},
                   {"UNIT", Value(qty < 0 ? "KG" : "SACK")},
                   {"QTY", Value(qty)}});
  add("Wdata", {{"TICKET", Value("000004")},
                {"DATE", D(2026, 6, 30)},
                {"INDENT", Value(indent)},
                {"REMARK1", T("สีข้าวเปลือกหอมมะลิเป็นข้าวสาร")},
                {"STAFF", Value("ADMIN")}});
  const auto& pages = print("Stock1", true, "000004");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(pageHas(pages[0], th("ข้าวสาร 5%")));  // the product followed the line
  EXPECT_TRUE(pageHas(pages[0], "-12,000.000"));
}

// The files an installation gets: one per document name, in the Thai code
// page with CR LF line ends, no line longer than a template line.
TEST(DemoTemplateFiles, OnePerDocumentNameInTheStationsFormat) {
  // Five single documents plus Ticket and Print for kinds 1 to 5 and stages 1 and 2: 5 + 20 = 25
  // names, each expected as a .txt file.
  std::vector<std::string> names = {"Money1", "Money2", "Money3", "Money4", "Stock1"};
  for (int k = 1; k <= 5; ++k)
    for (const char* d : {"Ticket", "Print"})
      for (int s = 1; s <= 2; ++s) names.push_back(d + std::to_string(k) + std::to_string(s));
  const fs::path dir = fs::path(test::demoDir()) / "templates";
  std::vector<std::string> present;
  // Every folder entry is listed, so an extra file fails the comparison as surely as a missing
  // one.
  for (const auto& e : fs::directory_iterator(dir)) present.push_back(e.path().filename().string());
  std::sort(present.begin(), present.end());
  std::vector<std::string> wanted;
  for (const std::string& n : names) wanted.push_back(n + ".txt");
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(present, wanted);
  for (const std::string& f : wanted) {
    SCOPED_TRACE(f);
    const std::string text = readAll((dir / f).string());
    ASSERT_FALSE(text.empty());
    std::size_t pos = 0, lines = 0;
    // Walks the file line by line: each line must end in LF, be at least one byte long, have CR
    // right before the LF, and be at most kTemplateLineWidth bytes without the CR.
    while (pos < text.size()) {
      const std::size_t nl = text.find('\n', pos);
      ASSERT_NE(nl, std::string::npos) << "last line without its end";
      // Guarantees nl - 1 >= pos, so text[nl - 1] lies inside this line.
      ASSERT_GT(nl, pos);
      EXPECT_EQ(text[nl - 1], '\r') << "line " << lines + 1;
      EXPECT_LE(nl - 1 - pos, kTemplateLineWidth) << "line " << lines + 1;
      pos = nl + 1;
      ++lines;
    }
    // Bytes below 0x80 are ASCII; any other byte must have a cp874 mapping, i.e. cp874ToUnicode
    // must not return 0.
    for (unsigned char c : text) EXPECT_TRUE(c < 0x80 || cp874ToUnicode(c) != 0) << int(c);
  }
}
}  // namespace
}  // namespace wb::doc_test
