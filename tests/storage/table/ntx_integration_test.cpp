// The work areas with the real plug-ins, NTX orders and the expression
// evaluator, which are the defaults when the engine is linked with them:
// on the peer tables and on copies of them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include "child_process.h"
#include "storage/catalog/storage_init.h"
#include "storage/core/number_text.h"
#include "storage/index/ntx_key.h"
#include "storage/index/ntx_order.h"
#include "storage/picture/picture.h"
#include "storage/table/work_areas.h"
#include "support/faulty_file_system.h"
#include "test_support.h"

namespace wb {
namespace {

using namespace testing_support;

std::string peer(const std::string& name) { return test::peerFixture(name); }

// Record numbers of an index manifest, in index order.
std::vector<std::uint32_t> manifestOrder(const std::string& name) {
  std::ifstream in(peer(name) + ".manifest.txt");
  std::vector<std::uint32_t> out;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') out.push_back(static_cast<std::uint32_t>(std::stoul(line)));
  return out;
}

class NtxIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    // Whatever an earlier test installed: back to the real plug-ins.
    initStorage();
  }
  void TearDown() override { w.closeAll(); }
  WorkAreas w;
  ScratchDir dir;
};

TEST_F(NtxIntegration, PeerOrdersWalkAndSeekAsTheirManifests) {
  ASSERT_TRUE(w.open(peer("WDATA1"), "wdata", OpenMode::ReadOnly));
  WorkArea& a = w.cur();
  a.orderListAdd(peer("WDATA1"));
  a.orderListAdd(peer("WDATA12"));
  a.orderListAdd(peer("wdata13"));
  for (int n : {1, 2, 3}) {
    a.setOrder(n);
    std::vector<std::uint32_t> got;
    for (a.goTop(); !a.eof(); a.skip()) got.push_back(a.recno());
    EXPECT_EQ(got, manifestOrder(n == 1 ? "WDATA1.NTX" : n == 2 ? "WDATA12.NTX" : "WDATA13.NTX")) << n;
  }
  a.setOrder(2);
  // A day without weighings: the soft seek lands on the next day that has some.
  std::vector<std::uint32_t> order = manifestOrder("WDATA12.NTX");
  EXPECT_FALSE(a.seek(Value("20240104"), true));
  EXPECT_FALSE(a.eof());
  EXPECT_EQ(DTOS(a.field("DAYIN").dateValue()), "20240105");
  EXPECT_EQ(a.keyPosition(), 6u);
  a.skip(-1);
  EXPECT_EQ(a.recno(), order[4]);
  EXPECT_TRUE(a.seek(Value("20240105"), false));
  EXPECT_EQ(a.recno(), order[5]);
  EXPECT_FALSE(a.seek(Value("20240104"), false));
  EXPECT_TRUE(a.eof());
}

TEST_F(NtxIntegration, AppendAndKeyChangeMaintainEveryOpenOrder) {
  for (const char* f : {"WDATA1.DBF", "WDATA1.NTX", "WDATA12.NTX", "WDATA13.NTX"}) copyFile(peer(f), dir / f);
  ASSERT_TRUE(w.open(dir / "WDATA1", "wdata"));
  WorkArea& a = w.cur();
  for (const char* f : {"WDATA1", "WDATA12", "WDATA13"}) a.orderListAdd(dir / f);
  a.setOrder(2);
  ASSERT_TRUE(a.appendBlank());
  for (int n : {1, 2, 3}) EXPECT_EQ(a.orderAt(n)->count(), 2994u) << "no key for the blank record";
  ASSERT_TRUE(a.lockRecord());
  a.setField("STAT", Value("1"));
  a.setField("TRUCK", Value(th("99-9999 กข")));
  a.setField("DAYIN", Value::date(makeDate(2030, 1, 2)));
  a.setField("TMIN", Value("07:00"));
  a.setField("TICKET", Value("999999"));
  a.setField("COMPANY", Value("CNEW"));
  w.commitAll();
  w.unlockAll();
  for (int n : {1, 2, 3}) EXPECT_EQ(a.orderAt(n)->count(), 2995u);
  a.goBottom();
  EXPECT_EQ(a.recno(), 2995u);
  a.setOrder(1);
  EXPECT_TRUE(a.seek(Value("1" + th("99-9999 กข"))));
  EXPECT_EQ(a.recno(), 2995u);
  a.setOrder(3);
  EXPECT_TRUE(a.seek(Value("CNEW")));
  EXPECT_EQ(a.recno(), 2995u);

  // The weighing finishes: STAT turns "2", order 1 moves the entry.
  ASSERT_TRUE(a.lockRecord());
  a.setField("STAT", Value("2"));
  w.commitAll();
  w.unlockAll();
  a.setOrder(1);
  EXPECT_FALSE(a.seek(Value("1" + th("99-9999 กข"))));
  EXPECT_TRUE(a.seek(Value("2" + th("99-9999 กข"))));
  EXPECT_EQ(a.orderAt(1)->count(), 2995u);

  // Another area (another workstation's view) sees the new entries.
  w.select(0);
  ASSERT_TRUE(w.open(dir / "WDATA1", "other"));
  w.cur().orderListAdd(dir / "WDATA12");
  EXPECT_TRUE(w.cur().seek(Value("20300102")));
  EXPECT_EQ(w.cur().recno(), 2995u);
}

