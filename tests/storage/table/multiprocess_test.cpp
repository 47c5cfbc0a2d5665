// Several processes on the same table files: appends, record and file
// locks, exclusive and shared opening, visibility after commit, and the
// release of a killed process's locks. Children open their own tables
// after fork() and report through their exit status and a pipe.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "child_process.h"
#include "storage/table/work_areas.h"
#include "test_support.h"

namespace wb {
namespace {

using namespace testing_support;

// Each test gets a scratch directory holding SHARED.DBF with three blank records, appended under
// an exclusive open, so every record count below starts from 3.
class MultiProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir / "SHARED.DBF";
    createTable(path, {fld("TAG", 'C', 2), fld("N", 'N', 6), fld("TEXT", 'C', 10)});
    WorkAreas w;
    ASSERT_TRUE(w.open(path, "s", OpenMode::Exclusive));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(w.cur().appendBlank());
  }
  ScratchDir dir;
  std::string path;
};

TEST_F(MultiProcess, TwoAppendersEndWithAllRecordsDistinct) {
  // Builds one child body per tag: 1000 appends, each filled, committed and unlocked before the
  // next, so the two children interleave record by record.
  auto appender = [this](const char* tag) {
    return [this, tag](Child&) {
      WorkAreas w;
      if (!w.open(path, "s")) return 1;
      for (int i = 0; i < 1000; ++i) {
        while (!w.cur().appendBlank()) ::usleep(100);  // as ADD_REC retries
        w.cur().setField("TAG", Value(tag));
        w.cur().setField("N", Value(i));
        w.commitAll();
        w.unlockAll();
      }
      return 0;
    };
  };
  Child a(appender("A"));
  Child b(appender("B"));
  EXPECT_EQ(a.wait(), 0);
  EXPECT_EQ(b.wait(), 0);

  WorkAreas w;
  ASSERT_TRUE(w.open(path, "s", OpenMode::ReadOnly));
  WorkArea& s = w.cur();
  // The 3 setup records plus 1000 from each child give 2003.
  EXPECT_EQ(s.recordCount(), 2003u);
  std::set<std::pair<std::string, int>> seen;
  // Starting at record 4 skips the three setup records, so a blank pair ("", 0) can only come from
  // an append that was never filled.
  for (s.goTo(4); !s.eof(); s.skip())
    seen.insert({trimRight(s.field("TAG").text()), static_cast<int>(s.field("N").number())});
  // 2000 distinct (tag, N) pairs means no child overwrote the other's record and none was lost.
  EXPECT_EQ(seen.size(), 2000u);
  EXPECT_EQ(seen.count({"A", 999}), 1u);
  EXPECT_EQ(seen.count({"B", 0}), 1u);
  EXPECT_EQ(seen.count({"", 0}), 0u) << "a blank record was left";
  // The on-disk header count must match what the area reports, since other engines count by the
  // header.
  EXPECT_EQ(s.table().header().recordCount, 2003u);
}

