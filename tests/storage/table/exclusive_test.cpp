// A table and its orders held exclusively read records in blocks and index
// pages in runs, and keep them for the whole open: nobody else may open the
// files meanwhile, and what the holder writes must reach the file exactly
// as its own reads showed it.

#include <gtest/gtest.h>

#include "storage/catalog/storage_init.h"
#include "storage/index/ntx_order.h"
#include "storage/table/work_areas.h"
#include "test_support.h"

namespace wb {
namespace {

using namespace testing_support;

const char* const kOrders[] = {"WDATA1", "WDATA12", "WDATA13"};

class ExclusiveUse : public ::testing::Test {
 protected:
  void SetUp() override {
    initStorage();
    for (const char* f : {"WDATA1.DBF", "WDATA1.NTX", "WDATA12.NTX", "WDATA13.NTX"})
      copyFile(test::peerFixture(f), dir / f);
  }
  void TearDown() override { w.closeAll(); }

  WorkArea& openAll(WorkAreas& areas, OpenMode mode) {
    EXPECT_TRUE(areas.open(dir / "WDATA1", "wdata", mode));
    WorkArea& a = areas.cur();
    for (const char* f : kOrders) a.orderListAdd(dir / f);
    return a;
  }
  static std::vector<std::string> records(WorkArea& a) {
    std::vector<std::string> out;
    std::string buf;
    for (std::uint32_t r = 1; r <= a.recordCount(); ++r) {
      EXPECT_TRUE(a.table().readRecord(r, buf)) << r;
      out.push_back(buf);
    }
    return out;
  }
  static std::vector<std::uint32_t> walk(WorkArea& a, int order) {
    a.setOrder(order);
    std::vector<std::uint32_t> out;
    for (a.goTop(); !a.eof(); a.skip()) out.push_back(a.recno());
    return out;
  }

  WorkAreas w;
  ScratchDir dir;
};

TEST_F(ExclusiveUse, SharedOpenersAreRefusedWhileItIsHeld) {
  WorkArea& a = openAll(w, OpenMode::Exclusive);
  a.setOrder(2);
  a.goTop();
  a.skip(100);  // pages and records cached

  WorkAreas other;
  EXPECT_FALSE(other.open(dir / "WDATA1", "other", OpenMode::Shared));
  EXPECT_TRUE(other.netErr());
  EXPECT_FALSE(other.open(dir / "WDATA1", "other", OpenMode::ReadOnly));
  for (const char* f : kOrders) {
    try {
      NtxOrder::open(dir / (std::string(f) + ".NTX"));
      ADD_FAILURE() << f << " opened beside the exclusive holder";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.info().kind, ErrorKind::SharingConflict) << f;
    }
  }

  w.closeAll();
  EXPECT_TRUE(other.open(dir / "WDATA1", "other", OpenMode::Shared));
}

TEST_F(ExclusiveUse, WhatItWritesReadsBackExactlyFromTheFile) {
  WorkArea& a = openAll(w, OpenMode::Exclusive);
  const std::uint32_t count = a.recordCount();
  const auto block = static_cast<std::uint32_t>(DbfTable::kExclusiveBlockBytes / a.table().recordLength());
  ASSERT_GT(count, 2 * block) << "the fixture must span several blocks";
  // Everything read once, so the writes below meet cached blocks and pages.
  for (int n : {1, 2, 3}) EXPECT_EQ(walk(a, n).size(), count);

  // Changes on both sides of block edges, to the first and last record,
  // deletion marks, and appends past the last block as it was read.
  const std::string truck = th("77-0001 ขก");
  for (std::uint32_t r : {1u, block - 1, block, block + 1, count / 2, count}) {
    a.goTo(r);
    a.setField("TRUCK", Value(truck + std::to_string(r % 10)));
    a.setField("STAT", Value(r % 2 ? "1" : "2"));
    if (r == block) a.markDeleted();
  }
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(a.appendBlank());
    a.setField("TRUCK", Value(truck + "N" + std::to_string(i)));
    a.setField("DAYIN", Value::date(makeDate(2031, 1, 1 + i)));
    a.setField("TICKET", Value("90000" + std::to_string(i)));
  }
  a.commit();
  a.goTo(block + 1);
  EXPECT_EQ(a.field("TRUCK").text().substr(0, truck.size()), truck) << "a write missed its cached block";

  const std::vector<std::string> seen = records(a);
  ASSERT_EQ(seen.size(), count + 3);
  EXPECT_EQ(seen[block - 1][0], kDbfDeleted);
  std::vector<std::uint32_t> orders[3];
  for (int n : {1, 2, 3}) orders[n - 1] = walk(a, n);
  a.setOrder(1);
  EXPECT_TRUE(a.seek(Value("1" + truck + "1")));
  EXPECT_EQ(a.recno(), 1u);
  w.closeAll();

  // A shared opener reads the file itself, page by page and record by record.
  WorkArea& b = openAll(w, OpenMode::ReadOnly);
  const std::vector<std::string> onFile = records(b);
  ASSERT_EQ(onFile.size(), seen.size());
  for (std::size_t i = 0; i < seen.size(); ++i)
    if (onFile[i] != seen[i]) {
      ADD_FAILURE() << "record " << i + 1 << " differs from what the exclusive holder read";
      break;
    }
  for (int n : {1, 2, 3}) {
    EXPECT_EQ(walk(b, n), orders[n - 1]) << n;
    EXPECT_EQ(orders[n - 1].size(), count + 3) << n;
    auto* o = dynamic_cast<NtxOrder*>(b.orderAt(n));
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->verify().ok()) << n;
  }
}

}  // namespace
}  // namespace wb
