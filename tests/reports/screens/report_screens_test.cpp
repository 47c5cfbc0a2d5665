// The report command on the real screens, driven by the robot from the
// main window: the menu, the list, each form with its defaults and picker,
// the preview with what the user's level allows, and every way the command
// stops early.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "codes/screens/code_browser.h"
#include "documents/pdf_text.h"
#include "reports/report_run.h"
#include "reports/screens/report_preview.h"
#include "reports/screens/report_screens.h"
#include "shell/screens/commands.h"
#include "shell/screens/main_window.h"
#include "ui/messages.h"
#include "ui/pickers.h"
#include "ui/qt_text.h"
#include "ui/robot.h"
#include "ui/ui_test_app.h"
#include "users/rights.h"
#include "weighing/core/weighing_fixture.h"

namespace wb {
namespace {

using weighing_test::Row;

// Every Thai label and title in this file passes through this helper, so the robot matches Qt
// texts exactly as the screens show them.
QString u8(const char* s) { return QString::fromUtf8(s); }
// The label of the confirming button, pressed on forms, on message boxes and on the exit prompt.
const QString kOk = u8("ตกลง");
// The title constant is converted with th and toUtf8, then trimmed, because the windows' own
// titles are compared trimmed too.
QString title(const char* cp874Title) { return QString::fromStdString(toUtf8(th(cp874Title))).trimmed(); }
// A preview window is titled with the preview title, " - " and the report's code, so
// previewOf("TRK01") names only TRK01's preview.
QString previewOf(const char* code) { return title(kPreviewTitle) + " - " + code; }
QString mainTitle() { return ui::qs(mainWindowTitle()).trimmed(); }

// Reads the whole file in binary mode, so the CSV's line endings stay exactly as they were
// written.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Looks up the top-level menu by its text, then the item inside that menu. When either is absent
// it throws RobotFailure naming both, so the step fails with a readable reason.
QAction* menuItem(QWidget* window, const char* top, const char* item) {
  for (QAction* a : window->findChild<QMenuBar*>()->actions()) {
    if (a->text() != u8(top)) continue;
    for (QAction* i : a->menu()->actions())
      if (i->text() == u8(item)) return i;
  }
  throw ui::RobotFailure(std::string("no menu item ") + top + " / " + item);
}

// Builds on WeighingTest's data root: it adds list entries and data records, writes report
// definitions under tables/, binds REPORT to the report command and gives the user level 2.
class ReportScreen : public weighing_test::WeighingTest {
 protected:
  void SetUp() override {
    // The Qt application is made first, so it exists for everything the base setup and the tests
    // create.
    uitest::ensureApp();
    WeighingTest::SetUp();
    // These are the entries the report list shows. In code order COD03 is first and TRK05 last,
    // which is what the list test expects for the top and bottom buttons.
    addRecords("REPLIST", {{{"CODE", Value("COD03")}, {"NAME", weighing_test::T("รายชื่อสินค้า")}},
                           {{"CODE", Value("MON03")}, {"NAME", weighing_test::T("ให้กู้ยืม")}},
                           {{"CODE", Value("STA01")}, {"NAME", weighing_test::T("สินค้าคงเหลือ")}},
                           {{"CODE", Value("TRK01")}, {"NAME", weighing_test::T("ชั่งซื้อ")}},
                           {{"CODE", Value("TRK02")}, {"NAME", weighing_test::T("ชั่งส่งคืน")}},
                           {{"CODE", Value("TRK03")}, {"NAME", weighing_test::T("ชั่งขาย")}},
                           {{"CODE", Value("TRK05")}, {"NAME", weighing_test::T("ชั่งรับจ้าง")}}});
    // The records below are dated on this day, which the forms' default date range covers.
    const Date day = makeDate(2024, 3, 5);
    // TRK01's only ticket, for company F001, falls inside the default company range F001 to F002.
    addRecords("WDATA1", {{{"STAT", Value("2")},
                           {"TICKET", Value("000001")},
                           {"COMPANY", Value("F001")},
                           {"PRODUCT", Value("P001")},
                           {"WHOUSE", Value("W01")},
                           {"DAYIN", Value::date(day)}}});
    // Two TRK05 tickets. The second is dated a day earlier, so the default dates must leave out
    // 000004.
    addRecords(
        "WDATA5",
        {{{"STAT", Value("2")}, {"TICKET", Value("000003")}, {"COMPANY", Value("C002")}, {"DAYIN", Value::date(day)}},
         {{"STAT", Value("2")},  // another day: outside the default dates
          {"TICKET", Value("000004")},
          {"COMPANY", Value("C001")},
          {"DAYIN", Value::date(day - 1)}}});
    // MON03's single record, for company F002.
    addRecords("MONEY3", {{{"TICKET", Value("000007")},
                           {"COMPANY", Value("F002")},
                           {"DATE", Value::date(day)},
                           {"AMOUNT", Value(500.0)}}});
    // STA01's only stock row, product P002 in warehouse W01.
    addRecords("STOCK", {{{"CODE", Value("P002")}, {"WHOUSE", Value("W01")}, {"BALANCE", Value(12.0)}}});
    // The leading fields shared by every row line; only the expression after it differs per
    // report.
    const std::string d = "D,LF,SAYR1,00100,";
    // The arguments are the code, the data file, the form number and the index expression. The
    // form number decides which entries the form shows, e.g. form 6 for TRK01 has ten.
    define("COD03", "PRODUCT", 1, "CODE", {d + "CODE+NAME"});
    define("MON03", "MONEY3", 2, "COMPANY", {d + "TICKET+\" \"+TRIM(FARMER->NAME)"});
    define("STA01", "STOCK", 3, "CODE+WHOUSE", {d + "CODE+TRIM(PRODUCT->NAME)"});
    define("TRK01", "WDATA1", 6, "COMPANY+TICKET", {d + "TICKET+\" \"+TRIM(PRODUCT->NAME)"});
    define("TRK05", "WDATA5", 7, "TICKET", {d + "TICKET+\" \"+TRIM(COMPANY->NAME)"});
    // TRK02 has no definition; TRK03's lacks its BLOCK line.
    std::ofstream(root_ + "/tables/TRK03.txt") << "I,FILES,WDATA3\r\nI,FORMS,6\r\nI,INDEX,TICKET\r\nI,GROUP,TICKET\r\n";
    // The previous action is kept in old_ so TearDown can restore it for other tests.
    old_ = setCommandAction("REPORT", REPORT);
    // At level 2 the preview allows saving, which the CSV checks need; level 1 is tested
    // separately.
    rights(2);
  }
  void TearDown() override {
    // Restores REPORT, clears any queued file-dialog answer so it cannot leak into the next test,
    // and closes the work areas.
    setCommandAction("REPORT", old_);
    ui::setNextFileAnswer(std::nullopt);
    areas().closeAll();
  }

