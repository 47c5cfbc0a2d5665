// The balance and order editors without their windows: what a save writes
// and refuses, and what happens when other workstations (processes) post
// sales, add the same key or re-key a row at the same time.

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "ledger/balance_rows.h"
#include "ledger/record_guard.h"
#include "money/balance_editors.h"
#include "money_fixture.h"
#include "weighing/core/orders.h"
#include "weighing/core/screen_tables.h"
#include "weighing/core/weigh_driver.h"

namespace wb {
namespace {

using namespace money_test;
using weighing_test::Row;

RecordingPrompter gOwn;

Row stockRow(const char* code, const char* whouse, double balance) {
  return {{"CODE", Value(code)}, {"WHOUSE", Value(whouse)}, {"BALANCE", Value(balance)}};
}

Row orderRow(const char* code, const char* company, const char* product, double price, double weight = 2370) {
  return {{"CODE", Value(code)},
          {"COMPANY", Value(company)},
          {"PRODUCT", Value(product)},
          {"DATE", Value::date(weighDay())},
          {"PRICE", Value(price)},
          {"ORWEIGHT", Value(100000.0)},
          {"ORAMOUNT", Value(100000 * price)},
          {"WEIGHT", Value(weight)},
          {"AMOUNT", Value(weight * 8.5)}};
}

void set(const char* field, const Value& v) { vars().set(balanceBuffer(field), v); }

class BalanceEditors : public MoneyTest {
 protected:
  // The records of `file` whose CODE (and WHOUSE, when given) are these.
  std::vector<Row> rowsOf(const char* file, const std::string& code, const std::string& whouse = "*") {
    std::vector<Row> out;
    for (const Row& r : records(file))
      if (trim(r.at("CODE").text()) == code && (whouse == "*" || trim(r.at("WHOUSE").text()) == whouse))
        out.push_back(r);
    return out;
  }
  Row only(const char* file, const std::string& code, const std::string& whouse = "*") {
    std::vector<Row> r = rowsOf(file, code, whouse);
    EXPECT_EQ(r.size(), 1u) << file << " " << code << " " << whouse;
    return r.empty() ? Row{} : r[0];
  }
  // Puts "Status" on the record of `code` (a linear walk: the order of
  // the table's index does not matter here).
  static void goToCode(const std::string& code, const std::string& whouse) {
    WorkArea& a = balanceArea(kStatusAlias);
    for (a.goTop(); !a.eof(); a.skip(1))
      if (trim(a.field("CODE").text()) == code && trim(a.field("WHOUSE").text()) == whouse) return;
    FAIL() << "no record " << code;
  }
  bool said(const char* text, const char* title) const {
    for (const auto& m : MoneyTest::said.messages)
      if (m.text == th(text) && m.title == th(title)) return true;
    return false;
  }

  // Runs `work(i)` in `count` child processes at the same moment (each
  // after `prepare(i)`) and returns their exit statuses. REQUIRES: no table
  // open.
  std::vector<int> atOnce(int count, const std::function<int(int)>& prepare, const std::function<int(int)>& work) {
    areas().closeAll();
    int go[2], ready[2];
    EXPECT_EQ(::pipe(go), 0);
    EXPECT_EQ(::pipe(ready), 0);
    std::vector<pid_t> pids;
    for (int i = 0; i < count; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(go[1]);
        ::close(ready[0]);
        int status = 0;
        try {
          setPrompter(&gOwn);
          status = prepare(i);
        } catch (...) {
          status = 90;
        }
        (void)!::write(ready[1], "x", 1);
        char c;
        (void)!::read(go[0], &c, 1);
        if (status == 0) {
          try {
            status = work(i);
          } catch (...) {
            status = 91;
          }
        }
        ::_exit(status);
      }
      pids.push_back(pid);
    }
    ::close(go[0]);
    ::close(ready[1]);
    char c;
    for (int i = 0; i < count; ++i) (void)!::read(ready[0], &c, 1);
    ::close(ready[0]);
    ::close(go[1]);
    std::vector<int> statuses;
    for (pid_t pid : pids) {
      int status = 0;
      EXPECT_EQ(::waitpid(pid, &status, 0), pid);
      statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
    }
    return statuses;
  }

