// Shared opening and locking: the failure table, index rebuilding, aliases,
// and the waits for other workstations (forked processes).

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "install_fixture.h"
#include "storage/table/file_util.h"

namespace wb {
namespace {

using namespace install_test;
using namespace std::chrono_literals;

// Opens catalog tables with OPEN and OPENTRK in this process, while OtherStation children hold the
// files or their locks as other workstations would.
class Opening : public InstallTest {
 protected:
  // Requires exactly one message so far: an alert with the given text and a title passed through
  // th().
  void expectMessage(const std::string& text, const char* title) {
    ASSERT_EQ(said.messages.size(), 1u);
    EXPECT_EQ(said.messages[0].kind, MessageKind::Alert);
    EXPECT_EQ(said.messages[0].text, text);
    EXPECT_EQ(said.messages[0].title, th(title));
  }
  // Opens code table 1 from the folder in CDRV1 with the key code. The catalog entry's display
  // name is what error messages show.
  bool openFarmer(bool exclusive = false, std::string_view alias = {}) {
    const TableDef& t = codeTable(1);
    return OPEN(vars().text("CDRV1"), "Farmer", "code", exclusive, t.display, "Farmer", alias);
  }
  // Three weighings whose working order differs from their record order. 000002 has the earlier
  // DAYIN, and of the two on the later day, 000003 at 07:05 comes before 000001 at 08:15.
  void addWeighings(const std::string& file) {
    addRecords(file, {
                         {{"STAT", Value("2")},
                          {"TICKET", Value("000001")},
                          {"TRUCK", Value("70-1234")},
                          {"COMPANY", Value("F001")},
                          {"DAYIN", Value::date(makeDate(2024, 3, 5))},
                          {"TMIN", Value("08:15")}},
                         {{"STAT", Value("1")},
                          {"TICKET", Value("000002")},
                          {"TRUCK", Value("81-5678")},
                          {"COMPANY", Value("F002")},
                          {"DAYIN", Value::date(makeDate(2024, 3, 4))},
                          {"TMIN", Value("16:40")}},
                         {{"STAT", Value("1")},
                          {"TICKET", Value("000003")},
                          {"TRUCK", Value("70-1234")},
                          {"COMPANY", Value("F001")},
                          {"DAYIN", Value::date(makeDate(2024, 3, 5))},
                          {"TMIN", Value("07:05")}},
                     });
  }
};

TEST_F(Opening, MissingTableIsReportedWithTheDisplayName) {
  EXPECT_FALSE(openFarmer());
  // The message is the file-not-found text, the catalog display name, a newline, then the full
  // path with the upper-case name and .DBF.
  expectMessage(th(kMsgFileNotFound) + codeTable(1).display + "\n" + tables_ + "FARMER.DBF", kTitleOpen);
  // Area number 0 means no work area took the alias.
  EXPECT_EQ(areas().areaNumber("Farmer"), 0);
}

TEST_F(Opening, MissingWeighingTableIsReportedWithItsName) {
  // Weighing tables are named in messages by their file name, not a display name, and carry their
  // own title.
  EXPECT_FALSE(OPENTRK(vars().text("CDRV2"), "WDATA1", "wdata"));
  expectMessage(th(kMsgFileNotFound) + "WDATA1\n" + data_ + "WDATA1.DBF", kTitleOpenTrk);
  EXPECT_EQ(areas().areaNumber("wdata"), 0);
}

// Neither waited on (a FIFO would block an open for ever) nor retried: the
// message says what the name is.
TEST_F(Opening, ANameThatIsNoRegularFileIsRefusedAtOnce) {
  struct Case {
    const char* what;
    bool weighing;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"folder", false, [](const std::string& p) { std::filesystem::create_directory(p); }},
      {"FIFO", false, [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }},
      {"FIFO", true, [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.weighing ? " as a weighing table" : ""));
    said.messages.clear();
    const std::string path = c.weighing ? data_ + "WDATA1.DBF" : tables_ + "FARMER.DBF";
    // Creates a folder or a FIFO at the table's path.
    c.make(path);
    auto start = std::chrono::steady_clock::now();
    if (c.weighing) {
      EXPECT_FALSE(OPENTRK(vars().text("CDRV2"), "WDATA1", "wdata"));
      expectMessage(th(kMsgCannotOpen) + "WDATA1\n" + path + ": not a regular file", kTitleOpenTrk);
    } else {
      EXPECT_FALSE(openFarmer());
      expectMessage(th(kMsgCannotOpen) + codeTable(1).display + "\n" + path + ": not a regular file", kTitleOpen);
    }
    // Well under the ten-second wait for a busy table, which shows the open neither blocked on the
    // FIFO nor retried.
    EXPECT_LT(secondsSince(start), 2.0);
    // Clears the path so the next case can make its own object there.
    std::filesystem::remove(path);
  }
}

TEST_F(Opening, ControlCharactersOfTheFileNameAreShownEscaped) {
  // The folder name holds an escape sequence. The message must show it as the four characters \x1B
  // instead of emitting the control byte.
  vars().set("CDRV1", root_ + "/t\x1B[2Jables/");
  EXPECT_FALSE(openFarmer());
  expectMessage(th(kMsgFileNotFound) + codeTable(1).display + "\n" + root_ + "/t\\x1B[2Jables/FARMER.DBF", kTitleOpen);
}

TEST_F(Opening, TableHeldExclusivelyElsewhereFailsAfterTenSeconds) {
  create("FARMER");
  // OtherStation returns only after the child holds the exclusive open, so timing starts with the
  // table already busy.
  OtherStation other(pathOf("FARMER") + ".DBF", OtherStation::Hold::Exclusive);
  ASSERT_TRUE(other.holding());
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(openFarmer());
  double waited = secondsSince(start);
  // The open retries for about ten seconds; the 13-second bound leaves room for a slow machine.
  EXPECT_GE(waited, 9.9);
  EXPECT_LT(waited, 13.0);
  // A busy table is reported as cannot-open, with ": in use" after the path.
  expectMessage(th(kMsgCannotOpen) + codeTable(1).display + "\n" + tables_ + "FARMER.DBF: in use", kTitleOpen);
  EXPECT_EQ(areas().areaNumber("Farmer"), 0);
}

TEST_F(Opening, WeighingTableHeldExclusivelyElsewhereFailsAfterTenSeconds) {
  create("WDATA2");
  OtherStation other(pathOf("WDATA2") + ".DBF", OtherStation::Hold::Exclusive);
  ASSERT_TRUE(other.holding());
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(OPENTRK(vars().text("CDRV2"), "WDATA2", "wdata"));
  EXPECT_GE(secondsSince(start), 9.9);
  expectMessage(th(kMsgCannotOpen) + "WDATA2\n" + data_ + "WDATA2.DBF: in use", kTitleOpenTrk);
}

TEST_F(Opening, OpenSucceedsOnceTheOtherStationLetsGo) {
  create("FARMER");
  // The other station lets go 1.5 s after it starts holding, well within the ten-second wait.
  OtherStation other(pathOf("FARMER") + ".DBF", OtherStation::Hold::Exclusive, 1500ms);
  ASSERT_TRUE(other.holding());
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(openFarmer());
  EXPECT_GE(secondsSince(start), 0.2);  // it did wait for the release
  EXPECT_TRUE(said.messages.empty());
}

// Deleting one index file of a weighing table rebuilds that file alone;
// the orders stay 1, 2, 3 with 2 controlling.
TEST_F(Opening, OnlyTheMissingIndexFileIsRebuilt) {
  // Key expressions of orders 1 to 3, in catalog order.
  const char* kKeys[] = {"STAT+TRUCK", "DTOS(DAYIN)+TMIN+TICKET", "COMPANY+ACCOUNT"};
  for (int missing = 1; missing <= 3; ++missing) {
    SCOPED_TRACE("missing index file " + std::to_string(missing));
    const TableDef& t = create("WDATA3");
    addWeighings("WDATA3");
    std::vector<std::string> files;
    for (int n = 1; n <= 3; ++n) files.push_back(data_ + indexOf(t, n).file + ".NTX");
    std::vector<ino_t> before;
    // Inode numbers show later that the index files left in place were opened, not rewritten.
    for (const auto& f : files) before.push_back(inodeOf(f));
    std::filesystem::remove(files[static_cast<std::size_t>(missing - 1)]);

    ASSERT_TRUE(OPENTRK(vars().text("CDRV2"), "WDATA3", "wdata"));
    WorkArea& a = areas().cur();
    EXPECT_EQ(a.alias(), "wdata");
    ASSERT_EQ(a.orderCount(), 3);
    // Order 2, the working order, controls after the open.
    EXPECT_EQ(a.order(), 2);
    for (int n = 1; n <= 3; ++n) {
      EXPECT_EQ(a.orderAt(n)->keyText(), kKeys[n - 1]);
      // Every order, the rebuilt one included, indexes all three records.
      EXPECT_EQ(a.orderAt(n)->count(), 3u);
      if (n != missing) {
        EXPECT_EQ(inodeOf(files[static_cast<std::size_t>(n - 1)]), before[static_cast<std::size_t>(n - 1)]);
      }
    }
    // Order 2 is chronological by the first weighing.
    std::vector<std::string> tickets;
    for (a.goTop(); !a.eof(); a.skip()) tickets.push_back(a.field("TICKET").text());
    EXPECT_EQ(tickets, (std::vector<std::string>{"000002", "000003", "000001"}));
    EXPECT_TRUE(said.messages.empty());
    // Closes WDATA3 before the next round creates it again.
    areas().closeAll();
  }
}

TEST_F(Opening, ExclusiveOpenRebuildsAnExistingIndex) {
  create("FARMER");
  addRecords("FARMER", {{{"CODE", Value("F2")}, {"NAME", Value("B")}}, {{"CODE", Value("F1")}, {"NAME", Value("C")}}});
  // An index file of the right name but built on another key.
  areas().select(0);
  ASSERT_TRUE(areas().open(tables_ + "FARMER", "X", OpenMode::Exclusive));
  areas().cur().createIndex(tables_ + "FARMER", "NAME");
  areas().closeAll();

  ASSERT_TRUE(openFarmer(false));
  EXPECT_EQ(areas().cur().orderAt(1)->keyText(), "NAME");  // shared: left as it is
  areas().closeAll();
  // Opened exclusively, the index is rebuilt on the catalog key, so F1 comes first in order
  // although F2 was added first.
  ASSERT_TRUE(openFarmer(true));
  WorkArea& a = areas().cur();
  EXPECT_EQ(a.orderCount(), 1);
  EXPECT_EQ(a.orderAt(1)->keyText(), "code");
  a.goTop();
  EXPECT_EQ(trim(a.field("CODE").text()), "F1");
}

TEST_F(Opening, ReopeningAnAliasReplacesTheTable) {
  create("FARMER");
  create("COMPANY");
  ASSERT_TRUE(openFarmer(false, "party"));
  const TableDef& c = codeTable(2);
  // Opening COMPANY under the alias FARMER holds closes FARMER and puts COMPANY in its place.
  ASSERT_TRUE(OPEN(vars().text("CDRV1"), "COMPANY", "CODE", false, c.display, "COMPANY", "party"));
  WorkArea* a = areas().find("party");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a->table().path().find("COMPANY.DBF"), std::string::npos);
  int holders = 0;
  // Counts every used work area; exactly one means the old table did not stay open in another
  // area.
  for (int i = 1; i <= WorkAreas::kMaxAreas; ++i) holders += areas().area(i).used();
  EXPECT_EQ(holders, 1);
  // FARMER is closed in this process: an exclusive open of it succeeds.
  EXPECT_NE(DbfTable::open(tables_ + "FARMER.DBF", OpenMode::Exclusive), nullptr);
}

