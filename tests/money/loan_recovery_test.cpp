// An advance and its recovery across the screens' logic: the loan given,
// the purchase put on account at the scale, the payment that settles it
// partly by loan deduction; and the scale's money deduction, which is no
// loan repayment.

#include "money/loan_document.h"
#include "money_fixture.h"
#include "weighing/core/screen_tables.h"
#include "weighing/core/weigh_driver.h"

namespace wb {
namespace {

using namespace money_test;
using namespace weighing_test;

class LoanRecovery : public MoneyTest {
 protected:
  void lend(double amount) {
    ASSERT_TRUE(openLoanScreen(3, 6));
    showLoan(3);
    ASSERT_TRUE(editLoan(3, true));
    vars().set("CFARMER", Value("F001"));
    vars().set("CAMOUNT", Value(amount));
    vars().set("CCASH", Value(amount));
    ASSERT_TRUE(saveLoan(3)) << messages();
    closeLoanScreen(3);
  }
  // A purchase of 1,000 kg at 6 baht from F001, less `deduction` (money
  // deduction 2), all of it on account.
  void purchase(const std::string& plate, double deduction) {
    ASSERT_TRUE(openWeighingScreen(1, 6));
    ASSERT_TRUE(weighIn(1, plate, Header{}, 10000).saved);
    ASSERT_TRUE(startWeighOut(1, plate, 9000));
    type(1, "CPRICE", Value(6.0), kPosPrice);
    type(1, "CADJ_M2", Value(deduction), kPosAdjustM2);
    vars().set("CDRCR", Value(vars().number("CAMOUNT")));
    PAYMENT(1, 2);
    said.answers = {false};  // no ticket
    ASSERT_TRUE(saveStep(1).saved) << messages();
    closeWeighingScreen(1);
  }
};

TEST_F(LoanRecovery, APaymentsLoanDeductionRecoversTheAdvance) {
  lend(2000);
  EXPECT_EQ(party("BORROW"), 2000);
  purchase("A-1", 0);
  EXPECT_EQ(party("BALANCE"), 6000);
  EXPECT_EQ(party("BORROW"), 2000) << "on account is no loan";

  open();
  newDocument("F001");
  ASSERT_TRUE(openSelection(1));
  MNFILLCHK(4);  // every open weighing
  applySelection(1);
  closeSelection();
  MNDISP(1);
  EXPECT_EQ(vars().number("CAMOUNT"), 6000);
  ASSERT_TRUE(settle(4000, 2000, 0)) << messages();
  EXPECT_EQ(party("BORROW"), 0);
  EXPECT_EQ(party("BALANCE"), 0);
  closeMoneyScreen(1);
}

TEST_F(LoanRecovery, TheScalesMoneyDeductionLeavesTheLoan) {
  lend(2000);
  purchase("A-1", 2000);
  EXPECT_EQ(find("WDATA1", "000001").at("AMOUNT").number(), 4000);
  EXPECT_EQ(party("BALANCE"), 4000);
  EXPECT_EQ(party("BORROW"), 2000);
}

}  // namespace
}  // namespace wb
