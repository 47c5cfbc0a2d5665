#include <gtest/gtest.h>

#include "storage/table/work_areas.h"
#include "test_support.h"

namespace wb {
namespace {

using namespace testing_support;

class WorkAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    memoryIndexes().clear();
    installMemoryIndexes();
    installTestCompiler();
  }
  void TearDown() override { w.closeAll(); }

  // STOCK-like table: CODE C5, WH C3, QTY N8.2, DAY D, OK L; filled with
  // the given codes in record order.
  std::string makeTable(const std::string& name, std::vector<std::string> codes) {
    std::string path = dir / name;
    createTable(path, {fld("CODE", 'C', 5), fld("WH", 'C', 3), fld("QTY", 'N', 8, 2), fld("DAY", 'D'), fld("OK", 'L')});
    w.select(0);
    EXPECT_TRUE(w.open(path, "FILL", OpenMode::Exclusive));
    for (std::size_t i = 0; i < codes.size(); ++i) {
      EXPECT_TRUE(w.cur().appendBlank());
      w.cur().setField("CODE", Value(codes[i]));
      w.cur().setField("QTY", Value(static_cast<double>(i + 1)));
    }
    w.close();
    return path;
  }

  std::vector<std::string> walk(WorkArea& a) {
    std::vector<std::string> out;
    for (a.goTop(); !a.eof(); a.skip()) out.push_back(trimRight(a.field("CODE").text()));
    return out;
  }

  ScratchDir dir;
  WorkAreas w;
};

TEST_F(WorkAreaTest, NaturalOrderBofEofAndThePhantomRecord) {
  std::string path = makeTable("T.DBF", {"A", "B", "C"});
  ASSERT_TRUE(w.open(path.substr(0, path.size() - 4), "t"));  // without extension
  WorkArea& a = w.cur();
  EXPECT_EQ(a.recno(), 1u);
  EXPECT_FALSE(a.bof());
  a.goBottom();
  EXPECT_EQ(a.recno(), 3u);
  a.skip();
  EXPECT_TRUE(a.eof());
  EXPECT_EQ(a.recno(), 4u);
  EXPECT_EQ(a.field("CODE"), Value("     "));
  EXPECT_EQ(a.field("QTY"), Value(0.0));
  EXPECT_EQ(a.field("DAY"), Value::date(kEmptyDate));
  EXPECT_EQ(a.field("OK"), Value(false));
  a.skip();  // stays at EOF
  EXPECT_TRUE(a.eof());
  a.skip(-1);  // from EOF to the last record
  EXPECT_EQ(a.recno(), 3u);
  EXPECT_FALSE(a.eof());
  a.goTop();
  a.skip(-1);
  EXPECT_TRUE(a.bof());
  EXPECT_EQ(a.recno(), 1u);
  EXPECT_EQ(a.field("CODE"), Value("A    "));
  a.skip(2);
  EXPECT_EQ(a.recno(), 3u);
  a.skip(-5);
  EXPECT_TRUE(a.bof());
  EXPECT_EQ(a.recno(), 1u);
  a.goTo(0);
  EXPECT_TRUE(a.eof());
  a.goTo(2);
  EXPECT_EQ(a.field("code"), Value("B    "));  // any letter case
  EXPECT_EQ(a.recordCount(), 3u);

  std::string empty = makeTable("E.DBF", {});
  ASSERT_TRUE(w.open(empty, "e"));
  WorkArea& e = w.cur();
  EXPECT_TRUE(e.eof());
  EXPECT_TRUE(e.bof());
  EXPECT_EQ(e.recno(), 1u);
  e.skip(-1);
  EXPECT_TRUE(e.eof() && e.bof());
  e.goBottom();
  EXPECT_TRUE(e.eof() && e.bof());
}