TEST_F(Opening, FileNamesMatchWithoutRegardToCase) {
  create("FARMER");
  // Lower-case and mixed-case names on disk must still be found.
  std::filesystem::rename(tables_ + "FARMER.DBF", tables_ + "farmer.dbf");
  std::filesystem::rename(tables_ + "FARMER.NTX", tables_ + "Farmer.ntx");
  ino_t ntx = inodeOf(tables_ + "Farmer.ntx");
  ASSERT_TRUE(openFarmer());
  // The same inode shows the existing index file was used, not rebuilt, and no upper-case copy was
  // made.
  EXPECT_EQ(inodeOf(tables_ + "Farmer.ntx"), ntx);
  EXPECT_FALSE(std::filesystem::exists(tables_ + "FARMER.NTX"));
}

TEST_F(Opening, RecordLockWaitsForTheOtherStation) {
  create("FARMER");
  addRecords("FARMER", {{{"CODE", Value("F1")}}});
  {
    OtherStation other(pathOf("FARMER") + ".DBF", OtherStation::Hold::RecordLock);
    ASSERT_TRUE(other.holding());
    ASSERT_TRUE(openFarmer());
    areas().cur().goTop();
    auto start = std::chrono::steady_clock::now();
    // With 1, the lock gives up after about a second while the other station holds record 1.
    EXPECT_FALSE(REC_LOCK(1));
    EXPECT_GE(secondsSince(start), 0.99);
    // Closes the table before the second OtherStation forks, because a forked child would share
    // this process's open files.
    areas().closeAll();
  }
  OtherStation other(pathOf("FARMER") + ".DBF", OtherStation::Hold::RecordLock, 1000ms);
  ASSERT_TRUE(other.holding());
  ASSERT_TRUE(openFarmer());
  areas().cur().goTop();
  auto start = std::chrono::steady_clock::now();
  // With 0, the lock is taken once the other station's one-second hold ends, and the elapsed time
  // shows that it waited.
  EXPECT_TRUE(REC_LOCK(0));
  EXPECT_GE(secondsSince(start), 0.1);
  areas().cur().setField("NAME", Value("locked"));
  areas().commitAll();
  areas().unlockAll();
}