// A commit makes durable what it wrote: the table, and of its orders only
// those whose keys changed since their last sync.
TEST_F(NtxIntegration, ACommitSyncsOnlyTheOrdersItWrote) {
  for (const char* f : {"WDATA1.DBF", "WDATA1.NTX", "WDATA12.NTX", "WDATA13.NTX"}) copyFile(peer(f), dir / f);
  ASSERT_TRUE(w.open(dir / "WDATA1", "wdata"));
  WorkArea& a = w.cur();
  for (const char* n : {"WDATA1", "WDATA12", "WDATA13"}) a.orderListAdd(dir / n);
  test::FaultyFileSystem counting;
  ScopedFileSystem installed(counting);
  a.goTo(5);
  ASSERT_TRUE(a.lockRecord());
  a.setField("QTY", Value(a.field("QTY").number() + 1));  // in no key
  w.commitAll();
  EXPECT_EQ(counting.syncs(), 1);
  a.setField("COMPANY", Value("CNEW"));  // the key of the third order only
  w.commitAll();
  w.unlockAll();
  EXPECT_EQ(counting.syncs(), 3);
  a.setOrder(3);
  EXPECT_TRUE(a.seek(Value("CNEW")));
  EXPECT_EQ(a.recno(), 5u);
}

TEST_F(NtxIntegration, CreateIndexAndPack) {
  copyFile(peer("STOCK.DBF"), dir / "STOCK.DBF");
  ASSERT_TRUE(w.open(dir / "STOCK", "stock", OpenMode::Exclusive));
  WorkArea& a = w.cur();
  a.createIndex(dir / "STOCK", "CODE+WHOUSE");
  EXPECT_EQ(a.orderAt(1)->keySize(), 20);
  std::uint32_t before = a.recordCount();
  std::uint32_t marked = 0;
  a.deleteWhere([&] {
    bool d = a.recno() % 3 == 0;
    marked += d && !a.deleted();
    return d;
  });
  std::uint32_t already = 0;
  for (a.goTop(); !a.eof(); a.skip()) already += a.deleted();
  a.pack();
  EXPECT_EQ(a.recordCount(), before - already);
  EXPECT_GT(marked, 0u);
  EXPECT_EQ(a.orderAt(1)->count(), a.recordCount());
  std::string prev;
  std::uint32_t n = 0;
  for (a.goTop(); !a.eof(); a.skip(), ++n) {
    std::string key = a.field("CODE").text() + a.field("WHOUSE").text();
    EXPECT_LE(prev, key);
    EXPECT_FALSE(a.deleted());
    prev = key;
  }
  EXPECT_EQ(n, a.recordCount());
  // A condition as text, through the evaluator.
  Condition c = a.condition("QTY > 5000 .AND. !DELETED()");
  std::uint32_t big = 0;
  a.evalOver([&] { ++big; }, c);
  EXPECT_GT(big, 0u);
  EXPECT_LT(big, n);
}

