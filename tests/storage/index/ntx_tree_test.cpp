// Inserts and removes against a plain sorted vector, and damaged files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "ntx_test_util.h"
#include "storage/core/error.h"
#include "storage/index/ntx_format.h"
#include "storage/index/ntx_order.h"

namespace wb {
namespace {

// The reference: entries sorted by key (in the index's direction), then
// record number, as our own inserts keep them.
class Reference {
 public:
  explicit Reference(bool descending) : desc_(descending) {}
  // Keys compare in the index's direction, but equal keys always fall back to ascending record
  // number, even in a descending index.
  bool less(const OrderKey& a, const OrderKey& b) const {
    if (a.key != b.key) return desc_ ? a.key > b.key : a.key < b.key;
    return a.recno < b.recno;
  }
  // Refuses an exact duplicate (same key and record), and under unique any entry sharing the key.
  // lower_bound with the same ordering keeps the vector sorted.
  bool insert(const OrderKey& k, bool unique) {
    auto it = std::lower_bound(v_.begin(), v_.end(), k, [&](auto& a, auto& b) { return less(a, b); });
    if (it != v_.end() && *it == k) return false;
    if (unique && std::any_of(v_.begin(), v_.end(), [&](auto& e) { return e.key == k.key; })) return false;
    v_.insert(it, k);
    return true;
  }
  // Erases every equal entry; an absent entry leaves the vector unchanged.
  void remove(const OrderKey& k) { v_.erase(std::remove(v_.begin(), v_.end(), k), v_.end()); }
  const std::vector<OrderKey>& entries() const { return v_; }
  // Scans for the first entry whose key prefix is not below the prefix in index direction. For
  // ascending "AA","AC" and prefix "AB", "AA" is skipped and "AC" is returned unfound on a soft
  // seek. A non-soft miss sets no entry.
  SeekResult seek(const std::string& prefix, bool soft) const {
    SeekResult r;
    for (const OrderKey& e : v_) {
      int c = e.key.compare(0, prefix.size(), prefix);
      if (desc_) c = -c;
      if (c < 0) continue;
      r.found = c == 0;
      if (r.found || soft) r.entry = e;
      break;
    }
    return r;
  }

