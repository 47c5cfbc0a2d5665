// Purchase orders on the sale and goods-returned-in screens: finding the
// order of remark 4, the sale check, the save's refusal of an unknown
// order and the delivered totals the finished weighings leave.

#include "weighing/core/orders.h"
#include "ledger/record_delete.h"
#include "weigh_driver.h"
#include "weighing/core/screen_tables.h"
#include "weighing_fixture.h"

namespace wb {
namespace {

using namespace weighing_test;

// Builds an ORACC row whose ordered and delivered amounts are the weights times the price; for
// PO-100 that is 10,000 × 8.5 = 85,000.00 ordered and 2,370 × 8.5 = 20,145.00 delivered. `deleted`
// sets the row's mark.
Row order(const char* company, const char* product, const char* code, double price, double orWeight, double weight,
          bool deleted = false) {
  return {{"COMPANY", Value(company)},           {"PRODUCT", Value(product)}, {"CODE", Value(code)},
          {"DATE", Value::date(2460370)},        {"PRICE", Value(price)},     {"ORWEIGHT", Value(orWeight)},
          {"ORAMOUNT", Value(orWeight * price)}, {"WEIGHT", Value(weight)},   {"AMOUNT", Value(weight * price)},
          {"*DELETED", Value(deleted)}};
}

// Every test starts with order control on and the same four orders; the list tests rely on PO-100,
// PO-150 and PO-200 being the customer's P001 orders in that order.
class WeighOrders : public WeighingTest {
 protected:
  // Order PO-100: 10,000 kg / 85,000.00 of which 2,370 / 20,145.00 are
  // delivered, between a marked and a later order; another product whose
  // code begins like P002.
  void SetUp() override {
    WeighingTest::SetUp();
    // Order control on makes remark 4 an order number; the last test turns it off again before
    // opening the screen.
    vars().set("CORCTRL", "1");
    addRecords("ORACC",
               {order("C001", "P001", "PO-100", 8.5, 10000, 2370), order("C001", "P001", "PO-150", 9, 500, 0, true),
                order("C001", "P001", "PO-200", 9.25, 3000, 0), order("C001", "P0021", "PO-900", 99, 100, 0)});
  }

  // The order's delivered weight and amount.
  std::pair<double, double> delivered(const char* code) {
    // Codes are compared after trimming; the first matching row gives the answer.
    for (const Row& r : records("ORACC"))
      if (trim(r.at("CODE").text()) == code) return {r.at("WEIGHT").number(), r.at("AMOUNT").number()};
    // A missing order fails the test without stopping it and returns zeros, so the caller's
    // comparison fails as well.
    ADD_FAILURE() << "no order " << code;
    return {};
  }

  // Remark 4 typed and left, the list (if it opens) answered by `pick`.
  bool typeOrder(const char* code, const OrderPicker& pick = nullptr) {
    // Leaving the field: with order control on, the lookup runs and may open the list answered by
    // `pick`, and a refusal stops here before the header step goes on; with control off the text
    // is taken as typed.
    vars().set("CREMARK4", std::string(code));
    if (settingIs("CORCTRL", "1") && !POPORDER(pick)) return false;
    TRPROCSAY(1, kPosHeader);
    return true;
  }

  // A first weighing of a customer's truck with order `code`, saved.
  void weighInWithOrder(int kind, const char* plate, const char* code, double kg) {
    // Passing true with a plate that has no open weighing must start a first weighing.
    ASSERT_EQ(startStep(kind, true, plate_(plate)), kStepFirst);
    typeHeader(kind, {"C001", "P001", "W01", "KG"});
    ASSERT_TRUE(typeOrder(code));
    takeWeight(kind, 1, kg);
    ASSERT_TRUE(saveStep(kind).saved);
  }
  static PlateAsker plate_(const char* p) { return plate(std::string(p)); }

