// The indexes of another engine of this format family: read, seek, verify
// against their tables, and rebuilt by ours.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "ntx_test_util.h"
#include "storage/core/date.h"
#include "storage/core/error.h"
#include "storage/index/ntx_order.h"

namespace wb {
namespace {

// Pairs an index fixture with the table its keys come from.
struct Fixture {
  const char* ntx;
  const char* dbf;
};
const Fixture kFixtures[] = {
    {"DATEKEY.NTX", "KEYTEST.DBF"}, {"DESCDT.NTX", "KEYTEST.DBF"},  {"INTKEY.NTX", "KEYTEST.DBF"},
    {"NUMKEY.NTX", "KEYTEST.DBF"},  {"UNIQFOR.NTX", "KEYTEST.DBF"}, {"STOCK.NTX", "STOCK.DBF"},
    {"WDATA1.NTX", "WDATA1.DBF"},   {"WDATA12.NTX", "WDATA1.DBF"},  {"WDATA13.NTX", "WDATA1.DBF"},
};

// Each instance loads the manifest, a text dump of the fixture, and opens the peer index
// read-only; every test compares what NtxOrder reports with that manifest.
class PeerIndex : public ::testing::TestWithParam<Fixture> {
 protected:
  void SetUp() override {
    manifest_ = test::readNtxManifest(test::peerFixture(std::string(GetParam().ntx) + ".manifest.txt"));
    order_ = NtxOrder::open(test::peerFixture(GetParam().ntx), {.readOnly = true});
  }
  // A header fact read as an integer; at() throws when the manifest lacks the name, which fails
  // the test.
  int fact(const char* name) { return std::stoi(manifest_.facts.at(name)); }
  // Index order of two keys over n bytes, as the file's direction says.
  int cmp(const std::string& a, const std::string& b, std::size_t n) {
    int c = std::memcmp(a.data(), b.data(), n);
    // Reduces memcmp's result to -1, 0 or 1 before negating it for a descending index.
    c = (c > 0) - (c < 0);
    return order_->descending() ? -c : c;
  }
  // What a seek must give, worked out from the manifest alone.
  SeekResult expectedSeek(const std::string& prefix, bool soft) {
    SeekResult r;
    for (const OrderKey& e : manifest_.entries) {
      int c = cmp(e.key, prefix, prefix.size());
      if (c < 0) continue;
      r.found = c == 0;
      if (r.found || soft) r.entry = e;
      break;
    }
    return r;
  }
  // The key each record should have, from the table's manifest.
  NtxKeyOfRecord keyOf(const test::DbfManifest& dbf) {
    // The lambda keeps a reference to dbf, so it must not outlive that manifest. Record numbers
    // start at 1, hence recno - 1.
    return [this, &dbf](std::uint32_t recno) -> std::optional<std::string> {
      const test::DbfRecord& r = dbf.records.at(recno - 1);
      // The fixtures' one FOR condition is mirrored by hand: a record with negative AMT gets no
      // key, so it is neither expected in the index nor added to a build.
      if (order_->forText() == "AMT>=0" && std::strtod(r.fields.at("AMT").c_str(), nullptr) < 0) return std::nullopt;
      return test::fixtureKey(dbf, r, order_->keyText(), order_->keySize(), order_->keyDecimals());
    };
  }