 private:
  bool desc_;
  std::vector<OrderKey> v_;
};

std::vector<OrderKey> walk(NtxOrder& o) {
  std::vector<OrderKey> v;
  // Collects entries in the order forEach visits them.
  o.forEach([&](std::string_view k, std::uint32_t r) { v.push_back({std::string(k), r}); });
  return v;
}

// Compares the whole walk, the count and the verify report, then first/last, then 20 random
// entries. For each it checks the 1-based position, neighbours and a soft seek on a random
// non-empty prefix of that key.
void checkAgainst(NtxOrder& o, const Reference& ref, std::mt19937& rng) {
  const auto& want = ref.entries();
  ASSERT_EQ(walk(o), want);
  ASSERT_EQ(o.count(), want.size());
  NtxVerifyReport rep = o.verify();
  ASSERT_TRUE(rep.ok()) << rep.problems.front();
  EXPECT_EQ(rep.underfullPages, 0u) << "a page below half";
  // No page lost: each is in the tree or in the free chain.
  EXPECT_EQ(rep.treePages + rep.freePages + 1, rep.fileSize / 1024);
  if (want.empty()) {
    EXPECT_FALSE(o.first());
    return;
  }
  EXPECT_EQ(o.first(), want.front());
  EXPECT_EQ(o.last(), want.back());
  for (int n = 0; n < 20; ++n) {
    std::size_t i = rng() % want.size();
    EXPECT_EQ(o.position(want[i]), i + 1);
    EXPECT_EQ(o.next(want[i]), i + 1 < want.size() ? std::optional(want[i + 1]) : std::nullopt);
    EXPECT_EQ(o.prev(want[i]), i > 0 ? std::optional(want[i - 1]) : std::nullopt);
    std::string prefix = want[i].key.substr(0, 1 + rng() % want[i].key.size());
    SeekResult got = o.seek(prefix, true), exp = ref.seek(prefix, true);
    EXPECT_EQ(got.found, exp.found);
    EXPECT_EQ(got.entry, exp.entry);
  }
}

struct RandomCase {
  int keySize;
  bool descending;
  bool exclusive;
  bool unique;
};

class RandomOps : public ::testing::TestWithParam<RandomCase> {};

TEST_P(RandomOps, MatchesASortedVector) {
  const RandomCase c = GetParam();
  test::ScratchDir dir;
  std::string path = dir.file("R.NTX");
  // The seed depends on key size, so each shape runs its own repeatable sequence.
  std::mt19937 rng(1234 + c.keySize);
  // A few hundred entries built in bulk, then thousands of changes.
  Reference ref(c.descending);
  // Keys are blank except three positions with 5, 3 and 2 choices, so there are at most 30
  // distinct keys and many long runs of equal keys.
  auto randomKey = [&] {
    // Few distinct keys: long runs of equal keys.
    std::string k(c.keySize, ' ');
    k[0] = "ABCDE"[rng() % 5];
    k[c.keySize / 2] = "xyz"[rng() % 3];
    k[c.keySize - 1] = "01"[rng() % 2];
    return k;
  };
  std::uint32_t nextRecno = 1;
  std::vector<OrderKey> initial;
  for (int i = 0; i < 300; ++i) {
    OrderKey k{randomKey(), nextRecno++};
    // Only entries the reference accepted go into the bulk build, so a unique index is built
    // without duplicate keys.
    if (ref.insert(k, c.unique)) initial.push_back(k);
  }
  createNtx(path, {"K", c.keySize, 0, c.unique, c.descending, ""}, initial);
  auto o = NtxOrder::open(path, {.exclusive = c.exclusive});
  ASSERT_NO_FATAL_FAILURE(checkAgainst(*o, ref, rng));

  for (int op = 1; op <= 4000; ++op) {
    // The mix is about 50% inserts (always an insert when empty), 42% removes of present entries,
    // 2% removes of absent ones, 3% batched updates and 3% re-inserts.
    unsigned r = rng() % 100;
    if (r < 50 || ref.entries().empty()) {
      OrderKey k{randomKey(), nextRecno++};
      ref.insert(k, c.unique);
      // The index is not told whether the reference refused the key. The periodic checks expect it
      // to have refused the same ones.
      o->insert(k);
    } else if (r < 92) {
      OrderKey k = ref.entries()[rng() % ref.entries().size()];
      ref.remove(k);
      o->remove(k);
    } else if (r < 94) {
      // The record number has not been handed out yet, so this entry cannot be present.
      o->remove({randomKey(), nextRecno + 5});  // absent: nothing happens
    } else if (r < 97) {
      // A commit's worth at once: removes, then inserts, one write.
      std::vector<OrderKey> rem, ins;
      for (int i = 0; i < 25 && i < static_cast<int>(ref.entries().size()); ++i) {
        OrderKey k = ref.entries()[rng() % ref.entries().size()];
        ref.remove(k);
        rem.push_back(k);
      }
      for (int i = 0; i < 40; ++i) {
        ins.push_back({randomKey(), nextRecno++});
        ref.insert(ins.back(), c.unique);
      }
      // The counter is 16-bit, so the expected value wraps the same way; the whole batch must
      // raise it by exactly one.
      const std::uint16_t counter = o->header().counter;
      o->update(rem, ins);
      EXPECT_EQ(o->header().counter, static_cast<std::uint16_t>(counter + 1));
    } else {
      o->insert(ref.entries()[rng() % ref.entries().size()]);  // present: nothing happens
    }
    if (op % 400 == 0) {
      ASSERT_NO_FATAL_FAILURE(checkAgainst(*o, ref, rng)) << "after " << op;
    }
  }
  // Drain it completely, then fill it again from empty.
  while (!ref.entries().empty()) {
    OrderKey k = ref.entries()[rng() % ref.entries().size()];
    ref.remove(k);
    o->remove(k);
  }
  ASSERT_NO_FATAL_FAILURE(checkAgainst(*o, ref, rng));
  for (int i = 0; i < 500; ++i) {
    OrderKey k{randomKey(), nextRecno++};
    ref.insert(k, c.unique);
    o->insert(k);
  }
  ASSERT_NO_FATAL_FAILURE(checkAgainst(*o, ref, rng));
}

INSTANTIATE_TEST_SUITE_P(Shapes, RandomOps,
                         ::testing::Values(RandomCase{100, false, false, false},  // 8 keys a page
                                           RandomCase{100, true, true, false},
                                           RandomCase{246, false, true, false},  // 2 keys a page
                                           RandomCase{19, false, false, false}, RandomCase{30, false, true, true}),
                         [](const auto& info) {
                           const RandomCase& c = info.param;
                           // For example, {30, false, true, true} is named "Key30ExclUnique".
                           return "Key" + std::to_string(c.keySize) + (c.descending ? "Desc" : "") +
                                  (c.exclusive ? "Excl" : "Shared") + (c.unique ? "Unique" : "");
                         });

// Changes to a file of the other engine: its free page is reused, its
// equal keys out of record-number order are found and removed.
TEST(NtxUpdate, ChangesAPeerFile) {
  test::ScratchDir dir;
  std::string path = dir.file("WDATA1.NTX");
  std::filesystem::copy_file(test::peerFixture("WDATA1.NTX"), path);
  // The copied fixture gets owner write permission so it can be changed.
  std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  auto m = test::readNtxManifest(test::peerFixture("WDATA1.NTX.manifest.txt"));
  auto o = NtxOrder::open(path);
  const std::uint32_t freeBefore = o->header().freeHead;
  // A non-zero free head means the peer file arrives with a free page to reuse.
  ASSERT_NE(freeBefore, 0u);
  std::mt19937 rng(7);
  std::vector<OrderKey> expect = m.entries;
  std::shuffle(expect.begin(), expect.end(), rng);
  // Inserts 1199 entries (records 5001 to 6199), each reusing a key already in the file.
  for (std::uint32_t r = 5001; r < 6200; ++r) {
    OrderKey k{expect[rng() % expect.size()].key, r};  // joins runs of equal keys
    o->insert(k);
    expect.push_back(k);
  }
  EXPECT_NE(o->header().freeHead, freeBefore);  // the first split took it
  std::shuffle(expect.begin(), expect.end(), rng);
  for (int i = 0; i < 1200; ++i) {
    o->remove(expect.back());
    expect.pop_back();
  }
  // The expectation takes the stored counter as 551 plus one for each of the 1199 inserts and 1200
  // removes.
  EXPECT_EQ(o->header().counter, static_cast<std::uint16_t>(551 + 2399));
  std::vector<OrderKey> got = walk(*o);
  ASSERT_EQ(got.size(), expect.size());
  // Only key order is checked in the walk, because equal keys may sit out of record order. Both
  // sides are then sorted by key and record and compared as sets.
  for (std::size_t i = 1; i < got.size(); ++i) ASSERT_LE(got[i - 1].key, got[i].key);
  auto byBoth = [](auto& a, auto& b) { return std::tie(a.key, a.recno) < std::tie(b.key, b.recno); };
  std::sort(got.begin(), got.end(), byBoth);
  std::sort(expect.begin(), expect.end(), byBoth);
  EXPECT_EQ(got, expect);
  EXPECT_TRUE(o->verify().ok());
}

TEST(NtxUpdate, RejectsWrongKeysAndReadOnlyChanges) {
  test::ScratchDir dir;
  std::string path = dir.file("A.NTX");
  createNtx(path, {"CODE", 10, 0, false, false, ""}, {});
  {
    auto o = NtxOrder::open(path);
    // "SHORT" is 5 bytes against a key size of 10, so it is refused and nothing is added.
    EXPECT_THROW(o->insert({"SHORT", 1}), RuntimeError);
    EXPECT_EQ(o->count(), 0u);
  }
  auto ro = NtxOrder::open(path, {.readOnly = true});
  try {
    // The key is exactly 10 bytes, so only read-only mode can make this throw.
    ro->insert({"ABCDEFGHIJ", 1});
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.info().kind, ErrorKind::Permission);
  }
}

TEST(NtxOpen, SharingRules) {
  test::ScratchDir dir;
  std::string path = dir.file("A.NTX");
  createNtx(path, {"CODE", 10, 0, false, false, ""}, {});
  {
    // Shared opens coexist, but an exclusive open is refused while they last. The scope closes
    // them before the exclusive open below.
    auto shared1 = NtxOrder::open(path);
    auto shared2 = NtxOrder::open(path);
    try {
      NtxOrder::open(path, {.exclusive = true});
      FAIL();
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.info().kind, ErrorKind::SharingConflict);
    }
  }
  auto excl = NtxOrder::open(path, {.exclusive = true});
  EXPECT_THROW(NtxOrder::open(path), RuntimeError);
  try {
    NtxOrder::open(dir.file("MISSING.NTX"));
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.info().kind, ErrorKind::NotFound);
  }
}