TEST_F(WorkAreaTest, WritesNeedALockAndDeletedRecordsStayVisible) {
  std::string path = makeTable("T.DBF", {"A", "B"});
  ASSERT_TRUE(w.open(path, "t", OpenMode::Shared));
  WorkArea& a = w.cur();
  auto e = expectError(ErrorKind::Locked, [&] { a.setField("CODE", Value("X")); });
  EXPECT_EQ(e.fileName, path);
  expectError(ErrorKind::Locked, [&] { a.markDeleted(); });
  ASSERT_TRUE(a.lockRecord());
  a.markDeleted();
  a.setField("QTY", Value(-0.0001));
  expectError(ErrorKind::WidthOverflow, [&] { a.setField("QTY", Value(1e6)); });
  expectError(ErrorKind::TypeMismatch, [&] { a.setField("QTY", Value("7")); });
  expectError(ErrorKind::UnknownName, [&] { a.setField("NOPE", Value("7")); });
  w.commitAll();
  w.unlockAll();
  EXPECT_EQ(a.recordCount(), 2u);  // deleted records count
  std::vector<bool> marks;
  for (a.goTop(); !a.eof(); a.skip()) marks.push_back(a.deleted());
  EXPECT_EQ(marks, (std::vector<bool>{true, false}));
  a.goTop();
  EXPECT_EQ(a.fieldBytes(a.fieldIndex("QTY")), "    0.00");  // never "-0.00"
  ASSERT_TRUE(a.lockRecord());
  a.recall();
  a.unlock();
  a.goTop();
  EXPECT_FALSE(a.deleted());
  // Writing on the phantom record is refused.
  a.goBottom();
  a.skip();
  ASSERT_TRUE(a.lockFile());
  expectError(ErrorKind::Generic, [&] { a.setField("CODE", Value("Z")); });
}

TEST_F(WorkAreaTest, AliasesSelectionAndTheNetworkErrorFlag) {
  std::string path = makeTable("STOCK.DBF", {"A"});
  std::string other = makeTable("Other.dbf", {"B"});
  w.select(3);
  ASSERT_TRUE(w.open(dir / "stock"));  // file name in another case; alias from it
  EXPECT_EQ(w.cur().alias(), "STOCK");
  EXPECT_EQ(w.areaNumber("stock"), 3);
  EXPECT_EQ(w.areaNumber("nothere"), 0);
  w.select(0);
  EXPECT_EQ(w.current(), 1);
  ASSERT_TRUE(w.open(other, "Wdata", OpenMode::Shared));
  EXPECT_EQ(w.areaNumber("WDATA"), 1);
  expectError(ErrorKind::Generic, [&] {
    w.select(2);
    w.open(path, "wData");
  });  // alias taken
  expectError(ErrorKind::UnknownName, [&] { w.select("nothere"); });
  w.select("stock");
  EXPECT_EQ(w.current(), 3);

  // A second, exclusive open of a table open shared is a sharing conflict.
  w.select(0);
  int free = w.current();
  EXPECT_EQ(free, 2);
  EXPECT_FALSE(w.open(other, "Again", OpenMode::Exclusive));
  EXPECT_TRUE(w.netErr());
  EXPECT_FALSE(w.cur().used());
  EXPECT_TRUE(w.open(other, "Again", OpenMode::Shared));
  EXPECT_FALSE(w.netErr());
  w.close("again");
  EXPECT_EQ(w.areaNumber("again"), 0);
  // A missing table is an error, not a sharing conflict.
  expectError(ErrorKind::NotFound, [&] { w.open(dir / "MISSING"); });
  w.closeAll();
  EXPECT_EQ(w.areaNumber("stock"), 0);
  EXPECT_EQ(w.current(), 1);
  // Exclusive first: a shared open is refused the same way.
  ASSERT_TRUE(w.open(other, "x", OpenMode::Exclusive));
  w.select(0);
  EXPECT_FALSE(w.open(other, "y", OpenMode::Shared));
  EXPECT_TRUE(w.netErr());
}

