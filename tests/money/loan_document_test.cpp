// The loan documents of kinds 3 and 4: the save's checks and its effect on
// BORROW through edit, delete and undelete, the formulas, and the save of
// a document changed on another workstation.

#include "money/loan_document.h"
#include "ledger/record_delete.h"
#include "ledger/record_guard.h"
#include "ledger/screen_step.h"
#include "money_fixture.h"

namespace wb {
namespace {

using namespace money_test;

struct Side {
  int kind;
  const char* party;
  const char* account;
  const char* documents;
};
const Side kSides[] = {{3, "F001", "APACC", "MONEY3"}, {4, "C001", "ARACC", "MONEY4"}};

class LoanDocument : public MoneyTest {
 protected:
  void open(int kind = 3) {
    ASSERT_TRUE(openLoanScreen(kind, 6));
    showLoan(kind);
  }
  void close(int kind = 3) { closeLoanScreen(kind); }
  // The edit's fields as the operator leaves them.
  void fill(int kind, const std::string& party, double amount, double cash, double cheque) {
    vars().set(loanKind(kind).partyVar, Value(party));
    vars().set("CAMOUNT", Value(amount));
    vars().set("CCASH", Value(cash));
    vars().set("CCHEQUE", Value(cheque));
  }
  bool newLoan(int kind, const std::string& party, double amount, double cash, double cheque) {
    if (!editLoan(kind, true)) return false;
    fill(kind, party, amount, cash, cheque);
    return saveLoan(kind);
  }
  bool editTo(int kind, double amount, double cash, double cheque) {
    if (!editLoan(kind, false)) return false;
    vars().set("CAMOUNT", Value(amount));
    vars().set("CCASH", Value(cash));
    vars().set("CCHEQUE", Value(cheque));
    return saveLoan(kind);
  }
  double borrow(const Side& s) { return party("BORROW", s.party, s.account); }
};

// 5,000 as 3,000 cash and 2,000 cheque; edited to 4,000 cash; deleted;
// undeleted. BORROW follows the stored document, BALANCE never moves, the
// number comes from the kind's series and DRCR is written 0.
TEST_F(LoanDocument, BorrowFollowsTheDocumentThroughEditDeleteAndUndelete) {
  for (const Side& s : kSides) {
    SCOPED_TRACE(s.kind);
    addRecords(s.account, {{{"CODE", Value(s.party)}, {"BALANCE", Value(700.0)}, {"BORROW", Value(100.0)}}});
    open(s.kind);
    ASSERT_TRUE(newLoan(s.kind, s.party, 5000, 3000, 2000)) << messages();
    EXPECT_EQ(trim(vars().text("CTICKET")), "000001");
    EXPECT_EQ(nextNumber(loanKind(s.kind).code), 2);
    EXPECT_EQ(borrow(s), 5100);
    vars().set("CDRCR", Value(300.0));  // a stale value: the loan has no such part
    ASSERT_TRUE(editTo(s.kind, 4000, 4000, 0)) << messages();
    EXPECT_EQ(borrow(s), 4100);
    said.answers = {true};
    PDELETE(loanKind(s.kind).code);
    EXPECT_EQ(borrow(s), 100);
    showLoan(s.kind);
    EXPECT_EQ(vars().text("CSTATUS"), th("สั่งลบ"));
    EXPECT_FALSE(editLoan(s.kind, false)) << "a deleted document is not edited";
    EXPECT_TRUE(saidText("ข้อมูลนี้ถูกสั่งลบ"));
    said.answers = {true};
    PDELETE(loanKind(s.kind).code);
    EXPECT_EQ(borrow(s), 4100);
    EXPECT_EQ(party("BALANCE", s.party, s.account), 700);
    const std::vector<Row> docs = records(s.documents);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(docs[0].at("AMOUNT").number(), 4000);
    EXPECT_EQ(docs[0].at("CASH").number(), 4000);
    EXPECT_EQ(docs[0].at("CHEQUE").number(), 0);
    EXPECT_EQ(docs[0].at("DRCR").number(), 0);
    close(s.kind);
  }
}

// A party without a balance row gets one; the edit that moves the loan to
// another party takes it off the first.
TEST_F(LoanDocument, ChangingThePartyMovesTheLoan) {
  open();
  ASSERT_TRUE(newLoan(3, "F001", 1500, 1500, 0)) << messages();
  EXPECT_EQ(party("BORROW", "F001"), 1500);
  ASSERT_TRUE(editLoan(3, false));
  vars().set("CFARMER", Value("F002"));
  ASSERT_TRUE(saveLoan(3)) << messages();
  EXPECT_EQ(party("BORROW", "F001"), 0);
  EXPECT_EQ(party("BORROW", "F002"), 1500);
  close();
}

// Each refusal keeps the edit open and writes nothing.
TEST_F(LoanDocument, SaveRefusals) {
  const char* incomplete = "การระบุข้อมูลยังไม่ครบถ้วน";
  const char* wrong = "บันทึกการจ่ายเงินยังไม่ถูกต้อง";
  const struct {
    const char* what;
    bool existing;
    const char* party;
    const char* ticket;  // nullptr: as shown
    bool date;
    double amount, cash, cheque;
    const char* message;
  } cases[] = {
      {"no party", false, "", nullptr, true, 100, 100, 0, incomplete},
      {"no date", false, "F001", nullptr, false, 100, 100, 0, incomplete},
      {"number 000000", true, "F001", "000000", true, 100, 100, 0, incomplete},
      {"no number", true, "F001", "", true, 100, 100, 0, incomplete},
      {"settlement short", false, "F001", nullptr, true, 100, 60, 30, wrong},
      {"negative cheque, parts in absolute value", false, "F001", nullptr, true, 5000, 3000, -2000, wrong},
      {"negative cheque making the amount", false, "F001", nullptr, true, 1000, 3000, -2000, wrong},
      {"a cent out", false, "F001", nullptr, true, 100, 99.99, 0, wrong},
  };
  addRecords("MONEY3", {{{"TICKET", Value("000007")},
                         {"COMPANY", Value("F002")},
                         {"DATE", Value::date(weighDay())},
                         {"AMOUNT", Value(50.0)},
                         {"CASH", Value(50.0)}}});
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    said.messages.clear();
    ASSERT_TRUE(editLoan(3, !c.existing));
    fill(3, c.party, c.amount, c.cash, c.cheque);
    if (c.ticket) vars().set("CTICKET", Value(c.ticket));
    if (!c.date) vars().set("CDATE", Value::date(kEmptyDate));
    EXPECT_FALSE(saveLoan(3));
    ASSERT_EQ(said.messages.size(), 1u) << messages();
    EXPECT_EQ(said.messages[0].text, th(c.message));
    EXPECT_EQ(said.messages[0].title, th(kTitleSave));
    EXPECT_EQ(screenStep(), 1) << "the edit stays open";
    cancelLoan(3);
  }
  EXPECT_EQ(records("MONEY3").size(), 1u);
  EXPECT_EQ(nextNumber("MON03"), 1);
  EXPECT_FALSE(balance("APACC", "F001").has_value());
  EXPECT_FALSE(balance("APACC", "F002").has_value());
  // Money compares at 2 decimals: a thousandth off is the amount.
  ASSERT_TRUE(editLoan(3, true));
  fill(3, "F001", 100.004, 100, 0);
  EXPECT_TRUE(saveLoan(3)) << messages();
  close();
}

// No running number to give: nothing is appended, no "000000" document.
TEST_F(LoanDocument, NoRunningNumberStopsTheSave) {
  createCatalogTable(*findTable("CONSEC"), resolveFolder(vars().text("CDRV1")));
  addRecords("CONSEC", {{{"CODE", Value("MON04")}, {"CSNO", Value(5.0)}}});
  open();
  EXPECT_FALSE(newLoan(3, "F001", 100, 100, 0));
  EXPECT_EQ(screenStep(), 1) << "the edit stays open";
  EXPECT_TRUE(records("MONEY3").empty());
  EXPECT_FALSE(balance("APACC", "F001").has_value());
  close();
}

// Deleted on another workstation while edited here: refused, nothing
// written. Changed there instead: the later save wins and BORROW is what
// the stored document says.
TEST_F(LoanDocument, SaveOfADocumentChangedElsewhere) {
  open();
  ASSERT_TRUE(newLoan(3, "F001", 1000, 1000, 0)) << messages();
  ASSERT_TRUE(editLoan(3, false));
  changeElsewhere("MONEY3", 1, "*DELETED", Value(true));
  vars().set("CAMOUNT", Value(3000.0));
  vars().set("CCASH", Value(3000.0));
  EXPECT_FALSE(saveLoan(3));
  EXPECT_TRUE(saidText(kMsgChangedElsewhere)) << messages();
  EXPECT_EQ(records("MONEY3")[0].at("AMOUNT").number(), 1000);
  EXPECT_EQ(party("BORROW"), 1000);
  cancelLoan(3);
  changeElsewhere("MONEY3", 1, "*DELETED", Value(false));

  // The other workstation's edit to 2,000, balance and all, lands while
  // this one edits: this save takes out what is stored now.
  ASSERT_TRUE(editLoan(3, false));
  changeElsewhere("MONEY3", 1, "AMOUNT", Value(2000.0));
  changeElsewhere("MONEY3", 1, "CASH", Value(2000.0));
  changeElsewhere("APACC", 1, "BORROW", Value(2000.0));
  vars().set("CAMOUNT", Value(3000.0));
  vars().set("CCASH", Value(3000.0));
  ASSERT_TRUE(saveLoan(3)) << messages();
  EXPECT_EQ(records("MONEY3")[0].at("AMOUNT").number(), 3000);
  EXPECT_EQ(party("BORROW"), 3000);
  close();
}

// A loan already repaid by loan deductions, deleted, leaves BORROW below 0;
// the undelete brings it back to 0.
TEST_F(LoanDocument, BorrowIsNotClampedAtZero) {
  open();
  ASSERT_TRUE(newLoan(3, "F001", 2000, 2000, 0)) << messages();
  close();
  // Repaid: a payment's loan deduction took the 2,000 off.
  addRecords("MONEY1", {{{"TICKET", Value("000001")},
                         {"COMPANY", Value("F001")},
                         {"DATE", Value::date(weighDay())},
                         {"DRCR", Value(2000.0)}}});
  changeElsewhere("APACC", 1, "BORROW", Value(0.0));
  open();
  said.answers = {true};
  PDELETE("MON03");
  EXPECT_EQ(party("BORROW"), -2000);
  said.answers = {true};
  PDELETE("MON03");
  EXPECT_EQ(party("BORROW"), 0);
  close();
}

// The formulas after each field, with the party's records current: the
// user variables, the remarks after the field left, the amount replacing a
// typed one, the settlement reset to all cash when it no longer makes the
// amount.
TEST_F(LoanDocument, FormulasByTheFieldLeft) {
  addRecords("APACC", {{{"CODE", Value("F001")}, {"BORROW", Value(750.0)}}});
  setScreenKey("Variable", "Var231", "Account->BORROW");
  setScreenKey("Variable", "Remark232", "'R2:'+TRIM(CREMARK1)");
  setScreenKey("Variable", "Remark233", "TRIM(Farmer->NAME)");
  const struct {
    const char* party;
    int left;
    const char* remark1;
    double borrowSeen;
    const char* remark2;
    bool remark3Set;
  } cases[] = {
      {"F001", 0, "a", 750, "R2:a", true},    // the party refills every remark
      {"F001", 1, "b", 750, "R2:b", true},    // remark 1 refills 2 and 3
      {"F001", 2, "c", 750, "typed", true},   // remark 2 refills 3 only
      {"F001", 3, "d", 750, "typed", false},  // remark 3: none
      {"F001", 4, "e", 750, "typed", false},  // the amount: none
      {"F002", 0, "f", 0, "R2:f", true},      // no balance row: its fields are 0
  };
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left);
    ASSERT_TRUE(editLoan(3, true));
    vars().set("CFARMER", Value(c.party));
    vars().set("CREMARK1", Value(c.remark1));
    vars().set("CREMARK2", Value("typed"));
    vars().set("CREMARK3", Value("typed"));
    EXPECT_TRUE(MNPROCSAY(3, c.left));
    EXPECT_EQ(vars().number("CVAR1"), c.borrowSeen);
    EXPECT_EQ(trim(vars().text("CREMARK2")), c.remark2);
    if (c.remark3Set)
      EXPECT_EQ(trim(vars().text("CREMARK3")),
                trim(std::string(c.party) == "F001" ? th("นายสมชาย ใจดี") : th("นางสาวมาลี ศรีสุข")));
    else
      EXPECT_EQ(trim(vars().text("CREMARK3")), "typed");
    cancelLoan(3);
  }
  close();
  EXPECT_FALSE(balance("APACC", "F002").has_value()) << "the formulas made no balance row";
}