TEST_F(Opening, AppendWaitsWhileTheFileIsLockedElsewhere) {
  create("FARMER");
  addRecords("FARMER", {{{"CODE", Value("F1")}}});
  {
    OtherStation other(pathOf("FARMER") + ".DBF", OtherStation::Hold::FileLock);
    ASSERT_TRUE(other.holding());
    ASSERT_TRUE(openFarmer());
    // While another station holds the file lock, the append fails and sets netErr.
    EXPECT_FALSE(ADD_REC(1));
    EXPECT_TRUE(areas().netErr());
    // Closed before the next fork for the same reason as in the record-lock test.
    areas().closeAll();
  }
  OtherStation other(pathOf("FARMER") + ".DBF", OtherStation::Hold::FileLock, 600ms);
  ASSERT_TRUE(other.holding());
  ASSERT_TRUE(openFarmer());
  // The other station releases after 600 ms, and the append then succeeds.
  ASSERT_TRUE(ADD_REC(0));
  EXPECT_TRUE(REC_LOCK(0));  // the appended record is already locked
  areas().cur().setField("CODE", Value("F2"));
  areas().commitAll();
  areas().unlockAll();
  // The first record plus the one just appended.
  EXPECT_EQ(areas().cur().recordCount(), 2u);
}

TEST_F(Opening, LockingWithoutATableFailsAtOnce) {
  // Area 0 has no table open, so both calls fail without waiting.
  areas().select(0);
  EXPECT_FALSE(REC_LOCK(0));
  EXPECT_FALSE(ADD_REC(0));
}

}  // namespace
}  // namespace wb