  // Another workstation: runs `work` in a child process to its end.
  void elsewhere(const std::function<int()>& work) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 0;
      try {
        setPrompter(&gOwn);
        status = work();
      } catch (...) {
        status = 91;
      }
      ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "killed";
    ASSERT_EQ(WEXITSTATUS(status), 0);
  }

  void expectIndexSound(const char* file) {
    for (const FileCheck& c : verifyCatalogTable(*findTable(file), resolveFolder(vars().text("CDRV2"))))
      EXPECT_EQ(c.verdict, Verdict::Ok) << c.path << ": " << (c.problems.empty() ? "" : c.problems[0]);
  }
};

// A sale of C001's truck `truck` of P001 from W01 weighed 1,000 in and
// 8,630 out: 7,630 kg, 64,855.00, on order `order` ("" for none). 0 when
// it was saved.
int sell(const std::string& truck, const char* order = "") {
  using namespace weighing_test;
  const PlateAsker plate = [truck] { return std::optional<std::string>(truck); };
  if (!openWeighingScreen(3, 6)) return 30;
  if (startStep(3, true, plate) != kStepFirst) return 31;
  typeHeader(3, {"C001", "P001", "W01", "KG"});
  if (*order) {
    vars().set("CREMARK4", std::string(order));
    if (!POPORDER(nullptr)) return 32;
    TRPROCSAY(3, kPosHeader);
  }
  takeWeight(3, 1, 1000);
  if (!saveStep(3).saved) return 33;
  if (startStep(3, true, plate) != kStepSecond) return 34;
  takeWeight(3, 2, 8630);
  if (!saveStep(3).saved) return 35;
  closeWeighingScreen(3);
  return 0;
}

// ---- one workstation ------------------------------------------------------------

TEST_F(BalanceEditors, TheCasesOfTheEditors) {
  addRecords("STOCK", {stockRow("P001", "W01", 100), stockRow("P002", "W01", 200)});
  addRecords("ORACC", {orderRow("PO-1", "C001", "P001", 8.5)});

  // A stock row may be saved without a warehouse.
  ASSERT_TRUE(openBalanceScreen(1));
  BalanceEdit add;
  ASSERT_TRUE(add.begin(1, true));
  set("CODE", Value("P001"));
  set("BALANCE", Value(-12.5));
  EXPECT_EQ(add.save(), BalanceEdit::Outcome::Saved);
  EXPECT_EQ(only("STOCK", "P001", "").at("BALANCE").number(), -12.5);
  EXPECT_EQ(trim(balanceArea(kStatusAlias).field("CODE").text()), "P001") << "the new row is current";

  // Only the product changed, to a product + warehouse that exists:
  // refused at the save, nothing written.
  goToCode("P001", "W01");
  BalanceEdit rekey;
  ASSERT_TRUE(rekey.begin(1, false));
  set("CODE", Value("P002"));
  set("BALANCE", Value(1.0));
  MoneyTest::said.messages.clear();
  EXPECT_EQ(rekey.save(), BalanceEdit::Outcome::Duplicate);
  EXPECT_TRUE(said(kMsgKeyTaken, kTitleKeyTaken)) << messages();
  EXPECT_EQ(only("STOCK", "P001", "W01").at("BALANCE").number(), 100);
  EXPECT_EQ(only("STOCK", "P002", "W01").at("BALANCE").number(), 200);
  EXPECT_EQ(balanceArea(kStatusAlias).field("WHOUSE").text().substr(0, 3), "W01") << "back on the row edited";

  // An unknown product is for the picker; an empty code says so.
  const struct {
    const char* code;
    BalanceEdit::Outcome outcome;
  } codes[] = {{"P999", BalanceEdit::Outcome::UnknownCode}, {"", BalanceEdit::Outcome::Incomplete}};
  for (const auto& c : codes) {
    BalanceEdit e;
    ASSERT_TRUE(e.begin(1, true));
    set("CODE", Value(c.code));
    MoneyTest::said.messages.clear();
    EXPECT_EQ(e.save(), c.outcome) << c.code;
    EXPECT_EQ(said(kMsgBalanceIncomplete, kTitleSave), !*c.code);
  }
  EXPECT_EQ(records("STOCK").size(), 3u);

  // Orders: one order number for two customers is refused on leaving the
  // field and at the save; an empty date becomes today.
  ASSERT_TRUE(openBalanceScreen(4));
  BalanceEdit order;
  ASSERT_TRUE(order.begin(4, true));
  EXPECT_EQ(vars().get(balanceBuffer("DATE")).dateValue(), makeDate(2024, 3, 5));
  set("CODE", Value("PO-1"));
  set("COMPANY", Value("C002"));
  set("PRODUCT", Value("P002"));
  MoneyTest::said.messages.clear();
  EXPECT_FALSE(order.keyFree());
  EXPECT_TRUE(said(kMsgKeyTaken, kTitleKeyTaken));
  EXPECT_EQ(order.save(), BalanceEdit::Outcome::Duplicate);
  set("COMPANY", Value(""));
  set("CODE", Value("PO-2"));
  EXPECT_TRUE(order.keyFree());
  EXPECT_EQ(order.save(), BalanceEdit::Outcome::UnknownCode);
  EXPECT_EQ(order.unknownField(), "COMPANY");
  set("COMPANY", Value("C002"));
  EXPECT_EQ(order.save(), BalanceEdit::Outcome::Saved);
  EXPECT_EQ(only("ORACC", "PO-2").at("DATE").dateValue(), makeDate(2024, 3, 5));
  EXPECT_EQ(only("ORACC", "PO-2").at("COMPANY").text().substr(0, 4), "C002");
}

