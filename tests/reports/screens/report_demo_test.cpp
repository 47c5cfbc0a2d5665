// The demo report definitions over a demo installation with sample data
// (wbsys-admin init --demo, then sample-data): every report of the demo
// list prints without a run-time error, and the purchases report read back
// from its PDF holds its tickets and total.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QProcess>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "documents/doc_fixture.h"
#include "documents/pdf_output.h"
#include "documents/pdf_text.h"
#include "reports/report_run.h"
#include "shell/core/installation.h"
#include "ui/print_devices_qt.h"
#include "ui/ui_test_app.h"

namespace wb::report_test {
namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class DemoReports : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string tmpl = (fs::temp_directory_path() / "wbrepdemo.XXXXXX").string();
    root_ = ::mkdtemp(tmpl.data());
    const std::string admin = WB_ADMIN_BIN;
    const std::string cmd = "echo abc | " + admin + " init " + root_ +
                            "/station --admin ADMIN --password-stdin --demo >" + root_ + "/init.log 2>&1 && " + admin +
                            " sample-data " + root_ + "/station --days 20 --weighings 40 >>" + root_ + "/init.log 2>&1";
    status_ = std::system(cmd.c_str());
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void SetUp() override {
    uitest::ensureApp();
    ui::installQtPrinting();
    ASSERT_EQ(status_, 0) << readAll(root_ + "/init.log");
    vars().clear();
    initShellStorage();
    registerShellFunctions();
    ASSERT_TRUE(readInstallationSettings(root_ + "/station/TRUCK.INI"));
    vars().set("CUSER", std::string("ADMIN"));
  }
  void TearDown() override { areas().closeAll(); }

  // The codes of the demo list, in its order.
  std::vector<std::pair<std::string, std::string>> demoList() {
    std::vector<std::pair<std::string, std::string>> out;
    const TableDef& t = codeTable(12);
    EXPECT_TRUE(openCatalogTable(t));
    for (WorkArea& a = areas().cur(); !a.eof(); a.skip(1))
      out.emplace_back(trim(a.field("CODE").text()), trim(a.field("NAME").text()));
    areas().closeAll();
    return out;
  }

  // Prints `code` with its ranges open wide over the sample's days.
  ReportResult print(const std::string& code, const std::string& name, DocumentOutput& out) {
    auto r = prepareReport(code, name);
    if (!r) return {};
    if (!openReportTables(*r)) return {};
    const Date today = stationToday();
    setDefaultRanges(r->tables, today);
    if (vars().get("CDAYBEG").isDate()) vars().set("CDAYBEG", Value::date(today - 60));
    const ReportResult res = REPCREA(*r, out);
    areas().closeAll();
    return res;
  }

  static Date stationToday() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return makeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  }

  static std::string root_;
  static int status_;
  doc_test::RecordingHandler handler;
  RecordingPrompter said;

 private:
  test::ScopedErrorHandler errors_{&handler};
  test::ScopedPrompter prompter_{&said};
};

std::string DemoReports::root_;
int DemoReports::status_ = -1;

TEST_F(DemoReports, EveryDefinitionPrintsTheSampleWithoutAnError) {
  const auto list = demoList();
  ASSERT_GE(list.size(), 23u);
  int printed = 0;
  for (const auto& [code, name] : list) {
    if (code == "ACC" || code == "GLR") continue;  // computed reports, not definition files alone
    SCOPED_TRACE(code);
    said.messages.clear();
    doc_test::RecordingOutput out;
    const ReportResult r = print(code, name, out);
    EXPECT_TRUE(handler.errors.empty()) << toUtf8(handler.errors.empty() ? "" : errorMessageLine(handler.errors[0]))
                                        << " " << handler.errors[0].exprText;
    handler.errors.clear();
    // The sample leaves no table of the list empty.
    EXPECT_EQ(r.outcome, ReportOutcome::Printed);
    if (r.outcome == ReportOutcome::Printed) {
      ++printed;
      EXPECT_GT(r.records, 0);
    }
  }
  EXPECT_GE(printed, 18);
}

TEST_F(DemoReports, PurchasesReportPdfReadsBackWithTicketsAndTotal) {
  const std::string folder = root_ + "/printed";
  fs::create_directories(folder);
  PdfDocumentOutput pdf(folder, true, kDocumentDpi);
  const ReportResult r = print("TRK01", "purchases", pdf);
  ASSERT_EQ(r.outcome, ReportOutcome::Printed);
  ASSERT_EQ(pdf.files().size(), 2u);
  const QString text = pdfText(folder + "/TRK01.pdf");
  // The tickets and the total weight as the records hold them.
  ASSERT_TRUE(openCatalogTable(*findTable("WDATA1")));
  double total = 0;
  int tickets = 0;
  WorkArea& a = areas().cur();
  a.setOrder(0);
  for (a.goTop(); !a.eof(); a.skip(1)) {
    if (a.deleted()) continue;
    const std::string ticket = trim(a.field("TICKET").text());
    EXPECT_TRUE(text.contains(QString::fromStdString(ticket))) << ticket;
    total += a.field("QTY").number();
    ++tickets;
  }
  ASSERT_GT(tickets, 0);
  // As TRANSFORM writes it: thousands separated by commas.
  std::string digits = QString::number(total, 'f', 2).toStdString();
  for (int i = static_cast<int>(digits.size()) - 6; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
  EXPECT_TRUE(text.contains(QString::fromStdString(digits))) << digits << "\n" << text.toStdString();
  EXPECT_TRUE(fs::exists(folder + "/TRK01.png"));
}

}  // namespace
}  // namespace wb::report_test
