// A station killed inside a unit loses its record locks at once, while its
// journal waits for a recovery. A station that was waiting for one of those
// locks must not build on the dead unit's values: if it did, the recovery
// would later write the before-images back over its committed change.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "child_process.h"
#include "storage/core/file_system.h"
#include "storage/table/journal.h"
#include "storage/table/work_areas.h"
#include "test_support.h"

namespace wb {
namespace {

using namespace testing_support;

enum class DeadChange { Overwrite, Append };
enum class Wait { RecordLock, FileLock };

struct Case {
  const char* name;
  DeadChange dead;
  Wait wait;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Stations : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir / "BAL.DBF";
    createTable(path, {fld("CODE", 'C', 4), fld("N", 'N', 6)});
    WorkAreas w;
    ASSERT_TRUE(w.open(path, "b", OpenMode::Exclusive));
    for (const char* code : {"A", "B"}) {
      ASSERT_TRUE(w.cur().appendBlank());
      w.cur().setField("CODE", Value(code));
      w.cur().setField("N", Value(100));
    }
    w.commitAll();
    const std::string folder = dir.path();
    setJournalFolderSource([folder] { return folder; });
  }
  void TearDown() override { setJournalFolderSource({}); }

  // Sums N over the live rows of `code`.
  double total(const char* code) {
    WorkAreas w;
    EXPECT_TRUE(w.open(path, "b", OpenMode::ReadOnly));
    double sum = 0;
    for (w.cur().goTop(); !w.cur().eof(); w.cur().skip(1))
      if (!w.cur().deleted() && trim(w.cur().field("CODE").text()) == code) sum += w.cur().field("N").number();
    return sum;
  }

  int journals() {
    std::vector<std::string> names;
    fileSystem().list(dir.path(), names);
    return static_cast<int>(std::count_if(names.begin(), names.end(), [](const std::string& n) {
      return n.size() > 4 && n.substr(n.size() - 4) == ".WBJ";
    }));
  }

  ScratchDir dir{"wbjournal"};
  std::string path;
};

class KilledUnit : public Stations, public ::testing::WithParamInterface<Case> {};

// The dead unit changes the row "A" (its value, or a new row of it) and is
// killed while another station waits to add 10 to that row, as a balance
// update does. Whatever the dead unit did is undone; the 10 stays.
TEST_P(KilledUnit, WaitingStationNeverBuildsOnItsValues) {
  const Case c = GetParam();
  Child victim([&](Child& self) {
    WorkAreas w;
    if (!w.open(path, "b")) return 1;
    Journal journal(dir / "VICTIM.WBJ");
    journal.begin();
    WorkArea& a = w.cur();
    if (c.dead == DeadChange::Overwrite) {
      a.goTo(1);
      if (!a.lockRecord()) return 2;
      a.setField("N", Value(150));
    } else {
      if (!a.appendBlank()) return 2;
      a.setField("CODE", Value("A"));
      a.setField("N", Value(50));
    }
    a.flush();
    self.tell();
    self.hear(60000);  // killed before this ends
    return 0;
  });
  ASSERT_TRUE(victim.hear()) << "the unit to be killed did not start";

  Child waiter([&](Child& self) {
    WorkAreas w;
    if (!w.open(path, "b")) return 1;
    WorkArea& a = w.cur();
    // The row to change: the last row of "A" there is now.
    std::uint32_t row = 0;
    for (a.goTop(); !a.eof(); a.skip(1))
      if (trim(a.field("CODE").text()) == "A") row = a.recno();
    a.goTo(row);
    bool told = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(c.wait == Wait::RecordLock ? a.lockRecord() : a.lockFile())) {
      if (!told) self.tell();
      told = true;
      if (std::chrono::steady_clock::now() > giveUp) return 3;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!told) return 4;  // never waited: the case shows nothing
    // Under the lock the row is read again: a row that is gone or no
    // longer "A" is looked for again, as the balance update does.
    a.goTo(row);
    if (a.deleted() || trim(a.field("CODE").text()) != "A") {
      for (a.goTop(); !a.eof() && (a.deleted() || trim(a.field("CODE").text()) != "A");) a.skip(1);
      if (a.eof()) return 5;
      if (c.wait == Wait::RecordLock && !a.lockRecord()) return 6;
    }
    a.setField("N", Value(a.field("N").number() + 10));
    w.commitAll();
    w.unlockAll();
    return 0;
  });
  ASSERT_TRUE(waiter.hear()) << "the other station never waited";

