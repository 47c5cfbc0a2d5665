// The catalog as data: the widths decided for new installations, the index
// files and keys, and that every table can be created and checked clean.

#include <filesystem>
#include <fstream>

#include "install_fixture.h"
#include "storage/table/file_util.h"

namespace wb {
namespace {

using namespace install_test;

// Every field of these names, in whatever table, has this layout.
struct Width {
  const char* field;
  char type;
  int width;
  int decimals;
};
const Width kDecided[] = {
    {"CODE", 'C', 10, 0},     {"NAME", 'C', 40, 0},    {"ADDR1", 'C', 40, 0},   {"ADDR3", 'C', 40, 0},
    {"REMARK1", 'C', 30, 0},  {"REMARK4", 'C', 30, 0}, {"TRUCK", 'C', 20, 0},   {"CHQ_NO", 'C', 15, 0},
    {"CHQ_BANK", 'C', 20, 0}, {"STAFF", 'C', 10, 0},   {"OLDDATA", 'C', 40, 0}, {"NEWDATA", 'C', 40, 0},
    {"DESCRIP", 'C', 40, 0},  {"AMOUNT", 'N', 14, 2},  {"CASH", 'N', 14, 2},    {"DRCR", 'N', 14, 2},
    {"CHEQUE", 'N', 14, 2},   {"CLEAR", 'N', 14, 2},   {"PRICE", 'N', 13, 3},   {"WIN", 'N', 8, 0},
    {"WOUT", 'N', 8, 0},      {"RATE", 'N', 10, 3},    {"TICKET", 'C', 6, 0},   {"INDENT", 'C', 15, 0},
    {"TMIN", 'C', 5, 0},      {"PASS_W", 'C', 6, 0},   {"TRUSTEE", 'C', 42, 0}, {"PRINT", 'N', 2, 0},
};

TEST(Catalog, DecidedWidthsHoldInEveryTable) {
  for (const TableDef& t : catalogTables()) {
    for (const FieldDef& f : t.fields) {
      for (const Width& w : kDecided) {
        if (f.name != w.field) continue;
        // The audit log's TICKET holds kind code + "-" + number.
        if (t.file == "AUDIT" && f.name == "TICKET") continue;
        SCOPED_TRACE(t.file + "->" + f.name);
        EXPECT_EQ(f.type, w.type);
        EXPECT_EQ(f.width, w.width);
        EXPECT_EQ(f.decimals, w.decimals);
      }
    }
  }
  EXPECT_EQ(findTable("AUDIT")->fields[1].width, 8);  // TIME hh:mm:ss
  // Quantities of weighings (2 decimals) accumulate into an order's
  // delivered weight, which must not drop them.
  for (const FieldDef& f : findTable("ORACC")->fields)
    if (f.name == "WEIGHT") {
      EXPECT_EQ(f.decimals, 2);
    }
}

TEST(Catalog, IndexFilesAndKeys) {
  struct Case {
    const char* table;
    std::vector<std::pair<const char*, const char*>> indexes;
    int working;
  };
  const Case kCases[] = {
      {"WDATA1", {{"WDATA1", "STAT+TRUCK"}, {"WDATA12", "DTOS(DAYIN)+TMIN+TICKET"}, {"WDATA13", "COMPANY+ACCOUNT"}}, 2},
      {"WDATA5", {{"WDATA5", "STAT+TRUCK"}, {"WDATA52", "DTOS(DAYIN)+TMIN+TICKET"}, {"WDATA53", "COMPANY+ACCOUNT"}}, 2},
      {"MONEY3", {{"MONEY3", "DTOS(DATE)+TICKET"}}, 1},
      {"DETAIL2", {{"DETAIL2", "INDENT+RECORD"}}, 1},
      {"DETAIL3", {{"DETAIL3", "INDENT+RECORD"}}, 1},
      {"STOCK1", {{"STOCK1", "DTOS(DATE)+TICKET"}}, 1},
      {"STOCK", {{"STOCK", "CODE+WHOUSE"}}, 1},
      {"ORACC", {{"ORACC", "COMPANY+PRODUCT+CODE"}}, 1},
      {"AUDIT", {{"AUDIT", "DTOS(DATE)+TIME"}}, 1},
      {"REPLIST", {{"REPLIST", "CODE"}}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.table);
    const TableDef* t = findTable(c.table);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->indexes.size(), c.indexes.size());
    for (std::size_t i = 0; i < c.indexes.size(); ++i) {
      EXPECT_EQ(t->indexes[i].file, c.indexes[i].first);
      EXPECT_EQ(t->indexes[i].key, c.indexes[i].second);
    }
    EXPECT_EQ(t->workingOrder, c.working);
  }
  const char* kCodes[] = {"FARMER",  "COMPANY",  "PRODUCT", "EMPLOYEE", "WHOUSE", "UNIT",
                          "TRUCKDT", "MOISTURE", "MIXTURE", "QUALITY",  "CONSEC", "REPLIST"};
  for (int n = 1; n <= 12; ++n) {
    EXPECT_EQ(codeTable(n).file, kCodes[n - 1]);
    EXPECT_EQ(codeTable(n).folderVar, "CDRV1");
  }
  EXPECT_TRUE(findTable("logger")->optional);
  EXPECT_EQ(findTable("wdata4"), &weighingTable(4));
}

TEST(Catalog, WorkTableNamesStayInTheirFolder) {
  EXPECT_EQ(workTableName("R_", "ADMIN "), "R_ADMIN");
  for (const char* bad : {"", "  ", "..", "A/B", "A\\B", "C:X", "A\nB"}) EXPECT_EQ(workTableName("D_", bad), "") << bad;
  bool selection = false;
  for (const WorkTableDef& w : workTables())
    if (w.prefix == "T_") selection = w.indexKey == "dtos(Date)+Ticket" && w.alias == "DataSel";
  EXPECT_TRUE(selection);
}

class CatalogFiles : public InstallTest {};

// Each table is created with its index files, and the check finds it
// sound, empty and with one record.
TEST_F(CatalogFiles, EveryTableIsCreatedAndChecksClean) {
  for (const TableDef& t : catalogTables()) {
    SCOPED_TRACE(t.file);
    createCatalogTable(t, folderOf(t));
    if (t.file == "WDATA1")
      addRecords(t.file, {{{"STAT", Value("1")},
                           {"TRUCK", Value(th("บท-4421"))},
                           {"WIN", Value(12340.0)},
                           {"DAYIN", Value::date(makeDate(2024, 1, 31))}}});
    auto checks = verifyCatalogTable(t, folderOf(t));
    ASSERT_EQ(checks.size(), 1 + t.indexes.size());
    for (const FileCheck& c : checks) {
      EXPECT_EQ(c.verdict, Verdict::Ok) << c.path << (c.problems.empty() ? "" : ": " + c.problems[0]);
      EXPECT_TRUE(c.notes.empty()) << c.notes.front();
    }
  }
}

TEST_F(CatalogFiles, CheckFindsDamage) {
  const TableDef& t = create("WDATA1");
  addRecords("WDATA1", {{{"STAT", Value("1")}, {"TRUCK", Value("A")}, {"TICKET", Value("000001")}},
                        {{"STAT", Value("2")}, {"TRUCK", Value("B")}, {"TICKET", Value("000002")}}});
  auto verdicts = [&] {
    std::vector<Verdict> v;
    for (const FileCheck& c : verifyCatalogTable(t, data_)) v.push_back(c.verdict);
    return v;
  };
  using V = Verdict;
  EXPECT_EQ(verdicts(), (std::vector<V>{V::Ok, V::Ok, V::Ok, V::Ok}));

  // An index that no longer matches its table: a record changed behind it.
  {
    std::fstream f(data_ + "WDATA1.DBF", std::ios::in | std::ios::out | std::ios::binary);
    auto tab = DbfTable::open(data_ + "WDATA1.DBF", OpenMode::ReadOnly);
    std::streamoff at = tab->header().headerLength + tab->fields()[2].offset;  // record 1, TRUCK
    tab.reset();
    f.seekp(at);
    f.write("Z", 1);
  }
  EXPECT_EQ(verdicts(), (std::vector<V>{V::Ok, V::Damaged, V::Ok, V::Ok}));

  // A missing index file, and garbage in a number field.
  std::filesystem::remove(data_ + "WDATA13.NTX");
  {
    auto tab = DbfTable::open(data_ + "WDATA1.DBF", OpenMode::ReadOnly);
    int win = tab->fieldIndex("WIN");
    std::streamoff at =
        tab->header().headerLength + tab->recordLength() + tab->fields()[static_cast<std::size_t>(win)].offset;
    tab.reset();
    std::fstream f(data_ + "WDATA1.DBF", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(at);
    f.write("12x4", 4);
  }
  EXPECT_EQ(verdicts(), (std::vector<V>{V::Damaged, V::Damaged, V::Ok, V::Missing}));

  // Keys over a garbled record would be keys of garbage: the rebuild is
  // refused, saying which record, and nothing is written.
  RebuildReport report;
  EXPECT_EQ(rebuildCatalogIndexes(t, data_, 1, &report), RebuildResult::Refused);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_EQ(report.problems[0].rfind("record 2: field WIN holds \"", 0), 0u) << report.problems[0];
  EXPECT_EQ(verdicts(), (std::vector<V>{V::Damaged, V::Damaged, V::Ok, V::Missing}));

  {
    auto tab = DbfTable::open(data_ + "WDATA1.DBF", OpenMode::ReadOnly);
    int win = tab->fieldIndex("WIN");
    std::streamoff at =
        tab->header().headerLength + tab->recordLength() + tab->fields()[static_cast<std::size_t>(win)].offset;
    tab.reset();
    std::fstream f(data_ + "WDATA1.DBF", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(at);
    f.write("   0", 4);
  }
  EXPECT_EQ(rebuildCatalogIndexes(t, data_, 1), RebuildResult::Rebuilt);
  EXPECT_EQ(verdicts(), (std::vector<V>{V::Ok, V::Ok, V::Ok, V::Ok}));
}

// A header count below the records in the file (an append whose header
// write never came) is how the engine reads tables: one rule for all.
// Temporary files of a killed index build go at the next check or rebuild.
TEST_F(CatalogFiles, LowHeaderCountIsAcceptedAndStrayBuildFilesAreRemoved) {
  const TableDef& t = create("AUDIT");
  addRecords("AUDIT", {{}, {}});
  {
    std::fstream f(data_ + "AUDIT.DBF", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4);
    f.write("\x01\0\0\0", 4);
  }
  const std::string stray = indexOf(t, 1).file + ".NTX.tmp4242_0";
  const std::string kept = indexOf(t, 1).file + ".NTX.tmpnotes";  // not a build's name
  for (const std::string& name : {stray, kept}) std::ofstream(data_ + name) << "x";

  auto checks = verifyCatalogTable(t, data_);
  EXPECT_EQ(checks.front().verdict, Verdict::Ok);
  ASSERT_EQ(checks.front().notes.size(), 2u);
  EXPECT_NE(checks.front().notes[0].find("header counts 1 record, the file holds 2"), std::string::npos)
      << checks.front().notes[0];
  EXPECT_NE(checks.front().notes[1].find("removed " + stray), std::string::npos) << checks.front().notes[1];
  EXPECT_FALSE(std::filesystem::exists(data_ + stray));
  EXPECT_TRUE(std::filesystem::exists(data_ + kept));

  std::ofstream(data_ + stray) << "x";
  RebuildReport report;
  EXPECT_EQ(rebuildCatalogIndexes(t, data_, 1, &report), RebuildResult::Rebuilt);
  EXPECT_FALSE(std::filesystem::exists(data_ + stray));
  ASSERT_EQ(report.notes.size(), 2u);
  EXPECT_NE(report.notes[1].find("removed " + stray), std::string::npos);

  // Held open elsewhere, a build of its index files may be under way: its
  // temporary file is left alone.
  std::ofstream(data_ + stray) << "x";
  OtherStation other(data_ + "AUDIT.DBF", OtherStation::Hold::RecordLock);
  ASSERT_TRUE(other.holding());
  verifyCatalogTable(t, data_);
  EXPECT_TRUE(std::filesystem::exists(data_ + stray));
}

TEST_F(CatalogFiles, RebuildSkipsATableInUse) {
  const TableDef& t = create("AUDIT");
  OtherStation other(data_ + "AUDIT.DBF", OtherStation::Hold::Exclusive);
  ASSERT_TRUE(other.holding());
  EXPECT_EQ(rebuildCatalogIndexes(t, data_, 1), RebuildResult::InUse);
  EXPECT_EQ(verifyCatalogTable(t, data_).front().verdict, Verdict::Busy);
  EXPECT_EQ(rebuildCatalogIndexes(*findTable("STOCK"), data_, 1), RebuildResult::Missing);
}

}  // namespace
}  // namespace wb
