// Production documents: the save and its refusals, product lines and their
// stock effect, the line switch, delete and undelete, and refusals when
// another workstation marked the document meanwhile.

#include "money/production.h"
#include "ledger/record_delete.h"
#include "ledger/record_guard.h"
#include "ledger/screen_step.h"
#include "money_fixture.h"
#include "shell/core/screen_guard.h"
#include "storage/core/error.h"
#include "weighing/core/step.h"

namespace wb {
namespace {

using namespace money_test;

// Every test gets SACK at rate 50, the source of the 500 and 100 figures below.
class Production : public MoneyTest {
 protected:
  void SetUp() override {
    MoneyTest::SetUp();
    addRecords("UNIT", {{{"CODE", Value("SACK")}, {"NAME", Value("SACK")}, {"RATE", Value(50.0)}}});
  }
  void open() {
    ASSERT_TRUE(openProductionScreen(6));
    SKDISP1();
  }
  // A new document with remark `remark`, saved; it is current afterwards.
  void newDocument(const std::string& remark = "RUN") {
    ASSERT_TRUE(SKEDIT1(true));
    vars().set("CREMARK1", Value(remark));
    // Streaming messages() shows why a refused save was refused.
    ASSERT_TRUE(SKSAVE1()) << messages();
  }
  static ProductLine line(const char* code, const char* whouse, const char* unit, double qty) {
    return {code, whouse, unit, qty};
  }
  // Marks or unmarks the current line, answering Yes.
  bool switchCurrent() {
    // Queues one Yes for the question MNDTDELE asks before it switches the mark.
    said.answers = {true};
    return MNDTDELE("STK_1");
  }
  // The last STOCK1 record is the document saved most recently.
  Row document() { return records("STOCK1").back(); }
};

// An empty CREMARK1 refuses the save with focus there; with it filled, the save takes number
// 000001 and the counter moves to 2.
TEST_F(Production, SaveNeedsRemarkOneAndTakesTheNumber) {
  open();
  ASSERT_TRUE(SKEDIT1(true));
  std::string focus;
  EXPECT_FALSE(SKSAVE1(&focus));
  EXPECT_EQ(focus, "CREMARK1");
  EXPECT_TRUE(saidText(kMsgIncompleteDoc));
  EXPECT_TRUE(records("STOCK1").empty());
  // Still 1, so the refusal comes before the number is taken.
  EXPECT_EQ(nextNumber("STK01"), 1) << "no number taken by a refusal";
  EXPECT_EQ(screenStep(), 1) << "the edit stays open";

  vars().set("CREMARK1", Value("RUN 1"));
  ASSERT_TRUE(SKSAVE1(&focus)) << messages();
  const Row d = document();
  EXPECT_EQ(trim(d.at("TICKET").text()), "000001");
  EXPECT_EQ(trim(d.at("REMARK1").text()), "RUN 1");
  EXPECT_EQ(trim(d.at("STAFF").text()), "CLERK");
  EXPECT_EQ(trim(d.at("INDENT").text()).size(), 15u);
  EXPECT_EQ(nextNumber("STK01"), 2);
  EXPECT_EQ(screenStep(), 0);
  EXPECT_TRUE(records("STOCK").empty()) << "a document without lines moves no stock";

  // An existing document: number and date may not be emptied.
  ASSERT_TRUE(SKEDIT1(false));
  // Each refusal puts the focus on the field it objects to.
  vars().set("CTICKET", Value(""));
  EXPECT_FALSE(SKSAVE1(&focus));
  EXPECT_EQ(focus, "CTICKET");
  vars().set("CTICKET", Value("000001"));
  vars().set("CDATE", Value::date(kEmptyDate));
  EXPECT_FALSE(SKSAVE1(&focus));
  EXPECT_EQ(focus, "CDATE");
}

// Each line alone in its own warehouse: applied, then marked (undone) and
// brought back. An undo must leave the row exactly at 0: unrounded, 0.335
// stores 0.34 and its undo leaves 0.01 behind.
TEST_F(Production, StockEffectOfALine) {
  // Each effect is quantity times the unit's rate rounded to 2 decimals: 10 SACK is 10 × 50 = 500,
  // 0.001 SACK is 0.05, and 0.25 TON giving 250 makes TON's rate 1000.
  const struct {
    const char* unit;
    double qty;
    double effect;
  } cases[] = {{"KG", 10, 10},     {"SACK", 10, 500},   {"SACK", -10, -500},   {"LOT", 7, 7},        {"NONE", 3, 3},
               {"TON", 0.25, 250}, {"KG", 0.335, 0.34}, {"KG", -0.335, -0.34}, {"SACK", 0.001, 0.05}};
  open();
  newDocument();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // A warehouse of its own per case (X0, X1, …) so every row starts at 0 and no case adds to
    // another.
    const std::string wh = "X" + std::to_string(i);
    SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.qty));
    ASSERT_TRUE(addProductLine(line("P001", wh.c_str(), c.unit, c.qty))) << messages();
    EXPECT_EQ(stock("P001", wh), c.effect);
    // The first switch marks the line and undoes its effect; the second unmarks it and applies it
    // again.
    ASSERT_TRUE(switchCurrent()) << messages();
    EXPECT_EQ(stock("P001", wh), 0.0);
    ASSERT_TRUE(switchCurrent()) << messages();
    EXPECT_EQ(stock("P001", wh), c.effect);
  }
}

