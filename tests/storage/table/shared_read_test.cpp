// A shared table reads its records as the file holds them at the moment of
// the read: what another open wrote, what it appended far beyond the size
// the table had when it was opened, and nothing of what was cut away.

#include <gtest/gtest.h>

#include "storage/table/dbf_table.h"
#include "test_support.h"

namespace wb {
namespace {

using namespace testing_support;

constexpr int kWidth = 99;  // records of 100 bytes

class SharedRead : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir / "GROW.DBF";
    createTable(path, {fld("TEXT", 'C', kWidth)});
    auto t = DbfTable::open(path, OpenMode::Exclusive);
    ASSERT_TRUE(t);
    for (std::uint32_t r = 1; r <= kRecords; ++r) {
      t->appendBlank();
      t->writeRecord(r, record(r));
    }
    t->commit();
  }
  static std::string record(std::uint32_t r) {
    std::string text = "record " + std::to_string(r);
    return " " + text + std::string(kWidth - text.size(), ' ');
  }
  // Writes records `first`.. as another program would, past the table's end.
  void writeRaw(std::uint32_t first, std::uint32_t n) {
    const int fd = fileSystem().open(path, kOpenReadWrite);
    ASSERT_GE(fd, 0);
    std::string bytes;
    for (std::uint32_t r = first; r < first + n; ++r) bytes += record(r);
    const auto at = static_cast<std::uint64_t>(table->header().headerLength) + std::uint64_t{first - 1} * 100;
    EXPECT_TRUE(writeFully(fd, bytes.data(), bytes.size(), at));
    fileSystem().close(fd);
  }

  static constexpr std::uint32_t kRecords = 300;  // several pages
  ScratchDir dir;
  std::string path;
  std::unique_ptr<DbfTable> table;
};

TEST_F(SharedRead, SeesAnotherOpensWritesAndAppendsFarBeyondItsOpeningSize) {
  table = DbfTable::open(path, OpenMode::Shared);
  auto other = DbfTable::open(path, OpenMode::Shared);
  ASSERT_TRUE(table && other);
  std::string buf;
  ASSERT_TRUE(table->readRecord(7, buf));
  EXPECT_EQ(buf, record(7));

  ASSERT_TRUE(other->lockRecord(7));
  other->writeRecord(7, record(7007));
  EXPECT_TRUE(table->readRecord(7, buf));
  EXPECT_EQ(buf, record(7007));

  // 24 MiB more: beyond any room the table made for growth when it opened.
  const std::uint32_t more = (24u << 20) / 100;
  writeRaw(kRecords + 1, more);
  const std::uint32_t last = kRecords + more;
  ASSERT_EQ(table->recordCount(), last);
  for (std::uint32_t r : {kRecords + 1, last / 2, last}) {
    ASSERT_TRUE(table->readRecord(r, buf)) << r;
    EXPECT_EQ(buf, record(r));
  }
}

// Another program cutting the file while it is open (only an exclusive
// pack of ours may): the records cut away read as beyond the end, whether
// they lay in pages the file lost or in the rest of its new last page;
// those left read as they are, and the process goes on.
TEST_F(SharedRead, ATableCutShorterUnderItReadsAsEndedThere) {
  table = DbfTable::open(path, OpenMode::Shared);
  auto other = DbfTable::open(path, OpenMode::Shared);
  ASSERT_TRUE(table && other);
  std::string buf;
  for (std::uint32_t r : {1u, kRecords}) ASSERT_TRUE(table->readRecord(r, buf));
  const int fd = fileSystem().open(path, kOpenReadWrite);
  ASSERT_GE(fd, 0);
  // Ten records and half of the eleventh are left.
  ASSERT_EQ(fileSystem().truncate(fd, static_cast<std::uint64_t>(table->header().headerLength) + 10 * 100 + 50), 0);
  fileSystem().close(fd);
  EXPECT_FALSE(table->readRecord(kRecords, buf));
  EXPECT_FALSE(other->readRecord(11, buf));
  for (DbfTable* t : {table.get(), other.get()}) {
    ASSERT_TRUE(t->readRecord(10, buf));
    EXPECT_EQ(buf, record(10));
    EXPECT_EQ(t->recordCount(), 10u);
  }
}

}  // namespace
}  // namespace wb
