// AUDITADD: which calls write an entry, and what the entry holds; the
// station clock that stamps it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/core/installation.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/catalog/table_check.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/expr/expr.h"
#include "storage/table/work_areas.h"
#include "support/scopes.h"
#include "support/scratch_dir.h"
#include "users/audit.h"
#include "users/station_clock.h"

namespace wb {
namespace {

// 5 March 2024, 10:20:30 local time.
std::chrono::system_clock::time_point fixedNow() { return test::localTime(2024, 3, 5, 10, 20, 30); }

// An empty audit table in a scratch data folder, open as "Audit"; the
// clock of DATE()/TIME() stands still.
class AuditLog : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_.path();
    initShellStorage();
    vars().set("CDRV2", root_ + "/");
    vars().set("CUSER", "CLERK");
    createCatalogTable(*findTable("AUDIT"), root_ + "/");
    ASSERT_TRUE(openCatalogTable(*findTable("AUDIT"), false, "Audit"));
  }

  struct Entry {
    Date date;
    std::string time, ticket, staff, descrip, olddata, newdata;
  };
  // The entries as another program reads them from the file.
  std::vector<Entry> entries() {
    const int before = areas().current();
    areas().select(0);
    std::vector<Entry> out;
    EXPECT_TRUE(areas().open(catalogTablePath(*findTable("AUDIT")), "PEEK", OpenMode::ReadOnly));
    WorkArea& a = areas().cur();
    for (a.goTop(); !a.eof(); a.skip(1))
      out.push_back({a.field("DATE").dateValue(), a.field("TIME").text(), trim(a.field("TICKET").text()),
                     trim(a.field("STAFF").text()), trim(a.field("DESCRIP").text()),
                     trimRight(a.field("OLDDATA").text()), trimRight(a.field("NEWDATA").text())});
    areas().close("PEEK");
    areas().select(before);
    return out;
  }

  // Destroyed bottom-up: the work areas close first, the folder goes last.
  test::ScratchDir scratch_{"wbaudit"};
  test::ScopedClock clock_{fixedNow()};
  test::ScopedProcessState state_;
  std::string root_;
};

TEST_F(AuditLog, WhichCallsWriteAnEntry) {
  const struct {
    const char* key;
    const char* oldExpr;
    const char* newExpr;
    const char* kinds;
    bool written;
  } cases[] = {
      {"TRK01-000123", "\"ABC\"", "\"ABD\"", "TRK01,TRK02", true},
      {"TRK01-000123", "\"AB\"", "\"ABC\"", "TRK01", true},       // longer is a change
      {"TRK01-000123", "\"ABCDE\"", "\"ABC\"", "TRK01", true},    // a shortened text is a change
      {"TRK01-000123", "\"ABC\"", "\"\"", "TRK01", true},         // and so is a cleared one
      {"TRK01-000123", "\"ABC\"", "\"ABC   \"", "TRK01", false},  // trailing blanks are not
      {"TRK01-000123", "\"ABC  \"", "\"ABC\"", "TRK01", false},
      {"TRK01-000123", "\" ABC\"", "\"ABC\"", "TRK01", true},  // leading ones are
      {"TRK01-000123", "\"ABC\"", "\"ABC\"", "TRK01", false},
      {"TRK03-000001", "\"A\"", "\"B\"", "TRK01,TRK02", false},  // the kind has no such field
      {"MON_1-000045", "\"A\"", "\"B\"", "MON_1,MON_2", true},
      {"TRK01-000123", "STR(8.5,10,3)", "STR(9,10,3)", "TRK01", true},
      {"TRK01-000123", "STR(8.5,10,3)", "STR(8.5,10,3)", "TRK01", false},
  };
  std::size_t expected = 0;
  for (const auto& c : cases) {
    AUDITADD(c.key, c.oldExpr, c.newExpr, "d", c.kinds);
    expected += c.written;
    EXPECT_EQ(entries().size(), expected) << c.key << " " << c.oldExpr << " -> " << c.newExpr;
  }
}

TEST_F(AuditLog, TheEntryHoldsWhenWhoWhatAndBothValues) {
  vars().set("CPRICE", Value(9.0));
  AUDITADD("TRK01-000123", "STR(8.5,10,3)", "STR(CPRICE,10,3)", th("ราคา"), "TRK01,TRK02");
  EXPECT_EQ(areas().cur().alias(), "Audit");
  auto rows = entries();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(DTOC(rows[0].date), "05/03/2024");
  EXPECT_EQ(rows[0].time, "10:20:30");
  EXPECT_EQ(rows[0].ticket, "TRK01-000123");
  EXPECT_EQ(rows[0].staff, "CLERK");
  EXPECT_EQ(rows[0].descrip, th("ราคา"));
  EXPECT_EQ(rows[0].olddata, "     8.500");
  EXPECT_EQ(rows[0].newdata, "     9.000");
  // Only the entry's own lock was taken, and it is released.
  EXPECT_TRUE(areas().cur().table().lockedRecords().empty());
}

TEST_F(AuditLog, TheStationClockIsTheEvaluatorsClock) {
  EXPECT_EQ(DTOC(stationToday()), "05/03/2024");
  EXPECT_EQ(stationTime(), "10:20:30");
  EXPECT_EQ(stationHourMinute(), "10:20");
}

}  // namespace
}  // namespace wb
