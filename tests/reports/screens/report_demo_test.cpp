// The demo report definitions over a demo installation with sample data
// (wbsys-admin init --demo, then sample-data): every report of the demo
// list prints without a run-time error, and the purchases report read back
// from its PDF holds its tickets and total.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QProcess>
#include <filesystem>
#include <fstream>
#include <map>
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

// An amount as TRANSFORM(n, "999,999,999.99") writes it, trimmed.
std::string money(double n) {
  std::string digits = QString::number(n, 'f', 2).toStdString();
  const std::size_t first = digits[0] == '-' ? 1 : 0;
  for (int i = static_cast<int>(digits.size()) - 6; i > static_cast<int>(first); i -= 3)
    digits.insert(static_cast<std::size_t>(i), ",");
  return digits;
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

  // Prints `code` with its ranges open wide over the sample's days (or
  // from `days` days ago).
  ReportResult print(const std::string& code, const std::string& name, DocumentOutput& out, int days = 60) {
    auto r = prepareReport(code, name);
    if (!r) return {};
    if (!openReportTables(*r)) return {};
    const Date today = stationToday();
    setDefaultRanges(r->tables, today);
    if (vars().get("CDAYBEG").isDate()) vars().set("CDAYBEG", Value::date(today - days));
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

// A statement over the last days ends each party on today's balance and
// loan: the opening worked back from today plus the period's lines comes
// to today again.
TEST_F(DemoReports, StatementsCloseOnTodaysBalances) {
  struct Case {
    const char *code, *table, *prefix;
  };
  for (const Case& c : {Case{"ACC01", "APACC", "F"}, Case{"ACC02", "ARACC", "C"}}) {
    SCOPED_TRACE(c.code);
    doc_test::RecordingOutput out;
    ASSERT_EQ(print(c.code, c.code, out, 8).outcome, ReportOutcome::Printed);
    std::map<std::string, std::string> closing;  // party -> loan|balance as printed
    std::string party;
    for (const auto& page : out.pages()) {
      const std::vector<std::string> t = doc_test::texts(page);
      for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].rfind(c.prefix, 0) == 0 && t[i].find("  ") != std::string::npos)
          party = t[i].substr(0, t[i].find(' '));
        if (t[i] == th("ยอดยกไป") && i + 2 < t.size()) closing[party] = t[i + 1] + "|" + t[i + 2];
      }
    }
    ASSERT_GE(closing.size(), 2u);
    ASSERT_TRUE(openCatalogTable(*findTable(c.table)));
    WorkArea& a = areas().cur();
    for (a.goTop(); !a.eof(); a.skip(1)) {
      const auto at = closing.find(trim(a.field("CODE").text()));
      if (at == closing.end()) continue;
      EXPECT_EQ(at->second, th("เงินยืม ") + money(a.field("BORROW").number()) + "|" + money(a.field("BALANCE").number()))
          << at->first;
      closing.erase(at);
    }
    // A party without a balance row owes nothing.
    for (const auto& [code, printed] : closing) EXPECT_EQ(printed, th("เงินยืม ") + "0.00|0.00") << code;
    areas().closeAll();
  }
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