  test::NtxManifest manifest_;
  std::unique_ptr<NtxOrder> order_;
};

TEST_P(PeerIndex, HeaderAndWalkMatchTheManifest) {
  const NtxHeader& h = order_->header();
  EXPECT_EQ(h.keyText, manifest_.facts.at("keyexpr"));
  EXPECT_EQ(h.keySize, fact("keysize"));
  EXPECT_EQ(h.decimals, fact("keydec"));
  EXPECT_EQ(h.maxKeys, fact("maxitem"));
  EXPECT_EQ(h.halfPage, fact("halfpage"));
  EXPECT_EQ(h.root, static_cast<std::uint32_t>(fact("root")));
  EXPECT_EQ(h.freeHead, static_cast<std::uint32_t>(fact("nextfree")));
  EXPECT_EQ(h.counter, fact("version"));
  EXPECT_EQ(h.unique, fact("unique") == 1);
  EXPECT_EQ(h.descending, fact("descend") == 1);
  // The manifest writes "-" for an index without a FOR condition.
  EXPECT_EQ(h.forText.empty() ? "-" : h.forText, manifest_.facts.at("for"));

  std::vector<OrderKey> walked;
  order_->forEach([&](std::string_view k, std::uint32_t r) { walked.push_back({std::string(k), r}); });
  EXPECT_EQ(walked, manifest_.entries);
  EXPECT_EQ(order_->count(), manifest_.entries.size());

  // Step by step both ways, as a work area skips.
  std::vector<OrderKey> forward, backward;
  // Both walks must cover every entry; reversing the backward walk lets both compare with the
  // manifest's order.
  for (auto e = order_->first(); e; e = order_->next(*e)) forward.push_back(*e);
  for (auto e = order_->last(); e; e = order_->prev(*e)) backward.push_back(*e);
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(forward, manifest_.entries);
  EXPECT_EQ(backward, manifest_.entries);

  // Positions count from 1. Every 37th entry is sampled, and the last one is checked separately
  // because the stride may skip it.
  for (std::size_t i = 0; i < manifest_.entries.size(); i += 37)
    EXPECT_EQ(order_->position(manifest_.entries[i]), i + 1);
  EXPECT_EQ(order_->position(manifest_.entries.back()), manifest_.entries.size());

  NtxVerifyReport rep = order_->verify();
  // The streamed message is only built when the check fails, so front() is not read from the list
  // on success.
  EXPECT_TRUE(rep.ok()) << rep.problems.front();
  EXPECT_EQ(rep.entries, manifest_.entries.size());
  EXPECT_EQ(rep.treePages, static_cast<std::uint32_t>(fact("treepages")));
  EXPECT_EQ(rep.freePages, static_cast<std::uint32_t>(fact("freepages")));
  EXPECT_EQ(rep.depth, fact("depth"));
}

TEST_P(PeerIndex, SeeksLandWhereTheManifestSays) {
  const auto& entries = manifest_.entries;
  const std::size_t ks = order_->keySize();
  // Samples about 60 keys spread through the index. The step is at least 1, so an index with fewer
  // than 60 entries is fully visited.
  for (std::size_t i = 0; i < entries.size(); i += std::max<std::size_t>(1, entries.size() / 60)) {
    const std::string& key = entries[i].key;
    // Prefix lengths are full, about half, one byte, and one short of full: keySize 8 gives 8, 4,
    // 1 and 7. A prefix of a stored key always matches, so found must hold even for a hard seek.
    // The entry must be the first key with that prefix, which may come before entries[i].
    for (std::size_t len : {ks, ks - ks / 2, std::size_t{1}, ks > 1 ? ks - 1 : ks}) {
      std::string prefix = key.substr(0, len);
      for (bool soft : {false, true}) {
        SeekResult got = order_->seek(prefix, soft), want = expectedSeek(prefix, soft);
        EXPECT_TRUE(got.found) << test::toHex(prefix);
        EXPECT_EQ(got.entry, want.entry) << test::toHex(prefix);
      }
    }
    // A value just after this key (in index order) that is not in the index.
    std::string after = key;
    unsigned char& last = reinterpret_cast<unsigned char&>(after.back());
    // The last byte moves one step further in index order: up when ascending, down when
    // descending. At the end of the byte range there is no such step, so that key is skipped. The
    // changed value may still prefix a stored key, so found is compared with the model rather than
    // expected false.
    if (order_->descending() ? last == 0 : last == 0xFF) continue;
    last = order_->descending() ? last - 1 : last + 1;
    for (bool soft : {false, true}) {
      SeekResult got = order_->seek(after, soft), want = expectedSeek(after, soft);
      EXPECT_EQ(got.found, want.found) << test::toHex(after);
      EXPECT_EQ(got.entry, want.entry) << test::toHex(after);
    }
  }
  // The empty value matches the first key.
  EXPECT_EQ(order_->seek("", false).entry, entries.front());
}

TEST_P(PeerIndex, VerifiesAgainstItsTable) {
  test::DbfManifest dbf = test::readDbfManifest(test::peerFixture(std::string(GetParam().dbf) + ".manifest.txt"));
  NtxKeyOfRecord k = keyOf(dbf);
  // With a key function and the table's record count, verify compares the index with every record;
  // the cases below show a wrong key or an extra record both fail it.
  NtxVerifyReport rep = order_->verify(&k, static_cast<std::uint32_t>(dbf.records.size()));
  EXPECT_TRUE(rep.ok()) << rep.problems.front();

  // A record whose key is not what the index holds is reported.
  NtxKeyOfRecord wrong = [&](std::uint32_t r) -> std::optional<std::string> {
    auto key = k(r);
    // Flips the lowest bit of the last key byte, only for the record of the first index entry, so
    // exactly one record disagrees with the index.
    if (key && r == manifest_.entries[0].recno) key->back() ^= 1;
    return key;
  };
  rep = order_->verify(&wrong, static_cast<std::uint32_t>(dbf.records.size()));
  EXPECT_FALSE(rep.ok());
  // So is a table with one more record than the index knows.
  const auto n = static_cast<std::uint32_t>(dbf.records.size());
  NtxKeyOfRecord oneMore = [&](std::uint32_t r) -> std::optional<std::string> {
    // Record n + 1 acts as a record appended to the table without being added to the index.
    if (r == n + 1) return std::string(order_->keySize(), '\x01');
    return k(r);
  };
  rep = order_->verify(&oneMore, n + 1);
  EXPECT_FALSE(rep.ok());
}

// Builds a new index from the table with the peer's key settings and expects the same key
// sequence. Equal keys must come in record-number order in ours, which the peer file need not keep
// (STOCK does not), so records are compared only as sorted sets.
TEST_P(PeerIndex, OurBuildOfTheTableWalksInTheSameKeyOrder) {
  test::DbfManifest dbf = test::readDbfManifest(test::peerFixture(std::string(GetParam().dbf) + ".manifest.txt"));
  NtxKeyOfRecord k = keyOf(dbf);
  const NtxHeader& h = order_->header();
  // The settings in order: key text, key size, decimals, unique, descending, FOR text.
  NtxBuilder b({h.keyText, h.keySize, h.decimals, h.unique, h.descending, h.forText});
  for (const auto& r : dbf.records)
    if (auto key = k(r.recno)) b.add(*key, r.recno);
  test::ScratchDir dir;
  std::string path = dir.file(GetParam().ntx);
  b.write(path);

  auto ours = NtxOrder::open(path);
  std::vector<OrderKey> walked;
  ours->forEach([&](std::string_view key, std::uint32_t r) { walked.push_back({std::string(key), r}); });
  // ASSERT stops at the first differing entry instead of reporting every later one.
  ASSERT_EQ(walked.size(), manifest_.entries.size());
  for (std::size_t i = 0; i < walked.size(); ++i) {
    ASSERT_EQ(walked[i].key, manifest_.entries[i].key) << "at " << i;
    if (i > 0 && walked[i].key == walked[i - 1].key) {
      EXPECT_LT(walked[i - 1].recno, walked[i].recno);
    }
  }
  auto sorted = [](std::vector<OrderKey> v) {
    std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return std::tie(a.key, a.recno) < std::tie(b.key, b.recno); });
    return v;
  };
  EXPECT_EQ(sorted(walked), sorted(manifest_.entries));  // same records too
  NtxVerifyReport rep = ours->verify(&k, static_cast<std::uint32_t>(dbf.records.size()));
  EXPECT_TRUE(rep.ok()) << rep.problems.front();
  // A fresh build must leave no page that verify counts as underfull.
  EXPECT_EQ(rep.underfullPages, 0u);