  // Writes a definition with CRLF line ends: FILES, FORMS, then INDEX, GROUP and BLOCK all set to
  // the index expression, followed by the row lines.
  void define(const std::string& code, const std::string& files, int form, const std::string& index,
              const std::vector<std::string>& lines) {
    std::ofstream out(root_ + "/tables/" + code + ".txt", std::ios::binary);
    out << "I,FILES," << files << "\r\nI,FORMS," << form << "\r\nI,INDEX," << index << "\r\nI,GROUP," << index
        << "\r\nI,BLOCK," << index << "\r\n";
    for (const std::string& l : lines) out << l << "\r\n";
  }
  void rights(int level) {
    // A 42-character rights string of '6'. Only index 14 carries the level, so rights(1) puts '1'
    // there.
    std::string r(42, '6');
    r[14] = static_cast<char>('0' + level);  // REPORT's position, 15
    vars().set("CTRUSTEE", r);
  }
  static std::string current() {
    WorkArea* a = areas().find("RepList");
    return a && !a->eof() ? trim(a->field("CODE").text()) : "<none>";
  }
  // The menu's "รายงาน" / "รายงานต่างๆ" on the main window.
  static void fromMenu(ui::Robot& r) {
    // Triggers the action directly, without opening the menu, once the main window is up.
    r.step(mainTitle(), [](ui::Screen& s) { menuItem(s.window(), "รายงาน", "รายงานต่างๆ")->trigger(); });
  }
  // Picks `code` in the list by searching and Enter.
  static void choose(ui::Screen& s, const char* code) {
    s.type(kVarReportSearch, u8(code));
    s.press(u8("ค้นหา"));
    // Enter on the browse confirms the row the search moved to.
    s.key(kReportBrowseName, Qt::Key_Return);
  }
  // The menu, then `code` chosen in the list.
  static void open(ui::Robot& r, const char* code) {
    fromMenu(r);
    r.step(title(kReportListTitle), [code](ui::Screen& s) { choose(s, code); });
  }
  // Ends the steps at the main window's door and runs the window until
  // the robot closed it.
  void runMain(ui::Robot& r) {
    // Steps are queued before the window runs, and the robot plays them as screens appear. These
    // last two quit the program through its prompt so that runUntilClosed returns.
    r.step(mainTitle(), [](ui::Screen& s) { s.press(QStringLiteral("EXIT")); });
    r.step(u8("ออกจากโปรแกรม"), [](ui::Screen& s) { s.press(kOk); });
    // setTimeout(20000) bounds how long the whole run may wait.
    r.setTimeout(20000);
    MainWindow w;
    w.runUntilClosed();
    EXPECT_TRUE(r.ok()) << r.report().toStdString();
    // No work area named "detail" may be left open after the report.
    EXPECT_EQ(areas().find("detail"), nullptr);  // all closed again
  }