TEST_F(Production, IncompleteLinesAreNotWritten) {
  open();
  newDocument();
  // Each lacks code, warehouse or unit, or has a quantity of 0 or 0.0004, which rounds to 0 at
  // QTY's 3 decimals.
  for (const ProductLine& v : {line("", "W01", "KG", 1), line("P001", "", "KG", 1), line("P001", "W01", "", 1),
                               line("P001", "W01", "KG", 0), line("P001", "W01", "KG", 0.0004)})
    EXPECT_FALSE(addProductLine(v)) << v.code << "/" << v.whouse << "/" << v.unit << "/" << v.qty;
  EXPECT_TRUE(records("DETAIL3").empty());
  // The refusals say nothing to the operator.
  EXPECT_TRUE(said.messages.empty());
}

TEST_F(Production, EditingALineMovesItsStockAndAuditsTheChange) {
  vars().set("CAUDITR", "Y");
  open();
  newDocument();
  ASSERT_TRUE(addProductLine(line("P001", "W01", "SACK", 10)));
  ASSERT_TRUE(addProductLine(line("P002", "W01", "KG", 4)));
  EXPECT_EQ(vars().number("NITEM"), 2);
  // Redisplaying makes the first line, P001, the current one.
  SKDISP1();
  ASSERT_TRUE(productLineEditable());
  const ProductLine shown = currentProductLine();
  EXPECT_EQ(shown.code, "P001");
  // Lower-case p001 still counts as P001: the audit records only the warehouse change, and the 500
  // moves from W01 to W02.
  ASSERT_TRUE(editProductLine(shown, line("p001", "w02", "SACK", 10))) << messages();
  EXPECT_EQ(stock("P001", "W01"), 0);
  EXPECT_EQ(stock("P001", "W02"), 500);
  EXPECT_EQ(stock("P002", "W01"), 4);
  const std::vector<Row> audit = records("AUDIT");
  ASSERT_EQ(audit.size(), 1u) << "only the warehouse changed";
  EXPECT_EQ(trim(audit[0].at("OLDDATA").text()), "W01");
  EXPECT_EQ(trim(audit[0].at("NEWDATA").text()), "W02");

  // A line shown before another workstation changed it is not overwritten.
  changeElsewhere("DETAIL3", lineArea().recno(), "QTY", Value(11.0));
  EXPECT_FALSE(editProductLine(shown, line("P001", "W01", "SACK", 1)));
  EXPECT_TRUE(saidText(kMsgChangedElsewhere));
  EXPECT_EQ(stock("P001", "W01"), 0);
}

TEST_F(Production, AMarkedLineIsNotEdited) {
  open();
  newDocument();
  ASSERT_TRUE(addProductLine(line("P001", "W01", "KG", 5)));
  const ProductLine shown = currentProductLine();
  // Marking undoes the 5 KG, yet the line keeps its QTY of 5.
  ASSERT_TRUE(switchCurrent());
  EXPECT_FALSE(productLineEditable());
  EXPECT_TRUE(saidText(kMsgMarkedDeleted));
  EXPECT_FALSE(editProductLine(shown, line("P001", "W01", "KG", 9)));
  EXPECT_EQ(stock("P001", "W01"), 0);
  EXPECT_EQ(records("DETAIL3")[0].at("QTY").number(), 5);

  // Without lines the editor does not open.
  ASSERT_TRUE(SKEDIT1(true));
  vars().set("CREMARK1", Value("EMPTY"));
  ASSERT_TRUE(SKSAVE1());
  said.messages.clear();
  EXPECT_FALSE(productLineEditable());
  EXPECT_TRUE(saidText(kMsgNoLines));
}

