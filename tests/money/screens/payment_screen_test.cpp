// The payment and receipt screens as an operator uses them: the robot
// presses the tools and line buttons, works the line editor and the
// selection list, and answers the boxes.

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTableView>

#include "documents/document_output.h"
#include "money/money_document.h"
#include "money/screens/money_screen.h"
#include "money_fixture.h"
#include "recording_output.h"
#include "storage/core/print_job.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "support/fixture_paths.h"
#include "ui/messages.h"
#include "ui/qt_text.h"
#include "ui/robot.h"
#include "ui/ui_test_app.h"

namespace wb::money_test {
namespace {

// Converts a UTF-8 literal to a QString.
QString u8(const char* s) { return QString::fromUtf8(s); }

// `kScreen` is the kind 1 screen and `kReceipts` the kind 2 screen. The line buttons are matched
// with their '&' mnemonic included.
const QString kScreen = u8("ส่วนบันทึกข้อมูลการจ่ายเงิน");
const QString kReceipts = u8("ส่วนบันทึกข้อมูลการรับเงิน");
const QString kEditor = u8("เพิ่มรายการใหม่");
const QString kSelection = u8("ข้อมูลการชั่งรับ/ส่งสินค้า");
const QString kNew = u8("เพิ่มข้อมูลใหม่");
const QString kEdit = u8("แก้ไขข้อมูล");
const QString kDelete = u8("สั่งลบข้อมูลนี้");
const QString kSave = u8("บันทึกข้อมูล");
const QString kPrint = u8("พิมพ์เอกสารนี้");
const QString kLeave = u8("ออกจากส่วนนี้");
const QString kAddLine = u8("เ&พิ่ม");
const QString kEditLine = u8("แ&ก้ไข");
const QString kDeleteLine = u8("&ลบ");

// Reads a field by its Latin-1 key, trimmed.
QString shown(ui::Screen& s, const char* key) { return s.text(QString::fromLatin1(key)).trimmed(); }

class PaymentScreen : public MoneyTest {
 protected:
  void SetUp() override {
    MoneyTest::SetUp();
    uitest::ensureApp();
    setPrompter(&boxes_);
    vars().set("CSYSSOUND", std::string("N"));
  }
  // Runs the screen of the given kind at a rights level, then checks the robot's steps and that
  // "wdata" is closed.
  void run(ui::Robot& robot, int kind, int level) {
    runMoneyScreen(kind, level);
    EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
    EXPECT_EQ(areas().find("wdata"), nullptr) << "tables left open";
  }
  // Copies a print template into the test root's tables; this must happen before `kPrint` is
  // pressed.
  void copyTemplate(const char* name) {
    std::filesystem::copy_file(std::filesystem::path(test::demoDir()) / "templates" / (std::string(name) + ".txt"),
                               std::filesystem::path(root_) / "tables" / (std::string(name) + ".txt"));
  }
  ui::BoxPrompter boxes_;
};

// A payment entered with the party typed, saved empty, a weighing taken
// from the selection list, held by the guard until its settlement is
// saved as 4,000 cash and 2,000 off the loan.
TEST_F(PaymentScreen, PaysAWeighingFromTheSelectionList) {
  // The party owes 6000 with 2000 on loan. The settlement of 4000 cash plus 2000 against the loan
  // totals 6000, which clears both.
  addRecords("WDATA1", {weighing("000001", "F001", 10000, 6000)});
  addRecords("APACC", {{{"CODE", Value("F001")}, {"BALANCE", Value(6000.0)}, {"BORROW", Value(2000.0)}}});
  ui::Robot robot(20000);
  QString emptyPosition, total, name;
  bool editOffOnEmpty = false;
  // With no documents, the position reads "Rec.:0/0" and Edit, Delete and Print are all off.
  robot.step(kScreen, [&](ui::Screen& s) {
    emptyPosition = shown(s, "CPOSITION");
    editOffOnEmpty = !s.enabled(kEdit) && !s.enabled(kDelete) && !s.enabled(kPrint);
    s.press(kNew);
  });
  robot.step(kScreen, [&](ui::Screen& s) {
    s.type("CFARMER", "F001");
    s.leave("CFARMER");
    name = shown(s, "CFARNAME");
    // The document is saved with only its party, before any line exists.
    s.press(kSave);
  });
  robot.step(kScreen, [&](ui::Screen& s) { s.press(kAddLine); });
  // Leaving the line type empty opens the selection list. Selecting all there adds the weighing's
  // line, and the editor is then cancelled.
  robot.step(kEditor, [&](ui::Screen& s) { s.leave("CDTYPE"); });
  robot.step(kSelection, [&](ui::Screen& s) {
    s.press(u8("เลือกหมด"));
    s.press(u8("ตกลง"));
  });
  robot.step(kEditor, [&](ui::Screen& s) { s.press(u8("&ยกเลิก")); });
  robot.step(kScreen, [&](ui::Screen& s) {
    total = shown(s, "CAMOUNT");
    // Leaving an unsettled document raises the guard; after `kOk` the screen stays, so the next
    // step can edit the settlement.
    s.press(kLeave);
  });
  robot.answer(u8("ตกลง"));  // the guard
  robot.step(kScreen, [&](ui::Screen& s) { s.press(kEdit); });
  robot.step(kScreen, [&](ui::Screen& s) {
    s.type("CCASH", "4000");
    s.leave("CCASH");
    s.type("CDRCR", "2000");
    s.leave("CDRCR");
    s.press(kSave);
  });
  // Printed, deleted, undeleted: the balances after each.
  struct Balances {
    double balance, borrow, clear;
  };
  std::vector<Balances> after;
  // Records balance, loan and the weighing's cleared amount.
  auto balances = [&] { after.push_back({party("BALANCE"), party("BORROW"), clear("000001")}); };
  RecordingOutput out;
  ScopedDocumentOutput printed(out);
  copyTemplate("Money1");
  // The first snapshot is taken after settling. Delete then restores 6000 and 2000 and clears 0,
  // and undelete returns to 0, 0 and 6000.
  robot.step(kScreen, [&](ui::Screen& s) {
    balances();
    s.press(kPrint);
    s.press(kDelete);
  });
  robot.answer(u8("ใช่"));
  robot.step(kScreen, [&](ui::Screen& s) {
    balances();
    s.press(kDelete);
  });
  robot.answer(u8("ใช่"));
  robot.step(kScreen, [&](ui::Screen& s) {
    balances();
    s.press(kLeave);
  });
  run(robot, 1, 6);
  EXPECT_EQ(out.names, std::vector<std::string>{"Money1"});
  // The recorded document: its number, the settled weighing's line, the
  // total in figures and in words.
  for (const char* part : {"เลขที่ 000001", "ใบชั่งรับซื้อ", "6,000.00", "หกพันบาทถ้วน"})
    EXPECT_TRUE(out.drew(0, th(part))) << part;
  ASSERT_EQ(after.size(), 3u);
  const Balances want[] = {{0, 0, 6000}, {6000, 2000, 0}, {0, 0, 6000}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(after[i].balance, want[i].balance) << i;
    EXPECT_EQ(after[i].borrow, want[i].borrow) << i;
    EXPECT_EQ(after[i].clear, want[i].clear) << i;
  }

  EXPECT_EQ(emptyPosition, "Rec.:0/0");
  EXPECT_TRUE(editOffOnEmpty);
  EXPECT_EQ(name, u8("นายสมชาย ใจดี"));
  EXPECT_EQ(total, "6,000.00");
  bool guarded = false;
  // The guard may be one box among several, so any box with its message is accepted.
  for (const auto& b : robot.boxes()) guarded = guarded || b.text == th(kMsgGuard);
  EXPECT_TRUE(guarded) << "the guard's message";
  const Row d = find("MONEY1", "000001");
  EXPECT_EQ(d.at("AMOUNT").number(), 6000);
  EXPECT_EQ(d.at("CASH").number(), 4000);
  EXPECT_EQ(d.at("DRCR").number(), 2000);
  EXPECT_EQ(clear("000001"), 6000);
  EXPECT_EQ(flag("000001"), "1");
  EXPECT_EQ(party("BALANCE"), 0);
  EXPECT_EQ(party("BORROW"), 0);
  expectLedgerSound(0, 2000);
}

// What each rights level leaves usable on a live document.
// A receipt typed through the line editor: an "INV" line settling the
// customer's sale and a negative "OTH" line netting the total.
TEST_F(PaymentScreen, ReceiptWithInvoiceAndAdjustmentLines) {
  // The INV line settles 3000 and the OTH line subtracts 200, so the total is 2800. After 2800 is
  // received in cash, the customer's 3000 balance leaves 200.
  addRecords("WDATA3", {weighing("000005", "C001", 3000, 3000)});
  addRecords("ARACC", {{{"CODE", Value("C001")}, {"BALANCE", Value(3000.0)}}});
  ui::Robot robot(20000);
  QString total;
  const struct {
    const char *type, *ticket, *time, *amount;
  } lines[] = {{"INV", "000005", "08:05", "3000"}, {"OTH", "ADJ", "09:00", "-200"}};
  robot.step(kReceipts, [&](ui::Screen& s) { s.press(kNew); });
  robot.step(kReceipts, [&](ui::Screen& s) {
    s.type("CCOMPANY", "C001");
    s.leave("CCOMPANY");
    s.press(kSave);
  });
  robot.step(kReceipts, [&](ui::Screen& s) { s.press(kAddLine); });
  for (const auto& l : lines) {
    // Each save leaves the editor open for the next line, so one extra editor step after the loop
    // cancels it.
    robot.step(kEditor, [&l](ui::Screen& s) {
      s.type("CDTYPE", QString::fromLatin1(l.type));
      s.leave("CDTYPE");
      s.type("CDTICKET", QString::fromLatin1(l.ticket));
      s.type("CDDATE", QStringLiteral("01/03/2024"));
      s.type("CDTIME", QString::fromLatin1(l.time));
      s.type("CDAMOUNT", QString::fromLatin1(l.amount));
      s.leave("CDAMOUNT");
      s.press(u8("&บันทึก"));
    });
  }
  robot.step(kEditor, [&](ui::Screen& s) { s.press(u8("&ยกเลิก")); });
  robot.step(kReceipts, [&](ui::Screen& s) {
    total = shown(s, "CAMOUNT");
    s.press(kEdit);
  });
  robot.step(kReceipts, [&](ui::Screen& s) {
    s.type("CCASH", "2800");
    s.leave("CCASH");
    s.press(kSave);
  });
  robot.step(kReceipts, [&](ui::Screen& s) { s.press(kLeave); });
  run(robot, 2, 6);
  EXPECT_EQ(total, "2,800.00");
  const Row d = find("MONEY2", "000001");
  EXPECT_EQ(d.at("AMOUNT").number(), 2800);
  EXPECT_EQ(d.at("CASH").number(), 2800);
  EXPECT_EQ(clear("000005", "WDATA3"), 3000);
  EXPECT_EQ(flag("000005", "WDATA3"), "1");
  EXPECT_EQ(party("BALANCE", "C001", "ARACC"), 200);
  expectLedgerSound(0, 0, "C001", 2);
}

// A number another document has is refused with the focus back in the
// number; the line list shows its amount column without a horizontal
// scroll bar.
TEST_F(PaymentScreen, TakenNumberKeepsTheFocusAndTheLinesFit) {
  // Built without the screen: document 000001 carries one long line of 123456789.5 that is settled
  // in full, and document 000002 is new and empty. Areas are closed before the screen opens.
  open();
  newDocument("F001");
  ASSERT_TRUE(addLine(1, line("OTH", "ADJ-LONG", 123456789.5)));
  MNDISP(1);
  ASSERT_TRUE(settle(123456789.5, 0, 0));
  newDocument("F001");
  areas().closeAll();
  ui::Robot robot(20000);
  bool focused = false, scrolls = true, amountShown = false;
  robot.step(kScreen, [&](ui::Screen& s) { s.press(kEdit); });
  // Editing 000002 and saving it under 000001's number raises the taken-number box.
  robot.step(kScreen, [&](ui::Screen& s) {
    s.type("CTICKET", "000001");
    s.press(kSave);
  });
  robot.answer(u8("ตกลง"));  // "เลขที่เอกสารนี้มีอยู่แล้ว"
  robot.step(kScreen, [&](ui::Screen& s) {
    focused = s.focused("CTICKET");
    // Cancels the edit and steps back to 000001, whose line list is measured next.
    s.press(u8("ยกเลิกการบันทึก"));
    s.press(u8("ข้อมูลก่อนหน้า"));  // the document with the line
  });
  robot.step(kScreen, [&](ui::Screen& s) {
    // If no table view is found, `scrolls` stays true and the check fails. The last column must
    // end within the viewport's width.
    auto* list = s.window()->findChild<QTableView*>();
    if (list) {
      scrolls = list->horizontalScrollBar()->isVisible();
      const int last = list->model()->columnCount() - 1;
      amountShown = list->columnViewportPosition(last) + list->columnWidth(last) <= list->viewport()->width();
    }
    s.press(kLeave);
  });
  run(robot, 1, 6);
  ASSERT_EQ(robot.boxes().size(), 1u);
  EXPECT_EQ(robot.boxes()[0].text, th(kMsgNumberTaken));
  EXPECT_TRUE(focused);
  EXPECT_FALSE(scrolls);
  EXPECT_TRUE(amountShown);
  // The refused save leaves 000002 with its own number.
  EXPECT_EQ(find("MONEY1", "000002").at("TICKET").text(), "000002");
}

TEST_F(PaymentScreen, RightsLevels) {
  open();
  newDocument("F001");
  areas().closeAll();
  // The line buttons follow the document buttons: add line from level 3, edit line from 4, delete
  // line from 5.
  const struct {
    int level;
    bool add, edit, del, print, addLine, editLine, deleteLine;
  } cases[] = {
      {1, false, false, false, false, false, false, false}, {2, false, false, false, true, false, false, false},
      {3, true, false, false, true, true, false, false},    {4, true, true, false, true, true, true, false},
      {5, true, true, true, true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    ui::Robot robot(20000);
    bool add = false, edit = false, del = false, print = false, addLine = false, editLine = false, deleteLine = false;
    robot.step(kScreen, [&](ui::Screen& s) {
      add = s.enabled(kNew);
      edit = s.enabled(kEdit);
      del = s.enabled(kDelete);
      print = s.enabled(kPrint);
      addLine = s.enabled(kAddLine);
      editLine = s.enabled(kEditLine);
      deleteLine = s.enabled(kDeleteLine);
      s.press(kLeave);
    });
    run(robot, 1, c.level);
    EXPECT_EQ(add, c.add);
    EXPECT_EQ(edit, c.edit);
    EXPECT_EQ(del, c.del);
    EXPECT_EQ(print, c.print);
    EXPECT_EQ(addLine, c.addLine);
    EXPECT_EQ(editLine, c.editLine);
    EXPECT_EQ(deleteLine, c.deleteLine);
  }
}

}  // namespace
}  // namespace wb::money_test