TEST_F(LoanDocument, AmountFormulaAndSettlementReset) {
  open();
  ASSERT_TRUE(editLoan(3, true));
  // No amount formula: a typed amount stays; the settlement no longer
  // making it goes to cash.
  vars().set("CAMOUNT", Value(800.0));
  vars().set("CCASH", Value(300.0));
  vars().set("CCHEQUE", Value(200.0));
  MNPROCSAY(3, 4);
  EXPECT_EQ(vars().number("CAMOUNT"), 800);
  EXPECT_EQ(vars().number("CCASH"), 800);
  EXPECT_EQ(vars().number("CCHEQUE"), 0);
  // A settlement that makes the amount is kept.
  vars().set("CCASH", Value(500.0));
  vars().set("CCHEQUE", Value(300.0));
  MNPROCSAY(3, 4);
  EXPECT_EQ(vars().number("CCASH"), 500);
  EXPECT_EQ(vars().number("CCHEQUE"), 300);
  cancelLoan(3);
  close();

  setScreenKey("Variable", "Amount23", "1234.5");
  open();
  ASSERT_TRUE(editLoan(3, true));
  vars().set("CAMOUNT", Value(800.0));
  vars().set("CCASH", Value(500.0));
  vars().set("CCHEQUE", Value(300.0));
  MNPROCSAY(3, 4);
  EXPECT_EQ(vars().number("CAMOUNT"), 1234.5) << "the typed amount is replaced";
  EXPECT_EQ(vars().number("CCASH"), 1234.5);
  EXPECT_EQ(vars().number("CCHEQUE"), 0);
  cancelLoan(3);
  close();
}

}  // namespace
}  // namespace wb