// Undelete brings back what the delete marked; a line marked on its own
// before stays marked.
TEST_F(Production, DeleteAndUndeleteOfADocument) {
  open();
  newDocument();
  ASSERT_TRUE(addProductLine(line("P001", "W01", "SACK", 2)));
  ASSERT_TRUE(addProductLine(line("P001", "W01", "KG", 7)));
  // Only 2 SACK, 100, stays in stock.
  ASSERT_TRUE(switchCurrent());  // the 7 KG line
  EXPECT_EQ(stock("P001", "W01"), 100);

  // One Yes for the delete's confirmation.
  said.answers = {true};
  wdataArea();
  PDELETE("STK01");
  SKDISP1();
  EXPECT_EQ(stock("P001", "W01"), 0);
  EXPECT_EQ(vars().text("CSTATUS"), th(kStatusDeleted));
  // A deleted document takes no new lines; still two records.
  EXPECT_FALSE(addProductLine(line("P001", "W01", "KG", 1)));
  EXPECT_EQ(records("DETAIL3").size(), 2u);

  // PDELETE on a deleted document undeletes it, again after one Yes.
  said.answers = {true};
  wdataArea();
  PDELETE("STK01");
  SKDISP1();
  EXPECT_EQ(stock("P001", "W01"), 100);
  const std::vector<Row> lines = records("DETAIL3");
  EXPECT_FALSE(lines[0].at("*DELETED").logical());
  // The line marked before the delete stays marked, so NITEM counts one live line.
  EXPECT_TRUE(lines[1].at("*DELETED").logical());
  EXPECT_EQ(vars().number("NITEM"), 1);
}

// Another workstation marks the document while this one has it shown.
TEST_F(Production, ChangesToADocumentDeletedElsewhereAreRefused) {
  open();
  newDocument();
  ASSERT_TRUE(addProductLine(line("P001", "W01", "KG", 3)));
  const ProductLine shown = currentProductLine();
  ASSERT_TRUE(SKEDIT1(false));
  vars().set("CREMARK1", Value("CHANGED"));
  // Another station marks document 1 deleted while this one is editing it.
  changeElsewhere("STOCK1", 1, "*DELETED", Value(true));

  EXPECT_FALSE(SKSAVE1());
  EXPECT_EQ(trim(document().at("REMARK1").text()), "RUN");
  // Leaves the edit, so the three presses below start from the shown document.
  cancelProduction();
  EXPECT_FALSE(addProductLine(line("P001", "W01", "KG", 1)));
  EXPECT_FALSE(editProductLine(shown, line("P001", "W01", "KG", 1)));
  EXPECT_FALSE(switchCurrent());
  int refusals = 0;
  for (const auto& m : said.messages) {
    if (m.text != th(kMsgChangedElsewhere)) continue;
    ++refusals;
    EXPECT_EQ(m.title, th(kTitleSave)) << "every refusal under the production's save title";
  }
  // Four refusals: the save, the add, the edit and the switch.
  EXPECT_EQ(refusals, 4) << messages();
  EXPECT_EQ(records("DETAIL3").size(), 1u);
  EXPECT_EQ(stock("P001", "W01"), 3);
}

// A changed number and date are copied to the document's lines as DOC_NO and DOC_DATE.
TEST_F(Production, NumberAndDateEditsReachTheLinesWhenShown) {
  open();
  newDocument();
  ASSERT_TRUE(addProductLine(line("P001", "W01", "KG", 3)));
  ASSERT_TRUE(SKEDIT1(false));
  vars().set("CTICKET", Value("000123"));
  vars().set("CDATE", Value::date(makeDate(2024, 5, 6)));
  ASSERT_TRUE(SKSAVE1()) << messages();
  const Row l = records("DETAIL3")[0];
  EXPECT_EQ(l.at("DOC_NO").text(), "000123");
  EXPECT_EQ(l.at("DOC_DATE").dateValue(), makeDate(2024, 5, 6));
}

// Too wide for QTY (13 with 3 decimals) or for the stock row's BALANCE:
// a run-time error and nothing written.
TEST_F(Production, OverwideQuantitiesStopBeforeWriting) {
  // A balance at the edge of BALANCE's width, so adding even 1 overflows it.
  addRecords("STOCK", {{{"CODE", Value("P001")}, {"WHOUSE", Value("W02")}, {"BALANCE", Value(99999999999.0)}}});
  open();
  newDocument();
  // 1e10 needs 15 characters with 3 decimals against QTY's 13; 1e8 fits QTY, but 1e8 TON is 1e11
  // in stock, too wide for BALANCE.
  EXPECT_THROW(addProductLine(line("P001", "W01", "KG", 1e10)), RuntimeError);
  EXPECT_THROW(addProductLine(line("P001", "W01", "TON", 1e8)), RuntimeError);
  EXPECT_THROW(addProductLine(line("P001", "W02", "KG", 1)), RuntimeError);
  EXPECT_TRUE(records("DETAIL3").empty());
  EXPECT_EQ(records("STOCK").size(), 1u);
  EXPECT_EQ(stock("P001", "W02"), 99999999999.0);
  // After the three throws an ordinary line still saves, so nothing was left half-written.
  ASSERT_TRUE(addProductLine(line("P001", "W01", "KG", 5)));
  EXPECT_EQ(stock("P001", "W01"), 5);
}

}  // namespace
}  // namespace wb
