// Several processes on one set of index files, as several workstations.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "ntx_test_util.h"
#include "storage/core/error.h"
#include "storage/index/ntx_order.h"

namespace wb {
namespace {

// The weighing table's three orders, with keys made up from the record
// number so that anyone can work out what a record's key must be.
struct OrderDef {
  const char* file;
  const char* keyText;
  int keySize;
};
const OrderDef kOrders[] = {
    {"W1.NTX", "STAT+TRUCK", 21},
    {"W2.NTX", "DTOS(DAYIN)+TMIN+TICKET", 19},
    {"W3.NTX", "COMPANY+ACCOUNT", 11},
};

std::string keyFor(int order, std::uint32_t recno) {
  char buf[64];
  switch (order) {
    case 0:  // state and plate: long runs of equal keys
      std::snprintf(buf, sizeof buf, "%c%-20s", recno % 3 ? '2' : '1',
                    ("70-" + std::to_string(1000 + recno % 97)).c_str());
      break;
    case 1:  // day, time, ticket
      std::snprintf(buf, sizeof buf, "202401%02u%02u:%02u%06u", 1 + recno % 28, recno % 24, (recno * 7) % 60, recno);
      break;
    default: std::snprintf(buf, sizeof buf, "C%04u     %c", recno % 50, recno % 2 ? '1' : ' '); break;
  }
  return buf;
}

class MultiProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const OrderDef& d : kOrders) createNtx(dir_.file(d.file), {d.keyText, d.keySize, 0, false, false, ""}, {});
  }
  std::vector<std::unique_ptr<NtxOrder>> openAll() {
    std::vector<std::unique_ptr<NtxOrder>> v;
    for (const OrderDef& d : kOrders) v.push_back(NtxOrder::open(dir_.file(d.file)));
    return v;
  }
  // Runs `body` in a child process; its exit status says how it went.
  template <class F>
  pid_t spawn(F body) {
    pid_t pid = ::fork();
    if (pid == 0) {
      int rc = 1;
      try {
        rc = body();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "child %d: %s\n", ::getpid(), e.what());
      }
      ::_exit(rc);
    }
    return pid;
  }
  static int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
  }

  test::ScratchDir dir_;
};

TEST_F(MultiProcess, WritersAndReadersOnThreeIndexes) {
  constexpr int kWriters = 4, kPerWriter = 2000, kReaders = 2;
  const std::string stopFile = dir_.file("stop");
  std::vector<pid_t> writers, readers;
  for (int w = 0; w < kWriters; ++w) {
    writers.push_back(spawn([&, w] {
      auto orders = openAll();
      for (int i = 0; i < kPerWriter; ++i) {
        // Interleaved record numbers, as appends from several stations are.
        std::uint32_t recno = 1 + i * kWriters + w;
        for (int o = 0; o < 3; ++o) orders[o]->insert({keyFor(o, recno), recno});
        if (i % 100 == 99)
          for (auto& o : orders) o->sync();
      }
      return 0;
    }));
  }
  for (int r = 0; r < kReaders; ++r) {
    readers.push_back(spawn([&, r] {
      auto orders = openAll();
      std::mt19937 rng(r);
      std::uint32_t lastCount[3] = {0, 0, 0};
      int rounds = 0;
      while (::access(stopFile.c_str(), F_OK) != 0 || rounds < 3) {
        ++rounds;
        for (int o = 0; o < 3; ++o) {
          NtxOrder& ord = *orders[o];
          // Counts only grow: no reader sees a change half made.
          std::uint32_t n = ord.count();
          if (n < lastCount[o]) return 2;
          lastCount[o] = n;
          std::uint32_t recno = 1 + rng() % (kWriters * kPerWriter);
          std::string key = keyFor(o, recno);
          SeekResult s = ord.seek(key.substr(0, 1 + rng() % key.size()), true);
          if (s.entry && ord.contains({key, recno}) && s.entry->key > key) return 3;
          // Skip a stretch forward: keys never go down.
          std::optional<OrderKey> e = s.entry;
          for (int step = 0; e && step < 50; ++step) {
            std::optional<OrderKey> nx = ord.next(*e);
            if (nx && nx->key < e->key) return 4;
            e = nx;
          }
          if (rounds % 20 == 0 && !ord.verify().ok()) return 5;
        }
      }
      return 0;
    }));
  }
  for (pid_t p : writers) EXPECT_EQ(waitFor(p), 0);
  std::FILE* f = std::fopen(stopFile.c_str(), "w");
  std::fclose(f);
  for (pid_t p : readers) EXPECT_EQ(waitFor(p), 0);

  auto orders = openAll();
  const std::uint32_t total = kWriters * kPerWriter;
  for (int o = 0; o < 3; ++o) {
    NtxKeyOfRecord keyOf = [o](std::uint32_t r) { return std::optional(keyFor(o, r)); };
    NtxVerifyReport rep = orders[o]->verify(&keyOf, total);
    EXPECT_TRUE(rep.ok()) << kOrders[o].file << ": " << rep.problems.front();
    EXPECT_EQ(rep.entries, total);
    EXPECT_EQ(rep.underfullPages, 0u);
    // Equal keys in record-number order, whoever inserted them.
    std::optional<OrderKey> prev;
    orders[o]->forEach([&](std::string_view k, std::uint32_t r) {
      if (prev && prev->key == k) {
        EXPECT_LT(prev->recno, r);
      }
      prev = OrderKey{std::string(k), r};
    });
  }
}

