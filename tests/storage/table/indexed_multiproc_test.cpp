// Several processes on one weighing table with its three orders open, as
// several workstations run the screens: appends by four writers while
// others seek and skip, then every order checked against the records; and
// a reader whose cached index pages go stale with another's commit.
// Everything goes through the work areas with the real index files and the
// evaluator (the default plug-ins).

#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <set>

#include "child_process.h"
#include "storage/catalog/storage_init.h"
#include "storage/index/ntx_order.h"
#include "storage/table/work_areas.h"
#include "test_support.h"

namespace wb {
namespace {

using namespace testing_support;

const char* const kKeys[3] = {"STAT+TRUCK", "DTOS(DAYIN)+TMIN+TICKET", "COMPANY+ACCOUNT"};
const char* const kFiles[3] = {"W", "W2", "W3"};

class IndexedMultiProcess : public ::testing::Test {
 public:
  void SetUp() override {
    initStorage();
    createTable(dir / "W", {fld("STAT", 'C', 1), fld("TICKET", 'C', 6), fld("TRUCK", 'C', 20), fld("COMPANY", 'C', 10),
                            fld("DAYIN", 'D'), fld("TMIN", 'C', 5), fld("ACCOUNT", 'C', 1), fld("WRITER", 'N', 2),
                            fld("SEQ", 'N', 6)});
    WorkAreas w;
    EXPECT_TRUE(w.open(dir / "W", "wdata", OpenMode::Exclusive));
    for (int n = 0; n < 3; ++n) w.cur().createIndex(dir / kFiles[n], kKeys[n]);
  }

  // Opens the table shared with its orders, order 2 controlling (as the
  // weighing screens open it).
  void openWeighing(WorkAreas& w) {
    if (!w.open(dir / "W", "wdata")) throw std::runtime_error("open refused");
    for (int n = 0; n < 3; ++n) w.cur().orderListAdd(dir / kFiles[n]);
    w.cur().setOrder(2);
  }

  // Writer `k`'s record `i`: plates and parties repeat, so the orders hold
  // long runs of equal keys; days and times are out of step with the
  // appends, so every order is written all over.
  static void fill(WorkArea& a, int k, int i) {
    char ticket[32], tmin[32];
    std::snprintf(ticket, sizeof ticket, "%d%05d", k % 10, i % 100000);
    std::snprintf(tmin, sizeof tmin, "%02d:%02d", (i * 7) % 24, (i * 13) % 60);
    a.setField("STAT", Value(i % 3 ? "2" : "1"));
    a.setField("TICKET", Value(ticket));
    a.setField("TRUCK", Value("70-" + std::to_string(1000 + (i * 31 + k) % 97) + " " + th("กข")));
    a.setField("COMPANY", Value("C" + std::to_string((i + k) % 50)));
    a.setField("DAYIN", Value::date(makeDate(2024, 1, 1) + static_cast<Date>((i * 11 + k) % 60)));
    a.setField("TMIN", Value(tmin));
    a.setField("ACCOUNT", Value(i % 2 ? "S" : "B"));
    a.setField("WRITER", Value(static_cast<double>(k)));
    a.setField("SEQ", Value(static_cast<double>(i)));
  }