TEST_F(NtxIntegration, RebuildOverOrdersOpenInThisProcess) {
  for (const char* f : {"WDATA1.DBF", "WDATA1.NTX", "WDATA12.NTX", "WDATA13.NTX"}) copyFile(peer(f), dir / f);
  // A screen's area with the three orders, and a second area that rebuilds
  // order 2's file (a maintenance run, or the opening of a missing index).
  ASSERT_TRUE(w.open(dir / "WDATA1", "wdata"));
  WorkArea& a = w.cur();
  for (const char* f : {"WDATA1", "WDATA12", "WDATA13"}) a.orderListAdd(dir / f);
  a.setOrder(2);
  a.goTop();
  w.select(0);
  ASSERT_TRUE(w.open(dir / "WDATA1", "maint"));
  WorkArea& m = w.cur();
  m.orderListAdd(dir / "WDATA12");
  m.createIndex(dir / "WDATA12", "DTOS(DAYIN)+TMIN+TICKET");
  EXPECT_EQ(m.orderCount(), 1);
  // The first area goes on with its three orders, order 2 on the new file.
  ASSERT_EQ(a.orderCount(), 3);
  EXPECT_EQ(a.order(), 2);
  EXPECT_EQ(a.orderAt(2)->count(), 2994u);
  std::vector<std::uint32_t> got;
  for (a.goTop(); !a.eof(); a.skip()) got.push_back(a.recno());
  EXPECT_EQ(got.size(), 2994u);
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [&](std::uint32_t x, std::uint32_t y) {
    a.goTo(x);
    std::string kx = DTOS(a.field("DAYIN").dateValue()) + a.field("TMIN").text() + a.field("TICKET").text();
    a.goTo(y);
    std::string ky = DTOS(a.field("DAYIN").dateValue()) + a.field("TMIN").text() + a.field("TICKET").text();
    return kx < ky || (kx == ky && x < y);
  }));
  // Both areas read and write the one new file.
  ASSERT_TRUE(a.appendBlank());
  a.setField("DAYIN", Value::date(makeDate(2031, 5, 6)));
  w.commitAll();
  w.unlockAll();
  EXPECT_TRUE(m.seek(Value("20310506")));
  EXPECT_EQ(m.recno(), 2995u);

  // The exclusive opening of a table always rebuilds its index, also one
  // it already has as an order; a rebuild of all orders likewise.
  w.closeAll();
  ASSERT_TRUE(w.open(dir / "WDATA1", "wdata", OpenMode::Exclusive));
  WorkArea& x = w.cur();
  x.orderListAdd(dir / "WDATA13");
  x.createIndex(dir / "WDATA13", "COMPANY+ACCOUNT");
  EXPECT_EQ(x.orderAt(1)->count(), 2995u);
  for (const char* f : {"WDATA1", "WDATA12"}) x.orderListAdd(dir / f);
  x.reindex();
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(x.orderAt(n)->count(), 2995u) << n;
  EXPECT_EQ(x.orderAt(1)->keyText(), "COMPANY+ACCOUNT");
  w.closeAll();

  // Another station holding the file: the rebuild is refused and the area
  // keeps the orders it had. A shared area cannot reindex at all.
  ASSERT_TRUE(w.open(dir / "WDATA1", "wdata"));
  WorkArea& s = w.cur();
  for (const char* f : {"WDATA1", "WDATA12"}) s.orderListAdd(dir / f);
  s.setOrder(2);
  Child holder([this](Child& me) {
    auto o = NtxOrder::open(dir / "WDATA1.NTX");
    me.tell();
    return me.hear() ? 0 : 1;
  });
  ASSERT_TRUE(holder.hear());
  expectError(ErrorKind::SharingConflict, [&] { s.createIndex(dir / "WDATA1", "STAT+TRUCK"); });
  ASSERT_EQ(s.orderCount(), 2);
  EXPECT_EQ(s.order(), 2);
  EXPECT_TRUE(s.seek(Value("20310506")));
  expectError(ErrorKind::Generic, [&] { s.reindex(); });
  holder.tell();
  EXPECT_EQ(holder.wait(), 0);
}

// The rounding rule spelled out the slow way: the value's 15-significant-
// digit decimal form, rounded half away from zero at `decimals`.
std::string referenceNumberText(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
  std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 14);
  int keep = std::atoi(std::strchr(buf, 'e') + 1) + 1 + decimals;  // digits before the cut
  std::string n;
  if (keep <= 0) {
    n = keep == 0 && digits[0] >= '5' ? "1" : "0";
  } else {
    n = digits.substr(0, std::min<std::size_t>(static_cast<std::size_t>(keep), 15));
    if (keep > 15) n += std::string(static_cast<std::size_t>(keep - 15), '0');
    if (keep < 15 && digits[static_cast<std::size_t>(keep)] >= '5') {
      int i = static_cast<int>(n.size()) - 1;
      while (i >= 0 && n[static_cast<std::size_t>(i)] == '9') n[static_cast<std::size_t>(i--)] = '0';
      if (i < 0)
        n.insert(n.begin(), '1');
      else
        ++n[static_cast<std::size_t>(i)];
    }
  }
  while (n.size() < static_cast<std::size_t>(decimals) + 1) n.insert(n.begin(), '0');
  while (n.size() > static_cast<std::size_t>(decimals) + 1 && n[0] == '0') n.erase(0, 1);
  std::string text = n.substr(0, n.size() - static_cast<std::size_t>(decimals));
  if (decimals > 0) text += "." + n.substr(n.size() - static_cast<std::size_t>(decimals));
  if (v < 0 && n.find_first_not_of('0') != std::string::npos) text.insert(text.begin(), '-');
  return text;
}

