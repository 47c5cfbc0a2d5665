// Reports from two workstations at once: each prints what it prints alone,
// through its own work tables and order, and a report whose table another
// workstation has open waits and then says so.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "documents/doc_fixture.h"
#include "reports/report_run.h"
#include "weighing/core/weighing_fixture.h"

namespace wb::report_test {
namespace {

using weighing_test::Row;

constexpr const char* kSta01[] = {"I,FILES,STOCK",
                                  "I,FORMS,3",
                                  "I,INDEX,WHOUSE+CODE",
                                  "I,GROUP,WHOUSE",
                                  "I,BLOCK,WHOUSE",
                                  "G,LF,SAYR2,00010,WHOUSE",
                                  "D,LF,SAYR1,00050,CODE+TRIM(PRODUCT->NAME)+STR(BALANCE,10,2)",
                                  "D,SM,     ,00100,BALANCE",
                                  "T,LF,SAYR1,00050,STR(CTOT[1],12,2)"};
constexpr const char* kTrk01[] = {"I,FILES,WDATA1",
                                  "I,FORMS,6",
                                  "I,INDEX,COMPANY+TICKET",
                                  "I,GROUP,COMPANY",
                                  "I,BLOCK,PRODUCT",
                                  "G,LF,SAYR2,00010,TRIM(FARMER->NAME)",
                                  "D,LF,SAYR1,00050,TICKET+STR(QTY,10)",
                                  "E,LF,SAYR1,00050,STR(CSUB[1],12)",
                                  "D,SM,     ,00100,QTY",
                                  "T,LF,SAYR1,00050,STR(CTOT[1],12)"};

// Every line with the openings of its party and stock.
constexpr const char* kAcc01[] = {
    "I,FILES,D_",
    "I,FORMS,4",
    "I,INDEX,DTOS(DATE)+TYPE+TICKET",
    "I,GROUP,\"\"",
    "I,BLOCK,\"\"",
    "D,LF,SAYR1,00050,TYPE+TICKET+FARMER+COMPANY+STR(APACC->BEGIN,12,2)+STR(APACC->BBEGIN,12,2)+"
    "STR(ARACC->BEGIN,12,2)+STR(STOCK->BEGIN,12,2)"};

// Fixture over the weighing test base that seeds 400 weighings and 200 stock rows and writes two
// report definitions. Its print() runs one report end to end as a given user and flattens the
// result to text. Its child(), read() and wait() let a test run that work in forked processes and
// compare what they produced.
class ReportStations : public weighing_test::WeighingTest {
 protected:
  void SetUp() override {
    WeighingTest::SetUp();
    std::vector<Row> weighings, stock;
    const char* parties[] = {"F001", "F002"};
    const char* products[] = {"P001", "P002"};
    // The party alternates with i % 2, and the product switches every two tickets through (i / 2)
    // % 2: i=1 gives F002/P001, i=2 F001/P002, i=3 F002/P002, i=4 F001/P001.
    for (int i = 1; i <= 400; ++i) {
      // Eight bytes hold the six digits from %06d plus the terminator, enough for tickets up to
      // 999999.
      char ticket[8];
      std::snprintf(ticket, sizeof ticket, "%06d", i);
      weighings.push_back({{"STAT", Value("2")},
                           {"TICKET", Value(ticket)},
                           {"COMPANY", Value(parties[i % 2])},
                           {"PRODUCT", Value(products[(i / 2) % 2])},
                           {"WHOUSE", Value("W01")},
                           {"DAYIN", Value::date(makeDate(2024, 3, 5))},
                           {"QTY", Value(static_cast<double>(i * 10))}});
      // Only the first 200 make stock rows, and every third of them (i=3, 6, ...) goes to W02: 66
      // rows in W02 and 134 in W01.
      if (i <= 200)
        stock.push_back(
            {{"CODE", Value(products[i % 2])}, {"WHOUSE", Value(i % 3 ? "W01" : "W02")}, {"BALANCE", Value(i * 1.5)}});
    }
    addRecords("WDATA1", weighings);
    addRecords("STOCK", stock);
    write("STA01", kSta01);
    write("TRK01", kTrk01);
  }
  template <std::size_t N>
  void write(const std::string& code, const char* const (&lines)[N]) {
    // The file is opened binary and each line ends in an explicit "\r\n", so the definition gets
    // CRLF line ends whatever the platform.
    std::ofstream out(root_ + "/tables/" + code + ".txt", std::ios::binary);
    for (const char* l : lines) out << l << "\r\n";
  }