TEST_F(WorkAreaTest, RecordAndFileLocksBetweenTwoAreasOfOneProcess) {
  std::string path = makeTable("T.DBF", {"A", "B", "C"});
  ASSERT_TRUE(w.open(path, "one"));
  WorkArea& a = w.cur();
  w.select(0);
  ASSERT_TRUE(w.open(path, "two"));
  WorkArea& b = w.cur();

  a.goTo(1);
  ASSERT_TRUE(a.lockRecord());
  a.goTo(2);
  ASSERT_TRUE(a.lockRecord());  // releases record 1
  EXPECT_EQ(a.table().lockedRecords(), std::vector<std::uint32_t>{2});
  b.goTo(1);
  EXPECT_TRUE(b.lockRecord());
  b.goTo(2);
  EXPECT_FALSE(b.lockRecord());
  EXPECT_FALSE(b.lockFile());  // a record lock excludes the file lock
  b.unlock();
  a.unlock();
  ASSERT_TRUE(b.lockFile());
  a.goTo(3);
  EXPECT_FALSE(a.lockRecord());  // the file lock excludes record locks
  EXPECT_FALSE(a.appendBlank());
  EXPECT_TRUE(w.netErr());
  b.goTo(3);
  EXPECT_TRUE(b.lockRecord());  // granted under its own file lock
  b.setField("CODE", Value("Z"));
  w.unlockAll();
  EXPECT_TRUE(a.lockRecord());
  EXPECT_EQ(a.field("CODE"), Value("Z    "));  // re-read after the lock
  EXPECT_TRUE(a.appendBlank());
  EXPECT_FALSE(w.netErr());
  EXPECT_EQ(a.recno(), 4u);
  EXPECT_EQ(a.table().lockedRecords(), std::vector<std::uint32_t>{4});
  EXPECT_TRUE(a.lockRecord());  // the appended record is locked already
  b.goTo(4);
  EXPECT_FALSE(b.lockRecord());
  EXPECT_EQ(b.recordCount(), 4u);
}

TEST_F(WorkAreaTest, CommittedValuesAreSeenByAnotherAreaAfterPositioning) {
  std::string path = makeTable("T.DBF", {"A"});
  ASSERT_TRUE(w.open(path, "one"));
  WorkArea& a = w.cur();
  w.select(0);
  ASSERT_TRUE(w.open(path, "two"));
  WorkArea& b = w.cur();
  EXPECT_EQ(b.field("CODE"), Value("A    "));
  ASSERT_TRUE(a.lockRecord());
  a.setField("CODE", Value("NEW"));
  a.setField("DAY", Value::date(makeDate(2024, 5, 6)));
  w.commitAll();
  w.unlockAll();
  EXPECT_EQ(b.field("CODE"), Value("A    "));  // the record as read: not before it moves
  b.skip(0);
  EXPECT_EQ(b.field("CODE"), Value("NEW  "));
  EXPECT_EQ(b.field("DAY"), Value::date(makeDate(2024, 5, 6)));
  ASSERT_TRUE(a.appendBlank());
  b.goBottom();
  EXPECT_EQ(b.recno(), 2u);
}