TEST(NumberText, MatchesTheRuleOverGeneratedValues) {
  std::mt19937_64 rng(5);
  for (int i = 0; i < 200000; ++i) {
    const int d = static_cast<int>(rng() % 5);
    double v;
    switch (i % 4) {
      case 0:  // whole hundredths and the like, as amounts are
        v = static_cast<double>(static_cast<std::int64_t>(rng() % 2000000000) - 1000000000) / 100.0;
        break;
      case 1:  // exact halves at the last place kept
        v = (static_cast<double>(rng() % 10000000) * 10 + 5) / std::pow(10.0, d + 1);
        break;
      case 2:  // any binary fraction
        v = std::ldexp(static_cast<double>(rng() >> 11), -static_cast<int>(rng() % 60));
        break;
      default:  // large values
        v = static_cast<double>(rng() % 100000000000000000ull) / std::pow(10.0, rng() % 4);
        break;
    }
    if (rng() % 2) v = -v;
    ASSERT_EQ(numberText(v, 0, d), referenceNumberText(v, d)) << std::to_string(v) << " " << d;
  }
}

// A number's field text, its key and STR() of it come from one function,
// so they agree: a key text may be a numeric field or STR() of it.
TEST_F(NtxIntegration, NumberKeysFieldsAndStrRoundAlike) {
  struct Case {
    double v;
    int width, decimals;
    const char* text;  // "" when it does not fit
  };
  const Case cases[] = {
      {1.005, 12, 2, "        1.01"},
      {-1.005, 12, 2, "       -1.01"},
      {2.675, 8, 2, "    2.68"},
      {0.285, 6, 2, "  0.29"},
      {2.345, 6, 2, "  2.35"},
      {1.115, 6, 2, "  1.12"},
      {0.5, 3, 0, "  1"},
      {-0.5, 3, 0, " -1"},
      {2.5, 3, 0, "  3"},
      {-0.001, 6, 2, "  0.00"},
      {-0.0, 4, 1, " 0.0"},
      {9.995, 5, 2, "10.00"},
      {9.995, 4, 2, ""},
      {99999.995, 9, 2, "100000.00"},
      {1234567.005, 12, 2, "  1234567.01"},
      {8.325, 6, 2, "  8.33"},
      {0.045, 5, 2, " 0.05"},
      {12000.0 - 699 / 4.0, 12, 2, "    11825.25"},
      {-99999999.99, 12, 2, "-99999999.99"},
      {123456789012.345, 16, 2, " 123456789012.35"},
      {1e15 + 0.5, 18, 0, "  1000000000000000"},
      {0.1 + 0.2, 5, 1, "  0.3"},
      {1.0 / 3, 10, 3, "     0.333"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> want;
    if (*c.text) want = c.text;
    SCOPED_TRACE(std::to_string(c.v) + " " + std::to_string(c.width) + "," + std::to_string(c.decimals));
    EXPECT_EQ(numberText(c.v, c.width, c.decimals), want);
    EXPECT_EQ(formatNumber(c.v, c.width, c.decimals), want);  // the field text
    EXPECT_EQ(numberStr(c.v, c.width, c.decimals), want ? *want : std::string(c.width, '*'));
    // STR() in an expression, the value given as its shortest exact text.
    CompiledText str = compileText("STR(" + numberToPlainText(c.v) + "," + std::to_string(c.width) + "," +
                                   std::to_string(c.decimals) + ")");
    EXPECT_EQ(str(w).text(), want ? *want : std::string(c.width, '*'));
    if (!want) continue;
    // The key: STR with leading blanks as "0"; a negative one has its "-"
    // made "0" and every digit d made 44 - d.
    std::string key = *want;
    bool negative = key.find('-') != std::string::npos;
    for (char& ch : key)
      if (ch == ' ' || ch == '-') ch = '0';
    if (negative)
      for (char& ch : key)
        if (ch >= '0' && ch <= '9') ch = static_cast<char>(44 - (ch - '0'));
    EXPECT_EQ(ntxKey(Value(c.v), c.width, c.decimals), key);
  }
}

// Keys that only join fields are made from the record bytes without the
// evaluator; they must be what the evaluator makes, bad dates included.
TEST_F(NtxIntegration, KeysFromRecordBytesMatchTheEvaluator) {
  createTable(dir / "K", {fld("CODE", 'C', 4), fld("DAY", 'D'), fld("QTY", 'N', 6, 1)});
  ASSERT_TRUE(w.open(dir / "K", "k", OpenMode::Exclusive));
  WorkArea& a = w.cur();
  const char* days[] = {"20240105", "        ", "2024AB01", "20230229", "00010101", "99991231"};
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(a.appendBlank());
    a.setField("CODE", Value(std::string(1, static_cast<char>('F' - i))));
    a.setField("QTY", Value(i * 1.5));
    a.flush();
    std::string rec(a.fieldBytes(0).data() - 1, static_cast<std::size_t>(a.table().recordLength()));
    rec.replace(static_cast<std::size_t>(a.table().fields()[1].offset), 8, days[i]);
    a.table().writeRecord(a.recno(), rec);
  }
  const char* keys[] = {"DTOS(DAY)+CODE", "field->code + dtos( day )", "CODE+STR(QTY,6,1)", "DTOS(DAY)"};
  for (const char* key : keys) {
    a.createIndex(dir / "KX", key);
    auto* o = dynamic_cast<NtxOrder*>(a.orderAt(1));
    ASSERT_NE(o, nullptr);
    CompiledText k = compileText(key);
    NtxKeyOfRecord keyOf = [&](std::uint32_t r) -> std::optional<std::string> {
      a.goTo(r);
      return padRight(a.evaluate(k).text(), static_cast<std::size_t>(o->keySize()));
    };
    NtxVerifyReport rep = o->verify(&keyOf, a.recordCount());
    EXPECT_TRUE(rep.ok()) << key << ": " << (rep.problems.empty() ? "" : rep.problems.front());
    EXPECT_EQ(rep.entries, 6u) << key;
  }
}