TEST_F(BalanceEditors, EditingAnEmptyTableSaysSo) {
  for (int n = 1; n <= kBalanceScreenCount; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(openBalanceScreen(n));
    MoneyTest::said.messages.clear();
    BalanceEdit e;
    EXPECT_FALSE(e.begin(n, false));
    EXPECT_TRUE(said(kMsgNoBalanceData, kTitleEditBalance));
  }
}

TEST_F(BalanceEditors, OrderNumbersAreUniqueOverTheWholeTableMarkedOnesIncluded) {
  Row marked = orderRow("po-7", "C002", "P002", 9);
  marked["*DELETED"] = Value(true);
  addRecords("ORACC", {orderRow("PO-1", "C001", "P001", 8.5), marked});
  ASSERT_TRUE(openBalanceScreen(4));
  const std::uint32_t first = 1;
  EXPECT_TRUE(orderNumberTaken("PO-1", 0));
  EXPECT_FALSE(orderNumberTaken("PO-1", first)) << "its own record";
  EXPECT_TRUE(orderNumberTaken("PO-7", 0)) << "upper-cased, marked";
  EXPECT_FALSE(orderNumberTaken("PO-", 0)) << "the whole width";
  EXPECT_FALSE(orderNumberTaken("PO-1XXXXXXXXXXX", 0)) << "wider than the field";
}

// The editor writes only what the operator typed, over the record as it is
// now; a typed field or the key changed meanwhile refuses the save.
TEST_F(BalanceEditors, ASaveWritesOnlyWhatWasTypedAndNeverOverAnotherWrite) {
  Row o = orderRow("PO-1", "C001", "P001", 8.505);
  addRecords("ORACC", {o});
  const struct {
    const char* typed;  // field the operator changes
    const char* other;  // field another workstation changes meanwhile
    bool refused;
  } cases[] = {
      {"ORWEIGHT", "WEIGHT", false},                           // both kept; the price's third decimal too
      {"WEIGHT", "WEIGHT", true},    {"PRICE", "CODE", true},  // the key
      {"PRICE", "*DELETED", true},                             // the mark
      {"ORWEIGHT", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " / " + (c.other ? c.other : "-"));
    areas().closeAll();
    createCatalogTable(*findTable("ORACC"), resolveFolder(vars().text("CDRV2")));
    addRecords("ORACC", {o});
    ASSERT_TRUE(openBalanceScreen(4));
    BalanceEdit e;
    ASSERT_TRUE(e.begin(4, false));
    set(c.typed, Value(5000.0));
    if (c.other) {
      const Value v = std::string(c.other) == "CODE"       ? Value("PO-9")
                      : std::string(c.other) == "*DELETED" ? Value(true)
                                                           : Value(3000.0);
      changeElsewhere("ORACC", 1, c.other, v);
    }
    MoneyTest::said.messages.clear();
    const BalanceEdit::Outcome out = e.save();
    EXPECT_EQ(out, c.refused ? BalanceEdit::Outcome::ChangedElsewhere : BalanceEdit::Outcome::Saved);
    EXPECT_EQ(said(kMsgChangedElsewhere, kTitleSave), c.refused);
    const Row r = records("ORACC").at(0);
    EXPECT_EQ(r.at(c.typed).number() == 5000.0, !c.refused);
    if (c.other && std::string(c.other) == "WEIGHT") {
      EXPECT_EQ(r.at("WEIGHT").number(), 3000.0) << "the other write stays";
    }
    if (std::string(c.typed) != "PRICE") {
      EXPECT_EQ(r.at("PRICE").number(), 8.505) << "never typed";
    }
  }
}