TEST(NtxBuild, RebuildReplacesTheFileWhole) {
  test::ScratchDir dir;
  std::string path = dir.file("A.NTX");
  std::vector<OrderKey> v;
  // Keys are four copies of 'A' + r % 26, so 26 keys repeat across the 1000 records.
  for (std::uint32_t r = 1; r <= 1000; ++r) v.push_back({std::string(4, static_cast<char>('A' + r % 26)), r});
  createNtx(path, {"CODE", 4, 0, false, false, ""}, v);
  // Records 1 to 10 have distinct keys, so the unique rebuild keeps all ten.
  v.resize(10);
  createNtx(path, {"CODE", 4, 0, true, false, ""}, v);  // unique: one record per key
  auto o = NtxOrder::open(path);
  EXPECT_EQ(o->count(), 10u);
  EXPECT_TRUE(o->unique());
  // Nothing left behind but the index.
  int files = 0;
  // Any other file adds 100, so a single stray file makes the total miss 1.
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.path().filename() == "A.NTX" ? 1 : 100;
  EXPECT_EQ(files, 1);
  {
    // Not over a file someone still has open: they would go on with the old one.
    auto open = NtxOrder::open(path);
    try {
      createNtx(path, {"CODE", 4, 0, false, false, ""}, {});
      ADD_FAILURE() << "replaced an index in use";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.info().kind, ErrorKind::SharingConflict);
    }
    EXPECT_EQ(open->count(), 10u);
  }
  EXPECT_EQ(NtxOrder::open(path)->count(), 10u);
  EXPECT_THROW(NtxBuilder({"X", 257, 0, false, false, ""}), RuntimeError);
  EXPECT_THROW(createNtx(dir.file("NO/SUCH/DIR.NTX"), {"X", 4, 0, false, false, ""}, {}), RuntimeError);
}