  // The header describes the key exactly as the other engine's does.
  auto bytes = [](const std::string& p) {
    // Reads the first 1024 bytes; a shorter file leaves the rest as zero bytes.
    std::ifstream in(p, std::ios::binary);
    std::string s(1024, '\0');
    in.read(s.data(), 1024);
    return s;
  };
  std::string theirs = bytes(test::peerFixture(GetParam().ntx)), mine = bytes(path);
  // Bytes 2 to 11 are not compared; everything else in the first 1024 bytes must match byte for
  // byte.
  EXPECT_EQ(mine.substr(0, 2), theirs.substr(0, 2));      // signature (FOR flag)
  EXPECT_EQ(mine.substr(12, 10), theirs.substr(12, 10));  // sizes
  EXPECT_EQ(mine.substr(22), theirs.substr(22));          // texts and flags to the end
}

// Names each instance after the index file up to the dot, so WDATA12.NTX runs as WDATA12.
INSTANTIATE_TEST_SUITE_P(Fixtures, PeerIndex, ::testing::ValuesIn(kFixtures), [](const auto& info) {
  std::string n = info.param.ntx;
  return n.substr(0, n.find('.'));
});

// The seeks the weighing screens make on order 2, "DTOS(DAYIN)+TMIN+TICKET".
TEST(PeerIndexSeek, DateKeysOfTheWeighingTable) {
  auto order = NtxOrder::open(test::peerFixture("WDATA12.NTX"), {.readOnly = true});
  auto m = test::readNtxManifest(test::peerFixture("WDATA12.NTX.manifest.txt"));
  // The first weighing of each day, and a day without weighings.
  std::string prevDay;
  int gaps = 0;
  // Entries are in index order, so the first entry with a new 8-byte day prefix is that day's
  // first weighing. Blank dates (eight spaces) are skipped and never count as a previous day.
  for (const OrderKey& e : m.entries) {
    std::string day = e.key.substr(0, 8);
    if (day == prevDay || day == "        ") continue;
    SeekResult r = order->seek(day, false);
    ASSERT_TRUE(r.found) << day;
    EXPECT_EQ(*r.entry, e) << day;
    if (!prevDay.empty() && prevDay != "        ") {
      // If the day after the previous one is not this day, that day has no weighings. Example: a
      // previous day 20240103 followed by 20240105 makes 20240104 a gap, where a soft seek must
      // land on this entry and a hard seek on nothing.
      Date d = STOD(prevDay) + 1;
      if (DTOS(d) != day) {
        ++gaps;
        SeekResult s = order->seek(DTOS(d), true);
        EXPECT_FALSE(s.found);
        EXPECT_EQ(s.entry, e) << "soft seek of " << DTOS(d);
        EXPECT_FALSE(order->seek(DTOS(d), false).entry);
      }
    }
    prevDay = day;
  }
  // Requires at least one gap, so the soft-seek branch really ran.
  EXPECT_GT(gaps, 0);
  // After the last day: a soft seek ends at EOF.
  EXPECT_FALSE(order->seek("29991231", true).entry);
}

