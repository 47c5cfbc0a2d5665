// The loan screens as an operator uses them: the robot types the document,
// presses the tools and answers the boxes; the party's BORROW, the stored
// document, the audit and the printed document are checked after.

#include <gtest/gtest.h>

#include "ledger/record_delete.h"
#include "money/loan_document.h"
#include "money/screens/loan_screen.h"
#include "money_fixture.h"
#include "recording_output.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "support/fixture_paths.h"
#include "ui/messages.h"
#include "ui/robot.h"
#include "ui/ui_test_app.h"

namespace wb::money_test {
namespace {

// Converts a UTF-8 literal to a QString.
QString u8(const char* s) { return QString::fromUtf8(s); }

// `kLoans` is the title of the kind 3 screen and `kBorrowings` that of kind 4; the buttons below
// are matched by their captions.
const QString kLoans = u8("ส่วนบันทึกข้อมูลการให้กู้หรือให้เบิกเงินล่วงหน้า");
const QString kBorrowings = u8("ส่วนบันทึกข้อมูลการขอกู้หรือขอยืมเงินล่วงหน้า");
const QString kNew = u8("เพิ่มข้อมูลใหม่");
const QString kEdit = u8("แก้ไขข้อมูล");
const QString kDelete = u8("สั่งลบข้อมูลนี้");
const QString kSave = u8("บันทึกข้อมูล");
const QString kPrint = u8("พิมพ์เอกสารนี้");
const QString kPrev = u8("ข้อมูลก่อนหน้า");
const QString kLeave = u8("ออกจากส่วนนี้");

// Reads a field by its Latin-1 key, trimmed, so figures compare without padding.
QString shown(ui::Screen& s, const char* key) { return s.text(QString::fromLatin1(key)).trimmed(); }

class LoanScreen : public MoneyTest {
 protected:
  void SetUp() override {
    MoneyTest::SetUp();
    uitest::ensureApp();
    setPrompter(&boxes_);
    vars().set("CSYSSOUND", std::string("N"));
  }
  // Runs the loan screen of the given kind at a rights level, then checks that every robot step
  // was met and that no table is left open under "wdata".
  void run(ui::Robot& robot, int kind, int level) {
    runLoanScreen(kind, level);
    EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
    EXPECT_EQ(areas().find("wdata"), nullptr) << "tables left open";
  }
  // Copies a print template from the demo directory into the test root's tables, so a print can
  // find it; it must run before the screen prints.
  void copyTemplate(const char* name) {
    std::filesystem::copy_file(std::filesystem::path(test::demoDir()) / "templates" / (std::string(name) + ".txt"),
                               std::filesystem::path(root_) / "tables" / (std::string(name) + ".txt"));
  }
  // Returns the trimmed UTF-8 text of `field` from every `AUDIT` record, in stored order.
  std::vector<std::string> auditTexts(const char* field) {
    std::vector<std::string> out;
    for (const Row& r : records("AUDIT")) out.push_back(toUtf8(trim(r.at(field).text())));
    return out;
  }
  static bool has(const std::vector<std::string>& v, const char* s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }
  ui::BoxPrompter boxes_;
};

// A loan of 5,000 as 3,000 cash and 2,000 cheque, printed when asked;
// edited to 4,000 cash with the changes audited; deleted and undeleted;
// moved to another seller.
TEST_F(LoanScreen, ALoanThroughItsLife) {
  // Auditing is switched on and the Money3 template is copied, so the save can both audit and
  // print; `out` records whatever is printed.
  vars().set("CAUDITR", std::string("Y"));
  copyTemplate("Money3");
  RecordingOutput out;
  ScopedDocumentOutput printed(out);
  ui::Robot robot(20000);
  std::vector<double> borrow;
  // Snapshots the default party's `BORROW` after each stage.
  auto note = [&] { borrow.push_back(party("BORROW")); };
  QString cheque, name;
  robot.step(kLoans, [&](ui::Screen& s) { s.press(kNew); });
  robot.step(kLoans, [&](ui::Screen& s) {
    s.type("CFARMER", "F001");
    s.leave("CFARMER");
    name = shown(s, "CFARNAME");
    s.type("CAMOUNT", "5000");
    s.leave("CAMOUNT");
    s.type("CCASH", "3000");
    s.leave("CCASH");
    // The cheque part is derived from amount minus cash: 5000 - 3000 = 2,000.00.
    cheque = shown(s, "CCHEQUE");
    s.type("CCHQ_NO", "kb123");
    s.press(kSave);
  });
  // Answers the print question asked after saving the new document.
  robot.answer(u8("ใช่"));  // print it
  robot.step(kLoans, [&](ui::Screen& s) {
    note();
    s.press(kEdit);
  });
  robot.step(kLoans, [&](ui::Screen& s) {
    s.type("CAMOUNT", "4000");
    s.leave("CAMOUNT");  // the settlement no longer makes it: all cash
    s.press(kSave);
  });
  // `BORROW` is taken after the new save (5000), after the edit (4000), after the delete (0) and
  // after the undelete (4000).
  robot.step(kLoans, [&](ui::Screen& s) {
    note();
    s.press(kDelete);
  });
  robot.answer(u8("ใช่"));
  robot.step(kLoans, [&](ui::Screen& s) {
    note();
    s.press(kDelete);
  });
  robot.answer(u8("ใช่"));
  robot.step(kLoans, [&](ui::Screen& s) {
    note();
    s.press(kEdit);
  });
  // Moves the document to F002, so F001's `BORROW` drops to 0 and F002's becomes 4000, while
  // F002's `BALANCE` stays 0.
  robot.step(kLoans, [&](ui::Screen& s) {
    s.type("CFARMER", "F002");
    s.leave("CFARMER");
    s.press(kSave);
  });
  robot.step(kLoans, [&](ui::Screen& s) { s.press(kLeave); });
  run(robot, 3, 6);

  EXPECT_EQ(name, u8("นายสมชาย ใจดี"));
  EXPECT_EQ(cheque, "2,000.00");
  EXPECT_EQ(borrow, (std::vector<double>{5000, 4000, 0, 4000}));
  EXPECT_EQ(party("BORROW"), 0);
  EXPECT_EQ(party("BORROW", "F002"), 4000);
  EXPECT_EQ(party("BALANCE", "F002"), 0);
  const std::vector<Row> docs = records("MONEY3");
  ASSERT_EQ(docs.size(), 1u);
  // Several saves take only one number: the ticket is 000001 and `MON03`'s next number is 2. The
  // cheque number is stored upper-cased even though the cheque part is now 0.
  EXPECT_EQ(trim(docs[0].at("TICKET").text()), "000001");
  EXPECT_EQ(trim(docs[0].at("CHQ_NO").text()), "KB123");
  EXPECT_EQ(docs[0].at("CASH").number(), 4000);
  EXPECT_EQ(docs[0].at("CHEQUE").number(), 0);
  EXPECT_EQ(nextNumber("MON03"), 2);

  // Only the first save printed, because the edit and move saves asked no print question that the
  // robot answered.
  ASSERT_EQ(out.names, std::vector<std::string>{"Money3"}) << "printed once, after the new document only";
  for (const char* part : {"เลขที่ 000001", "5,000.00", "นายสมชาย ใจดี"}) EXPECT_TRUE(out.drew(0, th(part))) << part;

  // Each stage must leave an audit record with its description: the cash, cheque and amount
  // changes, the delete, the undelete and the party change.
  const std::vector<std::string> what = auditTexts("DESCRIP");
  for (const char* d : {"เงินสด", "เช็ค", "จำนวนเงิน", "สั่งลบข้อมูล", "สั่งยกเลิการลบ", "รหัสผู้ขาย"})
    EXPECT_TRUE(has(what, d)) << d;
}

// The borrowing screen: its labels and tooltips, the customer's row in
// ArAcc, and the print question answered No.
TEST_F(LoanScreen, ABorrowingFromACustomer) {
  // Kind 4 books against a customer. The cheque button puts all 2500 into `CHEQUE`, and answering
  // No to the print question leaves `out` empty. `BORROW` rises in `ARACC`, not `APACC`.
  ui::Robot robot(20000);
  QString label, cashTip;
  RecordingOutput out;
  ScopedDocumentOutput printed(out);
  robot.step(kBorrowings, [&](ui::Screen& s) { s.press(kNew); });
  robot.step(kBorrowings, [&](ui::Screen& s) {
    s.type("CCOMPANY", "C001");
    s.leave("CCOMPANY");
    s.type("CAMOUNT", "2500");
    s.leave("CAMOUNT");
    s.press(u8("รับเช็ค"));  // the whole amount by cheque
    s.press(kSave);
  });
  robot.answer(u8("ไม่ใช่"));
  robot.step(kBorrowings, [&](ui::Screen& s) {
    // The label and tooltip count as present when `has` finds their text on the screen.
    label = s.has(u8("กู้/ยืมจาก")) ? u8("กู้/ยืมจาก") : QString();
    cashTip = s.has(u8("รับเงินสด")) ? u8("รับเงินสด") : QString();
    s.press(kLeave);
  });
  run(robot, 4, 6);
  EXPECT_FALSE(label.isEmpty());
  EXPECT_FALSE(cashTip.isEmpty());
  EXPECT_TRUE(out.names.empty());
  EXPECT_EQ(party("BORROW", "C001", "ARACC"), 2500);
  const Row d = find("MONEY4", "000001");
  EXPECT_EQ(d.at("CHEQUE").number(), 2500);
  EXPECT_EQ(d.at("CASH").number(), 0);
}

// The edge cases only the screen shows: an unbalanced stored document may
// be left; a new document without a party stays in its edit; closing the
// dialog during an edit cancels it.
TEST_F(LoanScreen, NoGuardAndClosingCancelsTheEdit) {
  // Document 000001 is unbalanced (amount 900, cash 100) and 000002 is balanced. The screen opens
  // on 000002 and `kPrev` moves to 000001 with no box raised.
  addRecords("MONEY3", {{{"TICKET", Value("000001")},
                         {"COMPANY", Value("F001")},
                         {"DATE", Value::date(weighDay())},
                         {"AMOUNT", Value(900.0)},
                         {"CASH", Value(100.0)}},
                        {{"TICKET", Value("000002")},
                         {"COMPANY", Value("F001")},
                         {"DATE", Value::date(weighDay())},
                         {"AMOUNT", Value(50.0)},
                         {"CASH", Value(50.0)}}});
  ui::Robot robot(20000);
  QString first, second;
  bool stillEditing = false;
  robot.step(kLoans, [&](ui::Screen& s) {
    first = shown(s, "CTICKET");
    s.press(kPrev);
  });
  robot.step(kLoans, [&](ui::Screen& s) {
    second = shown(s, "CTICKET");  // the unbalanced one, left without a word
    s.press(kNew);
  });
  // Saved without a party: the party's picker, closed without a choice.
  robot.step(kLoans, [&](ui::Screen& s) { s.press(kSave); });
  // The party picker opened by the party-less save is closed without a choice, which returns to
  // the still-open edit.
  robot.step(u8("ส่วนจัดการตารางรหัสผู้ขาย"), [&](ui::Screen& s) { s.close(); });
  // Save stays enabled, which shows the edit is still open; the party and amount typed next are
  // dropped when the dialog is closed.
  robot.step(kLoans, [&](ui::Screen& s) {
    stillEditing = s.enabled(kSave);
    s.type("CFARMER", "F001");
    s.leave("CFARMER");
    s.type("CAMOUNT", "700");
    s.leave("CAMOUNT");
    s.close();  // the edit is dropped, the screen closes
  });
  run(robot, 3, 6);
  EXPECT_EQ(first, "000002");
  EXPECT_EQ(second, "000001");
  EXPECT_TRUE(stillEditing);
  EXPECT_TRUE(robot.boxes().empty()) << "no guard";
  // Neither the edit nor the close leaves a trace: both documents remain and F001 has no `APACC`
  // row.
  EXPECT_EQ(records("MONEY3").size(), 2u);
  EXPECT_FALSE(balance("APACC", "F001").has_value());
}

TEST_F(LoanScreen, RightsLevels) {
  addRecords("MONEY3", {{{"TICKET", Value("000001")},
                         {"COMPANY", Value("F001")},
                         {"DATE", Value::date(weighDay())},
                         {"AMOUNT", Value(50.0)},
                         {"CASH", Value(50.0)}}});
  // One stored document gives Edit, Delete and Print something to act on. Print opens at level 2,
  // Add at 3, Edit at 4 and Delete at 5.
  const struct {
    int level;
    bool add, edit, del, print;
  } cases[] = {
      {1, false, false, false, false}, {2, false, false, false, true}, {3, true, false, false, true},
      {4, true, true, false, true},    {5, true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    ui::Robot robot(20000);
    bool add = false, edit = false, del = false, print = false;
    robot.step(kLoans, [&](ui::Screen& s) {
      add = s.enabled(kNew);
      edit = s.enabled(kEdit);
      del = s.enabled(kDelete);
      print = s.enabled(kPrint);
      s.press(kLeave);
    });
    run(robot, 3, c.level);
    EXPECT_EQ(add, c.add);
    EXPECT_EQ(edit, c.edit);
    EXPECT_EQ(del, c.del);
    EXPECT_EQ(print, c.print);
  }
}

}  // namespace
}  // namespace wb::money_test
