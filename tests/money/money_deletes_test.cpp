// Deleting and undeleting documents, lines and the weighings they settle,
// in every order: each step is refused or leaves every CLEAR equal to its
// live lines and the party's balances equal to the live records' effects.

#include <algorithm>

#include "ledger/record_delete.h"
#include "ledger/record_guard.h"
#include "money_fixture.h"
#include "weighing/core/screen_tables.h"

namespace wb {
namespace {

using namespace money_test;

class MoneyDeletes : public MoneyTest {
 protected:
  // Toggles the deletion mark of weighing record 1 from its own screen.
  void toggleWeighing() {
    areas().closeAll();
    ASSERT_TRUE(openWeighingScreen(1, 6));
    areas().find("wdata")->goTo(1);
    said.answers = {true};
    PDELETE("TRK01");
    closeWeighingScreen(1);
    ASSERT_TRUE(openMoneyScreen(1, 6));
    areas().find("wdata")->goTo(1);
    MNDISP(1);
  }
  // Toggles line `recno` of the current document.
  void toggleLine(std::uint32_t recno) {
    areas().find("Detail")->goTo(recno);
    said.answers = {true};
    MNDTDELE("MON_1");
    MNDISP(1, true);
  }
  void toggleDocument() {
    said.answers = {true};
    deleteDocument(1);
    MNDISP(1);
  }
};

TEST_F(MoneyDeletes, UndeleteRevivesOnlyTheLinesTheDeleteMarked) {
  open();
  newDocument("F001");
  ASSERT_TRUE(addLine(1, line("OTH", "A", 100)));
  ASSERT_TRUE(addLine(1, line("OTH", "B", 200)));
  toggleLine(2);
  ASSERT_EQ(records("DELLINE").size(), 1u);
  toggleDocument();
  EXPECT_TRUE(find("MONEY1", "000001").at("*DELETED").logical());
  EXPECT_EQ(find("MONEY1", "000001").at("AMOUNT").number(), 0);
  toggleDocument();
  const std::vector<Row> lines = records("DETAIL1");
  EXPECT_FALSE(lines[0].at("*DELETED").logical());
  EXPECT_TRUE(lines[1].at("*DELETED").logical()) << "marked on its own, it stays marked";
  EXPECT_EQ(find("MONEY1", "000001").at("AMOUNT").number(), 100);

  // Unmarking takes the line off the list again.
  toggleLine(2);
  EXPECT_FALSE(records("DETAIL1")[1].at("*DELETED").logical());
  toggleDocument();
  toggleDocument();
  EXPECT_EQ(find("MONEY1", "000001").at("AMOUNT").number(), 300);
}

TEST_F(MoneyDeletes, UndeleteIsAllOrNothing) {
  addRecords("WDATA1", {weighing("000001", "F001", 1000, 1000), weighing("000002", "F001", 500, 500)});
  addRecords("APACC", {{{"CODE", Value("F001")}, {"BALANCE", Value(1500.0)}}});
  open();
  newDocument("F001");
  ASSERT_TRUE(addLine(1, line("REC", "000001", 1000)));
  ASSERT_TRUE(addLine(1, line("REC", "000002", 500)));
  MNDISP(1);
  ASSERT_TRUE(settle(1500, 0, 0));
  toggleDocument();
  EXPECT_EQ(clear("000001"), 0);
  EXPECT_EQ(clear("000002"), 0);
  EXPECT_EQ(party("BALANCE"), 1500);

  newDocument("F001");
  ASSERT_TRUE(addLine(1, line("REC", "000002", 500)));
  areas().find("wdata")->goTo(1);
  MNDISP(1);
  said.messages.clear();
  toggleDocument();
  ASSERT_EQ(said.messages.size(), 2u) << "the question, the refusal: " << messages();
  EXPECT_EQ(said.messages[1].text, th(kMsgUndeleteRefused) + "000002");
  EXPECT_EQ(said.messages[1].title, th(kTitleNotAllowed));
  EXPECT_TRUE(find("MONEY1", "000001").at("*DELETED").logical());
  EXPECT_EQ(clear("000001"), 0) << "nothing revived";
  EXPECT_EQ(clear("000002"), 500);
  expectLedgerSound(0, 0);
}

// Weighing W settled by line L of document D (with an "OTH" line besides):
// the six deletes and undeletes in every order in which each undelete
// follows its delete.
TEST_F(MoneyDeletes, EveryOrderKeepsTheLedgerSound) {
  enum Event { kDelW, kUndelW, kDelL, kUndelL, kDelD, kUndelD };
  std::vector<int> events = {kDelW, kUndelW, kDelL, kUndelL, kDelD, kUndelD};
  std::sort(events.begin(), events.end());
  int orders = 0;
  do {
    const auto at = [&](int e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
    if (at(kUndelW) < at(kDelW) || at(kUndelL) < at(kDelL) || at(kUndelD) < at(kDelD)) continue;
    ++orders;
    std::string trace;
    for (int e : events) trace += "WwLlDd"[e];
    SCOPED_TRACE(trace);

    areas().closeAll();
    for (const char* t : {"WDATA1", "MONEY1", "DETAIL1", "DELLINE", "APACC", "AUDIT"})
      createCatalogTable(*findTable(t), resolveFolder(vars().text("CDRV2")));
    addRecords("WDATA1", {weighing("000001", "F001", 1000, 1000)});
    addRecords("APACC", {{{"CODE", Value("F001")}, {"BALANCE", Value(1000.0)}}});
    open();
    newDocument("F001");
    ASSERT_TRUE(addLine(1, line("REC", "000001", 1000)));
    ASSERT_TRUE(addLine(1, line("OTH", "X", 50)));
    MNDISP(1);
    ASSERT_TRUE(settle(1050, 0, 0));
    expectLedgerSound(0, 0);

    for (int e : events) {
      SCOPED_TRACE(std::string(1, "WwLlDd"[e]));
      if (e == kDelW || e == kUndelW)
        toggleWeighing();
      else if (e == kDelL || e == kUndelL)
        toggleLine(1);
      else
        toggleDocument();
      expectLedgerSound(0, 0);
      if (HasFailure()) return;
    }
    areas().closeAll();
  } while (std::next_permutation(events.begin(), events.end()));
  EXPECT_EQ(orders, 90);
}

}  // namespace
}  // namespace wb