// A row an editor re-keys is no longer the row of its old key: a change
// that found it before and locks it after goes to a row of the old key.
TEST_F(BalanceEditors, ABalanceChangeFollowsTheKeyNotTheRecord) {
  addRecords("STOCK", {stockRow("P001", "W01", 100)});
  ASSERT_TRUE(openBalanceScreen(1));
  BalanceEdit e;
  ASSERT_TRUE(e.begin(1, false));
  set("WHOUSE", Value("W02"));
  ASSERT_EQ(e.save(), BalanceEdit::Outcome::Saved);
  areas().select(0);
  ASSERT_TRUE(openCatalogTable(*findTable("STOCK"), false, "Stock"));
  EXPECT_TRUE(addToBalanceRow("Stock", {{"CODE", "P001"}, {"WHOUSE", "W01"}}, {{"BALANCE", -7630}}, true));
  EXPECT_EQ(only("STOCK", "P001", "W01").at("BALANCE").number(), -7630);
  EXPECT_EQ(only("STOCK", "P001", "W02").at("BALANCE").number(), 100);

  // A row changed behind its index (a program that did not keep it): the
  // change still ends, on the row the index names.
  changeElsewhere("STOCK", 2, "WHOUSE", Value("W09"));
  EXPECT_TRUE(addToBalanceRow("Stock", {{"CODE", "P001"}, {"WHOUSE", "W01"}}, {{"BALANCE", 1}}, true));
  EXPECT_EQ(only("STOCK", "P001", "W09").at("BALANCE").number(), -7629);
}

// ---- other workstations at the same time -----------------------------------------

TEST_F(BalanceEditors, ABalanceTypedOverASaleMadeMeanwhileIsRefused) {
  addRecords("STOCK", {stockRow("P001", "W01", 10000)});
  ASSERT_TRUE(openBalanceScreen(1));
  BalanceEdit e;
  ASSERT_TRUE(e.begin(1, false));
  set("BALANCE", Value(5000.0));
  elsewhere([] { return sell("S-1"); });
  MoneyTest::said.messages.clear();
  EXPECT_EQ(e.save(), BalanceEdit::Outcome::ChangedElsewhere);
  EXPECT_TRUE(said(kMsgChangedElsewhere, kTitleSave));
  EXPECT_EQ(only("STOCK", "P001", "W01").at("BALANCE").number(), 10000 - 7630);
}

TEST_F(BalanceEditors, APriceEditedWhileASaleIsDeliveredKeepsTheSale) {
  vars().set("CORCTRL", "1");
  addRecords("ORACC", {orderRow("PO-100", "C001", "P001", 8.5)});
  ASSERT_TRUE(openBalanceScreen(4));
  BalanceEdit e;
  ASSERT_TRUE(e.begin(4, false));
  set("PRICE", Value(9.25));
  elsewhere([] { return sell("S-1", "PO-100"); });
  EXPECT_EQ(e.save(), BalanceEdit::Outcome::Saved) << messages();
  const Row r = only("ORACC", "PO-100");
  EXPECT_EQ(r.at("PRICE").number(), 9.25);
  EXPECT_NEAR(r.at("WEIGHT").number(), 2370 + 7630, 0.005);
  EXPECT_NEAR(r.at("AMOUNT").number(), 2370 * 8.5 + 64855, 0.005);
}

