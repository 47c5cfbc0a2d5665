// Several workstations (processes) weighing trucks in and out of the same
// tables at once: tickets stay unique, indexes stay sound, and the
// balances equal the sum of the finished records' effects.

#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>

#include "ledger/balance_rows.h"
#include "ledger/money_compare.h"
#include "ledger/record_guard.h"
#include "shell/core/number_helpers.h"
#include "weigh_driver.h"
#include "weighing/core/screen_tables.h"
#include "weighing_fixture.h"

namespace wb {
namespace {

using namespace weighing_test;

class WeighStations : public WeighingTest {
 protected:
  // Forks `count` children. Each runs `prepare(i)` (opening its tables),
  // then, once all are prepared, `work(i)` at the same moment, and exits
  // with the status of the first that fails (0 when both succeed). Returns
  // when all have ended, having checked the statuses. REQUIRES: no table
  // open (nothing is shared across fork).
  template <class P, class F>
  void atOnce(int count, P&& prepare, F&& work) {
    areas().closeAll();
    int go[2], ready[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(ready), 0);
    std::vector<pid_t> pids;
    for (int i = 0; i < count; ++i) {
      pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        ::close(go[1]);
        ::close(ready[0]);
        int status = prepare(i);
        (void)!::write(ready[1], "x", 1);
        char c;
        (void)!::read(go[0], &c, 1);  // returns when the parent closes its end
        ::_exit(status ? status : work(i));
      }
      pids.push_back(pid);
    }
    ::close(go[0]);
    ::close(ready[1]);
    char c;
    for (int i = 0; i < count; ++i) (void)!::read(ready[0], &c, 1);
    ::close(ready[0]);
    ::close(go[1]);
    for (pid_t pid : pids) {
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << WEXITSTATUS(status);
    }
  }
};

// One workstation's day: trucks of a shared pool of plates arrive and
// leave; a truck another station is finishing at the same moment is
// refused here and cancelled. Exit status 0 when every refusal was the
// expected one.
RecordingPrompter gOwn;

int openStation() {
  try {
    setPrompter(&gOwn);
    return openWeighingScreen(1, 6) ? 0 : 10;
  } catch (...) {
    return 16;
  }
}

int station(int id, int rounds) {
  try {
    RecordingPrompter& own = gOwn;
    for (int r = 0; r < rounds; ++r) {
      const std::string plate = "P-" + std::to_string((r + id) % 3);
      const int step = startStep(1, true, [&] { return std::optional<std::string>(plate); });
      if (step == kStepFirst) {
        Header h;
        h.party = id % 2 ? "F001" : "F002";
        h.product = r % 2 ? "P001" : "P002";
        h.whouse = r % 3 ? "W01" : "W02";
        typeHeader(1, h);
        takeWeight(1, 1, 10000 + 10 * r + id);
        if (!saveStep(1).saved) return 11;
      } else if (step == kStepSecond) {
        takeWeight(1, 2, 4000 + r);
        type(1, "CADJ_W1", Value(10.0 + id), kPosAdjustW1);
        vars().set("CDRCR", Value(XROUND(vars().number("CAMOUNT") / 2, 2)));
        PAYMENT(1, 2);
        if (!saveStep(1).saved) {
          if (own.messages.empty() || own.messages.back().text != th(kMsgChangedElsewhere)) return 12;
          PCANCEL();
        }
      } else {
        return 13;
      }
    }
    for (const auto& m : own.messages)
      if (m.text != th(kAskPrintTicket) && m.text != th(kMsgChangedElsewhere)) return 14;
    closeWeighingScreen(1);
    return 0;
  } catch (...) {
    return 15;
  }
}

TEST_F(WeighStations, WeighingAtOnceKeepsTicketsIndexesAndBalancesRight) {
  constexpr int kStations = 3;
  constexpr int kRounds = 30;
  atOnce(
      kStations, [](int) { return openStation(); }, [](int i) { return station(i, kRounds); });

  std::vector<Row> weighings = records("WDATA1");
  std::set<std::string> tickets;
  std::map<std::string, double> stockWant, accountWant;
  int finished = 0;
  for (const Row& r : weighings) {
    tickets.insert(r.at("TICKET").text());
    const std::string stat = r.at("STAT").text();
    ASSERT_TRUE(stat == "1" || stat == "2");
    if (stat != "2") continue;
    ++finished;
    stockWant[trim(r.at("PRODUCT").text()) + "/" + trim(r.at("WHOUSE").text())] += r.at("QTY").number();
    accountWant[trim(r.at("COMPANY").text())] += r.at("DRCR").number() - r.at("CLEAR").number();
    EXPECT_EQ(r.at("ACCOUNT").text(), moneyZero(r.at("DRCR").number()) ? "1" : " ");
  }
  EXPECT_EQ(tickets.size(), weighings.size()) << "every ticket once";
  EXPECT_EQ(nextNumber("TRK01"), static_cast<double>(weighings.size() + 1)) << "one number per first weighing";
  EXPECT_GT(finished, 0);
  EXPECT_GE(weighings.size(), 5u);

  std::map<std::string, double> stockHave, accountHave;
  for (const Row& r : records("STOCK")) {
    std::string key = trim(r.at("CODE").text()) + "/" + trim(r.at("WHOUSE").text());
    EXPECT_EQ(stockHave.count(key), 0u) << "one row per key: " << key;
    stockHave[key] = r.at("BALANCE").number();
  }
  for (const Row& r : records("APACC")) {
    std::string key = trim(r.at("CODE").text());
    EXPECT_EQ(accountHave.count(key), 0u) << "one row per key: " << key;
    accountHave[key] = r.at("BALANCE").number();
  }
  ASSERT_EQ(stockHave.size(), stockWant.size());
  for (const auto& [k, v] : stockWant) EXPECT_NEAR(stockHave[k], v, 0.005) << k;
  for (const auto& [k, v] : accountWant) EXPECT_NEAR(accountHave[k], v, 0.005) << k;

  for (const char* t : {"WDATA1", "STOCK", "APACC"})
    for (const FileCheck& c : verifyCatalogTable(*findTable(t), resolveFolder(vars().text("CDRV2"))))
      EXPECT_EQ(c.verdict, Verdict::Ok) << c.path << ": " << (c.problems.empty() ? "" : c.problems[0]);
}

// The first use of a product, warehouse or party by several stations at
// the same moment creates its balance row once. The stations collide most
// right after their common start, so the race is run several times over.
TEST_F(WeighStations, BalanceRowsMissingEverywhereAreCreatedOnce) {
  constexpr int kStations = 4;
  constexpr int kKeys = 6;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    createCatalogTable(*findTable("STOCK"), resolveFolder(vars().text("CDRV2")));
    atOnce(
        kStations, [](int) { return openCatalogTable(*findTable("STOCK"), false, "Stock") ? 0 : 10; },
        [](int) {
          try {
            for (int k = 0; k < kKeys; ++k)
              addToBalanceRow("Stock", {{"CODE", "P" + std::to_string(k)}, {"WHOUSE", "W01"}}, {{"BALANCE", 1.5}},
                              true);
            areas().closeAll();
            return 0;
          } catch (...) {
            return 11;
          }
        });
    std::map<std::string, int> rows;
    for (const Row& r : records("STOCK")) {
      ++rows[trim(r.at("CODE").text())];
      EXPECT_EQ(r.at("BALANCE").number(), 1.5 * kStations) << r.at("CODE").text();
    }
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(kKeys));
    for (const auto& [code, n] : rows) EXPECT_EQ(n, 1) << code;
    for (const FileCheck& c : verifyCatalogTable(*findTable("STOCK"), resolveFolder(vars().text("CDRV2"))))
      EXPECT_EQ(c.verdict, Verdict::Ok) << c.path;
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace wb
