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
#include "weighing/core/orders.h"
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

// The save button as the operator presses it: again while the save is
// refused because another station kept a record it needed (it was undone).
bool saveAgainWhileInUse(int kind) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (saveStep(kind).saved) return true;
    if (gOwn.messages.empty() || gOwn.messages.back().text != th(kMsgInUseElsewhere)) return false;
  }
  return false;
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
        if (!saveAgainWhileInUse(1)) return 11;
      } else if (step == kStepSecond) {
        takeWeight(1, 2, 4000 + r);
        type(1, "CADJ_W1", Value(10.0 + id), kPosAdjustW1);
        vars().set("CDRCR", Value(XROUND(vars().number("CAMOUNT") / 2, 2)));
        PAYMENT(1, 2);
        if (!saveAgainWhileInUse(1)) {
          if (own.messages.empty() || own.messages.back().text != th(kMsgChangedElsewhere)) return 12;
          PCANCEL();
        }
      } else {
        return 13;
      }
    }
    for (const auto& m : own.messages)
      if (m.text != th(kAskPrintTicket) && m.text != th(kMsgChangedElsewhere) && m.text != th(kMsgInUseElsewhere))
        return 14;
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

// A station of kind 3, 4 or 5: its own trucks in and out, sales and
// returns in against the two shared orders, part of each amount on account.
int otherKindStation(int kind, int id, int rounds) {
  try {
    for (int r = 0; r < rounds; ++r) {
      const std::string plate = "K" + std::to_string(id) + "-" + std::to_string(r % 2);
      const int step = startStep(kind, true, [&] { return std::optional<std::string>(plate); });
      if (step == kStepFirst) {
        Header h;
        h.party = "C001";
        typeHeader(kind, h);
        if (kind != 5) {
          vars().set("CREMARK4", std::string((r / 4) % 2 ? "PO-2" : "PO-1"));
          if (!POPORDER(nullptr)) return 21;
          TRPROCSAY(1, kPosHeader);
        }
        takeWeight(kind, 1, kind == 3 ? 4000 + r : 9000 + 10 * r + id);
        if (!saveAgainWhileInUse(kind)) return 22;
      } else if (step == kStepSecond) {
        takeWeight(kind, 2, kind == 3 ? 9000 + 10 * r + id : 4000 + r);
        if (kind == 5) type(5, "CAMOUNT", Value(100.0 + r), kPosWeightOut);
        vars().set("CDRCR", Value(XROUND(vars().number("CAMOUNT") / 2, 2)));
        PAYMENT(kind == 5 ? 2 : 1, 2);
        if (!saveAgainWhileInUse(kind)) return 23;
      } else {
        return 24;
      }
    }
    closeWeighingScreen(kind);
    return 0;
  } catch (...) {
    return 25;
  }
}

TEST_F(WeighStations, SalesReturnsAndHiresOnTheSameOrdersAtOnce) {
  vars().set("CORCTRL", "1");
  const auto order = [](const char* code) -> Row {
    return {{"COMPANY", Value("C001")}, {"PRODUCT", Value("P001")}, {"CODE", Value(code)},
            {"PRICE", Value(8.5)},      {"ORWEIGHT", Value(1e6)},   {"ORAMOUNT", Value(8.5e6)},
            {"WEIGHT", Value(1000.0)},  {"AMOUNT", Value(8500.0)}};
  };
  addRecords("ORACC", {order("PO-1"), order("PO-2")});
  constexpr int kKinds[] = {3, 3, 4, 5};
  constexpr int kRounds = 16;
  atOnce(
      4,
      [&](int i) {
        try {
          setPrompter(&gOwn);
          return openWeighingScreen(kKinds[i], 6) ? 0 : 10;
        } catch (...) {
          return 16;
        }
      },
      [&](int i) { return otherKindStation(kKinds[i], i, kRounds); });

  std::map<std::string, std::pair<double, double>> ordersWant = {{"PO-1", {1000, 8500}}, {"PO-2", {1000, 8500}}};
  double stockWant = 0, accountWant = 0;
  for (int kind : {3, 4, 5}) {
    SCOPED_TRACE(kind);
    const std::vector<Row> weighings = records(weighingKind(kind).table);
    std::set<std::string> tickets;
    for (const Row& r : weighings) {
      tickets.insert(r.at("TICKET").text());
      if (r.at("STAT").text() != "2") continue;
      const double sign = kind == 4 ? -1 : 1;
      accountWant += sign * (r.at("DRCR").number() - r.at("CLEAR").number());
      if (kind == 5) continue;
      stockWant -= sign * r.at("QTY").number();
      auto& o = ordersWant[trim(r.at("REMARK4").text())];
      o.first += sign * r.at("QTY").number();
      o.second += sign * r.at("AMOUNT").number();
    }
    EXPECT_EQ(tickets.size(), weighings.size()) << "every ticket once";
    EXPECT_EQ(nextNumber(weighingKind(kind).code), static_cast<double>(weighings.size() + 1));
    EXPECT_EQ(weighings.size(), kind == 3 ? 16u : 8u);  // a new truck every other round
  }
  for (const Row& r : records("ORACC")) {
    const auto& want = ordersWant.at(trim(r.at("CODE").text()));
    EXPECT_NEAR(r.at("WEIGHT").number(), want.first, 0.005) << r.at("CODE").text();
    EXPECT_NEAR(r.at("AMOUNT").number(), want.second, 0.005) << r.at("CODE").text();
  }
  EXPECT_NEAR(stock("P001", "W01"), stockWant, 0.005);
  EXPECT_NEAR(account("ARACC", "C001"), accountWant, 0.005);
  for (const char* t : {"WDATA3", "WDATA4", "WDATA5", "ORACC", "STOCK", "ARACC"})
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