// Appends that do not take the append lock: ours under the file lock, and
// another engine's that writes the record, then the header count, with no
// lock at all. Opening the table meanwhile must never take the growing
// file for a cut or miscounted one.
TEST_F(MultiProcess, OpeningWhileAnotherAppendsWithoutTheAppendLock) {
  // The child bodies capture this copy of the path by value.
  const std::string p = path;
  std::function<int(Child&)> underFileLock = [p](Child& me) {
    WorkAreas w;
    if (!w.open(p, "s")) return 1;
    me.tell();
    // Each round takes the file lock, appends 50 records and unlocks, until the parent's tell is
    // heard.
    for (int i = 0; !me.hear(0); ++i) {
      while (!w.cur().lockFile()) ::usleep(100);
      for (int j = 0; j < 50; ++j) {
        if (!w.cur().appendBlank()) return 2;
        w.cur().setField("N", Value(i * 50 + j));
      }
      w.unlockAll();
    }
    return 0;
  };
  std::function<int(Child&)> lockless = [p](Child& me) {
    int fd = ::open(p.c_str(), O_RDWR);
    if (fd < 0) return 1;
    unsigned char head[12];
    if (::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return 2;
    // Bytes 8–9 and 10–11 are read as little-endian lengths of the header and of a record; record
    // n then starts at hl + (n-1)*rl.
    const off_t hl = head[8] | head[9] << 8, rl = head[10] | head[11] << 8;
    std::string rec(static_cast<std::size_t>(rl), ' ');
    // The trailing '\x1A' lands just past each new record, and the next write covers it.
    rec += '\x1A';
    struct stat st {};
    if (::fstat(fd, &st) != 0) return 2;
    me.tell();
    // Integer division gives the whole records the file holds: a file of hl + 3*rl + 1 bytes gives
    // 3, so n starts at 4.
    for (auto n = static_cast<std::uint32_t>((st.st_size - hl) / rl + 1); !me.hear(0); ++n) {
      const auto at = static_cast<off_t>(hl + (n - 1) * rl);
      // The record is written before the count, so an opener can see more bytes than the header
      // counts.
      if (::pwrite(fd, rec.data(), rec.size(), at) != static_cast<ssize_t>(rec.size())) return 3;
      unsigned char count[4];
      // The count goes to bytes 4–7, least significant byte first, with no lock taken.
      for (int b = 0; b < 4; ++b) count[b] = static_cast<unsigned char>(n >> (8 * b));
      if (::pwrite(fd, count, 4, 4) != 4) return 4;
    }
    ::close(fd);
    return 0;
  };
  for (const auto& [what, body] :
       {std::pair{"under the file lock", underFileLock}, std::pair{"another engine's, unlocked", lockless}}) {
    Child c(body);
    ASSERT_TRUE(c.hear()) << what;
    std::uint32_t before = 0;
    for (int i = 0; i < 300; ++i) {
      WorkAreas w;
      // A throwing open is turned into a failure naming the appender and the open's number.
      try {
        ASSERT_TRUE(w.open(path, "s")) << what;
      } catch (const std::exception& e) {
        FAIL() << what << ", open " << i << ": " << e.what();
      }
      std::uint32_t n = w.cur().recordCount();
      // Records only grow meanwhile, so a count lower than the previous open's means the file was
      // misread.
      EXPECT_GE(n, before) << what;
      before = n;
    }
    c.tell();
    EXPECT_EQ(c.wait(), 0) << what;
    // More than the 3 setup records shows the appender really ran during the opens.
    EXPECT_GT(before, 3u) << what << ": nothing was appended meanwhile";
  }
}

// Other engines count the records by the header. Appends under the file
// lock write it at the commit and the unlock; when another workstation
// holds the append lock through both, it is still written before the
// table is closed.
TEST_F(MultiProcess, HeaderCountOfFileLockAppendsSurvivesABusyAppendLock) {
  // The child opens the file without work areas and holds a one-byte write lock at kLockBase,
  // which the test's comment calls the append lock, from the parent's first tell until its second.
  Child other([this](Child& me) {
    int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0 || !me.hear()) return 1;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(kLockBase);
    fl.l_len = 1;
    // F_OFD_SETLK fails at once instead of waiting; the lock belongs to this open file
    // description, so closing fd releases it.
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) return 2;
    me.tell();
    if (!me.hear()) return 3;
    ::close(fd);
    me.tell();
    return 0;
  });
  auto headerCount = [this] {
    const std::string h = readFile(path).substr(4, 4);
    std::uint32_t n = 0;
    // i runs 3, 2, 1, 0, shifting in each lower byte, so bytes 4–7 are read least significant
    // first.
    for (std::size_t i = 4; i-- > 0;) n = n << 8 | static_cast<unsigned char>(h[i]);
    return n;
  };
  {
    WorkAreas w;
    ASSERT_TRUE(w.open(path, "s"));
    ASSERT_TRUE(w.cur().lockFile());
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(w.cur().appendBlank());
    other.tell();
    ASSERT_TRUE(other.hear());
    w.commitAll();
    w.unlockAll();
    // While the other process holds that byte, the commit and unlock leave the header at 3
    // although the area holds 8.
    EXPECT_EQ(headerCount(), 3u) << "the append lock was held";
    other.tell();
    ASSERT_TRUE(other.hear());
    EXPECT_EQ(w.cur().recordCount(), 8u);
  }
  // After the work areas close, the header holds 3 + 5 = 8.
  EXPECT_EQ(headerCount(), 8u);
  EXPECT_EQ(other.wait(), 0);
}