TEST_F(WorkAreaTest, OrdersSeekSkipAndKeyPosition) {
  std::string path = makeTable("T.DBF", {"C", "A", "B2", "B1", "E"});
  ASSERT_TRUE(w.open(path, "t", OpenMode::Exclusive));
  WorkArea& a = w.cur();
  a.createIndex(dir / "T", "CODE");
  EXPECT_EQ(a.order(), 1);
  EXPECT_EQ(a.orderAt(1)->keySize(), 5);
  EXPECT_EQ(walk(a), (std::vector<std::string>{"A", "B1", "B2", "C", "E"}));
  a.goBottom();
  EXPECT_EQ(a.field("CODE"), Value("E    "));
  EXPECT_EQ(a.keyPosition(), 5u);
  a.skip(-2);
  EXPECT_EQ(a.field("CODE"), Value("B2   "));
  EXPECT_EQ(a.keyPosition(), 3u);

  struct Case {
    const char* key;
    bool soft, found;
    const char* at;  // nullptr: EOF
  } cases[] = {
      {"B", false, true, "B1"},  // a shorter value matches the first key it begins
      {"B2", false, true, "B2"},   {"D", false, false, nullptr}, {"D", true, false, "E"},
      {"Z", true, false, nullptr}, {"", false, true, "A"},
  };
  for (const Case& c : cases) {
    bool f = a.seek(Value(c.key), c.soft);
    EXPECT_EQ(f, c.found) << c.key;
    EXPECT_EQ(a.found(), c.found) << c.key;
    if (c.at)
      EXPECT_EQ(trimRight(a.field("CODE").text()), c.at) << c.key;
    else
      EXPECT_TRUE(a.eof()) << c.key;
  }
  a.seek(Value("B2"));
  a.skip();
  EXPECT_FALSE(a.found());  // any movement clears FOUND
  a.setOrder(0);
  EXPECT_EQ(walk(a), (std::vector<std::string>{"C", "A", "B2", "B1", "E"}));
  expectError(ErrorKind::Generic, [&] { a.seek(Value("A")); });
  expectError(ErrorKind::Generic, [&] { a.setOrder(2); });
  a.setOrder(1);
  a.goTo(4);  // B1, by record number
  a.skip();
  EXPECT_EQ(a.field("CODE"), Value("B2   "));
}

TEST_F(WorkAreaTest, IndexMaintenanceOnAppendAndKeyChange) {
  std::string path = makeTable("T.DBF", {"B", "D"});
  ASSERT_TRUE(w.open(path, "t", OpenMode::Exclusive));
  w.cur().createIndex(dir / "T", "CODE+WH");
  w.close();
  // Shared, as the screens write.
  ASSERT_TRUE(w.open(path, "t"));
  WorkArea& a = w.cur();
  a.orderListAdd(dir / "t");  // the index file named in another case
  auto& ix = memoryIndexes().at(dir / "T.NTX");
  ASSERT_EQ(ix->entries.size(), 2u);

  ASSERT_TRUE(a.appendBlank());
  EXPECT_EQ(ix->entries.size(), 2u) << "no key for the blank record of an append";
  ASSERT_TRUE(a.lockRecord());
  EXPECT_EQ(ix->entries.size(), 2u);
  a.setField("CODE", Value("C"));
  a.setField("WH", Value("W1"));
  w.commitAll();
  EXPECT_EQ(ix->entries.size(), 3u);
  EXPECT_TRUE(a.orderAt(1)->contains(OrderKey{"C    W1 ", 3}));
  EXPECT_GT(ix->syncs, 0);
  w.unlockAll();
  EXPECT_EQ(walk(a), (std::vector<std::string>{"B", "C", "D"}));

  // Changing a key field moves the entry; the area follows the record.
  a.seek(Value("B"));
  ASSERT_TRUE(a.lockRecord());
  a.setField("CODE", Value("E"));
  a.skip(0);  // leaving the record writes it back
  EXPECT_FALSE(a.orderAt(1)->contains(OrderKey{"B       ", 1}));
  EXPECT_TRUE(a.orderAt(1)->contains(OrderKey{"E       ", 1}));
  EXPECT_EQ(a.keyPosition(), 3u);
  a.unlock();
  EXPECT_EQ(walk(a), (std::vector<std::string>{"C", "D", "E"}));

  // An append that is unlocked without a write still enters its (blank) key
  // once, when the record is left.
  ASSERT_TRUE(a.appendBlank());
  a.unlock();
  EXPECT_EQ(ix->entries.size(), 4u);
  EXPECT_EQ(walk(a).front(), "");
}