  // Prints `code` as user `user`, dated from `from` to 5 March (or that
  // day alone); the texts of every page, or what went wrong.
  std::string print(const std::string& code, const std::string& user, Date from = kEmptyDate) {
    // The user code sets which per-user work files a run uses; the first test checks for X_ONE.NTX
    // and X_TWO.NTX.
    vars().set("CUSER", user);
    // Cleared so that the count returned on failure holds only this run's messages.
    said.messages.clear();
    auto r = prepareReport(code, code);
    if (!r || !openReportTables(*r)) return "not opened: " + std::to_string(said.messages.size());
    // Default ranges end on 5 March 2024. CDAYBEG is moved only when `from` is given; otherwise
    // the range stays at that single day.
    setDefaultRanges(r->tables, makeDate(2024, 3, 5));
    if (from != kEmptyDate) vars().set("CDAYBEG", Value::date(from));
    doc_test::RecordingOutput out;
    const ReportResult res = REPCREA(*r, out);
    // Tables are closed before returning, so each of the repeated runs below starts with none
    // open.
    areas().closeAll();
    if (res.outcome != ReportOutcome::Printed) return "not printed";
    std::string s;
    // Pages are separated by "--", so a result containing "--" has at least one page; the tests
    // assert on that.
    for (const auto& page : out.pages()) {
      for (const std::string& t : doc_test::texts(page)) s += t + "\n";
      s += "--\n";
    }
    return s;
  }

