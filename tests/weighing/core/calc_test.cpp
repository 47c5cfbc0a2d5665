// WEIGHCALC and the recalculation chain TRPROCSAY over the edit buffer of
// an open weighing screen.

#include "weigh_driver.h"
#include "weighing/core/edit_buffer.h"
#include "weighing/core/screen_tables.h"
#include "weighing_fixture.h"

namespace wb {
namespace {

using namespace weighing_test;

// Drives WEIGHCALC directly. Each test opens one kind's screen over two seeded records, puts
// "wdata" on one with standOn, fills the buffer variables and reads the results back through n.
class WeighCalc : public WeighingTest {
 protected:
  // A waiting and a finished record in each of kinds 1, 3 and 5.
  void openWith(int kind) {
    // The kind's digit picks the weighing table, so kind 5 seeds WDATA5.
    std::string table = "WDATA" + std::to_string(kind);
    // The first record waits (STAT 1) and the second is finished (STAT 2). Both carry product P001
    // in unit KG, which the price lookups rely on.
    addRecords(
        table,
        {{{"STAT", Value("1")}, {"TICKET", Value("000001")}, {"PRODUCT", Value("P001")}, {"UNIT", Value("KG")}},
         {{"STAT", Value("2")}, {"TICKET", Value("000002")}, {"PRODUCT", Value("P001")}, {"UNIT", Value("KG")}}});
    // The screen opens after the records are added, so standOn can find both states.
    ASSERT_TRUE(openWeighingScreen(kind, 6));
  }
  // Puts "wdata" on the record with that stored state ("" the new-record
  // position).
  void standOn(const std::string& stat) {
    // "wdata" is the alias the open screen gives the weighing table, so standOn only works after
    // openWith.
    WorkArea& a = *areas().find("wdata");
    // An empty state means the new-record position, record 0, where a first weighing is being
    // built.
    if (stat.empty()) {
      a.goTo(0);
      return;
    }
    // Scans from the top in the current order, and the first match wins. STAT is trimmed before
    // the compare.
    for (a.goTop(); !a.eof(); a.skip(1))
      if (trim(a.field("STAT").text()) == stat) return;
    // Reached only when no record has that state. FAIL records a fatal failure and returns from
    // standOn.
    FAIL() << "no record in state " << stat;
  }
  double n(const char* name) { return vars().number(name); }
};

// One WEIGHCALC scenario: the buffer inputs set before the call and the three outputs expected
// after it.
struct CalcCase {
  const char* what;
  int kind;
  // The step goes into CSTEP. The cases use 0 for browse, 1 while the first weighing is taken, 2
  // for the second weighing and 3 for an edit.
  int step;
  // STAT of the record standOn picks; "" for the new-record position.
  const char* stored;
  double win, wout;
  // Weight deductions CADJ_W1..3, taken from the net weight to give the quantity.
  double adjW[3];
  // The rate divides the quantity before the price applies. 1000 gives the per-tonne cases.
  double rate, price;
  // Money deductions CADJ_M1..3, taken from quantity times price.
  double adjM[3];
  // Goes into CDECCOR and decides how halves round in the amount.
  const char* decimal;
  // An empty formula leaves the built-in computation in place.
  const char* qtyFormula;
  const char* amountFormula;
  double net, qty, amount;
};

// Base case: net 12340-4560 = 7780, quantity 7780-100-50 = 7630, amount 7630*8.5 = 64855. A money
// deduction of 300 gives 64555. All three of each kind give quantity 7600 and 7600*8.5-300 =
// 64300. Per tonne, 7630/1000*8.5 = 64.855 is shown as 64.86 with CDECCOR "Y" and 64.85 with "N".
// A rate of 0 makes the product 0, so only the -300 is left.
TEST_F(WeighCalc, WeighcalcTable) {
  // Formula cases: CNET-CNET*2/100 = 7780-155.6 = 7624.4, and XROUND(7624.4*8.5,0) rounds 64807.4
  // to 64807. CQTY*2+CVAR1 with no deductions is 7780*2+0 = 15560. The step 1 and step 3 cases
  // expect 0 for all three outputs even though weights are set.
  const CalcCase cases[] = {
      {"no formulas", 1, 2, "1", 12340, 4560, {100, 50, 0}, 1, 8.5, {0, 0, 0}, "Y", "", "", 7780, 7630, 64855.00},
      {"money deductions after the product",
       1,
       2,
       "1",
       12340,
       4560,
       {100, 50, 0},
       1,
       8.5,
       {300, 0, 0},
       "Y",
       "",
       "",
       7780,
       7630,
       64555.00},
      {"all three deductions of each kind",
       1,
       2,
       "1",
       12340,
       4560,
       {100, 50, 30},
       1,
       8.5,
       {100, 100, 100},
       "Y",
       "",
       "",
       7780,
       7600,
       64300.00},
      {"price per tonne, halves up",
       1,
       2,
       "1",
       12340,
       4560,
       {100, 50, 0},
       1000,
       8.5,
       {0, 0, 0},
       "Y",
       "",
       "",
       7780,
       7630,
       64.86},
      {"price per tonne, halves toward zero",
       1,
       2,
       "1",
       12340,
       4560,
       {100, 50, 0},
       1000,
       8.5,
       {0, 0, 0},
       "N",
       "",
       "",
       7780,
       7630,
       64.85},
      {"rate 0 divides to 0",
       1,
       2,
       "1",
       12340,
       4560,
       {100, 50, 0},
       0,
       8.5,
       {300, 0, 0},
       "Y",
       "",
       "",
       7780,
       7630,
       -300.00},
      {"weighing in during the first weighing shows nothing",
       1,
       1,
       "",
       12340,
       0,
       {0, 0, 0},
       1,
       8.5,
       {0, 0, 0},
       "Y",
       "",
       "",
       0,
       0,
       0},
      {"edit of a waiting record shows nothing",
       1,
       3,
       "1",
       12340,
       4560,
       {100, 0, 0},
       1,
       8.5,
       {0, 0, 0},
       "Y",
       "",
       "",
       0,
       0,
       0},
      {"browse of a finished record",
       1,
       0,
       "2",
       12340,
       4560,
       {100, 50, 0},
       1,
       8.5,
       {0, 0, 0},
       "Y",
       "",
       "",
       7780,
       7630,
       64855.00},
      {"sale: heavier out, same net",
       3,
       2,
       "1",
       4560,
       12340,
       {100, 50, 0},
       1,
       8.5,
       {0, 0, 0},
       "Y",
       "",
       "",
       7780,
       7630,
       64855.00},
      {"quantity and amount formulas",
       1,
       2,
       "1",
       12340,
       4560,
       {100, 50, 0},
       1,
       8.5,
       {0, 0, 0},
       "Y",
       "CNET-CNET*2/100",
       "XROUND(CQTY*CPRICE,0)",
       7780,
       7624.4,
       64807.00},
      {"amount formula reads the goods' quantity",
       1,
       2,
       "1",
       12340,
       4560,
       {0, 0, 0},
       1,
       1,
       {0, 0, 0},
       "Y",
       "",
       "CQTY*2+CVAR1",
       7780,
       7780,
       15560},
  };
  // Only kinds 1 and 3 have cases. closeAll drops the previous kind's areas so each kind gets a
  // freshly opened screen.
  for (int kind : {1, 3}) {
    areas().closeAll();
    openWith(kind);
    for (const CalcCase& c : cases) {
      // All cases of a kind share one screen, so every input is set again below and no value from
      // the previous case carries over.
      if (c.kind != kind) continue;
      SCOPED_TRACE(c.what);
      standOn(c.stored);
      vars().set("CDECCOR", c.decimal);
      vars().set("CSTEP", Value(c.step));
      vars().set("SQTY", c.qtyFormula);
      vars().set("SAMOUNT", c.amountFormula);
      // Cleared so the amount-formula case adds 0 whatever an earlier case left.
      vars().set("CVAR1", Value(0.0));
      vars().set("CWIN", Value(c.win));
      vars().set("CWOUT", Value(c.wout));
      const char* adjW[] = {"CADJ_W1", "CADJ_W2", "CADJ_W3"};
      const char* adjM[] = {"CADJ_M1", "CADJ_M2", "CADJ_M3"};
      for (int i = 0; i < 3; ++i) {
        vars().set(adjW[i], Value(c.adjW[i]));
        vars().set(adjM[i], Value(c.adjM[i]));
      }
      vars().set("CRATE", Value(c.rate));
      vars().set("CPRICE", Value(c.price));
      WEIGHCALC(kind, true, 0);
      EXPECT_DOUBLE_EQ(n("CNET"), c.net);
      EXPECT_NEAR(n("CQTY"), c.qty, 1e-9);
      EXPECT_NEAR(n("CAMOUNT"), c.amount, 1e-9);
      // The calculation must leave "wdata" as the current work area.
      EXPECT_EQ(areas().cur().alias(), "wdata");
    }
  }
  // None of the cases may put a message before the operator.
  EXPECT_TRUE(said.messages.empty());
}

// Hire: the net is 11000-3000 = 8000, and the operator's amount stays as typed. No CQTY variable
// is created. Back on step 1 the net returns to 0 while the amount is kept.
TEST_F(WeighCalc, HireComputesOnlyTheNetWeight) {
  openWith(5);
  standOn("1");
  vars().set("CSTEP", Value(2));
  vars().set("CWIN", Value(3000.0));
  vars().set("CWOUT", Value(11000.0));
  vars().set("CAMOUNT", Value(150.0));
  WEIGHCALC(5, true, 0);
  EXPECT_EQ(n("CNET"), 8000);
  EXPECT_EQ(n("CAMOUNT"), 150);  // typed by the operator
  EXPECT_FALSE(vars().has("CQTY"));
  vars().set("CSTEP", Value(1));
  WEIGHCALC(5, true, 0);
  EXPECT_EQ(n("CNET"), 0);
  EXPECT_EQ(n("CAMOUNT"), 150);
}

TEST_F(WeighCalc, PriceComesFromTheProductUntilTheOperatorTypesOne) {
  openWith(1);
  standOn("1");  // stored product P001, unit KG
  // Opens the edit of the waiting record.
  ASSERT_EQ(startStep(1, false, {}), kStepEdit);
  vars().set("CPRICE", Value(0.0));
  // Typing a header field runs the chain, which fills the zero price from P001's KG price.
  type(1, "CMOISTURE", Value("M15"), kPosHeader);
  EXPECT_EQ(n("CPRICE"), 8.5) << "price 0: taken from the product's unit";
  type(1, "CPRICE", Value(9.0), kPosPrice);
  EXPECT_EQ(n("CPRICE"), 9.0);
  type(1, "CADJ_W1", Value(10.0), kPosAdjustW1);
  type(1, "CREMARK1", Value("x"), kPosRemark1);
  EXPECT_EQ(n("CPRICE"), 9.0) << "same product and unit: the typed price survives";

  struct Change {
    const char* buffer;
    const char* value;
    double price;
    double rate;
  };
  // Rows are typed in order, so each starts from the product and unit the previous row left: P002
  // is entered while the unit is TON, and the last two rows change P002's unit.
  const Change changes[] = {
      {"CUNIT", "TON", 8500, 1000},       // the unit's own price and rate
      {"CPRODUCT", "P002", 11000, 1000},  // the matching unit of the new product (UNIT3)
      {"CUNIT", "KG", 12.25, 1},
      {"CUNIT", "LOT", 12.25, 1},  // no price for the unit, rate 0: both stay
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(std::string(c.buffer) + " " + c.value);
    type(1, c.buffer, Value(c.value), kPosHeader);
    EXPECT_EQ(n("CPRICE"), c.price);
    EXPECT_EQ(n("CRATE"), c.rate);
  }
  // Cancels the edit so nothing typed is saved.
  PCANCEL();
}

TEST_F(WeighCalc, ThePriceAndRateFollowTheBufferNotTheTablesPositions) {
  openWith(1);
  standOn("1");
  ASSERT_EQ(startStep(1, false, {}), kStepEdit);
  // The unit and product tables stand elsewhere (the last code picked).
  areas().select("unit");
  // Codes are padded to the key's 10 characters before the seek.
  ASSERT_TRUE(areas().cur().seek(Value(padRight("TON", 10))));
  areas().select("product");
  ASSERT_TRUE(areas().cur().seek(Value(padRight("P0021", 10))));
  vars().set("CPRICE", Value(0.0));
  vars().set("CRATE", Value(1.0));
  type(1, "CPRODUCT", Value("P002"), kPosHeader);
  EXPECT_EQ(n("CRATE"), 1) << "KG's rate, not TON's";
  EXPECT_EQ(n("CPRICE"), 12.25) << "P002, not P0021";
  PCANCEL();
}

TEST_F(WeighCalc, PriceFormulaRunsOnlyForFieldsBeforeThePrice) {
  openWith(1);
  standOn("2");
  ASSERT_EQ(startStep(1, false, {}), kStepEdit);
  // The formula doubles PRICE1 of the product, so the 17 below is 8.5*2 for P001.
  vars().set("SPRICE", "PRODUCT->PRICE1*2");
  vars().set("CPRICE", Value(5.0));
  type(1, "CPRICE", Value(5.0), kPosPrice);
  // Typing the price field itself does not rerun the formula.
  EXPECT_EQ(n("CPRICE"), 5) << "the price field itself does not rerun it";
  // The money deduction comes after the price, so the formula does not rerun.
  type(1, "CADJ_M1", Value(0.0), kPosAdjustM1);
  EXPECT_EQ(n("CPRICE"), 5);
  type(1, "CADJ_W1", Value(0.0), kPosAdjustW1);
  EXPECT_EQ(n("CPRICE"), 17) << "a field before the price reruns it";
  PCANCEL();
}

TEST_F(WeighCalc, OrderControlKeepsAPriceThatIsNotZero) {
  openWith(1);
  standOn("1");
  ASSERT_EQ(startStep(1, false, {}), kStepEdit);
  // With CORCTRL "1", a product change keeps a non-zero price and fills only a zero one, here with
  // P002's 12.25.
  vars().set("CORCTRL", "1");
  vars().set("CPRICE", Value(7.0));
  type(1, "CPRODUCT", Value("P002"), kPosHeader);
  EXPECT_EQ(n("CPRICE"), 7);
  vars().set("CPRICE", Value(0.0));
  type(1, "CPRODUCT", Value("P002"), kPosHeader);
  EXPECT_EQ(n("CPRICE"), 12.25);
  PCANCEL();
}

TEST_F(WeighCalc, FieldFormulasNeverOverwriteTheFieldJustTyped) {
  // The first digit after the field name is the kind and the second the slot, as Adjust31 in the
  // settings test labels kind 3's first deduction. They are set before openWith because the screen
  // reads them as it opens.
  setScreenKey("Variable", "Adjust11", "CNET*MOISTURE->WEIGHT/1000");
  setScreenKey("Variable", "Adjust14", "XROUND(CNET*MOISTURE->PRICE/1000,2)");
  setScreenKey("Variable", "Remark11", "MOISTURE->NAME");
  setScreenKey("Variable", "Remark12", "\"N=\"+LTRIM(STR(CNET))");
  setScreenKey("Variable", "Var11", "CQTY*2");
  openWith(1);
  standOn("2");
  ASSERT_EQ(startStep(1, false, {}), kStepEdit);
  // The net weight is 12000-2000 = 10000.
  vars().set("CWIN", Value(12000.0));
  vars().set("CWOUT", Value(2000.0));
  // The code check leaves the code table on the accepted code.
  areas().find("moisture")->seek(Value(padRight("M15", 10)));
  type(1, "CMOISTURE", Value("M15"), kPosHeader);
  // 150 is 10000*MOISTURE->WEIGHT/1000, and 1000 is XROUND(10000*MOISTURE->PRICE/1000,2), both
  // read from M15.
  EXPECT_EQ(n("CADJ_W1"), 150);
  EXPECT_EQ(n("CADJ_M1"), 1000);
  // Remark 1 is padded to its field's 40 characters.
  EXPECT_EQ(vars().text("CREMARK1"), padRight(th("ความชื้น 15%"), 40));
  EXPECT_EQ(vars().text("CREMARK2"), "N=10000");
  // The free formulas run before the deductions' formulas of the chain.
  EXPECT_EQ(n("CVAR1"), 10000 * 2);

  type(1, "CADJ_W1", Value(99.0), kPosAdjustW1);  // typed over the formula's value
  EXPECT_EQ(n("CADJ_W1"), 99);
  // CVAR1 now follows the quantity 10000-99.
  EXPECT_EQ(n("CVAR1"), (10000 - 99) * 2);
  type(1, "CADJ_M1", Value(5.0), kPosAdjustM1);
  EXPECT_EQ(n("CADJ_M1"), 5);
  type(1, "CREMARK2", Value("own"), kPosRemark2);
  EXPECT_EQ(vars().text("CREMARK2"), "own");
  type(1, "CREMARK1", Value("mine"), kPosRemark1);
  EXPECT_EQ(vars().text("CREMARK1"), "mine") << "remark 1's formula runs only for header fields";
  PCANCEL();
}

// CPAYCASE "2" puts the whole amount on account. Net 1000 at price 10 and rate 1 gives 10000, all
// in CDRCR.
TEST_F(WeighCalc, AChangedAmountReplacesTheSplitByTheDefaultMethod) {
  openWith(1);
  standOn("2");
  ASSERT_EQ(startStep(1, false, {}), kStepEdit);
  vars().set("CPAYCASE", "2");
  vars().set("CWIN", Value(2000.0));
  vars().set("CWOUT", Value(1000.0));
  vars().set("CPRICE", Value(10.0));
  vars().set("CRATE", Value(1.0));
  // Typing a deduction of 0 runs the chain.
  type(1, "CADJ_W1", Value(0.0), kPosAdjustW1);
  EXPECT_EQ(n("CAMOUNT"), 10000);
  EXPECT_EQ(n("CDRCR"), 10000);
  EXPECT_EQ(n("CCASH"), 0);
  // A split by hand that adds up survives the next recalculation.
  vars().set("CCASH", Value(4000.0));
  vars().set("CDRCR", Value(6000.0));
  // Typing a remark reruns the chain without changing the amount, so the hand split is kept.
  type(1, "CREMARK3", Value("x"), kPosRemark3);
  EXPECT_EQ(n("CCASH"), 4000);
  // 0.1 + 0.2 adds up to 0.3 here.
  vars().set("CCASH", Value(9999.7 + 0.1));
  vars().set("CDRCR", Value(0.2));
  type(1, "CREMARK3", Value("x"), kPosRemark3);
  EXPECT_NEAR(n("CCASH"), 9999.8, 1e-9);
  // Once the amount changes it goes to the default method.
  type(1, "CADJ_M1", Value(500.0), kPosAdjustM1);
  // 10000-500 = 9500, moved entirely to the default method, while cash and cheque are cleared.
  EXPECT_EQ(n("CAMOUNT"), 9500);
  EXPECT_EQ(n("CDRCR"), 9500);
  EXPECT_EQ(n("CCASH"), 0);
  EXPECT_EQ(n("CCHEQUE"), 0);
  // Method "3" takes the cheque, and method "1" below takes cash: 10000-1 = 9999.
  vars().set("CPAYCASE", "3");
  type(1, "CADJ_M1", Value(0.0), kPosAdjustM1);
  EXPECT_EQ(n("CCHEQUE"), 10000);
  vars().set("CPAYCASE", "1");
  type(1, "CADJ_M1", Value(1.0), kPosAdjustM1);
  EXPECT_EQ(n("CCASH"), 9999);
  PCANCEL();
}

TEST_F(WeighCalc, HireHasNoChequeSoPaymentThreeMeansCash) {
  // Kind 5's amount formula gives (8000-3000)*0.02 = 100.
  setScreenKey("Variable", "Amount5", "CNET*0.02");
  openWith(5);
  standOn("2");
  ASSERT_EQ(startStep(5, false, {}), kStepEdit);
  vars().set("CPAYCASE", "3");
  vars().set("CWIN", Value(3000.0));
  vars().set("CWOUT", Value(8000.0));
  // Typing the weigh-out runs the chain, which computes the amount.
  type(5, "CWOUT", Value(8000.0), kPosWeightOut);
  EXPECT_EQ(n("CAMOUNT"), 100);
  EXPECT_EQ(n("CCASH"), 100);
  EXPECT_EQ(n("CCHEQUE"), 0);
  PCANCEL();
}

TEST_F(WeighCalc, AFormulaThatFailsKeepsTheValueOnDefault) {
  openWith(1);
  standOn("2");
  // With the Default answer, an error in a formula leaves the variable unchanged.
  handler.answer = ErrorAnswer::Default;
  vars().set("CSTEP", Value(2));
  // CSTEP 2 with a weigh-out taken, so the quantity formula runs.
  vars().set("CWOUT", Value(4000.0));  // the weigh-out taken: the figures are live
  vars().set("CQTY", Value(123.0));
  vars().set("SQTY", "NOSUCHNAME+1");
  WEIGHCALC(1, false, 0);
  EXPECT_EQ(n("CQTY"), 123);
  vars().set("SQTY", "\"text\"");
  WEIGHCALC(1, false, 0);
  EXPECT_EQ(n("CQTY"), 123) << "a text where a number is wanted";
  // Each failing formula reports once: an unknown name first, then the type mismatch.
  ASSERT_EQ(handler.seen.size(), 2u);
  EXPECT_EQ(handler.seen[1].kind, ErrorKind::TypeMismatch);
  EXPECT_EQ(handler.seen[1].exprText, "\"text\"");
}

// Labels and formulas come from the settings keys of the kind being opened.
TEST_F(WeighCalc, FormulasAndLabelsAreReadFromTheSettingsFile) {
  setScreenKey("Name", "Adjust31", th("หักดิน"));
  setScreenKey("Variable", "Qty3", "CNET");
  setScreenKey("Variable", "Remark34", "\"PO\"");
  openWith(3);
  EXPECT_EQ(vars().text("CADJNAME1"), th("หักดิน"));
  // A slot with no key keeps its numbered default label.
  EXPECT_EQ(vars().text("CADJNAME2"), th("หักน้ำหนัก 2"));
  EXPECT_EQ(vars().text("CREMNAME4"), th("หมายเหตุ 4"));
  EXPECT_EQ(vars().text("SQTY"), "CNET");
  EXPECT_EQ(vars().text("SREM4"), "\"PO\"");
  // With no key the price formula is empty.
  EXPECT_EQ(vars().text("SPRICE"), "");
  closeWeighingScreen(3);
  // Closing the screen removes its variables.
  EXPECT_FALSE(vars().has("SQTY"));
  EXPECT_FALSE(vars().has("CTICKET"));
  ASSERT_TRUE(openWeighingScreen(1, 6));
  // Reopening on kind 1 reads only kind 1's keys, so kind 3's quantity formula is gone.
  EXPECT_EQ(vars().text("SQTY"), "") << "kind 3's formula is not kind 1's";
  EXPECT_EQ(vars().text("CADJNAME1"), th("หักความชื้น"));
}

}  // namespace
}  // namespace wb