TEST_F(WorkAreaTest, KeyChangesReachEachOrderInOneUpdate) {
  std::string path = makeTable("T.DBF", {"B", "D"});
  ASSERT_TRUE(w.open(path, "t", OpenMode::Exclusive));
  w.cur().createIndex(dir / "T", "CODE+WH");
  w.cur().createIndex(dir / "T2", "WH+CODE");
  w.close();
  ASSERT_TRUE(w.open(path, "t"));
  WorkArea& a = w.cur();
  a.orderListAdd(dir / "T");
  a.orderListAdd(dir / "T2");
  auto& ix1 = memoryIndexes().at(dir / "T.NTX");
  auto& ix2 = memoryIndexes().at(dir / "T2.NTX");
  auto headerCount = [&] {
    std::string b = readFile(path);
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[4]) | static_cast<unsigned char>(b[5]) << 8);
  };

  // Without the file lock: one update per order and record, old key out
  // and new key in.
  a.goTo(2);
  ASSERT_TRUE(a.lockRecord());
  a.setField("CODE", Value("Z"));
  w.commitAll();
  w.unlockAll();
  EXPECT_EQ(ix1->updates, 1);
  EXPECT_EQ(ix2->updates, 1);
  EXPECT_EQ(walk(a), (std::vector<std::string>{"B", "Z"}));

  // Under the file lock the changes of many records are gathered and each
  // order gets them in one update at the commit.
  ASSERT_TRUE(a.lockFile());
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(a.appendBlank());
    a.setField("CODE", Value("N" + std::to_string(i)));
    a.setField("WH", Value("W1"));
  }
  // A key changed twice while gathered: only the last one reaches the index.
  a.goTo(1);
  a.setField("CODE", Value("A"));
  a.goTo(3);
  a.setField("CODE", Value("M"));
  a.goTo(1);
  a.setField("CODE", Value("C"));
  a.goTo(1);
  EXPECT_EQ(ix1->entries.size(), 2u) << "nothing reaches the orders before the commit";
  EXPECT_EQ(headerCount(), 2u) << "the header count waits for the commit too";
  w.commitAll();
  EXPECT_EQ(ix1->updates, 2);
  EXPECT_EQ(ix2->updates, 2);
  EXPECT_EQ(headerCount(), 52u);
  EXPECT_EQ(ix1->entries.size(), 52u);
  EXPECT_TRUE(ix1->entries.count(OrderKey{"C       ", 1}));
  EXPECT_FALSE(ix1->entries.count(OrderKey{"B       ", 1}));
  EXPECT_TRUE(ix2->entries.count(OrderKey{"W1 M    ", 3}));
  EXPECT_FALSE(ix2->entries.count(OrderKey{"W1 N0   ", 3}));

  // Gathered changes are made before the area next uses an order, and
  // before the file lock goes (with the header count).
  ASSERT_TRUE(a.appendBlank());
  a.setField("CODE", Value("AA"));
  a.setOrder(1);
  EXPECT_TRUE(a.seek(Value("AA")));
  EXPECT_EQ(a.recno(), 53u);
  ASSERT_TRUE(a.appendBlank());
  a.setField("CODE", Value("AB"));
  w.unlockAll();
  EXPECT_EQ(ix1->entries.size(), 54u);
  EXPECT_EQ(headerCount(), 54u);
  std::vector<std::string> codes = walk(a);
  EXPECT_EQ(codes.size(), 54u);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  EXPECT_EQ(std::vector<std::string>(codes.begin(), codes.begin() + 3), (std::vector<std::string>{"AA", "AB", "C"}));
}