  ui::BoxPrompter boxes_;
  // prompter_ installs boxes_ for the fixture's lifetime. It is declared after boxes_, so it is
  // built after it and destroyed before it.
  test::ScopedPrompter prompter_{&boxes_};
  // The action REPORT had before SetUp.
  CommandFn old_;
};

TEST_F(ReportScreen, ListSearchesMovesAndChoosesWithEnter) {
  ui::Robot r;
  std::vector<std::string> seen;
  fromMenu(r);
  r.step(title(kReportListTitle), [&](ui::Screen& s) {
    EXPECT_EQ(s.title().toStdString(), trim(toUtf8(th(kReportListTitle))));
    s.type(kVarReportSearch, u8("สินค้าคงเหลือ"));  // by name
    s.press(u8("ค้นหา"));
    // seen records the cursor's code after each press: after the search, after the bottom button
    // and after the top button.
    seen.push_back(current());
    s.press(u8("ล่างสุด"));
    seen.push_back(current());
    s.press(u8("บนสุด"));
    seen.push_back(current());
    choose(s, "TRK01");
  });
  r.step(title(kReportFormTitle), [&](ui::Screen& s) {
    seen.push_back("form " + s.title().toStdString());
    // Cancelling the form ends the command with no preview, so no preview step is queued.
    s.press(u8("ยกเลิก"));
  });
  runMain(r);
  EXPECT_EQ(seen, (std::vector<std::string>{"STA01", "TRK05", "COD03", "form " + trim(toUtf8(th(kReportFormTitle)))}));
}

// Both other ways into the report list, by the toolbar button's tooltip and by a click at 350,520
// on the picture. Closing the list runs nothing and shows no message.
TEST_F(ReportScreen, ToolbarAndPictureOpenTheListAndClosingItRunsNothing) {
  const std::function<void(ui::Screen&)> ways[] = {
      [](ui::Screen& s) { s.press(u8("รายงาน")); },  // the toolbar, by its tooltip
      [](ui::Screen& s) { s.clickAt(QStringLiteral("picture"), 350, 520); },
  };
  // Each way gets its own robot and its own run of the main window.
  for (const auto& way : ways) {
    ui::Robot r;
    bool listed = false;
    r.step(mainTitle(), way);
    r.step(title(kReportListTitle), [&](ui::Screen& s) {
      listed = true;
      s.close();
    });
    runMain(r);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(r.boxes().empty());
  }
}

TEST_F(ReportScreen, EachFormShowsItsDefaultsAndPrintsToThePreview) {
  struct Case {
    const char* code;
    std::vector<const char*> fields;  // the form's entries
    const char* from;
    const char* to;                  // the first range's defaults
    std::vector<const char*> shown;  // texts of the report's rows
    const char* notShown;            // a record outside the defaults ("" for none)
  };
  // from and to are the first and last codes of each range's table. Products sort P001, P002,
  // P0021, so the product ranges default from P001 to P0021.
  const Case cases[] = {
      {"COD03", {"CCODBEG", "CCODEND"}, "P001", "P0021", {"P001", "P0021"}, ""},
      {"MON03",
       {"CCODBEG", "CCODEND", "CDOCBEG", "CDOCEND", "CDAYBEG", "CDAYEND"},
       "F001",
       "F002",
       {"000007", "นางสาวมาลี ศรีสุข"},
       ""},
      {"STA01", {"CCODBEG", "CCODEND"}, "P001", "P0021", {"P002"}, ""},
      {"TRK01",
       {"CCODBEG", "CCODEND", "CPROBEG", "CPROEND", "CWHOBEG", "CWHOEND", "CDOCBEG", "CDOCEND", "CDAYBEG", "CDAYEND"},
       "F001",
       "F002",
       {"000001", "โกดัง 1"},
       ""},
      {"TRK05",
       {"CCODBEG", "CCODEND", "CDOCBEG", "CDOCEND", "CDAYBEG", "CDAYEND"},
       "C001",
       "C002",
       {"000003", "สหกรณ์การเกษตร"},
       "000004"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string csvFile = root_ + "/work/" + c.code + ".csv";
    // The save dialog's answer is queued, so pressing the CSV button writes to csvFile without a
    // dialog.
    ui::setNextFileAnswer(csvFile);
    ui::Robot r;
    std::string from, to, doc, count;
    Date day = kEmptyDate;
    bool csv = false, page = false;
    open(r, c.code);
    r.step(title(kReportFormTitle), [&](ui::Screen& s) {
      for (const char* f : c.fields) EXPECT_TRUE(s.has(u8(f))) << f;
      // CCOD2BEG belongs only to form 4, so none of these forms may show it.
      EXPECT_FALSE(s.has(u8("CCOD2BEG")));
      from = trimRight(vars().text("CCODBEG"));
      to = trimRight(vars().text("CCODEND"));
      // Only forms with a document range have CDOCBEG. For the others doc stays empty, and it is
      // checked only when a case has more than two entries.
      if (vars().has("CDOCBEG") && vars().get("CDOCBEG").isText()) doc = vars().text("CDOCBEG");
      if (vars().get("CDAYEND").isDate()) day = vars().get("CDAYEND").dateValue();
      s.press(kOk);
    });
    r.step(previewOf(c.code), [&](ui::Screen& s) {
      csv = s.enabled(u8(kSaveCsv));
      page = s.window()->findChild<QWidget*>(kPreviewPageName) != nullptr;
      // The count reads "page / pages". After the report has finished it has no trailing dots.
      count = s.text(kPreviewCountName).toStdString();
      s.press(u8(kSaveCsv));
      s.press(u8("ปิด"));
    });
    runMain(r);
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(to, c.to);
    // More than two entries means the form also has document and date ranges, whose defaults are
    // "000000" and the records' day.
    if (c.fields.size() > 2) {
      EXPECT_EQ(doc, "000000");
      EXPECT_EQ(day, makeDate(2024, 3, 5));
    }
    EXPECT_TRUE(csv);
    EXPECT_TRUE(page);
    EXPECT_EQ(count, "1 / 1");
    const std::string rows = readAll(csvFile);
    for (const char* text : c.shown) EXPECT_NE(rows.find(text), std::string::npos) << text << "\n" << rows;
    // notShown is "" when there is nothing to exclude. For TRK05 it is the earlier-dated ticket
    // 000004.
    if (*c.notShown) {
      EXPECT_EQ(rows.find(c.notShown), std::string::npos) << rows;
    }
    // gtest evaluates the text after << only when the check fails, so boxes()[0] is read only when
    // a box exists.
    EXPECT_TRUE(r.boxes().empty()) << toUtf8(r.boxes()[0].text);
  }
}

// "ZZ" is in no table, so leaving the field opens that field's picker. The field then holds a code
// from the picker's table.
TEST_F(ReportScreen, CodeFieldsOpenThePickerOfTheirTableForAnUnknownCode) {
  struct Case {
    const char* code;
    const char* field;
    std::vector<std::string> table;  // the codes of the picker's table
  };
  const std::vector<std::string> products = {"P001", "P002", "P0021"};
  const Case cases[] = {
      {"COD03", "CCODBEG", products},         {"MON03", "CCODEND", {"F001", "F002"}},
      {"STA01", "CCODBEG", products},         {"TRK01", "CCODBEG", {"F001", "F002"}},
      {"TRK01", "CPROEND", products},         {"TRK01", "CWHOBEG", {"W01", "W02"}},
      {"TRK05", "CCODBEG", {"C001", "C002"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.field);
    ui::Robot r;
    std::string picked;
    open(r, c.code);
    r.step(title(kReportFormTitle), [&](ui::Screen& s) {
      s.type(c.field, u8("ZZ"));
      s.leave(c.field);  // the picker opens and is answered below
      // This is read after leave returns, by which time the picker's choice has been written to
      // the variable.
      picked = trimRight(vars().text(c.field));
      s.press(u8("ยกเลิก"));
    });
    // A step without a title acts on whichever screen comes next, here the picker. Enter takes its
    // current row.
    r.step([&](ui::Screen& s) { s.key(kBrowseName, Qt::Key_Return); });
    runMain(r);
    // Which row was taken is not checked, only that the code belongs to the right table.
    EXPECT_NE(std::find(c.table.begin(), c.table.end(), picked), c.table.end()) << picked;
  }
}

// Forms 4 and 5 with the demo's account, stock card and summary
// definitions: the rows of each form, then its report in the preview.
TEST_F(ReportScreen, AccountAndSummaryFormsPrintToThePreview) {
  // List entries for the four definitions copied from the demo below.
  addRecords("REPLIST", {{{"CODE", Value("ACC01")}, {"NAME", weighing_test::T("บัญชีผู้ขาย")}},
                         {{"CODE", Value("ACC02")}, {"NAME", weighing_test::T("บัญชีลูกค้า")}},
                         {{"CODE", Value("ACC03")}, {"NAME", weighing_test::T("บัญชีคุมสินค้า")}},
                         {{"CODE", Value("GLR")}, {"NAME", weighing_test::T("สรุปยอด")}}});
  // One ticket in WDATA3 for the account and summary reports to print.
  addRecords("WDATA3", {{{"STAT", Value("2")},
                         {"TICKET", Value("000002")},
                         {"COMPANY", Value("C001")},
                         {"PRODUCT", Value("P002")},
                         {"WHOUSE", Value("W01")},
                         {"DAYIN", Value::date(makeDate(2024, 3, 5))},
                         {"QTY", Value(40.0)},
                         {"AMOUNT", Value(490.0)},
                         {"DRCR", Value(490.0)}}});
  // The definitions are copied from the source tree's demo, overwriting any earlier copies.
  for (const char* code : {"ACC01", "ACC02", "ACC03", "GLR"})
    std::filesystem::copy_file(std::string(WBSYS_SOURCE_DIR) + "/demo/reports/" + code + ".txt",
                               root_ + "/tables/" + code + ".txt", std::filesystem::copy_options::overwrite_existing);
  // Form 4 has two code ranges, a product range and a date range. GLR shows only the date range.
  const std::vector<const char*> form4 = {"CCODBEG", "CCODEND", "CCOD2BEG", "CCOD2END",
                                          "CPROBEG", "CPROEND", "CDAYBEG",  "CDAYEND"};
  struct Case {
    const char* code;
    std::vector<const char*> fields;
  };
  const Case cases[] = {{"ACC01", form4}, {"ACC02", form4}, {"ACC03", form4}, {"GLR", {"CDAYBEG", "CDAYEND"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ui::Robot r;
    std::vector<const char*> missing;
    bool other = true, page = false, csv = false;
    open(r, c.code);
    r.step(title(kReportFormTitle), [&](ui::Screen& s) {
      // For each of form 4's entries, it records any whose presence on screen differs from the
      // case's list. So an extra entry on GLR is caught as well as a missing one on the account
      // forms.
      for (const char* f : form4)
        if (s.has(u8(f)) != (std::find(c.fields.begin(), c.fields.end(), f) != c.fields.end())) missing.push_back(f);
      // None of these forms may show a document range.
      other = s.has(u8("CDOCBEG"));
      s.press(kOk);
    });
    r.step(previewOf(c.code), [&](ui::Screen& s) {
      page = s.window()->findChild<QWidget*>(kPreviewPageName) != nullptr;
      csv = s.enabled(u8(kSaveCsv));
      s.press(u8("ปิด"));
    });
    runMain(r);
    EXPECT_TRUE(missing.empty()) << (missing.empty() ? "" : missing.front());
    EXPECT_FALSE(other);
    EXPECT_TRUE(page);
    EXPECT_TRUE(csv);
    EXPECT_TRUE(r.boxes().empty()) << toUtf8(r.boxes()[0].text);
  }
}

// The three ways the command stops: TRK02 has no definition, TRK03's has no BLOCK line, and TRK05
// finds no data once its document range starts past every ticket.
TEST_F(ReportScreen, StopsWithItsMessage) {
  struct Case {
    const char* code;
    bool form;  // the form is confirmed before the message
    const char* message;
  };
  const Case cases[] = {{"TRK02", false, "ไม่พบรูปแบบรายงาน TRK02"},
                        {"TRK03", false, "รูปแบบรายงานระบุเงื่อนไขไม่ครบ"},
                        {"TRK05", true, "ไม่มีข้อมูลตามเงื่อนไขที่ระบุ"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ui::Robot r;
    open(r, c.code);
    // Only TRK05 reaches its form; the other two stop before it opens.
    if (c.form)
      r.step(title(kReportFormTitle), [](ui::Screen& s) {
        s.type("CDOCBEG", u8("900000"));  // past every ticket
        s.press(kOk);
      });
    // Confirms the message box; the robot keeps its text in boxes().
    r.answer(kOk);
    runMain(r);
    // An ASSERT, so boxes()[0] is never read when no box appeared.
    ASSERT_EQ(r.boxes().size(), 1u);
    EXPECT_EQ(toUtf8(r.boxes()[0].text), c.message);
  }
}

TEST_F(ReportScreen, LevelOnePreviewsOnlyLevelZeroIsRefused) {
  rights(1);
  ui::Robot r;
  // These start true, so a preview step that never ran fails the checks below.
  bool print = true, pdf = true, csv = true;
  open(r, "TRK01");
  r.step(title(kReportFormTitle), [](ui::Screen& s) { s.press(kOk); });
  r.step(previewOf("TRK01"), [&](ui::Screen& s) {
    print = s.enabled(u8("พิมพ์"));
    pdf = s.enabled(u8(kSavePdf));
    csv = s.enabled(u8(kSaveCsv));
    s.press(u8("ปิด"));
  });
  runMain(r);
  EXPECT_FALSE(print);
  EXPECT_FALSE(pdf);
  EXPECT_FALSE(csv);

  // Level 0 is refused at the menu, before the list opens. The only screen is the refusal message.
  rights(0);
  ui::Robot refused;
  fromMenu(refused);
  refused.answer(kOk);
  runMain(refused);
  ASSERT_EQ(refused.boxes().size(), 1u);
  EXPECT_EQ(refused.boxes()[0].text, th(kMsgNoRights));
}

// The first page of a long report is there before the last: the preview
// opens with it, and what the operator asks for meanwhile waits for the end.
TEST_F(ReportScreen, PreviewOpensAtTheFirstPageAndSavesOnceTheLastIsThere) {
  // Drives ReportPreviewOutput directly, with no main window, so the preview can be inspected
  // between pages of a running job.
  const std::string pdfFile = root_ + "/work/early.pdf";
  // The spool file exists while the job runs and is gone once it has finished.
  const std::string spool = root_ + "/work/S_CLERK.SPL";
  ui::setNextFileAnswer(pdfFile);
  const DocumentInfo doc{"TRK01", {}};
  std::string count;
  {
    ReportPreviewOutput out(2, nullptr);
    std::unique_ptr<PrintJob> job = out.begin(kReportJobName, doc);
    ASSERT_TRUE(job);
    const FontDesc font;
    job->text(100, 100, "PAGE-ONE", font);
    job->endPage();
    QWidget* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle().trimmed() == previewOf("TRK01")) preview = w;
    ASSERT_NE(preview, nullptr);
    ui::Screen s(preview);
    // The trailing dots show the report is still running.
    EXPECT_EQ(s.text(kPreviewCountName).toStdString(), "1 / 1...");
    EXPECT_TRUE(std::filesystem::exists(spool));
    // Saving while the job runs writes nothing yet. The request waits for the last page.
    s.press(u8(kSavePdf));
    EXPECT_FALSE(std::filesystem::exists(pdfFile));
    job->text(100, 100, "PAGE-TWO", font);
    job->endPage();
    EXPECT_EQ(s.text(kPreviewCountName).toStdString(), "1 / 2...");
    EXPECT_FALSE(out.closed());

    // This step is queued before finish, so it acts on the preview of the completed report: the
    // count no longer has dots.
    ui::Robot r;
    r.step(previewOf("TRK01"), [&](ui::Screen& s) {
      count = s.text(kPreviewCountName).toStdString();
      s.press(u8("ปิด"));
    });
    ASSERT_TRUE(job->finish());
    // Finishing writes the PDF that was requested mid-run.
    out.finished(*job, doc, true);
    EXPECT_TRUE(r.ok()) << r.report().toStdString();
    EXPECT_TRUE(out.produced());
  }
  EXPECT_EQ(count, "1 / 2");
  EXPECT_FALSE(std::filesystem::exists(spool));
  const QString text = pdfText(pdfFile);
  const auto one = text.indexOf(QStringLiteral("PAGE-ONE")), two = text.indexOf(QStringLiteral("PAGE-TWO"));
  ASSERT_GE(one, 0) << text.toStdString();
  ASSERT_GT(two, one);
  // Two form feeds, one per page. The first comes after PAGE-ONE and before PAGE-TWO.
  EXPECT_EQ(text.count(u'\f'), 2);
  // Searching from PAGE-ONE finds the same first form feed, so no page break comes before
  // PAGE-ONE.
  EXPECT_EQ(text.indexOf(u'\f'), text.indexOf(u'\f', static_cast<int>(one)));  // a page each
  EXPECT_LT(text.indexOf(u'\f'), two);
}

// Closing the preview while the job is still running marks the output closed, and nothing is
// produced.
TEST_F(ReportScreen, ClosingThePreviewBeforeTheEndStopsTheReport) {
  ReportPreviewOutput out(2, nullptr);
  std::unique_ptr<PrintJob> job = out.begin(kReportJobName, {"TRK01", {}});
  ASSERT_TRUE(job);
  job->text(100, 100, "PAGE-ONE", FontDesc{});
  job->endPage();
  EXPECT_FALSE(out.closed());
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle().trimmed() == previewOf("TRK01")) ui::Screen(w).press(u8("ปิด"));
  EXPECT_TRUE(out.closed());
  EXPECT_FALSE(out.produced());
}

}  // namespace
}  // namespace wb