  ASSERT_EQ(::kill(victim.pid(), SIGKILL), 0);
  victim.wait();
  EXPECT_EQ(waiter.wait(), 0);

  // What any later opener does: every hot journal recovered.
  recoverJournals(dir.path());
  EXPECT_EQ(total("A"), 110);
  EXPECT_EQ(total("B"), 100);
  EXPECT_EQ(journals(), 0);
}

// A unit that takes several rows' locks before it changes them keeps each
// one it holds, although this area locks the next row and unlocks after each
// change; another station gets them when the unit ends.
TEST_F(Stations, HeldRowsStayLockedUntilTheUnitEnds) {
  Child probe([&](Child& self) {
    WorkAreas w;
    if (!w.open(path, "b")) return 1;
    WorkArea& a = w.cur();
    auto lockable = [&](std::uint32_t row) {
      a.goTo(row);
      const bool got = a.lockRecord();
      a.unlock();
      return got;
    };
    self.hear();
    const bool duringUnit = lockable(1) || lockable(2);
    self.tell();
    self.hear();
    const bool afterUnit = lockable(1) && lockable(2);
    return duringUnit ? 2 : afterUnit ? 0 : 3;
  });
  WorkAreas w;
  ASSERT_TRUE(w.open(path, "b"));
  WorkArea& a = w.cur();
  Journal journal(dir / "HOLDER.WBJ");
  journal.begin();
  for (std::uint32_t row : {1u, 2u}) {
    a.goTo(row);
    ASSERT_TRUE(a.lockRecord());
    a.holdLockForUnit();
  }
  a.goTo(2);
  a.setField("N", Value(90));
  a.commit();
  a.unlock();
  probe.tell();
  ASSERT_TRUE(probe.hear());
  journal.commit();
  probe.tell();
  EXPECT_EQ(probe.wait(), 0);
  EXPECT_EQ(total("B"), 90);
}

// A unit holding the file lock notes 50 appends, appends 30 of them with
// one journal sync and is killed. The next station's append would take a number
// noted: it recovers the journal first, so its record is not blanked by
// that recovery, while all 30 of the dead unit's records are.
TEST_F(Stations, AppendsNotedTogetherAreUndoneWholeAndFreeTheirNumbers) {
  Child victim([&](Child& self) {
    WorkAreas w;
    if (!w.open(path, "b")) return 1;
    Journal journal(dir / "VICTIM.WBJ");
    journal.begin();
    WorkArea& a = w.cur();
    if (!a.lockFile()) return 2;
    journal.noteAppendsAhead(a.table(), 50);
    for (int i = 0; i < 30; ++i) {
      if (!a.appendBlank()) return 3;
      a.setField("CODE", Value("A"));
      a.setField("N", Value(1));
    }
    a.flush();
    if (journal.syncs() != 1) return 4;
    self.tell();
    self.hear(60000);  // killed before this ends
    return 0;
  });
  if (!victim.hear()) FAIL() << "the unit to be killed did not get so far: " << victim.wait();
  ASSERT_EQ(::kill(victim.pid(), SIGKILL), 0);
  victim.wait();

  {
    WorkAreas w;
    ASSERT_TRUE(w.open(path, "b"));
    EXPECT_EQ(w.cur().recordCount(), 32u);
    ASSERT_TRUE(w.cur().appendBlank());
    EXPECT_EQ(w.cur().recno(), 33u);
    w.cur().setField("CODE", Value("C"));
    w.cur().setField("N", Value(7));
    w.commitAll();
    w.unlockAll();
  }
  recoverJournals(dir.path());
  EXPECT_EQ(total("A"), 100);
  EXPECT_EQ(total("C"), 7);
  EXPECT_EQ(journals(), 0);
  WorkAreas w;
  ASSERT_TRUE(w.open(path, "b", OpenMode::ReadOnly));
  for (std::uint32_t r = 3; r <= 32; ++r) {
    w.cur().goTo(r);
    EXPECT_TRUE(w.cur().deleted()) << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledUnit,
                         ::testing::Values(Case{"OverwriteRecordLock", DeadChange::Overwrite, Wait::RecordLock},
                                           Case{"OverwriteFileLock", DeadChange::Overwrite, Wait::FileLock},
                                           Case{"AppendRecordLock", DeadChange::Append, Wait::RecordLock},
                                           Case{"AppendFileLock", DeadChange::Append, Wait::FileLock}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace wb
