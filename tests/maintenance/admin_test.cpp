// wbsys-admin reindex --pack, backup, purge and restore over a fixture
// installation: the lines per table and the exit codes.

#include <gtest/gtest.h>

#include <cstdlib>

#include "maintenance_fixture.h"
#include "storage/table/dbf_table.h"
#include "support/files.h"

namespace wb {
namespace {

using maintenance_test::MaintenanceTest;

class Admin : public MaintenanceTest {
 protected:
  // The Path keys point the tool's table, data, backup and work folders into the fixture root, so
  // every run reads and writes only inside the test tree.
  void SetUp() override {
    MaintenanceTest::SetUp();
    setScreenKey("Path", "Table", root_ + "/tables/");
    setScreenKey("Path", "Exe", root_ + "/data/");
    setScreenKey("Path", "BackUp", root_ + "/backup/");
    setScreenKey("Path", "Work", root_ + "/work/");
  }
  // Runs the tool; `out` gets its standard output. Returns the exit status.
  int admin(const std::string& args) {
    // Standard output and errors both go to one file, replaced on each run and read back whole
    // into `out`.
    const std::string file = root_ + "/out.txt";
    const int rc = std::system(
        (std::string(WB_ADMIN_BIN) + " " + args + " --settings " + root_ + "/TRUCK.INI >" + file + " 2>&1").c_str());
    out = test::readFile(file);
    // A run that did not end with exit (for example one ended by a signal) gives -1, which matches
    // none of the expected codes 0, 1 or 2.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  // A substring search, so an expected text can be the start of a longer report line.
  bool says(const std::string& line) const { return out.find(line) != std::string::npos; }

  std::string out;
};

// The steps share one installation and run in order, so each check depends on what the earlier
// commands left. The codes seen are 0 on success, 1 when a table was declined, in use or missing,
// and 2 for arguments the tool rejects.
TEST_F(Admin, PackBackUpPurgeAndRestoreWithTheirExitCodes) {
  addRecords("WDATA2", {weighing("000001", makeDate(2024, 2, 1)), weighing("000002", makeDate(2024, 2, 2), true),
                        weighing("000003", makeDate(2024, 3, 1))});
  addRecords("FARMER", {{{"CODE", Value("F009")}, {"*DELETED", Value(true)}}});

  // Only group 4 is packed: FARMER's one marked record goes, while WDATA2's marked weighing stays
  // because its group was not named.
  EXPECT_EQ(admin("reindex --pack --group 4"), 0) << out;
  EXPECT_TRUE(says("FARMER.DBF  (1 record removed, 1 index file)")) << out;
  EXPECT_EQ(records("WDATA2").size(), 3u) << "group 1 was not asked for";
  EXPECT_EQ(admin("reindex --group 4"), 2) << "--group needs --pack";

  EXPECT_EQ(admin("backup FEB --from 01/02/2024 --to 29/02/2024"), 0) << out;
  EXPECT_TRUE(says("BACKED UP  WDATA2   1 record")) << out;
  // A second backup under the same name asks before each overwrite and, with nobody answering,
  // declines and exits 1; --overwrite then replaces the files.
  EXPECT_EQ(admin("backup FEB --from 01/02/2024 --to 29/02/2024"), 1) << out;
  EXPECT_TRUE(says("DECLINED   WDATA1")) << out;
  EXPECT_EQ(admin("backup FEB --from 01/02/2024 --to 29/02/2024 --overwrite"), 0) << out;
  // A name with a dot, the name APAC and a range whose start follows its end are all rejected with
  // 2.
  EXPECT_EQ(admin("backup A.B --from 01/02/2024 --to 29/02/2024"), 2) << out;
  EXPECT_EQ(admin("backup APAC --from 01/02/2024 --to 29/02/2024"), 2) << out;
  EXPECT_EQ(admin("backup X --from 02/02/2024 --to 01/02/2024"), 2) << out;

  EXPECT_EQ(admin("purge --from 01/02/2024 --to 29/02/2024"), 2) << "no --yes";
  {
    // While this block holds WDATA1 open, the purge reports it in use and exits 1, but still
    // purges the other tables.
    auto held = DbfTable::open(dataFile("WDATA1.DBF"), OpenMode::Shared);
    EXPECT_EQ(admin("purge --from 01/02/2024 --to 29/02/2024 --yes"), 1) << out;
    EXPECT_TRUE(says("IN USE     WDATA1")) << out;
  }
  // WDATA2 had two February weighings, one of them marked, and one in March: both February ones
  // go, leaving 1 record.
  EXPECT_TRUE(says("PURGED     WDATA2   2 removed, 0 kept")) << out;
  EXPECT_EQ(records("WDATA2").size(), 1u);

  // The first restore adds the one unmarked February weighing back; the second finds it already
  // there and skips it.
  EXPECT_EQ(admin("restore FEB"), 0) << out;
  EXPECT_TRUE(says("RESTORED   WDATA2   1 added, 0 skipped")) << out;
  EXPECT_EQ(admin("restore FEB"), 0) << out;
  EXPECT_TRUE(says("RESTORED   WDATA2   0 added, 1 skipped")) << out;
  EXPECT_EQ(admin("restore NONE"), 1) << out;
  EXPECT_TRUE(says("MISSING    WDATA1")) << out;
  EXPECT_EQ(problems("WDATA2"), "");
}

// With no --overwrite every question is answered no, so FARMER keeps the fixture's two codes plus
// F777 and the run exits 1. With --overwrite FARMER goes back to two records, the employee table
// is left out, and the copies kept of the live files are reported.
TEST_F(Admin, CodeTablesGoBackOnlyWhenAskedAndTheEmployeeTableOnlyWithAnAdministrator) {
  EXPECT_EQ(admin("backup --codes"), 0) << out;
  addRecords("FARMER", {{{"CODE", Value("F777")}}});
  EXPECT_EQ(admin("restore --codes"), 1) << "every overwrite answered no: " << out;
  EXPECT_EQ(records("FARMER").size(), 3u);
  EXPECT_EQ(admin("restore --codes --overwrite"), 0) << out;
  EXPECT_TRUE(says("LEFT OUT   EMPLOYEE")) << out;
  EXPECT_TRUE(says("SAVED ")) << out;
  EXPECT_EQ(records("FARMER").size(), 2u);
  // The fixture's employee table has nobody: no backup keeps an administrator.
  EXPECT_EQ(admin("restore --codes --overwrite --employee"), 1) << out;
  EXPECT_TRUE(says("REFUSED    EMPLOYEE")) << out;
}

}  // namespace
}  // namespace wb