TEST_F(MultiProcess, RecordLockRefusedAtOnceThenGrantedAfterUnlock) {
  Child c([this](Child& me) {
    WorkAreas w;
    if (!w.open(path, "s")) return 1;
    w.cur().goTo(2);
    if (!w.cur().lockRecord()) return 2;
    me.tell();
    if (!me.hear()) return 3;
    w.unlockAll();
    me.tell();
    return me.hear() ? 0 : 4;
  });
  ASSERT_TRUE(c.hear());
  WorkAreas w;
  ASSERT_TRUE(w.open(path, "s"));
  WorkArea& s = w.cur();
  s.goTo(2);
  // A held record refuses both its own lock and the file lock at once, returning false rather than
  // waiting.
  EXPECT_FALSE(s.lockRecord());
  EXPECT_FALSE(s.lockFile());
  s.goTo(1);
  EXPECT_TRUE(s.lockRecord());  // other records stay free
  s.goTo(2);
  c.tell();
  ASSERT_TRUE(c.hear());
  // Once the child has unlocked, the same request on record 2 succeeds.
  EXPECT_TRUE(s.lockRecord());
  c.tell();
  EXPECT_EQ(c.wait(), 0);
}

TEST_F(MultiProcess, FileLockAndRecordLocksExcludeEachOther) {
  Child c([this](Child& me) {
    WorkAreas w;
    if (!w.open(path, "s")) return 1;
    if (!w.cur().lockFile()) return 2;
    me.tell();
    if (!me.hear()) return 3;
    w.unlockAll();
    w.cur().goTo(3);
    if (!w.cur().lockRecord()) return 4;
    me.tell();
    return me.hear() ? 0 : 5;
  });
  ASSERT_TRUE(c.hear());
  WorkAreas w;
  ASSERT_TRUE(w.open(path, "s"));
  WorkArea& s = w.cur();
  for (std::uint32_t r : {1u, 2u, 3u}) {
    s.goTo(r);
    EXPECT_FALSE(s.lockRecord()) << r;
  }
  // While another process holds the file lock, an append fails and is reported through netErr.
  EXPECT_FALSE(s.appendBlank());
  EXPECT_TRUE(w.netErr());
  c.tell();
  ASSERT_TRUE(c.hear());
  EXPECT_FALSE(s.lockFile());  // record 3 is held
  s.goTo(1);
  EXPECT_TRUE(s.lockRecord());
  // A record lock held elsewhere does not stop this area's append.
  EXPECT_TRUE(s.appendBlank());
  EXPECT_FALSE(w.netErr());
  c.tell();
  EXPECT_EQ(c.wait(), 0);
}

TEST_F(MultiProcess, ExclusiveAndSharedOpeningAreEnforced) {
  Child shared([this](Child& me) {
    WorkAreas w;
    if (!w.open(path, "s")) return 1;
    me.tell();
    return me.hear() ? 0 : 2;
  });
  ASSERT_TRUE(shared.hear());
  {
    WorkAreas w;
    // The exclusive open fails while the child holds a shared open.
    EXPECT_FALSE(w.open(path, "s", OpenMode::Exclusive));
    EXPECT_TRUE(w.netErr());
    EXPECT_TRUE(w.open(path, "s", OpenMode::Shared));
    // Pack needs an exclusive open; on a shared one it raises a generic error.
    expectError(ErrorKind::Generic, [&] { w.cur().pack(); });
  }
  shared.tell();
  ASSERT_EQ(shared.wait(), 0);

  WorkAreas w;
  ASSERT_TRUE(w.open(path, "s", OpenMode::Exclusive));
  Child late([this](Child&) {
    WorkAreas w2;
    bool opened = w2.open(path, "s", OpenMode::Shared);
    // Exit 0 only when the shared open failed and reported it through netErr.
    return !opened && w2.netErr() ? 0 : 1;
  });
  EXPECT_EQ(late.wait(), 0);
}