// Under the file lock (or exclusive use) an appended record is written
// with its values in one write; one left blank still reaches the file, by
// the next append, the commit or the unlock at the latest.
TEST_F(WorkAreaTest, AppendsUnderTheFileLockReachTheFile) {
  std::string path = makeTable("T.DBF", {"A"});
  ASSERT_TRUE(w.open(path, "t"));
  WorkArea& a = w.cur();
  w.select(0);
  ASSERT_TRUE(w.open(path, "other"));
  WorkArea& other = w.cur();
  ASSERT_TRUE(a.lockFile());
  ASSERT_TRUE(a.appendBlank());  // left blank
  ASSERT_TRUE(a.appendBlank());
  a.setField("CODE", Value("C"));
  ASSERT_TRUE(a.appendBlank());  // left blank, the last one
  EXPECT_EQ(a.recordCount(), 4u);
  a.goTo(4);
  EXPECT_EQ(a.field("CODE"), Value("     "));
  a.unlock();
  EXPECT_EQ(other.recordCount(), 4u);
  std::vector<std::string> codes;
  for (other.goTop(); !other.eof(); other.skip()) codes.push_back(trimRight(other.field("CODE").text()));
  EXPECT_EQ(codes, (std::vector<std::string>{"A", "", "C", ""}));
  std::string bytes = readFile(path);
  EXPECT_EQ(bytes[4], 4) << "the header count";
  EXPECT_EQ(bytes.back(), '\x1a');
  w.closeAll();

  ASSERT_TRUE(w.open(path, "t", OpenMode::Exclusive));
  ASSERT_TRUE(w.cur().appendBlank());
  w.closeAll();
  ASSERT_TRUE(w.open(path, "t", OpenMode::ReadOnly));
  EXPECT_EQ(w.cur().recordCount(), 5u);
  EXPECT_EQ(readFile(path)[4], 5);
}

TEST_F(WorkAreaTest, RelationsFollowTheParent) {
  std::string parent = dir / "P.DBF";
  createTable(parent, {fld("ID", 'N', 4), fld("PCODE", 'C', 5), fld("WH", 'C', 3)});
  std::string child = makeTable("C.DBF", {"A", "B", "C"});
  std::string third = makeTable("W.DBF", {"X"});
  ASSERT_TRUE(w.open(parent, "head", OpenMode::Exclusive));
  struct Row {
    double id;
    const char* code;
  } rows[] = {{3, "B"}, {1, "Q"}, {2, "A"}};
  for (const Row& r : rows) {
    ASSERT_TRUE(w.cur().appendBlank());
    w.cur().setField("ID", Value(r.id));
    w.cur().setField("PCODE", Value(r.code));
  }
  w.select(0);
  ASSERT_TRUE(w.open(child, "detail", OpenMode::Exclusive));
  w.cur().createIndex(dir / "C", "CODE");
  w.select(0);
  ASSERT_TRUE(w.open(third, "byno", OpenMode::Exclusive));  // no order: by record number
  w.select("head");
  WorkArea& p = w.cur();
  WorkArea& c = *w.find("detail");
  WorkArea& n = *w.find("byno");
  p.setRelation("DETAIL", "head->pcode");
  p.setRelation("byno", "ID");
  // Set relations position the children at once.
  EXPECT_EQ(p.recno(), 3u);
  EXPECT_EQ(c.field("CODE"), Value("A    "));
  EXPECT_TRUE(n.eof());  // record 2 of a one-record table
  p.goTop();
  EXPECT_TRUE(c.found());
  EXPECT_EQ(c.field("CODE"), Value("B    "));
  EXPECT_TRUE(n.eof());  // record 3
  p.skip();
  EXPECT_TRUE(c.eof());  // "Q" has no match: blank fields
  EXPECT_FALSE(c.found());
  EXPECT_EQ(c.field("CODE"), Value("     "));
  EXPECT_FALSE(n.eof());
  EXPECT_EQ(n.recno(), 1u);
  p.skip();
  p.skip();  // parent at EOF: children too
  EXPECT_TRUE(p.eof());
  EXPECT_TRUE(c.eof());
  EXPECT_TRUE(n.eof());
  p.clearRelations();
  p.goTop();
  EXPECT_TRUE(c.eof());
  // Closing a child drops the relation into it.
  p.setRelation("detail", "PCODE");
  w.close("detail");
  p.skip();
  expectError(ErrorKind::UnknownName, [&] { p.setRelation("detail", "PCODE"); });
}

