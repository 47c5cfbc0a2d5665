// Packing and reindexing: which tables a group runs, records marked
// deleted gone for good, a table held elsewhere or missing, damaged index
// files rebuilt, the audit entries, and a crash at every change of a pack.

#include <gtest/gtest.h>

#include <filesystem>

#include "maintenance/progress.h"
#include "maintenance/reindex.h"
#include "maintenance_fixture.h"
#include "storage/core/file_system.h"
#include "storage/table/dbf_table.h"
#include "support/faulty_file_system.h"
#include "support/files.h"

namespace wb {
namespace {

namespace fs = std::filesystem;
using maintenance_test::MaintenanceTest;
using maintenance_test::Row;

// Only the fourth flag is set, which selects the code-table group; the dialog test reaches the
// same run by unticking its first three boxes.
constexpr ReindexGroups kCodesOnly{false, false, false, true};
// Only the first flag is set, which selects the weighing tables; the held-elsewhere test sees
// WDATA1 to WDATA5 in this group.
constexpr ReindexGroups kWeighingsOnly{true, false, false, false};

class Reindex : public MaintenanceTest {
 protected:
  // UTF-8 copies of the captions the run reported, in order, so they compare against plain string
  // lists.
  std::vector<std::string> captions() const {
    std::vector<std::string> out;
    for (const auto& s : progress.steps) out.push_back(toUtf8(s.caption));
    return out;
  }
  // Keeps the run's table order while filtering by result, so each result can be checked on its
  // own. For example, a run of Done, InUse, Done gives two names for Done.
  static std::vector<std::string> names(const std::vector<ReindexOutcome>& run, FindexResult r) {
    std::vector<std::string> out;
    for (const ReindexOutcome& o : run)
      if (o.result == r) out.push_back(o.table->file);
    return out;
  }
  // Each message becomes "text | title", so one comparison checks both parts of every alert in
  // order.
  std::vector<std::string> alerts() const {
    std::vector<std::string> out;
    for (const auto& m : said.messages) out.push_back(toUtf8(m.text) + " | " + toUtf8(m.title));
    return out;
  }

