/*
 * Drives the audit list screen with the robot, step by step. It opens the list from the main
 * window's menu, runs a search, and prints over a date range. It then copies the log to `copyFile`
 * over the same range and exits. Steps are queued in the order the screens appear, each paired
 * with the window title it acts on, or with none when that screen may or may not show. The range
 * always runs from the first day of the current month to today, in dd/MM/yyyy.
 */
#include "audit_tour.h"

#include <QDate>
#include <QMenu>
#include <QMenuBar>

#include "audit_list.h"
#include "storage/core/text.h"
#include "ui/pickers.h"
#include "ui/qt_text.h"

namespace wb {

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// Looks only at the menu bar's top-level menus and compares texts with their mnemonics stripped.
// It triggers the first non-separator item that matches, and raises RobotFailure when there is no
// menu bar or no such item.
void openFromMenu(ui::Screen& s, const char* top, const char* item) {
  auto* bar = s.window()->findChild<QMenuBar*>();
  if (!bar) throw ui::RobotFailure("no menu bar");
  for (QAction* t : bar->actions()) {
    if (!t->menu() || ui::stripMnemonic(t->text()) != u8(top)) continue;
    for (QAction* a : t->menu()->actions()) {
      if (!a->isSeparator() && ui::stripMnemonic(a->text()) == u8(item)) {
        a->trigger();
        return;
      }
    }
  }
  throw ui::RobotFailure(std::string("no menu item ") + top + " / " + item);
}

}  // namespace

void tourAuditList(ui::Robot& r, ui::TourCamera& camera, const QString& mainTitle, const QString& copyFile) {
  const QString list = ui::qs(th(kAuditListTitle)).trimmed();
  const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
  // Adding 1 - day moves back to the first of the month: on the 17th it adds -16, and on the 1st
  // it adds 0.
  const QString monthStart =
      QDate::currentDate().addDays(1 - QDate::currentDate().day()).toString(QStringLiteral("dd/MM/yyyy"));
  r.step(mainTitle, [](ui::Screen& s) { openFromMenu(s, "รายงาน", "บันทึกการแก้ไข"); });
  r.step(list, [&camera](ui::Screen& s) {
    camera.take(s, "audit-list");
    s.type(kVarAuditSearch, u8("ยกเลิก"));  // the undelete of the purchase
    s.press(u8("ค้นหา"));
  });
  // Found, or the message that it was not.
  r.step([](ui::Screen& s) {
    if (s.title() == ui::qs(th(kTitleAuditFind)).trimmed()) s.press(u8("ตกลง"));
  });
  r.step(list, [](ui::Screen& s) { s.press(u8("พิมพ์")); });
  r.step(ui::qs(th(kTitleRangePrint)).trimmed(), [&camera, monthStart, today](ui::Screen& s) {
    s.type(kVarRangeFrom, monthStart);
    s.type(kVarRangeTo, today);
    camera.take(s, "audit-range");
    s.press(u8("ตกลง"));
  });
  r.step(list, [copyFile](ui::Screen& s) {
    // The file answer is set before the button is pressed, so it is already in place when the copy
    // asks for a file name.
    ui::setNextFileAnswer(copyFile.toStdString());
    s.press(u8("สำเนา"));
  });
  r.step(ui::qs(th(kTitleRangeCopy)).trimmed(), [monthStart, today](ui::Screen& s) {
    s.type(kVarRangeFrom, monthStart);
    s.type(kVarRangeTo, today);
    s.press(u8("ตกลง"));
  });
  r.step([](ui::Screen& s) { s.press(u8("ตกลง")); });  // copied
  r.step(list, [](ui::Screen& s) { s.press(u8("ออก")); });
}

}  // namespace wb