// --- damaged files ----------------------------------------------------------

class Damaged : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("D.NTX");
    std::vector<OrderKey> v;
    // 600 entries of 100-byte keys over 90 characters; the root page offset comes from the
    // header's 32-bit value at byte 4.
    for (std::uint32_t r = 1; r <= 600; ++r) v.push_back({std::string(100, static_cast<char>(' ' + r % 90)), r});
    createNtx(path_, {"K", 100, 0, false, false, ""}, v);  // 8 keys a page: 3 levels
    std::ifstream in(path_, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), {});
    root_ = ntx::getU32(u8(4));
  }
  // The pointer goes into bytes_ and is only good until bytes_ is resized.
  std::uint8_t* u8(std::size_t at) { return reinterpret_cast<std::uint8_t*>(bytes_.data() + at); }
  void save() {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(bytes_.data(), bytes_.size());
  }
  // Address of item i of the page at `page` (through its offset table).
  std::size_t item(std::uint32_t page, int i) { return page + ntx::getU16(u8(page + 2 + 2 * i)); }
  // Runs every reading call; expects each to fail as Corrupt naming the file.
  void expectCorrupt(bool onOpen = false) {
    // When onOpen is set, only open must fail. Otherwise open must succeed and verify, count and
    // forEach must each fail as Corrupt naming the file.
    save();
    auto check = [&](auto&& call) {
      try {
        call();
        ADD_FAILURE() << "no error";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.info().kind, ErrorKind::Corrupt) << e.what();
        EXPECT_EQ(e.info().fileName, path_);
      }
    };
    if (onOpen) {
      check([&] { NtxOrder::open(path_); });
      return;
    }
    auto o = NtxOrder::open(path_);
    check([&] { o->verify(); });
    check([&] { o->count(); });
    check([&] { o->forEach([](std::string_view, std::uint32_t) {}); });
  }

  test::ScratchDir dir_;
  std::string path_;
  std::string bytes_;
  std::uint32_t root_ = 0;
};

TEST_F(Damaged, BadHeader) {
  ntx::putU16(u8(0), 0x1234);
  expectCorrupt(true);
  // SetUp rebuilds a clean file and snapshot before the next kind of damage.
  SetUp();
  ntx::putU32(u8(4), static_cast<std::uint32_t>(bytes_.size() + 1024));
  expectCorrupt(true);
  SetUp();
  bytes_.resize(500);
  expectCorrupt(true);
}

