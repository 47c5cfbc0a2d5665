// The work areas with the real plug-ins: NTX orders and the expression
// evaluator, on the peer tables and on copies of them. installNtx() is the
// wiring the program does at start-up.

#include <gtest/gtest.h>

#include "storage/index/ntx_key.h"
#include "storage/index/ntx_order.h"
#include "storage/table/work_areas.h"
#include "test_support.h"

namespace wb {
namespace {

using namespace testing_support;

void installNtx() {
  IndexBackend b;
  b.open = [](const std::string& path, OpenMode mode) -> std::unique_ptr<Order> {
    NtxOpenOptions o;
    o.exclusive = mode == OpenMode::Exclusive;
    o.readOnly = mode == OpenMode::ReadOnly;
    return NtxOrder::open(path, o);
  };
  b.build = [](const std::string& path, const OrderSpec& s, const std::vector<OrderKey>& entries,
               OpenMode mode) -> std::unique_ptr<Order> {
    createNtx(path, NtxSpec{s.keyText, s.keySize, s.keyDecimals, s.unique, s.descending, s.forText}, entries);
    NtxOpenOptions o;
    o.exclusive = mode == OpenMode::Exclusive;
    return NtxOrder::open(path, o);
  };
  b.encodeKey = [](const Value& v, int size, int dec, bool forSeek) {
    return forSeek ? ntxSeekKey(v, size, dec) : ntxKey(v, size, dec);
  };
  setIndexBackend(b);
  setTextCompiler({});  // the expression evaluator
}

std::string peer(const std::string& name) {
  const char* env = std::getenv("WBSYS_SHARED_DIR");
  return std::string(env ? env : WBSYS_SHARED_DIR) + "/fixtures/peer-ntx/" + name;
}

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
  void SetUp() override { installNtx(); }
  void TearDown() override { w.closeAll(); }
  WorkAreas w;
  TempDir dir;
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

}  // namespace
}  // namespace wb