TEST_F(MultiProcess, CachedReaderSeesAnotherProcessCommit) {
  {
    auto orders = openAll();
    for (std::uint32_t r = 1; r <= 400; ++r) orders[1]->insert({keyFor(1, r), r});
  }
  auto reader = NtxOrder::open(dir_.file(kOrders[1].file));
  ASSERT_EQ(reader->count(), 400u);  // every page now cached
  reader->forEach([](std::string_view, std::uint32_t) {});
  const std::uint16_t counterBefore = reader->header().counter;

  // One insert into a leaf: only that page and the header change.
  pid_t one = spawn([&] {
    NtxOrder::open(dir_.file(kOrders[1].file))->insert({keyFor(1, 401), 401});
    return 0;
  });
  ASSERT_EQ(waitFor(one), 0);
  EXPECT_TRUE(reader->seek(keyFor(1, 401), false).found);
  EXPECT_EQ(reader->count(), 401u);
  EXPECT_EQ(reader->header().counter, static_cast<std::uint16_t>(counterBefore + 1));

  // Many, with splits and a new root, and some removed.
  pid_t many = spawn([&] {
    auto w = NtxOrder::open(dir_.file(kOrders[1].file));
    for (std::uint32_t r = 402; r <= 2000; ++r) w->insert({keyFor(1, r), r});
    for (std::uint32_t r = 1; r <= 100; ++r) w->remove({keyFor(1, r), r});
    return 0;
  });
  ASSERT_EQ(waitFor(many), 0);
  EXPECT_EQ(reader->count(), 1900u);
  for (std::uint32_t r = 1; r <= 2000; r += 7) EXPECT_EQ(reader->contains({keyFor(1, r), r}), r > 100) << r;
  NtxKeyOfRecord keyOf = [](std::uint32_t r) { return r > 100 ? std::optional(keyFor(1, r)) : std::nullopt; };
  EXPECT_TRUE(reader->verify(&keyOf, 2000).ok());
}

// A walk standing on an entry sees, at its very next step, what another
// process inserted or removed right after it in the page it stands in.
TEST_F(MultiProcess, WalkStepSeesAnotherProcessChangeAtOnce) {
  auto key = [](std::uint32_t n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "K%018u", n);
    return std::string(buf);
  };
  const std::string file = dir_.file(kOrders[1].file);
  {
    auto w = NtxOrder::open(file);
    for (std::uint32_t r = 10; r <= 4000; r += 10) w->insert({key(r), r});
  }
  auto reader = NtxOrder::open(file);
  OrderKey at = *reader->first();
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(reader->step(at, true));
  ASSERT_EQ(at.recno, 510u);
  struct Change {
    std::uint32_t add, drop;  // 0: none
    std::uint32_t next;       // where the reader's next step lands
  };
  const Change changes[] = {{515, 0, 515}, {0, 520, 530}, {535, 530, 535}};
  for (const Change& c : changes) {
    pid_t child = spawn([&] {
      auto w = NtxOrder::open(file);
      if (c.add) w->insert({key(c.add), c.add});
      if (c.drop) w->remove({key(c.drop), c.drop});
      return 0;
    });
    ASSERT_EQ(waitFor(child), 0);
    ASSERT_TRUE(reader->step(at, true));
    EXPECT_EQ(at.recno, c.next) << "after adding " << c.add << " and dropping " << c.drop;
    EXPECT_EQ(at.key, key(c.next));
  }
}

// Another engine updating the index holds a classic fcntl write lock on
// the lock byte; our reads wait for it to finish.
TEST_F(MultiProcess, ReadsWaitForAnotherEnginesUpdateLock) {
  const std::string path = dir_.file(kOrders[0].file);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t peer = spawn([&] {
    int fd = ::open(path.c_str(), O_RDWR);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 1000000000;
    fl.l_len = 1;
    if (fd < 0 || ::fcntl(fd, F_SETLK, &fl) != 0) return 1;
    char c = 1;
    if (::write(ready[1], &c, 1) != 1) return 1;
    ::usleep(400000);
    return 0;  // exiting releases the lock
  });
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  auto t0 = std::chrono::steady_clock::now();
  auto order = NtxOrder::open(path);  // reads the header under the read lock
  EXPECT_EQ(order->count(), 0u);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(200));
  EXPECT_EQ(waitFor(peer), 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST_F(MultiProcess, ExclusiveOpenIsRefusedWhileAnotherProcessShares) {
  auto shared = NtxOrder::open(dir_.file(kOrders[0].file));
  pid_t p = spawn([&] {
    try {
      NtxOrder::open(dir_.file(kOrders[0].file), {.exclusive = true});
      return 1;
    } catch (const RuntimeError& e) {
      return e.info().kind == ErrorKind::SharingConflict ? 0 : 2;
    }
  });
  EXPECT_EQ(waitFor(p), 0);
}

}  // namespace
}  // namespace wb