  // Runs `work` in a child process; its result comes back through a file.
  pid_t child(const std::string& file, std::function<std::string()> work) {
    // In the child, `work` runs and its text goes to `file`. Exit status 0 means it returned and
    // was written, and 1 means it threw. _exit skips exit handlers and static destructors, so the
    // child never runs the parent's test teardown. Assertions failing inside the child reach the
    // parent only through the file and the status.
    const pid_t pid = ::fork();
    if (pid == 0) {
      int status = 1;
      try {
        std::ofstream(file, std::ios::binary) << work();
        status = 0;
      } catch (...) {}
      ::_exit(status);
    }
    return pid;
  }
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Requires a normal exit with status 0, which child() gives only when `work` completed.
  static void wait(pid_t pid) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
};

TEST_F(ReportStations, TwoReportsAtOnceEachPrintWhatTheyPrintAlone) {
  // Baselines come from single runs in the parent, before any concurrency.
  const std::string stock = print("STA01", "ONE");
  const std::string trucks = print("TRK01", "TWO");
  ASSERT_NE(stock.find("--"), std::string::npos) << stock;
  ASSERT_NE(trucks.find("--"), std::string::npos) << trucks;
  const std::string dir = root_ + "/work/";
  // Both children run concurrently, each printing its own report five times, with runs joined by
  // "==".
  const pid_t a = child(dir + "one.out", [&] {
    std::string all;
    for (int i = 0; i < 5; ++i) all += print("STA01", "ONE") + "==\n";
    return all;
  });
  const pid_t b = child(dir + "two.out", [&] {
    std::string all;
    for (int i = 0; i < 5; ++i) all += print("TRK01", "TWO") + "==\n";
    return all;
  });
  // Both children must have exited before their output files are read.
  wait(a);
  wait(b);
  std::string stock5, trucks5;
  for (int i = 0; i < 5; ++i) {
    stock5 += stock + "==\n";
    trucks5 += trucks + "==\n";
  }
  EXPECT_EQ(read(dir + "one.out"), stock5);
  EXPECT_EQ(read(dir + "two.out"), trucks5);
  // Each walked its table in its own order, in its own work folder.
  EXPECT_TRUE(std::filesystem::exists(dir + "X_ONE.NTX"));
  EXPECT_TRUE(std::filesystem::exists(dir + "X_TWO.NTX"));
  // No file named DETAIL may appear among the shared data files. The stem is upper-cased so the
  // check ignores case.
  for (const auto& e : std::filesystem::directory_iterator(root_ + "/data"))
    EXPECT_NE(upper(e.path().stem().string()), "DETAIL") << e.path();
}

// Each workstation rolls back in its own copies: two account reports of
// different periods at once give what each gives alone, and the shared
// balance tables stay as they were, byte for byte.
TEST_F(ReportStations, TwoAccountReportsAtOnceGetTheOpeningsOfASingleRun) {
  std::vector<Row> sales, payments;
  for (int i = 1; i <= 120; ++i) {
    char ticket[8];
    std::snprintf(ticket, sizeof ticket, "%06d", i);
    // 1 + i % 5 spreads lines over 1 to 5 March: i=1 falls on the 2nd and i=5 on the 1st.
    const Date day = makeDate(2024, 3, 1 + i % 5);
    sales.push_back({{"STAT", Value("2")},
                     {"TICKET", Value(ticket)},
                     {"COMPANY", Value(i % 2 ? "C001" : "C002")},
                     {"PRODUCT", Value("P002")},
                     {"WHOUSE", Value("W01")},
                     {"DAYIN", Value::date(day)},
                     {"QTY", Value(i * 3.0)},
                     {"AMOUNT", Value(i * 10.0)},
                     {"DRCR", Value(i * 10.0)}});
    payments.push_back({{"TICKET", Value(ticket)},
                        {"COMPANY", Value(i % 2 ? "F001" : "F002")},
                        {"DATE", Value::date(day)},
                        {"CASH", Value(i * 1.0)},
                        {"DRCR", Value(i * 0.5)}});
  }
  addRecords("WDATA3", sales);
  addRecords("MONEY1", payments);
  // Only F001 has a payable row and only C002 a receivable row, so the other parties have no
  // opening row.
  addRecords("APACC", {{{"CODE", Value("F001")}, {"BALANCE", Value(900.0)}, {"BORROW", Value(100.0)}}});
  addRecords("ARACC", {{{"CODE", Value("C002")}, {"BALANCE", Value(50000.0)}}});
  write("ACC01", kAcc01);
  // The two users report from different start days, 2 and 4 March.
  const Date early = makeDate(2024, 3, 2), late = makeDate(2024, 3, 4);
  const std::string one = print("ACC01", "ONE", early), two = print("ACC01", "TWO", late);
  ASSERT_NE(one.find("--"), std::string::npos) << one;
  ASSERT_NE(two.find("--"), std::string::npos) << two;
  // The two periods must print differently, or the concurrent outputs could not show that each run
  // kept its own period.
  ASSERT_NE(one, two);
  // Concatenates the raw bytes of each shared balance table and index, separated by "|", for a
  // byte-for-byte comparison.
  auto shared = [&] {
    std::string all;
    for (const char* f : {"STOCK.DBF", "STOCK.NTX", "APACC.DBF", "APACC.NTX", "ARACC.DBF", "ARACC.NTX"})
      all += read(root_ + "/data/" + f) + "|";
    return all;
  };
  const std::string before = shared();
  const std::string dir = root_ + "/work/";
  const pid_t a = child(dir + "one.out", [&] {
    std::string all;
    for (int i = 0; i < 4; ++i) all += print("ACC01", "ONE", early) + "==\n";
    return all;
  });
  const pid_t b = child(dir + "two.out", [&] {
    std::string all;
    for (int i = 0; i < 4; ++i) all += print("ACC01", "TWO", late) + "==\n";
    return all;
  });
  wait(a);
  wait(b);
  std::string one4, two4;
  for (int i = 0; i < 4; ++i) {
    one4 += one + "==\n";
    two4 += two + "==\n";
  }
  EXPECT_EQ(read(dir + "one.out"), one4);
  EXPECT_EQ(read(dir + "two.out"), two4);
  EXPECT_EQ(shared(), before);
}

TEST_F(ReportStations, TableHeldByAnotherWorkstationIsWaitedForThenRefused) {
  // `ready` carries the holder's open result to the parent. `done` releases the holder: its read
  // returns once the parent closes the last write end. Each side closes the ends it does not use
  // so that this end-of-file arrives.
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::close(ready[0]);
    ::close(done[1]);
    const TableDef& t = *findTable("WDATA1");
    const bool opened = openCatalogTable(t);
    (void)!::write(ready[1], opened ? "y" : "n", 1);
    char c;
    (void)!::read(done[0], &c, 1);
    ::_exit(opened ? 0 : 1);
  }
  ::close(ready[1]);
  ::close(done[0]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // Anything but 'y' means the holder never got the table, and the refusal below would prove
  // nothing.
  ASSERT_EQ(c, 'y');
  auto r = prepareReport("TRK01", "x");
  ASSERT_TRUE(r);
  // The refusal must come only after waiting at least kOpenWaitSeconds for the table.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(openReportTables(*r));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(kOpenWaitSeconds));
  ::close(done[1]);
  // The holder is released by closing `done` before waiting, otherwise both processes would block.
  wait(holder);
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(said.messages[0].title, th(kTitleOpen));
  // rfind(prefix, 0) == 0 checks that the message text starts with the cannot-open text followed
  // by the table's display name.
  EXPECT_EQ(said.messages[0].text.rfind(th(kMsgCannotOpen) + findTable("WDATA1")->display, 0), 0u)
      << toUtf8(said.messages[0].text);
}

TEST_F(ReportStations, DefinitionTableInUseIsSaid) {
  // Another process of the same user holds the definition's work table.
  const std::string table = root_ + "/work/R_CLERK";
  // Creates the work table R_CLERK with one character field 200 wide, so the holder has a table to
  // open.
  createTable(table, {{"CODE", 'C', 200, 0, 0}});
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::close(ready[0]);
    ::close(done[1]);
    areas().select(0);
    // An exclusive open, so the parent's prepareReport cannot use the table while the holder waits
    // on `done`.
    const bool opened = areas().open(table, "HOLD", OpenMode::Exclusive);
    (void)!::write(ready[1], opened ? "y" : "n", 1);
    char c;
    (void)!::read(done[0], &c, 1);
    ::_exit(opened ? 0 : 1);
  }
  ::close(ready[1]);
  ::close(done[0]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  // prepareReport fails outright while the holder keeps its exclusive open; exactly one message is
  // expected.
  EXPECT_FALSE(prepareReport("TRK01", "x"));
  ::close(done[1]);
  wait(holder);
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(toUtf8(said.messages[0].title), "  ส่วนการจัดทำรายงาน");
  EXPECT_EQ(toUtf8(said.messages[0].text), "แฟ้มรายงานกำลังถูกใช้งาน");
}

}  // namespace
}  // namespace wb::report_test