  ScratchDir dir;
};

// Each key an order shows must be the key of the record it leads to, and
// a walk forward must never go back in key order.
int readerBody(IndexedMultiProcess* t, Child& me, unsigned seed) {
  WorkAreas w;
  t->openWeighing(w);
  WorkArea& a = w.cur();
  std::vector<CompiledText> keyOf;
  for (const char* k : kKeys) keyOf.push_back(compileText(k));
  std::mt19937 rng(seed);
  me.tell();
  int rounds = 0;
  for (;; ++rounds) {
    int n = 1 + static_cast<int>(rng() % 3);
    a.setOrder(n);
    Order* o = a.orderAt(n);
    if (n == 2)
      a.seek(Value("202401" + std::to_string(10 + rng() % 20)), true);
    else
      a.goTop();
    std::string prev;
    for (int s = 0; s < 40 && !a.eof(); ++s, a.skip()) {
      std::string key =
          padRight(a.evaluate(keyOf[static_cast<std::size_t>(n - 1)]).text(), static_cast<std::size_t>(o->keySize()));
      if (key < prev) return 10;                              // a step back in key order
      if (!o->contains(OrderKey{key, a.recno()})) return 11;  // a record without its key
      prev = key;
    }
    if (rounds % 10 == 0 && me.hear(0)) break;  // the writers are done
  }
  return rounds > 0 ? 0 : 12;
}

TEST_F(IndexedMultiProcess, FourWritersWhileOthersSeekAndSkip) {
  constexpr int kWriters = 4, kEach = 2000;
  auto writer = [this](int k) {
    return [this, k](Child&) {
      WorkAreas w;
      openWeighing(w);
      WorkArea& a = w.cur();
      // Two write as the screens do (each record locked and unlocked on
      // its own), two in runs under the file lock.
      const bool runs = k >= 2;
      for (int i = 0; i < kEach;) {
        if (runs) {
          while (!a.lockFile()) ::usleep(200);
          for (int j = 0; j < 100 && i < kEach; ++j, ++i) {
            if (!a.appendBlank()) return 2;
            fill(a, k, i);
          }
          w.commitAll();
        } else {
          while (!a.appendBlank()) ::usleep(100);  // as ADD_REC retries
          fill(a, k, i++);
          if (i % 100 == 0 || i == kEach) w.commitAll();  // the syncs, not the visibility
        }
        w.unlockAll();
        if (i % 250 == 0) {
          // A look around, as a screen does between saves.
          a.seek(Value(std::string("2024011")), true);
          a.skip(5);
          a.skip(-3);
        }
      }
      return 0;
    };
  };
  std::vector<std::unique_ptr<Child>> readers, writers;
  for (unsigned r = 0; r < 2; ++r)
    readers.push_back(std::make_unique<Child>([this, r](Child& me) { return readerBody(this, me, r + 1); }));
  for (auto& r : readers) ASSERT_TRUE(r->hear());
  for (int k = 0; k < kWriters; ++k) writers.push_back(std::make_unique<Child>(writer(k)));
  for (auto& c : writers) EXPECT_EQ(c->wait(), 0);
  for (auto& r : readers) r->tell();
  for (auto& r : readers) EXPECT_EQ(r->wait(), 0);

  WorkAreas w;
  openWeighing(w);
  WorkArea& a = w.cur();
  const std::uint32_t count = a.recordCount();
  ASSERT_EQ(count, static_cast<std::uint32_t>(kWriters * kEach));
  std::set<std::pair<int, int>> seen;
  for (std::uint32_t r = 1; r <= count; ++r) {
    a.goTo(r);
    seen.insert({static_cast<int>(a.field("WRITER").number()), static_cast<int>(a.field("SEQ").number())});
  }
  EXPECT_EQ(seen.size(), count) << "every append its own record";
  EXPECT_EQ(a.table().header().recordCount, count);
  for (int n = 1; n <= 3; ++n) {
    auto* o = dynamic_cast<NtxOrder*>(a.orderAt(n));
    ASSERT_NE(o, nullptr);
    CompiledText key = compileText(kKeys[n - 1]);
    NtxKeyOfRecord keyOf = [&](std::uint32_t r) -> std::optional<std::string> {
      a.goTo(r);
      return padRight(a.evaluate(key).text(), static_cast<std::size_t>(o->keySize()));
    };
    NtxVerifyReport rep = o->verify(&keyOf, count);
    EXPECT_TRUE(rep.ok()) << kKeys[n - 1] << ": " << (rep.problems.empty() ? "" : rep.problems.front());
    EXPECT_EQ(rep.entries, count) << kKeys[n - 1];
  }
}

TEST_F(IndexedMultiProcess, CachedReaderSeesAnotherStationsCommit) {
  WorkAreas w;
  openWeighing(w);
  WorkArea& a = w.cur();
  {
    // Some records, so that the orders have pages to cache.
    ASSERT_TRUE(a.lockFile());
    for (int i = 0; i < 600; ++i) {
      ASSERT_TRUE(a.appendBlank());
      fill(a, 1, i);
    }
    w.commitAll();
    w.unlockAll();
  }
  std::vector<std::uint32_t> walked;
  for (int n = 1; n <= 3; ++n) {
    a.setOrder(n);
    std::uint32_t k = 0;
    for (a.goTop(); !a.eof(); a.skip()) ++k;
    walked.push_back(k);
  }
  ASSERT_EQ(walked, (std::vector<std::uint32_t>{600, 600, 600}));
  a.setOrder(2);
  EXPECT_FALSE(a.seek(Value(std::string("20300101"))));

  Child other([this](Child& me) {
    WorkAreas w2;
    openWeighing(w2);
    WorkArea& b = w2.cur();
    if (!b.appendBlank()) return 2;
    fill(b, 9, 1);
    b.setField("DAYIN", Value::date(makeDate(2030, 1, 1)));
    b.setField("COMPANY", Value("ZZZ"));
    w2.commitAll();
    w2.unlockAll();
    me.tell();
    return 0;
  });
  ASSERT_TRUE(other.hear());
  EXPECT_EQ(other.wait(), 0);

  // The same area, its pages cached before the commit.
  EXPECT_TRUE(a.seek(Value(std::string("20300101"))));
  EXPECT_EQ(a.recno(), 601u);
  EXPECT_EQ(a.keyPosition(), 601u);
  a.setOrder(3);
  a.goBottom();
  EXPECT_EQ(a.recno(), 601u);
  a.skip(-1);
  EXPECT_FALSE(a.bof());
  EXPECT_NE(a.recno(), 601u);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(a.orderAt(n)->count(), 601u);
}

}  // namespace
}  // namespace wb
