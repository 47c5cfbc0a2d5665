// The audit log shared by workstations (processes): appends while another
// station copies, and a purge killed part-way.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/core/installation.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/catalog/table_check.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "support/files.h"
#include "support/scopes.h"
#include "support/scratch_dir.h"
#include "users/audit.h"
#include "users/audit_log.h"

namespace wb {
namespace {

// Each test starts with an empty AUDIT table in the scratch folder and opens the log itself;
// helpers fork stations and check the result.
class AuditStations : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_.path();
    initShellStorage();
    vars().set("CDRV2", root_ + "/");
    vars().set("CUSER", std::string("CLERK"));
    createCatalogTable(*findTable("AUDIT"), root_ + "/");
  }

  // Runs `work` in a child process with its own work areas; returns its pid.
  template <class F>
  pid_t station(F work) {
    // The child gets a copy of the parent's process state; it closes every inherited work area
    // before and after the work, so it reaches the table only through its own opens.
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The child's messages go to its own recorder and never reach the parent's.
      RecordingPrompter quiet;
      setPrompter(&quiet);
      int rc = 0;
      try {
        areas().closeAll();
        // The exit code is 0 when the work returns true, 3 when it returns false and 4 when it
        // throws.
        rc = work() ? 0 : 3;
        areas().closeAll();
      } catch (...) {
        rc = 4;
      }
      ::_exit(rc);
    }
    // Only the parent gets here; the child leaves through _exit, which unwinds nothing, so the
    // fixture's members, the scratch folder among them, are not destroyed in the child.
    return pid;
  }
  static int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Gives -1 for a child ended by a signal, as after SIGKILL.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::vector<std::string> tickets() {
    std::vector<std::string> out;
    WorkArea& a = *areas().find(kAuditLogAlias);
    for (a.goTop(); !a.eof(); a.skip(1)) out.push_back(trim(a.field("TICKET").text()));
    return out;
  }
  void expectVerifies() {
    areas().closeAll();
    for (const FileCheck& c : verifyCatalogTable(*findTable("AUDIT"), root_ + "/"))
      EXPECT_EQ(c.verdict, Verdict::Ok) << c.path << ": " << (c.problems.empty() ? "" : c.problems[0]);
  }
  std::string tablePath() { return catalogTablePath(*findTable("AUDIT")) + ".DBF"; }
  // The path of the table's first index file, deleted between rounds of the purge test.
  std::string indexPath() { return catalogIndexPath(*findTable("AUDIT"), 1) + ".NTX"; }

  test::ScratchDir scratch_{"wbauditst"};
  test::ScopedProcessState state_;
  RecordingPrompter prompts_;
  test::ScopedPrompter usePrompts_{&prompts_};
  std::string root_;
};

TEST_F(AuditStations, AppendsWhileAnotherStationCopiesAreEachThereOnce) {
  // Three stations of 60 appends each must leave 180 entries; tickets "TRK0<station>-<i>" never
  // repeat across stations.
  constexpr int kStations = 3, kEach = 60;
  std::vector<pid_t> pids;
  for (int s = 0; s < kStations; ++s)
    pids.push_back(station([s] {
      if (!openAuditLog(false)) return false;
      for (int i = 0; i < kEach; ++i)
        auditAddTexts("TRK0" + std::to_string(s + 1) + "-" + std::to_string(i), "old", "new", "d", "TRK01,TRK02,TRK03");
      return true;
    }));
  ASSERT_TRUE(openAuditLog(false));
  const AuditRange all{makeDate(2000, 1, 1), makeDate(2100, 1, 1)};
  std::uint32_t lastCopy = 0;
  // The parent copies the whole log 20 times while the stations append.
  for (int i = 0; i < 20; ++i) {
    lastCopy = auditExport(all, root_ + "/copy.txt");
    // Each copy is whole: complete lines and the end mark.
    const std::string bytes = test::readFile(root_ + "/copy.txt");
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\x1A');
    // The newline count equals the count returned, so no copy holds a partial line.
    EXPECT_EQ(static_cast<std::uint32_t>(std::count(bytes.begin(), bytes.end(), '\n')), lastCopy);
  }
  for (pid_t p : pids) EXPECT_EQ(waitFor(p), 0);
  const std::vector<std::string> t = tickets();
  EXPECT_EQ(t.size(), static_cast<std::size_t>(kStations * kEach));
  // A set of the same size as the list means no entry was written twice.
  EXPECT_EQ(std::set<std::string>(t.begin(), t.end()).size(), t.size());
  EXPECT_LE(lastCopy, t.size());
  expectVerifies();
}

TEST_F(AuditStations, APurgeKilledPartWayLeavesAllOrNoneOfTheRange) {
  // 3000 entries over three days; the middle day is purged.
  ASSERT_TRUE(openAuditLog(true));
  WorkArea& a = areas().cur();
  for (int i = 0; i < 3000; ++i) {
    ASSERT_TRUE(a.appendBlank());
    // i % 3 spreads the dates over 4, 5 and 6 March, 1000 entries each.
    a.setField("DATE", Value::date(makeDate(2024, 3, 4 + i % 3)));
    a.setField("TIME", Value(std::string("10:00:00")));
    a.setField("TICKET", Value("TRK01-" + std::to_string(i)));
  }
  a.commit();
  areas().closeAll();
  // A copy of the table bytes; every round restores it and deletes the index, so each round starts
  // from the same 3000 entries.
  const std::string table = test::readFile(tablePath());
  const AuditRange middle{makeDate(2024, 3, 5), makeDate(2024, 3, 5)};

  int purgedRounds = 0, untouchedRounds = 0;
  // Delays from none to two seconds, so some kills land before the purge finishes and some after.
  for (int delayUs : {0, 300, 1000, 3000, 10000, 30000, 100000, 2000000}) {
    SCOPED_TRACE(delayUs);
    test::writeFile(tablePath(), table);
    std::filesystem::remove(indexPath());
    const pid_t pid = station([&middle] { return auditPurge(middle) == AuditPurge::Done; });
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    ::kill(pid, SIGKILL);
    waitFor(pid);

    ASSERT_TRUE(openAuditLog(false));
    WorkArea& log = areas().cur();
    std::size_t inRange = 0, total = 0, own = 0;
    for (log.goTop(); !log.eof(); log.skip(1)) {
      ++total;
      if (middle.contains(log.field("DATE").dateValue())) ++inRange;
      if (trim(log.field("TICKET").text()) == kAuditPurgeKey) ++own;
      // No round may leave an entry carrying a deletion mark.
      EXPECT_FALSE(log.deleted());
    }
    EXPECT_TRUE(inRange == 0 || inRange == 1000) << inRange;
    // Setting the purge's own entries aside, 2000 entries remain when the day went and 3000 when
    // it stayed.
    EXPECT_EQ(total - own, inRange == 0 ? 2000u : 3000u);
    (inRange == 0 ? purgedRounds : untouchedRounds)++;
    expectVerifies();
  }
  // The delays reach both sides of the rename.
  EXPECT_GT(untouchedRounds, 0);
  EXPECT_GT(purgedRounds, 0);
}

}  // namespace
}  // namespace wb