TEST_F(WorkAreaTest, PackNeedsExclusiveUseAndRebuildsOrders) {
  std::string path = makeTable("T.DBF", {"D", "A", "C", "B"});
  ASSERT_TRUE(w.open(path, "t"));
  WorkArea& a = w.cur();
  ASSERT_TRUE(a.lockFile());
  a.deleteWhere([&] { return a.field("CODE").text()[0] < 'C'; });
  a.unlock();
  expectError(ErrorKind::Generic, [&] { a.pack(); });
  w.close();
  ASSERT_TRUE(w.open(path, "t", OpenMode::Exclusive));
  w.cur().createIndex(dir / "T", "CODE");
  w.cur().pack();
  EXPECT_EQ(w.cur().recordCount(), 2u);
  EXPECT_EQ(walk(w.cur()), (std::vector<std::string>{"C", "D"}));
  w.cur().setOrder(0);
  EXPECT_EQ(walk(w.cur()), (std::vector<std::string>{"D", "C"}));
  auto& ix = memoryIndexes()[dir / "T.NTX"];
  EXPECT_EQ(ix->entries.size(), 2u);
  EXPECT_EQ(ix->entries.begin()->recno, 2u);  // record numbers after the pack
  w.close();
  // The packed file is a valid table with a correct header count.
  auto t = DbfTable::open(path, OpenMode::ReadOnly);
  EXPECT_EQ(t->header().recordCount, 2u);
  EXPECT_EQ(std::filesystem::file_size(path),
            static_cast<std::uintmax_t>(t->header().headerLength + 2 * t->recordLength() + 1));
  // No temporary files left beside it.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path()))
    files += e.path().string().find(".new-") != std::string::npos;
  EXPECT_EQ(files, 0);
}

TEST_F(WorkAreaTest, CopyToExportAndAppendFromText) {
  std::string path = makeTable("T.DBF", {"A", "B", "C"});
  ASSERT_TRUE(w.open(path, "t"));
  WorkArea& a = w.cur();
  a.goTo(2);
  ASSERT_TRUE(a.lockRecord());
  a.markDeleted();
  a.setField("WH", Value(th("ไทย")));
  a.setField("DAY", Value::date(makeDate(2024, 1, 31)));
  a.setField("OK", Value(true));
  a.setField("QTY", Value(-12.5));
  a.setField("CODE", Value("B\"q"));
  w.unlockAll();

  // copy to: condition, in order, deletion marks copied
  std::string copy = dir / "COPY";
  EXPECT_EQ(a.copyTo(copy, [&] { return a.recno() != 3; }), 2u);
  EXPECT_TRUE(a.eof());
  {
    WorkAreas other;
    ASSERT_TRUE(other.open(copy, "c", OpenMode::ReadOnly));
    WorkArea& c = other.cur();
    EXPECT_EQ(c.fields(), a.fields());
    EXPECT_EQ(c.recordCount(), 2u);
    c.goTo(2);
    EXPECT_TRUE(c.deleted());
    EXPECT_EQ(c.field("WH"), Value(th("ไทย")));
    EXPECT_EQ(c.field("QTY"), Value(-12.5));
  }
  expectError(ErrorKind::Generic, [&] { a.copyTo(path); });  // onto itself
  // A copy that fails half-way leaves the old target as it was.
  std::string before = readFile(copy + ".DBF");
  expectError(ErrorKind::UnknownName, [&] {
    a.copyTo(copy, [&] {
      if (a.recno() == 2) raise(ErrorKind::UnknownName, "boom");
      return true;
    });
  });
  EXPECT_EQ(readFile(copy + ".DBF"), before);

  std::string txt = dir / "OUT.TXT";
  EXPECT_EQ(a.exportDelimited(txt, [&] { return a.recno() <= 2; }), 2u);
  EXPECT_EQ(readFile(txt), "\"A\",\"\",1.00,,F\r\n\"B\"\"q\",\"" + th("ไทย") + "\",-12.50,20240131,T\r\n\x1A");

  std::string lines = dir / "LINES.TXT";
  writeFile(lines, "first line\r\n\r\n" + th("ไทย") + " long line cut to width\nlast\x1Aignored\n");
  std::string one = dir / "R_ADMIN.DBF";
  createTable(one, {fld("Code", 'C', 12)});
  w.select(0);
  ASSERT_TRUE(w.open(one, "RepPrn", OpenMode::Exclusive));
  EXPECT_EQ(w.cur().appendFromText(lines), 4u);
  std::vector<std::string> got;
  for (w.cur().goTop(); !w.cur().eof(); w.cur().skip()) got.push_back(w.cur().field(0).text());
  EXPECT_EQ(got, (std::vector<std::string>{"first line  ", "            ", (th("ไทย") + " long line").substr(0, 12),
                                           "last        "}));
}