TEST_F(NtxIntegration, ScanForwardFindsWhatAWalkWithSkipsFinds) {
  // Each case, from the top of an order, scans again and again, against a
  // walk that tests every record it steps on. Rare matches make the scan's
  // runs grow; order 1 visits records far out of number order.
  struct Case {
    int order;
    const char* field;
    std::function<bool(std::string_view bytes)> match;
  };
  const std::vector<Case> cases = {
      {2, "TRUCK", [](std::string_view t) { return t.find('9') != std::string_view::npos; }},
      {1, "TICKET", [](std::string_view t) { return t.substr(t.size() - 2) == "00"; }},
      {0, "TRUCK", [](std::string_view t) { return t.substr(3, 2) == "00"; }},
      {3, "TRUCK", [](std::string_view) { return true; }},
      {2, "TRUCK", [](std::string_view) { return false; }},
  };
  for (OpenMode mode : {OpenMode::ReadOnly, OpenMode::Exclusive}) {
    for (const Case& c : cases) {
      const std::string what = std::string(c.field) + " in order " + std::to_string(c.order);
      w.closeAll();
      ASSERT_TRUE(w.open(peer("WDATA1"), "wdata", mode));
      WorkArea& a = w.cur();
      for (const char* f : {"WDATA1", "WDATA12", "wdata13"}) a.orderListAdd(peer(f));
      a.setOrder(c.order);
      const int field = a.fieldIndex(c.field);
      const DbfField& f = a.fields()[static_cast<std::size_t>(field)];
      std::vector<std::uint32_t> walked;
      for (a.goTop(); !a.eof(); a.skip())
        if (c.match(a.fieldBytes(field))) walked.push_back(a.recno());
      std::vector<std::uint32_t> scanned;
      a.goTop();
      if (c.match(a.fieldBytes(field))) scanned.push_back(a.recno());
      while (a.scanForward([&](std::string_view rec) {
        return c.match(rec.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width)));
      })) {
        scanned.push_back(a.recno());
        ASSERT_TRUE(c.match(a.fieldBytes(field))) << what << ": the area stands elsewhere";
      }
      EXPECT_TRUE(a.eof()) << what;
      EXPECT_EQ(scanned, walked) << what;
      // From the entry found, the order goes on as from any other.
      if (walked.size() > 2) {
        a.goTop();
        const std::uint32_t first = c.match(a.fieldBytes(field)) ? walked[1] : walked[0];
        ASSERT_TRUE(a.scanForward([&](std::string_view rec) {
          return c.match(rec.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width)));
        }));
        EXPECT_EQ(a.recno(), first) << what;
        a.skip(-1);
        a.skip(1);
        EXPECT_EQ(a.recno(), first) << what;
      }
    }
  }
}

}  // namespace
}  // namespace wb