  // True when any recorded message is the sale-over-order warning under the sale-check title;
  // callers clear the messages first so only the last save counts.
  bool warned() {
    for (const auto& m : said.messages)
      if (m.text == th(kMsgSaleOverOrder) && m.title == th(kTitleSaleCheck)) return true;
    return false;
  }
};

// Outstanding on PO-100 is 10,000 − 2,370 = 7,630 kg and 85,000.00 − 20,145.00 = 64,855.00.
// Weighing in 1,000 and out 8,600 sells 7,600 kg, which is 64,600.00 at 8.50.
TEST_F(WeighOrders, ASaleWarnsWhenItUsesItsOrderUpAndAnEditCountsItsOwnShareBack) {
  ASSERT_TRUE(openWeighingScreen(3, 6));
  weighInWithOrder(3, "S-1", "PO-100", 1000);
  // 7,600 / 64,600.00 of the 7,630 / 64,855.00 outstanding: no warning.
  ASSERT_TRUE(startWeighOut(3, "S-1", 8600));
  said.messages.clear();
  // False, and no message, while the sale fits inside what is outstanding.
  EXPECT_FALSE(saleCheck());
  EXPECT_TRUE(said.messages.empty());
  // The weigh-out is dropped so the same open weighing can be weighed out again.
  PCANCEL();
  // Exactly what is outstanding: warned, saved all the same.
  ASSERT_TRUE(startWeighOut(3, "S-1", 8630));
  // 8,630 − 1,000 = 7,630 kg at 8.50 gives 64,855.00, exactly the outstanding amount.
  EXPECT_EQ(vars().number("CAMOUNT"), 64855);
  said.messages.clear();
  said.answers = {false};
  ASSERT_TRUE(saveStep(3).saved);
  EXPECT_TRUE(warned());
  EXPECT_EQ(delivered("PO-100"), std::make_pair(10000.0, 85000.0));

  const struct {
    double out;
    bool warns;
    double weight, amount;
  } edits[] = {{8600, false, 9970, 84745}, {8700, true, 10070, 85595}};
  for (const auto& e : edits) {
    SCOPED_TRACE(e.out);
    ASSERT_EQ(startStep(3, false, nullptr), kStepEdit);
    type(3, "CWOUT", Value(e.out), kPosWeightOut);
    said.messages.clear();
    ASSERT_TRUE(saveStep(3).saved);
    EXPECT_EQ(warned(), e.warns);
    EXPECT_EQ(delivered("PO-100"), std::make_pair(e.weight, e.amount));
  }
}

TEST_F(WeighOrders, AReturnInTakesItsShareOffTheOrder) {
  // The fixture's orders give way to a single PO-100 that is already fully delivered.
  createCatalogTable(*findTable("ORACC"), resolveFolder(vars().text("CDRV2")));
  addRecords("ORACC", {order("C001", "P001", "PO-100", 8.5, 10000, 10000)});
  ASSERT_TRUE(openWeighingScreen(4, 6));
  // Returning 1,630 − 1,000 = 630 kg takes 630 kg and 5,355.00 off PO-100, which leaves 9,370 kg
  // and 79,645.00.
  weighInWithOrder(4, "R-1", "PO-100", 1630);
  ASSERT_TRUE(startWeighOut(4, "R-1", 1000));
  said.messages.clear();
  said.answers = {false};
  ASSERT_TRUE(saveStep(4).saved);
  EXPECT_FALSE(warned());  // goods returned in are never checked
  EXPECT_EQ(delivered("PO-100"), std::make_pair(9370.0, 79645.0));
}

// Only C001's P001 orders are listed, the marked PO-150 included. PO-12 sorts just before PO-150,
// so the list starts at row 1, and ZZ sorts past the end, so it starts again at row 0.
TEST_F(WeighOrders, RemarkFourFindsTheOrderOrOffersTheList) {
  ASSERT_TRUE(openWeighingScreen(3, 6));
  ASSERT_EQ(startStep(3, true, plate_("S-9")), kStepFirst);
  const struct {
    const char* what;
    const char* party;
    const char* product;
    const char* typed;
    OrderLookup::Answer answer;
    std::size_t start;  // the list's first row shown
    double price;       // CPRICE after an accepted lookup
  } cases[] = {
      {"exact number: price replaced", "C001", "P001", "PO-100", OrderLookup::Accept, 0, 8.5},
      {"empty: nothing to check", "C001", "P001", "", OrderLookup::Accept, 0, 1},
      {"partial: list at the next number", "C001", "P001", "PO-12", OrderLookup::List, 1, 1},
      {"past the last: list from the first", "C001", "P001", "ZZ", OrderLookup::List, 0, 1},
      {"marked order: list on it", "C001", "P001", "PO-150", OrderLookup::List, 1, 1},
      {"no order of the customer", "C002", "P001", "PO-100", OrderLookup::Refuse, 0, 1},
      {"an order of a longer product code is not this product's", "C001", "P002", "PO-900", OrderLookup::Refuse, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vars().set("CCOMPANY", std::string(c.party));
    vars().set("CPRODUCT", std::string(c.product));
    vars().set("CREMARK4", std::string(c.typed));
    // The price is reset to 1 before each case, so only an accepted exact match visibly changes
    // it.
    vars().set("CPRICE", Value(1.0));
    said.messages.clear();
    const OrderLookup found = findOrder();
    EXPECT_EQ(found.answer, c.answer);
    EXPECT_EQ(vars().number("CPRICE"), c.price);
    // Whatever the lookup opens, the weighing table's work area is current again afterwards.
    EXPECT_EQ(areas().current(), areas().areaNumber(kWdata));
    if (c.answer == OrderLookup::List) {
      ASSERT_EQ(found.rows.size(), 3u);
      EXPECT_EQ(found.start, c.start);
      EXPECT_EQ(trim(found.rows[1].code), "PO-150");
      EXPECT_TRUE(found.rows[1].deleted);
      // Row 0 is PO-100: 10,000 − 2,370 kg and 85,000.00 − 20,145.00 outstanding.
      EXPECT_EQ(found.rows[0].outstandingWeight, 7630);
      EXPECT_EQ(found.rows[0].outstandingAmount, 64855);
    }
    if (c.answer == OrderLookup::Refuse) {
      ASSERT_EQ(said.messages.size(), 1u);
      EXPECT_EQ(said.messages[0].text, th(kMsgNoOrder));
      EXPECT_EQ(said.messages[0].title, th(kTitleOrderCheck));
    } else {
      EXPECT_TRUE(said.messages.empty());
    }
  }
}

TEST_F(WeighOrders, TheListRefusesAMarkedOrderAndAClosedListRefusesTheField) {
  ASSERT_TRUE(openWeighingScreen(3, 6));
  ASSERT_EQ(startStep(3, true, plate_("S-9")), kStepFirst);
  typeHeader(3, {"C001", "P001", "W01", "KG"});
  // Closed without a choice: refused, remark 4 as typed.
  EXPECT_FALSE(typeOrder("PO-1", [](const std::vector<OrderRow>&, std::size_t) { return false; }));
  EXPECT_EQ(trim(vars().text("CREMARK4")), "PO-1");
  // The marked row beeps and changes nothing; the next one is taken.
  said.beeps = 0;
  EXPECT_TRUE(typeOrder("PO-1", [](const std::vector<OrderRow>& rows, std::size_t) {
    // Choosing the marked PO-150 fails with one beep; choosing PO-200 fills in its code and its
    // 9.25 price.
    return !chooseOrder(rows[1]) && chooseOrder(rows[2]);
  }));
  EXPECT_EQ(said.beeps, 1);
  EXPECT_EQ(trim(vars().text("CREMARK4")), "PO-200");
  EXPECT_EQ(vars().number("CPRICE"), 9.25);
}

TEST_F(WeighOrders, TheSaveRefusesAnOrderThatDoesNotExist) {
  ASSERT_TRUE(openWeighingScreen(4, 6));
  ASSERT_EQ(startStep(4, true, plate_("R-2")), kStepFirst);
  typeHeader(4, {"C001", "P001", "W01", "KG"});
  ASSERT_TRUE(typeOrder("PO-100"));
  // PO-100 belongs to P001, so once the product becomes P002 the save's own lookup no longer finds
  // it.
  vars().set("CPRODUCT", std::string("P002"));  // changed after remark 4
  takeWeight(4, 1, 5000);
  said.messages.clear();
  const SaveOutcome out = saveStep(4);
  EXPECT_FALSE(out.saved);
  EXPECT_EQ(out.refusedField, "CREMARK4");
  // The refused save stays on the first weighing: no record is written and TRK04 is not advanced.
  EXPECT_EQ(currentStep(), kStepFirst);
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(said.messages[0].text, th(kMsgNoOrder));
  EXPECT_TRUE(records("WDATA4").empty());
  EXPECT_EQ(nextNumber("TRK04"), 1);
}

TEST_F(WeighOrders, AnOrderChangedAtTheSecondWeighingIsTheOneCheckedAndDelivered) {
  ASSERT_TRUE(openWeighingScreen(3, 6));
  weighInWithOrder(3, "S-1", "PO-100", 1000);
  ASSERT_TRUE(startWeighOut(3, "S-1", 4000));
  ASSERT_TRUE(typeOrder("PO-200"));
  // Weighing in 1,000 and out 4,000 sells 3,000 kg at PO-200's 9.25.
  EXPECT_EQ(vars().number("CAMOUNT"), 27750);  // 3,000 at the new order's price
  said.messages.clear();
  said.answers = {false};
  ASSERT_TRUE(saveStep(3).saved);
  EXPECT_TRUE(warned());  // PO-200's 3,000 kg used up exactly; PO-100 had room
  EXPECT_EQ(delivered("PO-200"), std::make_pair(3000.0, 27750.0));
  EXPECT_EQ(delivered("PO-100"), std::make_pair(2370.0, 20145.0));
}

TEST_F(WeighOrders, WithOrderControlOffRemarkFourIsPlainText) {
  vars().set("CORCTRL", "0");
  ASSERT_TRUE(openWeighingScreen(3, 6));
  // Any text is accepted, and the 8,000 kg sale that follows is not checked against any order.
  weighInWithOrder(3, "S-1", "NO SUCH ORDER", 1000);
  ASSERT_TRUE(startWeighOut(3, "S-1", 9000));
  said.messages.clear();
  said.answers = {false};
  ASSERT_TRUE(saveStep(3).saved);
  ASSERT_EQ(said.messages.size(), 1u);  // the print question only
  EXPECT_EQ(said.messages[0].title, th(kTitlePrintTicket));
  EXPECT_EQ(trim(records("WDATA3").at(0).at("REMARK4").text()), "NO SUCH ORDER");
  EXPECT_EQ(delivered("PO-100"), std::make_pair(2370.0, 20145.0));
}

}  // namespace
}  // namespace wb