TEST_F(WorkAreaTest, CreateAndCopyFileRefuseTablesInUse) {
  std::string path = makeTable("T.DBF", {"A"});
  std::string copy = dir / "BACKUP.DBF";
  copyFile(path, copy);
  EXPECT_EQ(readFile(copy), readFile(path));
  ASSERT_TRUE(w.open(copy, "b"));
  auto e = expectError(ErrorKind::Io, [&] { copyFile(path, copy); });
  EXPECT_EQ(e.fileName, copy);
  expectError(ErrorKind::Io, [&] { createTable(copy, {fld("X", 'C', 1)}); });
  w.close();
  createTable(copy, {fld("X", 'C', 1)});
  ASSERT_TRUE(w.open(copy, "b", OpenMode::Exclusive));
  expectError(ErrorKind::Io, [&] { copyFile(copy, dir / "OTHER.DBF"); });  // held exclusively
  EXPECT_EQ(w.cur().fields().size(), 1u);
  expectError(ErrorKind::NotFound, [&] { copyFile(dir / "NONE.DBF", dir / "X.DBF"); });
}

TEST_F(WorkAreaTest, DataScopeResolvesNamesAndTracksGeneration) {
  std::string path = makeTable("T.DBF", {"A", "B"});
  ASSERT_TRUE(w.open(path, "stock"));
  auto g0 = w.generation();
  w.select(0);
  EXPECT_NE(w.generation(), g0);
  DataScope& s = w;
  EXPECT_FALSE(s.findField("", "code"));  // the current area is empty
  EXPECT_TRUE(s.eof());
  EXPECT_EQ(s.reccount(), 0u);
  auto ref = s.findField("STOCK", "Code");
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->area, 1);
  EXPECT_EQ(s.readField(*ref), Value("A    "));
  EXPECT_EQ(s.fieldInfo(*ref).width, 5);
  w.select("stock");
  EXPECT_TRUE(s.findField("field", "qty"));
  EXPECT_TRUE(s.findField("", "QTY"));
  EXPECT_FALSE(s.findField("", "nope"));
  EXPECT_EQ(s.reccount(), 2u);
  EXPECT_EQ(s.fieldBytes(*ref), "A    ");
  expectError(ErrorKind::Locked, [&] { s.writeField(*ref, Value("Q")); });
  // A key text evaluated for another area sees that area as current.
  w.select(0);
  auto scope = w.scopeFor(1);
  EXPECT_NE(scope.generation(), w.generation());
  EXPECT_TRUE(scope.findField("", "CODE"));
  Value v = compileTestText("CODE+'!'")(scope);
  EXPECT_EQ(v, Value("A    !"));
}

}  // namespace
}  // namespace wb