TEST(PeerIndexSeek, EqualKeysAreReadAsTheFileHasThem) {
  // STOCK holds duplicate keys, not all in record-number order.
  auto order = NtxOrder::open(test::peerFixture("STOCK.NTX"), {.readOnly = true});
  auto m = test::readNtxManifest(test::peerFixture("STOCK.NTX.manifest.txt"));
  std::size_t runs = 0;
  // Each equal-key pair must be found by contains, connected by next and prev, and placed at its
  // manifest position (counting from 1), so stepping follows the file's order among duplicates,
  // not record numbers.
  for (std::size_t i = 1; i < m.entries.size(); ++i) {
    if (m.entries[i].key != m.entries[i - 1].key) continue;
    ++runs;
    EXPECT_TRUE(order->contains(m.entries[i]));
    EXPECT_EQ(order->next(m.entries[i - 1]), m.entries[i]);
    EXPECT_EQ(order->prev(m.entries[i]), m.entries[i - 1]);
    EXPECT_EQ(order->position(m.entries[i]), i + 1);
  }
  EXPECT_GT(runs, 0u);
  // An entry that is not there: its neighbours by (key, record number).
  OrderKey ghost{m.entries[5].key, 999999};
  EXPECT_FALSE(order->contains(ghost));
  EXPECT_EQ(order->position(ghost), 0u);
}

}  // namespace
}  // namespace wb
