// Running numbers (CONSEC) and link keys (INDENT).

#include <ctime>
#include <set>
#include <sstream>

#include "../../storage/catalog/install_fixture.h"
#include "shell/core/consec.h"
#include "shell/core/indent.h"
#include "support/scopes.h"

namespace wb {
namespace {

using namespace install_test;

// Each test starts with a fresh CONSEC holding three series: TRK01 at 1, TRK010 at 500 and MON01
// at 1234567.
class RunningNumbers : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    create("CONSEC");
    // TRK010 begins with TRK01, so the tests also show that a code is matched whole and not by its
    // prefix.
    addRecords("CONSEC", {{{"CODE", Value("TRK01")}, {"CSNO", Value(1.0)}},
                          {{"CODE", Value("TRK010")}, {"CSNO", Value(500.0)}},
                          {{"CODE", Value("MON01")}, {"CSNO", Value(1234567.0)}}});
  }
  // Reads the CONSEC file directly, without CONSEC(), and returns the number stored for `code`, or
  // -1 when no record holds that code.
  double stored(const std::string& code) {
    auto t = DbfTable::open(tables_ + "CONSEC.DBF", OpenMode::ReadOnly);
    std::string rec;
    for (std::uint32_t r = 1; r <= t->recordCount(); ++r) {
      t->readRecord(r, rec);
      // The record's first character is skipped, the code is the next 10 characters, and the
      // number is the 10 characters that follow 40 more.
      if (trim(rec.substr(1, 10)) == code) return textToNumber(rec.substr(1 + 10 + 40, 10));
    }
    return -1;
  }
};

// "R" gives the next number and stores nothing, while "W" gives it and stores the number after it.
// TRK01 at 1 gives 000001 twice on R, then 1 and 2 on W, which leaves 3 stored.
TEST_F(RunningNumbers, ReadPreviewsAndWriteTakes) {
  EXPECT_EQ(CONSEC("TRK01", "R"), "000001");
  EXPECT_EQ(CONSEC("TRK01", "R"), "000001");
  EXPECT_EQ(CONSEC("TRK01", "W"), "000001");
  EXPECT_EQ(CONSEC("TRK01", "W"), "000002");
  EXPECT_EQ(CONSEC("TRK01", "R"), "000003");
  EXPECT_EQ(stored("TRK01"), 3);
  EXPECT_EQ(stored("TRK010"), 500);           // a longer code is another series
  // 1234567 has seven digits and only the last six are returned. The stored value still advances
  // by one, to 1234568.
  EXPECT_EQ(CONSEC("MON01", "W"), "234567");  // the last six digits
  EXPECT_EQ(stored("MON01"), 1234568);
  EXPECT_TRUE(said.messages.empty());
}

// CONSEC opens a work area of its own. Afterwards the caller's area must be current again, and no
// area named Consec may remain (areaNumber gives 0).
TEST_F(RunningNumbers, TheCallersAreaIsCurrentAgainAndConsecClosed) {
  create("FARMER");
  ASSERT_TRUE(OPEN(vars().text("CDRV1"), "FARMER", "CODE", false, "x", "FARMER"));
  int farmer = areas().current();
  EXPECT_EQ(CONSEC("TRK01", "W"), "000001");
  EXPECT_EQ(areas().current(), farmer);
  EXPECT_EQ(areas().areaNumber("Consec"), 0);
}

TEST_F(RunningNumbers, FailuresGiveZerosAfterTheirMessage) {
  // An unknown code gives zeros after one message, which has the code appended to its text.
  EXPECT_EQ(CONSEC("STK01", "W"), "000000");
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(said.messages[0].text, th(kConsecNotFound) + "STK01");
  EXPECT_EQ(said.messages[0].title, th(kConsecTitle));
  EXPECT_FALSE(takeRunningNumber("STK01", true).has_value());

  said.messages.clear();
  std::filesystem::remove(tables_ + "CONSEC.DBF");
  EXPECT_EQ(CONSEC("TRK01", "R"), "000000");
  // With the file gone, the open reports the missing file first, and CONSEC then adds its own
  // cannot-open message.
  ASSERT_EQ(said.messages.size(), 2u);  // the opening's message, then this one's
  EXPECT_EQ(said.messages[0].text, th(kMsgFileNotFound) + codeTable(11).display + "\n" + tables_ + "CONSEC.DBF");
  EXPECT_EQ(said.messages[1].text, th(kConsecCannotOpen));
  EXPECT_EQ(said.messages[1].title, th(kConsecTitle));
}