// Two workstations add the same key at the same moment: one row, and the
// other is told. Run several times over: they collide most at the start.
TEST_F(BalanceEditors, TwoAddingOneKeyAtOnceMakeOneRow) {
  const struct {
    int screen;
    const char* file;
    const char* code;
    const char* other;  // a second field the add needs
    const char* value;
  } cases[] = {{1, "STOCK", "P002", "WHOUSE", "W02"},
               {2, "APACC", "F002", nullptr, nullptr},
               {4, "ORACC", "PO-5", "COMPANY", "C001"}};
  for (const auto& c : cases) {
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(std::string(c.file) + " round " + std::to_string(round));
      createCatalogTable(*findTable(c.file), resolveFolder(vars().text("CDRV2")));
      const std::vector<int> statuses = atOnce(
          2, [&](int) { return openBalanceScreen(c.screen) ? 0 : 10; },
          [&](int i) {
            BalanceEdit e;
            if (!e.begin(c.screen, true)) return 11;
            set("CODE", Value(c.code));
            if (c.other) set(c.other, Value(c.value));
            if (c.screen == 4) set("PRODUCT", Value(i ? "P001" : "P002"));
            set("BALANCE", Value(1.0));
            switch (e.save()) {
              case BalanceEdit::Outcome::Saved: return 0;
              case BalanceEdit::Outcome::Duplicate:
                return gOwn.messages.size() == 1 && gOwn.messages[0].text == th(kMsgKeyTaken) ? 1 : 12;
              default: return 13;
            }
          });
      EXPECT_EQ(std::multiset<int>(statuses.begin(), statuses.end()), (std::multiset<int>{0, 1}));
      EXPECT_EQ(rowsOf(c.file, c.code).size(), 1u);
      expectIndexSound(c.file);
      if (HasFailure()) return;
    }
  }
}

// An editor's add and a sale's balance update create the same stock row
// at once: one row, holding the sale whoever came first.
TEST_F(BalanceEditors, AnAddRacingABalanceUpdateMakesOneRow) {
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    createCatalogTable(*findTable("STOCK"), resolveFolder(vars().text("CDRV2")));
    const std::vector<int> statuses = atOnce(
        2,
        [](int i) {
          if (i == 0) return openBalanceScreen(1) ? 0 : 10;
          return openCatalogTable(*findTable("STOCK"), false, "Stock") ? 0 : 10;
        },
        [](int i) {
          if (i == 1)
            return addToBalanceRow("Stock", {{"CODE", "P001"}, {"WHOUSE", "W01"}}, {{"BALANCE", -7630}}, true) ? 0 : 20;
          BalanceEdit e;
          if (!e.begin(1, true)) return 11;
          set("CODE", Value("P001"));
          set("WHOUSE", Value("W01"));
          set("BALANCE", Value(500.0));
          const BalanceEdit::Outcome out = e.save();
          return out == BalanceEdit::Outcome::Saved || out == BalanceEdit::Outcome::Duplicate ? 0 : 12;
        });
    EXPECT_EQ(statuses, (std::vector<int>{0, 0}));
    const std::vector<Row> rows = rowsOf("STOCK", "P001", "W01");
    ASSERT_EQ(rows.size(), 1u);
    const double b = rows[0].at("BALANCE").number();
    EXPECT_TRUE(b == -7630 || b == 500 - 7630) << b;
    expectIndexSound("STOCK");
  }
}

