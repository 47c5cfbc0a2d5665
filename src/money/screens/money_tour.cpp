/*
 * Scripts the robot's visits of the payment, receipt, loan, borrowing and production screens as
 * chains of registered steps. Each step pairs a window title with a lambda that acts on that
 * screen. Each tour opens its screen from the main window's menu through openFromMenu, adds a
 * document, fills the header, adds lines through the line editor, and leaves back to the main
 * window. The camera takes named pictures at chosen steps. The captions captured into the steps
 * must match the screens' button and window texts exactly.
 */
#include "money_tour.h"

#include <QMenu>
#include <QMenuBar>
#include <iterator>
#include <utility>

#include "money/money_document.h"
#include "storage/core/text.h"
#include "ui/qt_text.h"
#include "ui/robot.h"
#include "ui/tour_camera.h"

namespace wb {

namespace {

// The literals in this file are UTF-8; converting them gives QStrings comparable with the widgets'
// captions.
QString u8(const char* s) { return QString::fromUtf8(s); }

// Searches every top-level menu with the one caption compared here, and triggers the first
// non-separator item whose caption equals `item`. Mnemonics are stripped on both sides. A missing
// menu bar, or no matching item in any such menu, throws RobotFailure.
void openFromMenu(ui::Screen& s, const char* item) {
  auto* bar = s.window()->findChild<QMenuBar*>();
  if (!bar) throw ui::RobotFailure("no menu bar");
  for (QAction* t : bar->actions()) {
    // Top-level actions without a submenu are skipped, so a plain action carrying the same caption
    // is never triggered.
    if (!t->menu() || ui::stripMnemonic(t->text()) != u8("บันทึกรายการทั่วไป")) continue;
    for (QAction* a : t->menu()->actions()) {
      if (!a->isSeparator() && ui::stripMnemonic(a->text()) == u8(item)) {
        a->trigger();
        return;
      }
    }
  }
  throw ui::RobotFailure(std::string("no menu item ") + item);
}

}  // namespace

void tourMoney(ui::Robot& r, ui::TourCamera& camera, const QString& mainTitle) {
  const QString payments = u8("ส่วนบันทึกข้อมูลการจ่ายเงิน");
  const QString receipts = u8("ส่วนบันทึกข้อมูลการรับเงิน");
  const QString editor = u8("เพิ่มรายการใหม่");
  const QString selection = u8("ข้อมูลการชั่งรับ/ส่งสินค้า");
  // The guard's title comes through th() and is trimmed, so any padding kept in the stored title
  // plays no part.
  const QString guard = ui::qs(th(kTitleGuard)).trimmed();
  const QString add = u8("เพิ่มข้อมูลใหม่"), edit = u8("แก้ไขข้อมูล"), save = u8("บันทึกข้อมูล");
  const QString print = u8("พิมพ์เอกสารนี้"), leave = u8("ออกจากส่วนนี้");

  // The payment: the party, saved empty, the purchase taken from the list.
  r.step(mainTitle, [](ui::Screen& s) { openFromMenu(s, "บันทึกการจ่ายเงิน"); });
  // The captions are captured by value because this function returns before any step runs.
  r.step(payments, [=](ui::Screen& s) { s.press(add); });
  r.step(payments, [=](ui::Screen& s) {
    // Each typed field is left before save is pressed, so the field's leave check runs on the
    // typed code first.
    s.type(QStringLiteral("CFARMER"), QStringLiteral("F001"));
    s.leave(QStringLiteral("CFARMER"));
    s.press(save);
  });
  r.step(payments, [](ui::Screen& s) { s.press(u8("เ&พิ่ม")); });
  // The camera is captured by reference, so it must outlive the robot's run of these steps.
  r.step(editor, [&camera](ui::Screen& s) {
    camera.take(s, "payment-line");
    s.leave(QStringLiteral("CDTYPE"));  // no type: the list of open weighings
  });
  r.step(selection, [&camera](ui::Screen& s) {
    s.press(u8("เลือก"));  // the purchase, first in the list
    camera.take(s, "payment-selection");
    s.press(u8("ตกลง"));
  });
  // After the selection the editor is expected again; cancelling closes it without adding a second
  // line.
  r.step(editor, [](ui::Screen& s) { s.press(u8("&ยกเลิก")); });
  r.step(payments, [&camera, leave](ui::Screen& s) {
    camera.take(s, "payment");
    s.press(leave);
  });
  // The total is not settled yet: the guard keeps the screen open.
  r.step(guard, [&camera](ui::Screen& s) {
    camera.take(s, "payment-guard");
    s.press(u8("ตกลง"));
  });
  r.step(payments, [=](ui::Screen& s) { s.press(edit); });
  r.step(payments, [=](ui::Screen& s) {
    // The cash is set to the document amount read back from CAMOUNT, with its thousands commas
    // removed: "12,500.00" becomes "12500.00".
    s.type(QStringLiteral("CCASH"), s.text(QStringLiteral("CAMOUNT")).trimmed().remove(QLatin1Char(',')));
    s.leave(QStringLiteral("CCASH"));
    s.press(save);
  });
  // print and leave are captured by name, while the camera is captured by reference.
  r.step(payments, [&camera, print, leave](ui::Screen& s) {
    camera.take(s, "payment-balanced");
    s.press(print);
    s.press(leave);
  });

  // The receipt: a customer's adjustment, received in cash.
  r.step(mainTitle, [](ui::Screen& s) { openFromMenu(s, "บันทึกการรับเงิน"); });
  r.step(receipts, [=](ui::Screen& s) { s.press(add); });
  r.step(receipts, [=](ui::Screen& s) {
    s.type(QStringLiteral("CCOMPANY"), QStringLiteral("C001"));
    s.leave(QStringLiteral("CCOMPANY"));
    s.press(save);
  });
  r.step(receipts, [](ui::Screen& s) { s.press(u8("เ&พิ่ม")); });
  r.step(editor, [](ui::Screen& s) {
    // Unlike the payment's empty type, a type is given here, so the ticket and amount are typed
    // straight into the editor.
    s.type(QStringLiteral("CDTYPE"), QStringLiteral("OTH"));
    s.leave(QStringLiteral("CDTYPE"));
    s.type(QStringLiteral("CDTICKET"), QStringLiteral("ADJ-01"));
    s.leave(QStringLiteral("CDTICKET"));
    s.type(QStringLiteral("CDAMOUNT"), QStringLiteral("1500"));
    s.leave(QStringLiteral("CDAMOUNT"));
    s.press(u8("&บันทึก"));
  });
  r.step(editor, [](ui::Screen& s) { s.press(u8("&ยกเลิก")); });  // the next line's editor
  r.step(receipts, [=](ui::Screen& s) { s.press(edit); });
  r.step(receipts, [=](ui::Screen& s) {
    // The cash equals the 1500 of the single line.
    s.type(QStringLiteral("CCASH"), QStringLiteral("1500"));
    s.leave(QStringLiteral("CCASH"));
    s.press(save);
  });
  r.step(receipts, [&camera, print, leave](ui::Screen& s) {
    camera.take(s, "receipt");
    s.press(print);
    s.press(leave);
  });
}

// Both loan screens show the `question` window after save; the advance answers the first button
// and the borrowing the other.
void tourLoans(ui::Robot& r, ui::TourCamera& camera, const QString& mainTitle) {
  const QString loans = u8("ส่วนบันทึกข้อมูลการให้กู้หรือให้เบิกเงินล่วงหน้า");
  const QString borrowings = u8("ส่วนบันทึกข้อมูลการขอกู้หรือขอยืมเงินล่วงหน้า");
  const QString question = u8("ส่วนการพิมพ์เอกสาร");
  const QString add = u8("เพิ่มข้อมูลใหม่"), save = u8("บันทึกข้อมูล"), leave = u8("ออกจากส่วนนี้");

  // An advance to the seller, part cash, part cheque, printed when asked.
  r.step(mainTitle, [](ui::Screen& s) { openFromMenu(s, "บันทึกการให้กู้/เบิกเงิน"); });
  r.step(loans, [=](ui::Screen& s) { s.press(add); });
  r.step(loans, [=](ui::Screen& s) {
    s.type(QStringLiteral("CFARMER"), QStringLiteral("F001"));
    s.leave(QStringLiteral("CFARMER"));
    s.type(QStringLiteral("CREMARK1"), u8("เบิกล่วงหน้าค่าปุ๋ย"));
    s.leave(QStringLiteral("CREMARK1"));
    s.type(QStringLiteral("CAMOUNT"), QStringLiteral("5000"));
    s.leave(QStringLiteral("CAMOUNT"));
    // 3000 of the 5000 is paid in cash; the cheque number and bank go with the rest.
    s.type(QStringLiteral("CCASH"), QStringLiteral("3000"));
    s.leave(QStringLiteral("CCASH"));
    s.type(QStringLiteral("CCHQ_NO"), QStringLiteral("0012345"));
    s.type(QStringLiteral("CCHQ_BANK"), QStringLiteral("KTB"));
    s.press(save);
  });
  r.step(question, [](ui::Screen& s) { s.press(u8("ใช่")); });
  r.step(loans, [&camera, leave](ui::Screen& s) {
    camera.take(s, "loan");
    s.press(leave);
  });

  // Money borrowed from a customer, in cash; not printed.
  r.step(mainTitle, [](ui::Screen& s) { openFromMenu(s, "บันทึกการขอกู้/ยืมเงิน"); });
  r.step(borrowings, [=](ui::Screen& s) { s.press(add); });
  r.step(borrowings, [=](ui::Screen& s) {
    s.type(QStringLiteral("CCOMPANY"), QStringLiteral("C001"));
    s.leave(QStringLiteral("CCOMPANY"));
    s.type(QStringLiteral("CAMOUNT"), QStringLiteral("20000"));
    s.leave(QStringLiteral("CAMOUNT"));
    s.press(save);
  });
  r.step(question, [](ui::Screen& s) { s.press(u8("ไม่ใช่")); });
  r.step(borrowings, [&camera, leave](ui::Screen& s) {
    camera.take(s, "borrowing");
    s.press(leave);
  });
}

void tourProduction(ui::Robot& r, ui::TourCamera& camera, const QString& mainTitle) {
  const QString production = u8("ส่วนบันทึกข้อมูลการผลิต");
  const QString editor = u8("เพิ่มรายการใหม่");
  const QString add = u8("เพิ่มข้อมูลใหม่"), save = u8("บันทึกข้อมูล");
  const QString print = u8("พิมพ์เอกสารนี้"), leave = u8("ออกจากส่วนนี้");
  // One entry per product line, typed in order: code, warehouse, unit, quantity. The negative
  // -1000 takes stock out, and the 12 puts stock in.
  const struct {
    const char *code, *whouse, *unit, *qty;
  } lines[] = {{"P002", "W01", "KG", "-1000"}, {"P005", "W02", "SACK", "12"}};

  r.step(mainTitle, [](ui::Screen& s) { openFromMenu(s, "บันทึกข้อมูลการผลิต"); });
  r.step(production, [=](ui::Screen& s) { s.press(add); });
  r.step(production, [=](ui::Screen& s) {
    s.type(QStringLiteral("CREMARK1"), u8("สีข้าวเปลือกเจ้าเป็นข้าวสาร"));
    s.leave(QStringLiteral("CREMARK1"));
    s.type(QStringLiteral("CREMARK2"), u8("โรงสี 1 กะเช้า"));
    s.press(save);
  });
  r.step(production, [](ui::Screen& s) { s.press(u8("เ&พิ่ม")); });
  for (const auto& l : lines) {
    // The comparison is by address, so only the final entry's step takes the picture, while the
    // editor still shows that line.
    const bool last = &l == &lines[std::size(lines) - 1];
    // Each step gets its own copy of l and last, because the loop variable is gone by the time the
    // step runs.
    r.step(editor, [&camera, l, last](ui::Screen& s) {
      const std::pair<const char*, const char*> fields[] = {
          {"CDCODE", l.code}, {"CDWHOUSE", l.whouse}, {"CDUNIT", l.unit}, {"CDQTY", l.qty}};
      // Each field is left after typing, so its code check runs before the next field is typed.
      for (const auto& [var, value] : fields) {
        s.type(QString::fromLatin1(var), QString::fromLatin1(value));
        s.leave(QString::fromLatin1(var));
      }
      if (last) camera.take(s, "production-line");
      // Saving brings the editor back for the next line, which is why every entry expects the
      // editor title.
      s.press(u8("&บันทึก"));
    });
  }
  // After the last line the returning editor is cancelled, ending the adding.
  r.step(editor, [](ui::Screen& s) { s.press(u8("&ยกเลิก")); });  // the next line's editor
  r.step(production, [&camera, print, leave](ui::Screen& s) {
    camera.take(s, "production");
    s.press(print);
    s.press(leave);
  });
}

}  // namespace wb
