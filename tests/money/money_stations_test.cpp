// Several workstations (processes) on the same money tables at once: link
// keys and numbers stay unique, no weighing is settled twice by two
// selection lists, totals equal their live lines, and indexes stay sound.

#include <set>

#include "money_fixture.h"
#include "shell/core/indent.h"
#include "stations.h"

namespace wb {
namespace {

using namespace money_test;

class MoneyStations : public MoneyTest {
 protected:
  template <class F>
  void atOnce(int count, F&& work) {
    money_test::atOnce(
        count, [](int) { return openMoneyScreen(1, 6); }, work);
  }

  void expectIndexesSound(int kind = 1) {
    const MoneyKind& k = moneyKind(kind);
    for (const char* t : {k.documentTable, k.lineTable, k.data1, k.accountTable, "DELLINE"})
      for (const FileCheck& c : verifyCatalogTable(*findTable(t), resolveFolder(vars().text("CDRV2"))))
        EXPECT_EQ(c.verdict, Verdict::Ok) << c.path << ": " << (c.problems.empty() ? "" : c.problems[0]);
  }
};

// Every station's clock stands on the same hundredth (one runs a minute
// behind): each document and line still gets a key of its own.
TEST_F(MoneyStations, DocumentsAndLinesInTheSameSecondGetUniqueKeys) {
  constexpr int kStations = 4, kDocuments = 4, kLines = 3;
  atOnce(kStations, [](int i) {
    const auto at = weighing_test::fixedNow() - std::chrono::minutes(i == 3 ? 1 : 0);
    setIndentClock([at] { return at; });
    for (int d = 0; d < kDocuments; ++d) {
      if (!MNEDIT(1, true)) return 1;
      vars().set("CFARMER", Value("F001"));
      if (!MNSAVE(1)) return 2;
      for (int l = 0; l < kLines; ++l)
        if (!addLine(1, [&] {
              LineValues v;
              v.type = "OTH";
              v.ticket = "S" + std::to_string(i);
              v.date = weighDay();
              v.amount = 10;
              return v;
            }()))
          return 3;
    }
    return 0;
  });
  const std::vector<Row> docs = records("MONEY1"), lines = records("DETAIL1");
  ASSERT_EQ(docs.size(), static_cast<std::size_t>(kStations * kDocuments));
  ASSERT_EQ(lines.size(), docs.size() * kLines);
  std::set<std::string> keys, tickets;
  for (const Row& d : docs) {
    EXPECT_TRUE(keys.insert(d.at("INDENT").text()).second) << d.at("INDENT").text();
    EXPECT_TRUE(tickets.insert(d.at("TICKET").text()).second) << d.at("TICKET").text();
    EXPECT_EQ(d.at("AMOUNT").number(), 10 * kLines);
  }
  for (const Row& l : lines) {
    EXPECT_TRUE(keys.insert(l.at("RECORD").text()).second) << "line key " << l.at("RECORD").text();
    EXPECT_EQ(std::count_if(docs.begin(), docs.end(),
                            [&](const Row& d) { return d.at("INDENT").text() == l.at("INDENT").text(); }),
              1);
  }
  expectIndexesSound();
}

// Stations select the same open weighings into documents of their own at
// once, then delete and undelete them: each weighing is settled once.
TEST_F(MoneyStations, SelectionsAtOnceSettleEachWeighingOnce) {
  constexpr int kWeighings = 12;
  std::vector<Row> open;
  double total = 0;
  for (int i = 1; i <= kWeighings; ++i) {
    char ticket[8];
    std::snprintf(ticket, sizeof ticket, "%06d", i);
    open.push_back(weighing(ticket, "F001", 100.0 * i, 100.0 * i));
    total += 100.0 * i;
  }
  addRecords("WDATA1", open);
  addRecords("APACC", {{{"CODE", Value("F001")}, {"BALANCE", Value(total)}}});
  atOnce(3, [](int i) {
    vars().set("CUSER", Value("CLERK" + std::to_string(i)));  // the selection's work table is the user's
    if (!MNEDIT(1, true)) return 1;
    vars().set("CFARMER", Value("F001"));
    if (!MNSAVE(1)) return 2;
    if (!openSelection(1)) return 3;
    MNFILLCHK(4);
    applySelection(1);
    closeSelection();
    MNDISP(1);
    const double amount = vars().number("CAMOUNT");
    if (!MNEDIT(1, false)) return 4;
    vars().set("CCASH", Value(amount));
    if (!MNSAVE(1)) return 5;
    if (i == 0) {
      // Delete and undelete: the undelete may be refused when another
      // station took the weighings meanwhile; the ledger holds either way.
      deleteDocument(1);
      MNDISP(1);
      deleteDocument(1);
    }
    return 0;
  });
  expectLedgerSound(0, 0);
  for (const Row& w : records("WDATA1")) EXPECT_LE(w.at("CLEAR").number(), w.at("DRCR").number() + 0.005);
  expectIndexesSound();
}

}  // namespace
}  // namespace wb
