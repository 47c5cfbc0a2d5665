// The money document: opening, showing, the save's checks and effects,
// the leave guard, and what showing a document repairs.

#include "ledger/record_delete.h"
#include "ledger/record_guard.h"
#include "money_fixture.h"
#include "weighing/core/payment.h"

namespace wb {
namespace {

using namespace money_test;

class MoneyDocument : public MoneyTest {
 protected:
  // A payment of F001 whose only line is an "OTH" line of `total`.
  void documentOf(double total) {
    newDocument("F001");
    ASSERT_TRUE(addLine(1, line("OTH", "X1", total)));
    MNDISP(1);
  }
};

TEST_F(MoneyDocument, EmptyTableOpensOnAnEmptyDocument) {
  open();
  EXPECT_EQ(vars().text("CPOSITION"), "Rec.:0/0");
  EXPECT_EQ(vars().number("NITEM"), 0);
  EXPECT_EQ(vars().number("CAMOUNT"), 0);
  EXPECT_TRUE(PAYCHECK());
  EXPECT_FALSE(MNEDIT(1, false)) << "nothing to edit";
  EXPECT_FALSE(deleteDocument(1));
  EXPECT_FALSE(addLine(1, line("OTH", "X1", 10)));
  EXPECT_TRUE(records("DETAIL1").empty());
}

TEST_F(MoneyDocument, OpeningNamesTheTableItCannotOpen) {
  std::filesystem::remove(root_ + "/data/DETAIL1.DBF");
  EXPECT_FALSE(openMoneyScreen(1, 6));
  ASSERT_EQ(said.messages.size(), 1u) << messages();
  EXPECT_EQ(said.messages[0].text, th("ไม่พบแฟ้ม ") + th("รายการบันทึกการจ่ายเงิน") + "\n" + root_ + "/data/DETAIL1.DBF");
  EXPECT_EQ(areas().find("wdata"), nullptr);
}

// A purchase of 10,000 with 4,000 paid at the scale puts 6,000 on account;
// a payment settling it with 4,000 cash and 2,000 off the loan brings
// BALANCE down by 6,000 and BORROW from 2,000 to 0.
TEST_F(MoneyDocument, APaymentSettlesAPurchaseOnAccount) {
  addRecords("WDATA1", {weighing("000001", "F001", 10000, 6000)});
  addRecords("APACC", {{{"CODE", Value("F001")}, {"BALANCE", Value(6000.0)}, {"BORROW", Value(2000.0)}}});
  open();
  newDocument("F001");
  EXPECT_EQ(find("MONEY1", "000001").at("AMOUNT").number(), 0);
  EXPECT_EQ(nextNumber("MON01"), 2);

  ASSERT_TRUE(openSelection(1));
  const std::vector<Row> rows = records("DETAIL1");
  WorkArea& sel = *areas().find(kSelectionAlias);
  sel.goTop();
  ASSERT_FALSE(sel.eof());
  EXPECT_EQ(sel.field("TOTAL").number(), 10000);
  EXPECT_EQ(sel.field("DRCR").number(), 6000);
  EXPECT_EQ(sel.field("AMOUNT").number(), 6000);
  EXPECT_EQ(sel.field("TYPE").text(), "REC");
  MNFILLCHK(1);
  EXPECT_TRUE(applySelection(1).empty());
  closeSelection();
  MNDISP(1);
  EXPECT_EQ(vars().number("CAMOUNT"), 6000);
  EXPECT_EQ(vars().number("NITEM"), 1);
  EXPECT_EQ(clear("000001"), 6000);
  EXPECT_EQ(flag("000001"), "1");

  said.messages.clear();
  EXPECT_FALSE(PAYCHECK());
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(said.messages[0].text, th(kMsgGuard));
  EXPECT_EQ(said.messages[0].title, th(kTitleGuard));

  ASSERT_TRUE(settle(4000, 2000, 0)) << messages();
  EXPECT_TRUE(PAYCHECK());
  EXPECT_EQ(party("BALANCE"), 0);
  EXPECT_EQ(party("BORROW"), 0);
  expectLedgerSound(0, 2000);

  ASSERT_TRUE(openSelection(1));
  EXPECT_EQ(areas().find(kSelectionAlias)->recordCount(), 0u) << "a settled weighing is no longer listed";
  closeSelection();
}

// The save compares the guard's plain sum with the total at 2 decimals.
TEST_F(MoneyDocument, SaveChecksTheSettlement) {
  open();
  documentOf(6000);
  const struct {
    double cash, drcr, cheque;
    bool saved;
  } cases[] = {
      {6000, 0, 0, true},     {4000, 2000, 0, true},   {0, 0, 6000, true},
      {8000, -2000, 0, true}, {4000, -2000, 0, false},  // the absolute values add up, the sum does not
      {5999.99, 0, 0, false}, {0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cash << " " << c.drcr << " " << c.cheque);
    said.messages.clear();
    EXPECT_EQ(settle(c.cash, c.drcr, c.cheque), c.saved);
    if (!c.saved) {
      EXPECT_TRUE(saidText(kMsgSettlementWrong)) << messages();
      cancelEdit(1);
    }
    EXPECT_EQ(PAYCHECK(), c.saved || moneyEqual(find("MONEY1", "000001").at("CASH").number() +
                                                    find("MONEY1", "000001").at("DRCR").number() +
                                                    find("MONEY1", "000001").at("CHEQUE").number(),
                                                6000));
  }
}

TEST_F(MoneyDocument, SaveNeedsPartyNumberAndDate) {
  open();
  documentOf(100);
  const struct {
    const char* var;
    Value value;
    const char* message;
  } cases[] = {
      {"CFARMER", Value(""), kMsgIncompleteDoc},
      {"CTICKET", Value(""), kMsgIncompleteDoc},
      {"CTICKET", Value("000000"), kMsgIncompleteDoc},
      {"CDATE", Value::date(kEmptyDate), kMsgIncompleteDoc},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.var);
    said.messages.clear();
    ASSERT_TRUE(MNEDIT(1, false));
    vars().set("CCASH", Value(100.0));
    vars().set(c.var, c.value);
    EXPECT_FALSE(MNSAVE(1));
    EXPECT_TRUE(saidText(c.message)) << messages();
    cancelEdit(1);
  }
  EXPECT_EQ(find("MONEY1", "000001").at("CASH").number(), 0);
}

// A new payment saved with cash typed first stores 0 everywhere: the split
// holds cash at or below the total of 0.
TEST_F(MoneyDocument, NewPaymentWithCashTypedFirstStoresNoSettlement) {
  open();
  ASSERT_TRUE(MNEDIT(1, true));
  EXPECT_EQ(vars().text("CTICKET"), "000001");
  vars().set("CFARMER", Value("F001"));
  vars().set("CCASH", Value(500.0));
  PAYMENT(1, 1);
  ASSERT_TRUE(MNSAVE(1)) << messages();
  const Row d = find("MONEY1", "000001");
  EXPECT_EQ(d.at("CASH").number() + d.at("DRCR").number() + d.at("CHEQUE").number(), 0);
  EXPECT_EQ(trim(d.at("STAFF").text()), "CLERK");
  EXPECT_EQ(d.at("INDENT").text().size(), 15u);
}

TEST_F(MoneyDocument, CashTurnedIntoLoanDeductionMovesOnlyTheLoan) {
  addRecords("APACC", {{{"CODE", Value("F001")}, {"BALANCE", Value(5000.0)}, {"BORROW", Value(3000.0)}}});
  open();
  documentOf(1000);
  ASSERT_TRUE(settle(1000, 0, 0));
  EXPECT_EQ(party("BALANCE"), 4000);
  EXPECT_EQ(party("BORROW"), 3000);
  ASSERT_TRUE(settle(400, 600, 0));
  EXPECT_EQ(party("BALANCE"), 4000);
  EXPECT_EQ(party("BORROW"), 2400);
  expectLedgerSound(5000, 3000);
}

// A line added to a balanced document changes its stored total at once;
// the guard then keeps it current until the settlement is saved again. A
// deleted document may always be left.
TEST_F(MoneyDocument, GuardHoldsAnUnbalancedDocument) {
  open();
  documentOf(1000);
  ASSERT_TRUE(settle(1000, 0, 0));
  ASSERT_TRUE(PAYCHECK());
  ASSERT_TRUE(addLine(1, line("OTH", "X2", 500)));
  EXPECT_EQ(find("MONEY1", "000001").at("AMOUNT").number(), 1500);
  EXPECT_FALSE(PAYCHECK());
  EXPECT_TRUE(MNEDIT(1, false)) << "edit stays usable";
  cancelEdit(1);
  said.answers = {true};
  ASSERT_TRUE(deleteDocument(1));
  EXPECT_TRUE(PAYCHECK());
}

TEST_F(MoneyDocument, NumberOfAnotherLiveDocumentIsRefused) {
  open();
  newDocument("F001");
  newDocument("F002");
  newDocument("F002");
  // The third document is deleted: its number is free again.
  said.answers = {true};
  ASSERT_TRUE(deleteDocument(1));
  WorkArea& d = *areas().find("wdata");
  d.goTo(2);
  const struct {
    const char* number;
    bool saved;
  } cases[] = {{"000001", false}, {"000003", true}, {"000002", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    said.messages.clear();
    ASSERT_TRUE(MNEDIT(1, false));
    vars().set("CTICKET", Value(c.number));
    EXPECT_EQ(MNSAVE(1), c.saved);
    if (!c.saved) {
      EXPECT_TRUE(saidText(kMsgNumberTaken)) << messages();
      cancelEdit(1);
    }
  }
}

// Number, date and party of the document reach its lines, marked ones
// too, the next time it is shown; the party only while no live line
// settles a weighing.
TEST_F(MoneyDocument, LinesFollowTheDocumentAndTheirWeighingsHoldTheParty) {
  addRecords("WDATA1", {weighing("000001", "F001", 1000, 1000)});
  open();
  documentOf(100);
  ASSERT_TRUE(addLine(1, line("OTH", "X2", 50)));
  said.answers = {true};
  ASSERT_TRUE(MNDTDELE("MON_1"));
  ASSERT_TRUE(MNEDIT(1, false));
  vars().set("CFARMER", Value("F002"));
  vars().set("CDATE", Value::date(makeDate(2024, 4, 2)));
  vars().set("CTICKET", Value("000777"));
  vars().set("CCASH", Value(100.0));
  ASSERT_TRUE(MNSAVE(1)) << messages();
  for (const Row& l : records("DETAIL1")) {
    EXPECT_EQ(trim(l.at("COMPANY").text()), "F002");
    EXPECT_EQ(l.at("DOC_DATE").dateValue(), makeDate(2024, 4, 2));
    EXPECT_EQ(l.at("DOC_NO").text(), "000777");
  }

  ASSERT_TRUE(MNEDIT(1, false));
  vars().set("CFARMER", Value("F001"));
  ASSERT_TRUE(MNSAVE(1));
  ASSERT_TRUE(addLine(1, line("REC", "000001", 1000)));
  MNDISP(1);
  ASSERT_TRUE(settle(1100, 0, 0));
  said.messages.clear();
  ASSERT_TRUE(MNEDIT(1, false));
  vars().set("CFARMER", Value("F002"));
  EXPECT_FALSE(MNSAVE(1));
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(said.messages[0].text, th(kMsgPartyLocked));
  EXPECT_EQ(said.messages[0].title, th(kTitleNotAllowed));
  EXPECT_EQ(trim(find("MONEY1", "000777").at("COMPANY").text()), "F001");
}

// No lock is held while editing: a save finds out what another workstation
// did to the document meanwhile.
TEST_F(MoneyDocument, SaveRefusesADocumentChangedElsewhere) {
  open();
  documentOf(100);
  const struct {
    const char* field;
    Value value;
  } cases[] = {{"AMOUNT", Value(150.0)}, {"*DELETED", Value(true)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    said.messages.clear();
    ASSERT_TRUE(MNEDIT(1, false));
    vars().set("CCASH", Value(100.0));
    changeElsewhere("MONEY1", 1, c.field, c.value);
    EXPECT_FALSE(MNSAVE(1));
    EXPECT_TRUE(saidText(kMsgChangedElsewhere)) << messages();
    cancelEdit(1);
    changeElsewhere("MONEY1", 1, c.field, c.field[0] == '*' ? Value(false) : Value(100.0));
    MNDISP(1);
  }
  EXPECT_EQ(find("MONEY1", "000001").at("CASH").number(), 0);
}

// Showing a document stores the sum of its live lines as its total.
TEST_F(MoneyDocument, ShowingRepairsTheStoredTotal) {
  open();
  documentOf(100);
  changeElsewhere("MONEY1", 1, "AMOUNT", Value(999.0));
  MNDISP(1);
  EXPECT_EQ(find("MONEY1", "000001").at("AMOUNT").number(), 100);
  EXPECT_EQ(vars().number("CAMOUNT"), 100);
}

TEST_F(MoneyDocument, ReceiptsUseTheCustomerTables) {
  addRecords("WDATA3", {weighing("000005", "C001", 3000, 3000)});
  addRecords("ARACC", {{{"CODE", Value("C001")}, {"BALANCE", Value(3000.0)}}});
  open(2);
  newDocument("C001", 2);
  ASSERT_TRUE(addLine(2, line("INV", "000005", 3000)));
  ASSERT_TRUE(addLine(2, line("OTH", "ADJ", -200)));
  MNDISP(2);
  EXPECT_EQ(vars().number("CAMOUNT"), 2800);
  ASSERT_TRUE(settle(2800, 0, 0, 2)) << messages();
  EXPECT_EQ(party("BALANCE", "C001", "ARACC"), 200);
  EXPECT_EQ(flag("000005", "WDATA3"), "1");
  expectLedgerSound(0, 0, "C001", 2);
  EXPECT_FALSE(addLine(2, line("REC", "000005", 10))) << "a payment's type";
}

}  // namespace
}  // namespace wb