// A stock row re-keyed while sales post to its old key: what is posted
// after the re-key lands on a row of the old key, never on the re-keyed row,
// and nothing is lost.
TEST_F(BalanceEditors, SalesPostedWhileTheirRowIsReKeyedLandOnTheOldKey) {
  constexpr int kAfter = 100;  // posts after the re-key is known to be done
  addRecords("STOCK", {stockRow("P001", "W01", 0)});
  int posting[2], rekeyed[2], counts[2];
  ASSERT_EQ(::pipe(posting), 0);
  ASSERT_EQ(::pipe(rekeyed), 0);
  ASSERT_EQ(::pipe(counts), 0);
  const std::vector<int> statuses = atOnce(
      2,
      [](int i) {
        if (i == 0) return openBalanceScreen(1) ? 0 : 10;
        return openCatalogTable(*findTable("STOCK"), false, "Stock") ? 0 : 10;
      },
      [&](int i) {
        if (i == 1) {
          // Posts until the editor's save is done, then kAfter more.
          double posts = 0;
          int after = -1;
          while (after < kAfter) {
            if (!addToBalanceRow("Stock", {{"CODE", "P001"}, {"WHOUSE", "W01"}}, {{"BALANCE", 1}}, true)) return 20;
            if (++posts == 20) (void)!::write(posting[1], "x", 1);
            pollfd done{rekeyed[0], POLLIN, 0};
            if (after >= 0)
              ++after;
            else if (::poll(&done, 1, 0) == 1)
              after = 0;
          }
          (void)!::write(counts[1], &posts, sizeof posts);
          return 0;
        }
        char c;
        (void)!::read(posting[0], &c, 1);
        BalanceEdit e;
        if (!e.begin(1, false)) return 11;
        set("WHOUSE", Value("W02"));
        if (e.save() != BalanceEdit::Outcome::Saved) return 12;
        // The re-keyed row as the save left it.
        WorkArea& a = balanceArea(kStatusAlias);
        a.skip(0);
        const double atReKey = a.field("BALANCE").number();
        (void)!::write(counts[1], &atReKey, sizeof atReKey);
        (void)!::write(rekeyed[1], "x", 1);
        return 0;
      });
  for (int fd : {posting[0], posting[1], rekeyed[0], rekeyed[1], counts[1]}) ::close(fd);
  EXPECT_EQ(statuses, (std::vector<int>{0, 0}));
  // The editor writes first (the poster goes on after it).
  double atReKey = -1, posts = -1;
  ASSERT_EQ(::read(counts[0], &atReKey, sizeof atReKey), static_cast<ssize_t>(sizeof atReKey));
  ASSERT_EQ(::read(counts[0], &posts, sizeof posts), static_cast<ssize_t>(sizeof posts));
  ::close(counts[0]);
  const double w01 = only("STOCK", "P001", "W01").at("BALANCE").number();
  const double w02 = only("STOCK", "P001", "W02").at("BALANCE").number();
  EXPECT_EQ(w02, atReKey);
  EXPECT_EQ(w01 + w02, posts);
  EXPECT_GE(w01, kAfter);
  expectIndexSound("STOCK");
}

// Stations finish sales on one order while another keeps editing its
// price: the delivered totals are the sum of the sales.
TEST_F(BalanceEditors, SalesOnAnOrderWhosePriceIsEditedAddUp) {
  vars().set("CORCTRL", "1");
  addRecords("ORACC", {orderRow("PO-100", "C001", "P001", 8.5, 0)});
  constexpr int kSellers = 3, kSales = 3;
  const std::vector<int> statuses = atOnce(
      kSellers + 1, [](int i) { return i == 0 ? (openBalanceScreen(4) ? 0 : 10) : 0; },
      [](int i) {
        if (i == 0) {
          for (int k = 0; k < 40; ++k) {
            BalanceEdit e;
            if (!e.begin(4, false)) return 11;
            set("PRICE", Value(8.5 + 0.01 * (k % 7 + 1)));
            if (e.save() != BalanceEdit::Outcome::Saved) return 12;
          }
          return 0;
        }
        for (int s = 0; s < kSales; ++s)
          if (int r = sell("T" + std::to_string(i) + "-" + std::to_string(s), "PO-100")) return r;
        return 0;
      });
  EXPECT_EQ(statuses, std::vector<int>(kSellers + 1, 0));
  double weight = 0, amount = 0;
  for (const Row& w : records("WDATA3"))
    if (w.at("STAT").text() == "2" && trim(w.at("REMARK4").text()) == "PO-100") {
      weight += w.at("QTY").number();
      amount += w.at("AMOUNT").number();
    }
  EXPECT_EQ(weight, 7630.0 * kSellers * kSales);
  const Row r = only("ORACC", "PO-100");
  EXPECT_NEAR(r.at("WEIGHT").number(), weight, 0.005);
  EXPECT_NEAR(r.at("AMOUNT").number(), amount, 0.005);
  expectIndexSound("ORACC");
}

}  // namespace
}  // namespace wb