TEST_F(Damaged, KeyCountBeyondThePage) {
  // A count of 9 exceeds the 8 keys a page holds at this key size.
  ntx::putU16(u8(root_), 9);
  expectCorrupt();
}

TEST_F(Damaged, ChildBeyondTheFile) {
  ntx::putU32(u8(item(root_, 0)), static_cast<std::uint32_t>(bytes_.size() + 4096));
  expectCorrupt();
}

TEST_F(Damaged, ItemOutsideThePage) {
  // An item starting at 1020 cannot fit within a 1024-byte page.
  ntx::putU16(u8(root_ + 2), 1020);
  expectCorrupt();
}

TEST_F(Damaged, LoopBackToTheRoot) {
  std::uint32_t child = ntx::getU32(u8(item(root_, 1)));
  // The second child's first item now points back at the root, making a cycle.
  ntx::putU32(u8(item(child, 0)), root_);
  expectCorrupt();
}

TEST_F(Damaged, PageUsedTwice) {
  std::uint32_t child = ntx::getU32(u8(item(root_, 0)));
  // Both items now share a child. Open succeeds and only verify is expected to throw.
  ntx::putU32(u8(item(root_, 1)), child);
  save();
  auto o = NtxOrder::open(path_);
  EXPECT_THROW(o->verify(), RuntimeError);
}

TEST_F(Damaged, TruncatedFile) {
  bytes_.resize(bytes_.size() - 3000);  // the root goes with the end
  expectCorrupt(true);
}

TEST_F(Damaged, FreeChainLoop) {
  // A new page at the end, free, linked to itself.
  std::uint32_t extra = static_cast<std::uint32_t>(bytes_.size());
  bytes_.resize(bytes_.size() + 1024);
  // The page's first offset slot points at byte 100, which holds a link back to the page itself.
  // Writing that page at header byte 8 makes it the free head.
  ntx::putU16(u8(extra + 2), 100);
  ntx::putU32(u8(extra + 100), extra);
  ntx::putU32(u8(8), extra);
  save();
  auto o = NtxOrder::open(path_);
  EXPECT_EQ(o->count(), 600u);  // the tree itself reads
  EXPECT_THROW(o->verify(), RuntimeError);
  // A change that needs pages takes the first and then refuses the loop;
  // made as one call, none of it reaches the file.
  std::vector<OrderKey> many;
  for (std::uint32_t r = 1000; r < 1100; ++r) many.push_back({std::string(100, 'Q'), r});
  // The update must fail and leave the file byte-for-byte as saved, with the count still 600.
  EXPECT_THROW(o->update({}, many), RuntimeError);
  std::ifstream in(path_, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes_);
  EXPECT_EQ(o->count(), 600u);
}

TEST_F(Damaged, RandomFlipsNeverCrash) {
  std::mt19937 rng(99);
  const std::string clean = bytes_;
  int errors = 0;
  // Each of 400 rounds damages a fresh copy. Any RuntimeError must be Corrupt or Io, and at least
  // 50 rounds must fail at all.
  for (int round = 0; round < 400; ++round) {
    bytes_ = clean;
    int flips = 1 + rng() % 6;
    for (int f = 0; f < flips; ++f) {
      // Mostly in page structure (counts, offsets, child pointers).
      std::size_t page = 1024 * (1 + rng() % (bytes_.size() / 1024 - 1));
      std::size_t at = rng() % 2 ? page + rng() % 40 : rng() % bytes_.size();
      if (rng() % 4 == 0) at = rng() % 16;
      bytes_[at] = static_cast<char>(rng());
    }
    save();
    try {
      auto o = NtxOrder::open(path_, {.exclusive = true});
      o->verify();
      o->count();
      for (auto e = o->first(); e; e = o->next(*e)) {}
      o->seek(std::string(3, 'A'), true);
      o->insert({std::string(100, 'M'), 5000});
      if (auto l = o->last()) o->remove(*l);
      o->verify();
    } catch (const RuntimeError& e) {
      ++errors;
      EXPECT_TRUE(e.info().kind == ErrorKind::Corrupt || e.info().kind == ErrorKind::Io) << e.what();
    }
  }
  EXPECT_GT(errors, 50);
}

}  // namespace
}  // namespace wb
