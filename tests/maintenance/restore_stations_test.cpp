// Workstations weighing trucks in and out while a transaction restore
// merges a month back: every ticket once, the indexes sound, and the
// balances moved by exactly what the stations saved.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>

#include "ledger/money_compare.h"
#include "maintenance/backup.h"
#include "maintenance/purge.h"
#include "maintenance/restore.h"
#include "maintenance_fixture.h"
#include "shell/core/number_helpers.h"
#include "weighing/core/payment.h"
#include "weighing/core/screen_tables.h"
#include "weighing/core/weigh_driver.h"

namespace wb {
namespace {

using maintenance_test::MaintenanceTest;
using maintenance_test::Row;
using weighing_test::Header;

// The number of February weighings backed up, purged and then restored while the stations save.
constexpr int kBackedUp = 1500;
constexpr int kStations = 2;
constexpr int kRounds = 16;

// One station's trucks: in, then out with half on account. 0 when every
// save went through.
int station(int id) {
  // Codes 10 to 15 each name the point of failure, and the parent prints the code when a station's
  // exit is not 0.
  try {
    RecordingPrompter own;
    // Each child answers its own prompts, apart from the parent's recorder.
    setPrompter(&own);
    if (!openWeighingScreen(1, 6)) return 10;
    for (int r = 0; r < kRounds; ++r) {
      // Each station alternates two plates, so each plate takes turns between first and second
      // weighing. Over 16 rounds that is 8 trucks per station, and 16 saved rows for two stations.
      const std::string plate = "S" + std::to_string(id) + "-" + std::to_string(r % 2);
      const int step = startStep(1, true, [&] { return std::optional<std::string>(plate); });
      if (step == kStepFirst) {
        Header h;
        // Station 0 weighs for F002 and station 1 for F001, so each account moves on its own.
        h.party = id ? "F001" : "F002";
        weighing_test::typeHeader(1, h);
        takeWeight(1, 1, 10000 + 10 * r + id);
        if (!saveStep(1).saved) return 11;
      } else if (step == kStepSecond) {
        takeWeight(1, 2, 4000 + r);
        // Half the amount, rounded to 2 places, is put on account before PAYMENT runs.
        vars().set("CDRCR", Value(XROUND(vars().number("CAMOUNT") / 2, 2)));
        PAYMENT(1, 2);
        if (!saveStep(1).saved) return 12;
      } else {
        return 13;
      }
    }
    closeWeighingScreen(1);
    return 0;
  } catch (...) {
    return 15;
  }
}

class RestoreStations : public MaintenanceTest {
 protected:
  // The "S/" and "A/" prefixes keep stock and account keys apart and match the keys built in
  // `moved`.
  std::map<std::string, double> balances() {
    std::map<std::string, double> out;
    for (const Row& r : records("STOCK"))
      out["S/" + trim(r.at("CODE").text()) + "/" + trim(r.at("WHOUSE").text())] = r.at("BALANCE").number();
    for (const Row& r : records("APACC")) out["A/" + trim(r.at("CODE").text())] = r.at("BALANCE").number();
    return out;
  }
};

TEST_F(RestoreStations, SavesDuringARestoreKeepTicketsIndexesAndBalancesRight) {
  std::vector<Row> rows;
  for (int i = 1; i <= kBackedUp; ++i) {
    char t[8];
    std::snprintf(t, sizeof t, "%06d", i);
    Row r = weighing(t, makeDate(2024, 2, 1 + i % 28));
    // TMIN alternates, so restored rows do not all share one time-in.
    r["TMIN"] = Value(std::string(i % 2 ? "07:00" : "08:00"));
    rows.push_back(r);
  }
  addRecords("WDATA1", rows);
  // New tickets start above the restored ones, so the restore and the stations never reuse a
  // number.
  ASSERT_TRUE(raiseRunningNumber("TRK01", kBackedUp + 1));
  const DateRange february{makeDate(2024, 2, 1), makeDate(2024, 2, 29)};
  // A back-up under the name "S", then a purge of the same month; the next line confirms the table
  // is empty.
  backupTransactions("S", february);
  purgeTransactions(february, false);
  ASSERT_TRUE(records("WDATA1").empty());
  const auto before = balances();

  // Tables are closed before forking, so each child opens the files itself.
  areas().closeAll();
  // Children block on reading this pipe. Closing both ends in the parent ends their reads
  // together, just as the restore starts.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> pids;
  for (int i = 0; i < kStations; ++i) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(go[1]);
      char c;
      (void)!::read(go[0], &c, 1);
      ::_exit(station(i));
    }
    pids.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);
  const auto steps = restoreTransactions("S");
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "station exit " << WEXITSTATUS(status);
  }
  // The first restore step reports every backed-up row.
  EXPECT_EQ(steps[0].count, static_cast<std::uint64_t>(kBackedUp));

  std::set<std::string> tickets;
  std::map<std::string, double> moved;
  std::size_t saved = 0;
  const std::vector<Row> all = records("WDATA1");
  for (const Row& r : all) {
    tickets.insert(r.at("TICKET").text());
    // February rows are the restored ones; rows dated 1 March or later were saved by the stations.
    if (r.at("DAYIN").dateValue() < makeDate(2024, 3, 1)) continue;  // restored
    ++saved;
    // Only finished weighings (STAT "2") move balances.
    if (r.at("STAT").text() != "2") continue;
    moved["S/" + trim(r.at("PRODUCT").text()) + "/" + trim(r.at("WHOUSE").text())] += r.at("QTY").number();
    // An account moves by DRCR less CLEAR.
    moved["A/" + trim(r.at("COMPANY").text())] += r.at("DRCR").number() - r.at("CLEAR").number();
  }
  EXPECT_EQ(tickets.size(), all.size()) << "every ticket once";
  EXPECT_EQ(saved, static_cast<std::size_t>(kStations * kRounds / 2));
  const auto after = balances();
  for (const auto& [key, v] : after) {
    // A key with no balance before the run counts from zero.
    const double was = before.count(key) ? before.at(key) : 0;
    const double by = moved.count(key) ? moved.at(key) : 0;
    // The tolerance of 0.005 allows for rounding below a cent.
    EXPECT_NEAR(v - was, by, 0.005) << key;
  }
  for (const char* t : {"WDATA1", "STOCK", "APACC"}) EXPECT_EQ(problems(t), "") << t;
}

}  // namespace
}  // namespace wb