// Two workstations taking numbers at the same time never get the same one.
TEST_F(RunningNumbers, TwoProcessesNeverTakeTheSameNumber) {
  // Two forked children each take 40 numbers and write them, one per line, into their own pipe. A
  // failed take is written as "fail".
  constexpr int kEach = 40;
  int fds[2][2];
  pid_t pids[2];
  for (int p = 0; p < 2; ++p) {
    ASSERT_EQ(::pipe(fds[p]), 0);
    pids[p] = ::fork();
    // The child closes its read end and leaves with _exit, so the test framework's exit handlers
    // do not run in the child.
    if (pids[p] == 0) {
      ::close(fds[p][0]);
      std::string out;
      for (int i = 0; i < kEach; ++i) {
        auto n = takeRunningNumber("TRK01", true);
        out += (n ? *n : std::string("fail")) + "\n";
      }
      (void)!::write(fds[p][1], out.data(), out.size());
      ::_exit(0);
    }
    ::close(fds[p][1]);
  }
  std::set<std::string> taken;
  int count = 0;
  for (int p = 0; p < 2; ++p) {
    std::string got;
    char buf[4096];
    // Reads until end of file. That comes once the child has exited and the parent has closed its
    // own copy of the write end.
    for (ssize_t r; (r = ::read(fds[p][0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(r));
    ::close(fds[p][0]);
    int status = 0;
    ::waitpid(pids[p], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::istringstream in(got);
    for (std::string line; std::getline(in, line); ++count) taken.insert(line);
  }
  // 80 lines and 80 distinct values, with the lowest 000001 and the highest 000080, can only be 1
  // to 80 with none repeated. A "fail" line would sort after every digit string and break the last
  // check.
  EXPECT_EQ(count, 2 * kEach);
  EXPECT_EQ(taken.size(), static_cast<std::size_t>(2 * kEach));
  EXPECT_EQ(*taken.begin(), "000001");
  EXPECT_EQ(*taken.rbegin(), "000080");
  // Both processes together leave the counter at 81.
  EXPECT_EQ(CONSEC("TRK01", "R"), "000081");
}

// Replaces INDENT's clock in each test; TearDown puts the default back by passing an empty
// function.
class LinkKeys : public InstallTest {
 protected:
  void TearDown() override {
    setIndentClock({});
    InstallTest::TearDown();
  }
  // Local time 5 March 2024 10:20:30.45, then 10 ms later at every reading.
  void clockFrom(int hundredths) {
    // Starts at 10:20:30 plus `hundredths` times 10 ms. The counter sits behind a shared_ptr so it
    // survives copies of the lambda, and each reading is 10 ms later than the one before.
    auto base = test::localTime(2024, 3, 5, 10, 20, 30) + std::chrono::milliseconds(10 * hundredths);
    auto calls = std::make_shared<int>(0);
    setIndentClock([base, calls] { return base + std::chrono::milliseconds(10 * (*calls)++); });
  }
};

// The key is the date yyyymmdd, then the second of the day in five digits, then the hundredths:
// 20240305 + 37230 + 45.
TEST_F(LinkKeys, KeysAreDateSecondsAndHundredthsAndNeverRepeat) {
  clockFrom(45);
  // 10:20:30 is second 37230 of the day.
  EXPECT_EQ(INDENT(), "202403053723045");
  clockFrom(45);  // the same moment again: this process already gave that key
  // The clock's first reading would give ...45 again; the key returned is the next hundredth,
  // ...46.
  EXPECT_EQ(INDENT(), "202403053723046");
}

TEST_F(LinkKeys, AKeyTheLinesHoldIsSkippedAndWdataIsCurrentAfter) {
  create("DETAIL1");
  create("MONEY1");
  // This DETAIL1 line holds ...070 in INDENT, the key a clock started at 70 gives first.
  addRecords("DETAIL1", {{{"INDENT", Value("202403053723070")}, {"RECORD", Value("202403053723071")}}});
  ASSERT_TRUE(OPEN(vars().text("CDRV2"), "MONEY1", "DTOS(DATE)+TICKET", false, "m", "MONEY1", "wdata"));
  ASSERT_TRUE(OPEN(vars().text("CDRV2"), "DETAIL1", "INDENT+RECORD", false, "d", "DETAIL1", "detail"));
  clockFrom(70);
  // The ...070 already held by the line is passed over, so the next hundredth, ...071, is
  // returned.
  EXPECT_EQ(INDENT(), "202403053723071");
  // The area aliased wdata must be current after INDENT, even though detail was the area opened
  // last.
  EXPECT_EQ(areas().current(), areas().areaNumber("wdata"));
}

}  // namespace
}  // namespace wb