TEST_F(MultiProcess, CommittedValueSeenAfterNextLockOrPositioning) {
  WorkAreas w;
  ASSERT_TRUE(w.open(path, "s"));
  WorkArea& s = w.cur();
  s.goTo(1);
  EXPECT_EQ(s.field("TEXT"), Value("          "));
  Child c([this](Child& me) {
    WorkAreas w2;
    if (!w2.open(path, "s")) return 1;
    w2.cur().goTo(1);
    if (!w2.cur().lockRecord()) return 2;
    w2.cur().setField("TEXT", Value(th("ข้าวโพด")));
    w2.commitAll();
    w2.unlockAll();
    if (!w2.cur().appendBlank()) return 3;
    w2.cur().setField("TEXT", Value("appended"));
    w2.commitAll();
    w2.unlockAll();
    me.tell();
    return me.hear() ? 0 : 4;
  });
  ASSERT_TRUE(c.hear());
  EXPECT_EQ(s.field("TEXT"), Value("          "));  // the buffer until it moves
  // Taking the lock rereads the record, so the child's committed text becomes visible.
  ASSERT_TRUE(s.lockRecord());
  EXPECT_EQ(trimRight(s.field("TEXT").text()), th("ข้าวโพด"));
  // The count takes in the child's append without a move.
  EXPECT_EQ(s.recordCount(), 4u);
  s.goBottom();
  EXPECT_EQ(s.field("TEXT"), Value("appended  "));
  c.tell();
  EXPECT_EQ(c.wait(), 0);
}

TEST_F(MultiProcess, KilledProcessReleasesItsLocks) {
  Child c([this](Child& me) {
    WorkAreas w;
    if (!w.open(path, "s")) return 1;
    w.cur().goTo(1);
    if (!w.cur().lockRecord()) return 2;
    w.select(0);
    if (!w.open(path, "x")) return 3;
    if (!w.cur().lockFile()) {
      // Two areas of one process exclude each other: the file lock of the
      // second area is refused while the first holds record 1.
      me.tell();
      ::pause();
    }
    // Reached only if the second area's file lock was granted.
    return 4;
  });
  ASSERT_TRUE(c.hear());
  WorkAreas w;
  ASSERT_TRUE(w.open(path, "s"));
  w.cur().goTo(1);
  EXPECT_FALSE(w.cur().lockRecord());
  ::kill(c.pid(), SIGKILL);
  // The kill is reported as 128 + SIGKILL.
  EXPECT_EQ(c.wait(), 128 + SIGKILL);
  // The dead process's record lock is gone, so record 1 is granted, and after closing, an
  // exclusive open succeeds.
  EXPECT_TRUE(w.cur().lockRecord());
  w.unlockAll();
  w.close();
  EXPECT_TRUE(w.open(path, "s", OpenMode::Exclusive));
}

TEST_F(MultiProcess, PackKilledAtAnyMomentLeavesTheOldTableOrTheNew) {
  std::string big = dir / "BIG.DBF";
  createTable(big, {fld("N", 'N', 8), fld("PAD", 'C', 200)});
  const std::uint32_t total = 20000;
  {
    WorkAreas w;
    ASSERT_TRUE(w.open(big, "b", OpenMode::Exclusive));
    for (std::uint32_t i = 1; i <= total; ++i) {
      ASSERT_TRUE(w.cur().appendBlank());
      w.cur().setField("N", Value(i));
      // Every even record is deleted, so a finished pack leaves 10000, the last with N = 19999.
      if (i % 2 == 0) w.cur().markDeleted();
    }
  }
  bool sawOld = false;
  // Growing delays move the kill to later points of the pack; the loop stops once a pack has
  // finished.
  for (int delayMs : {0, 2, 5, 10, 20, 40, 80, 160, 400}) {
    Child c([&](Child&) {
      WorkAreas w;
      if (!w.open(big, "b", OpenMode::Exclusive)) return 1;
      w.cur().pack();
      return 0;
    });
    ::usleep(static_cast<useconds_t>(delayMs) * 1000);
    ::kill(c.pid(), SIGKILL);
    c.wait();
    WorkAreas w;
    ASSERT_TRUE(w.open(big, "b", OpenMode::ReadOnly)) << delayMs;  // never a half-written table
    WorkArea& a = w.cur();
    std::uint32_t n = a.recordCount();
    // Only the old count or the packed one is accepted; any other would mean a partial table.
    ASSERT_TRUE(n == total || n == total / 2) << n;
    sawOld |= n == total;
    a.goBottom();
    // The last record tells the tables apart: N is 20000 in the old one and 19999 in the packed
    // one.
    EXPECT_EQ(a.field("N").number(), n == total ? total : total - 1);
    if (n == total / 2) break;  // packed: nothing more to interrupt
  }
  EXPECT_TRUE(sawOld) << "the kill never came before the rename";
}

}  // namespace
}  // namespace wb