  // Must stay declared before `shown`, which takes a reference to it; members are built in
  // declaration order.
  RecordingMaintenanceProgress progress;
  ScopedMaintenanceProgress shown{progress};
};

// The twelve tables the code group must finish, in run order. LOGGER is optional and follows them
// only when its files exist.
const std::vector<std::string> kCodeTables = {"FARMER",  "COMPANY",  "PRODUCT", "EMPLOYEE", "WHOUSE", "UNIT",
                                              "TRUCKDT", "MOISTURE", "MIXTURE", "QUALITY",  "CONSEC", "REPLIST"};

TEST_F(Reindex, CodeGroupAloneRunsTheTwelveCodeTablesAndLoggerOnlyWhenPresent) {
  // This snapshot of a weighing index proves afterwards that a code-only run leaves other groups'
  // files alone.
  const std::string wdataIndex = test::readFile(dataFile("WDATA1.NTX"));
  auto run = runReindex(kCodesOnly);
  EXPECT_EQ(names(run, FindexResult::Done), kCodeTables);
  // A fresh installation has no LOGGER files, so LOGGER is Absent rather than Missing, and the
  // next line expects no alert for it.
  EXPECT_EQ(names(run, FindexResult::Absent), std::vector<std::string>{"LOGGER"});
  // gtest builds the streamed text only when the check fails, so alerts()[0] is read only when a
  // message exists.
  EXPECT_TRUE(said.messages.empty()) << alerts()[0];
  EXPECT_EQ(test::readFile(dataFile("WDATA1.NTX")), wdataIndex) << "another group's table was touched";
  // The status label names each table; each table done sounds the tone.
  std::vector<std::string> want;
  // The caption list includes LOGGER even though it was absent, while the tone count below covers
  // only the twelve tables done.
  for (const std::string& t : kCodeTables) want.push_back("แฟ้ม " + t);
  want.push_back("แฟ้ม LOGGER");
  EXPECT_EQ(captions(), want);
  ASSERT_EQ(sound.played.size(), kCodeTables.size());
  EXPECT_EQ(sound.played[0].hertz, kReindexToneHertz);
  EXPECT_EQ(sound.played[0].milliseconds, kClockTickMs);

  // Once LOGGER's files exist, the second run finds it and packs it as a thirteenth Done table.
  createCatalogTable(*findTable("LOGGER"), root_ + "/tables/");
  run = runReindex(kCodesOnly);
  std::vector<std::string> withLogger = kCodeTables;
  withLogger.push_back("LOGGER");
  EXPECT_EQ(names(run, FindexResult::Done), withLogger);
}

TEST_F(Reindex, DeletedRecordsAreGoneAndEveryFileVerifies) {
  // The installation already holds F001 and F002, so after the pack the codes must be F001, F002
  // and F004.
  addRecords("FARMER", {{{"CODE", Value("F003")}, {"*DELETED", Value(true)}}, {{"CODE", Value("F004")}}});
  // Two of the four weighings are marked, which gives WDATA1 an audit count of 2.
  addRecords("WDATA1", {weighing("000001", makeDate(2024, 3, 1)), weighing("000002", makeDate(2024, 3, 1), true),
                        weighing("000003", makeDate(2024, 3, 2)), weighing("000004", makeDate(2024, 3, 3), true)});
  // The one marked audit row is the 1 in "AUDIT=1"; the pack's own entries are written after it.
  addRecords("AUDIT", {{{"TICKET", Value("X")}, {"*DELETED", Value(true)}}});
  // All four groups, so every catalog table is packed and can be verified below.
  const auto run = runReindex({true, true, true, true});
  EXPECT_TRUE(names(run, FindexResult::Missing).empty());
  EXPECT_TRUE(names(run, FindexResult::InUse).empty());

  std::vector<std::string> farmers, tickets;
  for (const Row& r : records("FARMER")) {
    farmers.push_back(trim(r.at("CODE").text()));
    EXPECT_FALSE(r.at("*DELETED").logical());
  }
  for (const Row& r : records("WDATA1")) tickets.push_back(r.at("TICKET").text());
  EXPECT_EQ(farmers, (std::vector<std::string>{"F001", "F002", "F004"}));
  EXPECT_EQ(tickets, (std::vector<std::string>{"000001", "000003"}));
  for (const TableDef& t : catalogTables()) {
    // Optional tables and the tables in the CDRV4 folder are not verified.
    if (t.optional || t.folderVar == "CDRV4") continue;
    EXPECT_EQ(problems(t.file), "") << t.file;
  }

  // One audit entry per table packed: the table and how many were removed.
  std::vector<std::string> entries;
  // Run entries carry FGINDEX as TICKET, the table in OLDDATA and the removed count in NEWDATA.
  // Rows with an all-blank NEWDATA are skipped, so "REPLIST=0" also proves that a zero count is
  // written.
  for (const Row& r : records("AUDIT"))
    if (trim(r.at("TICKET").text()) == "FGINDEX" &&
        r.at("NEWDATA").text() != std::string(r.at("NEWDATA").text().size(), ' '))
      entries.push_back(trim(r.at("OLDDATA").text()) + "=" + trim(r.at("NEWDATA").text()));
  EXPECT_NE(std::find(entries.begin(), entries.end(), "WDATA1=2"), entries.end());
  EXPECT_NE(std::find(entries.begin(), entries.end(), "FARMER=1"), entries.end());
  EXPECT_NE(std::find(entries.begin(), entries.end(), "AUDIT=1"), entries.end());
  EXPECT_NE(std::find(entries.begin(), entries.end(), "REPLIST=0"), entries.end());
}

TEST_F(Reindex, ATableHeldElsewhereIsReportedOnceAndKeepsItsIndexFiles) {
  // One marked record means a pack that did run would change WDATA1's files.
  addRecords("WDATA1", {weighing("000001", makeDate(2024, 3, 1), true)});
  std::vector<std::string> before;
  for (const char* f : {"WDATA1.NTX", "WDATA12.NTX", "WDATA13.NTX"}) before.push_back(test::readFile(dataFile(f)));
  const std::string table = test::readFile(dataFile("WDATA1.DBF"));
  // Another workstation: its own open of the file, beside this process's areas.
  auto other = DbfTable::open(dataFile("WDATA1.DBF"), OpenMode::Shared);
  ASSERT_TRUE(other);
  // With its data file gone, WDATA5 is Missing; with the open above, WDATA1 is InUse. Each gets
  // exactly one alert.
  fs::remove(dataFile("WDATA5.DBF"));

  const auto run = runReindex(kWeighingsOnly);
  EXPECT_EQ(names(run, FindexResult::InUse), std::vector<std::string>{"WDATA1"});
  EXPECT_EQ(names(run, FindexResult::Missing), std::vector<std::string>{"WDATA5"});
  EXPECT_EQ(names(run, FindexResult::Done), (std::vector<std::string>{"WDATA2", "WDATA3", "WDATA4"}));
  EXPECT_EQ(alerts(),
            (std::vector<std::string>{"WDATA1ถูกใช้งานอยู่ | ส่วนบำรุงรักษาแฟ้มข้อมูล", "ไม่พบแฟ้มWDATA5 | ส่วนบำรุงรักษาแฟ้มข้อมูล"}));
  std::vector<std::string> after;
  for (const char* f : {"WDATA1.NTX", "WDATA12.NTX", "WDATA13.NTX"}) after.push_back(test::readFile(dataFile(f)));
  EXPECT_EQ(after, before);
  EXPECT_EQ(test::readFile(dataFile("WDATA1.DBF")), table);
  // Only the three tables done sound the tone; skipped tables stay silent.
  EXPECT_EQ(sound.played.size(), 3u) << "the tone follows the tables done";
}

TEST_F(Reindex, MissingOrDamagedIndexFilesAreBuiltAnewWithTheirKeys) {
  addRecords("WDATA2", {weighing("000001", makeDate(2024, 3, 1)), weighing("000002", makeDate(2024, 3, 2))});
  // One index file removed and the next one corrupted, so both cases are rebuilt in a single run.
  fs::remove(dataFile("WDATA22.NTX"));
  std::string damaged = test::readFile(dataFile("WDATA2.NTX"));
  // Bytes before offset 1024 are kept and everything after is overwritten, so the file is still
  // present but no longer verifies.
  for (std::size_t i = 1024; i < damaged.size(); ++i) damaged[i] = '\x5A';
  test::writeFile(dataFile("WDATA2.NTX"), damaged);
  // FARMER's index becomes 100 bytes of junk.
  test::writeFile(codeFile("FARMER.NTX"), std::string(100, 'x'));
  // These preconditions make sure the clean verdicts below come from the reindex and not from
  // files that were already sound.
  ASSERT_NE(problems("WDATA2"), "");
  ASSERT_NE(problems("FARMER"), "");

  // The weighing and code groups, which cover WDATA2 and FARMER.
  runReindex({true, false, false, true});
  EXPECT_EQ(problems("WDATA2"), "");
  EXPECT_EQ(problems("FARMER"), "");
}

// The process dies before each change of a pack in turn: the table opens
// (building index files that are missing), verifies, and holds its old
// records or the packed ones, never a mix.
TEST_F(Reindex, AKillAtAnyChangeOfAPackLeavesTheOldOrTheNewTableWhole) {
  std::vector<Row> rows;
  // Tickets run "000011" to "000050" over days 2 to 21, wrapping at i = 20. Every third record is
  // marked, 13 of the 40, so the pack must change the dump.
  for (int i = 1; i <= 40; ++i)
    rows.push_back(weighing(std::string(4, '0') + std::to_string(10 + i), makeDate(2024, 3, 1 + i % 20), i % 3 == 0));
  addRecords("WDATA3", rows);
  const std::string oldFiles = root_ + "/old";
  // The pristine data folder, copied back before each killed run.
  fs::copy(root_ + "/data", oldFiles);
  const std::string before = dump("WDATA3");

  // A file system with no fault only counts the changes that one complete pack makes.
  test::FaultyFileSystem clean;
  {
    ScopedFileSystem scope(clean);
    ASSERT_EQ(FINDEX(*findTable("WDATA3")), FindexResult::Done);
  }
  const std::string after = dump("WDATA3");
  ASSERT_NE(before, after);
  const int changes = clean.changes();
  // More than five changes ensures the loop kills the pack at several distinct points.
  ASSERT_GT(changes, 5);

  // Round `at` restores the old files, then dies at the at-th change, from the first change
  // through the last.
  for (int at = 1; at <= changes; ++at) {
    fs::remove_all(root_ + "/data");
    fs::copy(oldFiles, root_ + "/data");
    test::FaultyFileSystem faults(test::FaultyFileSystem::Fault::DieAtChange, at);
    {
      ScopedFileSystem scope(faults);
      try {
        // The fault surfaces as a RuntimeError, so FINDEX's result is never seen.
        FINDEX(*findTable("WDATA3"));
      } catch (const RuntimeError&) {
        // The death ends the run; what matters is what the files hold.
      }
      try {
        areas().closeAll();
      } catch (const RuntimeError&) {
        // A dead process writes nothing back.
      }
    }
    // Without this check, a round whose pack stopped short of change `at` would pass while testing
    // nothing.
    ASSERT_TRUE(faults.fired()) << at;
    // The next opening builds index files that are missing.
    ASSERT_TRUE(openCatalogTable(*findTable("WDATA3"))) << at;
    areas().closeAll();
    const std::string now = dump("WDATA3");
    EXPECT_TRUE(now == before || now == after) << "killed at change " << at;
    EXPECT_EQ(problems("WDATA3"), "") << "killed at change " << at;
    // Stops at the first bad round so one fault does not repeat across every later change.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace wb
