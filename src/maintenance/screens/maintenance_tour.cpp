/*
 * Drives the file-maintenance part of the screen tour through a robot: each r.step is given a
 * window title and acts on that screen, and r.answer meets a question box. It reindexes from the
 * main window's FGINDEX button, then reaches backup, purge and restore through the menu bar with
 * triggerMenu, typing the dialog variables from file_commands.h and taking a picture of each
 * screen. The restore reads back the backup written here under backupName, so these steps must
 * keep this order.
 */
#include "maintenance_tour.h"

#include <QDate>
#include <QMenu>
#include <QMenuBar>

#include "file_commands.h"
#include "maintenance/backup.h"
#include "maintenance/purge.h"
#include "maintenance/reindex.h"
#include "maintenance/restore.h"
#include "reindex_dialog.h"
#include "storage/core/text.h"
#include "ui/qt_text.h"

namespace wb {

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }
// Titles go through th() and are then trimmed, because the title constants begin with two blanks.
QString titled(const char* s) { return ui::qs(th(s)).trimmed(); }

// Triggers the item `path` (captions from the menu bar down) as a click does.
void triggerMenu(ui::Screen& s, const std::vector<const char*>& path) {
  // Only the first menu bar found under the window is searched.
  auto* bar = s.window()->findChild<QMenuBar*>();
  if (!bar) throw ui::RobotFailure("no menu bar");
  QList<QAction*> actions = bar->actions();
  // Captions are compared with the mnemonic marker stripped, and separators are skipped. If two
  // items share a caption, the last one wins, because the loop keeps overwriting found.
  for (std::size_t level = 0; level < path.size(); ++level) {
    QAction* found = nullptr;
    for (QAction* a : actions)
      if (!a->isSeparator() && ui::stripMnemonic(a->text()) == u8(path[level])) found = a;
    if (!found) throw ui::RobotFailure(std::string("no menu item ") + path[level]);
    // Only the last caption in the path is triggered. Every earlier caption must open a sub-menu,
    // or the robot fails.
    if (level + 1 == path.size()) {
      found->trigger();
      return;
    }
    if (!found->menu()) throw ui::RobotFailure(std::string("no sub-menu ") + path[level]);
    actions = found->menu()->actions();
  }
}

QString ddmmyyyy(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

void tourMaintenance(ui::Robot& r, ui::TourCamera& camera, const QString& mainTitle, const QString& backupName) {
  const QDate today = QDate::currentDate();
  // Steps back to the first of the month: on the 15th, addDays(1 - 15) goes back 14 days to the
  // 1st.
  const QString monthStart = ddmmyyyy(today.addDays(1 - today.day()));

  r.step(mainTitle, [](ui::Screen& s) { s.press(QStringLiteral("FGINDEX")); });
  r.step(titled(kTitleReindexDialog), [&camera](ui::Screen& s) {
    // FGINDEX ticks all four groups when it opens, so unticking the first three leaves only the
    // fourth group to run.
    for (int g = 0; g < 3; ++g) s.check(u8(kReindexGroupCaptions[g]), false);
    camera.take(s, "maintenance-reindex");
    s.press(u8("เริ่ม"));
  });

  r.step(mainTitle, [](ui::Screen& s) { triggerMenu(s, {"จัดการแฟ้มข้อมูล", "ทำสำเนาข้อมูล", "สำเนาบันทึกการทำงาน"}); });
  r.step(titled(kTitleBackupDialog), [&camera, monthStart, today, backupName](ui::Screen& s) {
    s.type(kVarMaintFrom, monthStart);
    s.type(kVarMaintTo, ddmmyyyy(today));
    s.type(kVarMaintName, backupName);
    camera.take(s, "maintenance-backup");
    s.press(u8("ตกลง"));
  });
  r.step(titled(kTitleBackupTransactions), [&camera](ui::Screen& s) { camera.take(s, "maintenance-notice"); });

  r.step(mainTitle, [](ui::Screen& s) { triggerMenu(s, {"จัดการแฟ้มข้อมูล", "ลบข้อมูลออก"}); });
  // Answers the confirmation the purge asks before its date dialog.
  r.answer(u8("ใช่"));  // "คุณต้องการลบข้อมูล !"
  r.step(titled(kTitlePurgeDialog), [&camera](ui::Screen& s) {
    // A year the demo has nothing in: the purge shows its work, removing nothing.
    s.type(kVarMaintFrom, QStringLiteral("01/01/2000"));
    s.type(kVarMaintTo, QStringLiteral("31/12/2000"));
    camera.take(s, "maintenance-purge");
    s.press(u8("ตกลง"));
  });
  // The purge asks once for each transaction table, so one answer is given per entry of
  // transactionTables().
  for (std::size_t i = 0; i < transactionTables().size(); ++i) r.answer(u8("ใช่"));
  r.step(titled(kTitlePurgeSummary), [](ui::Screen& s) { s.press(u8("ตกลง")); });

  r.step(mainTitle, [](ui::Screen& s) { triggerMenu(s, {"จัดการแฟ้มข้อมูล", "อ่านข้อมูลกลับ", "อ่านบันทึกการทำงาน"}); });
  r.step(titled(kTitleRestoreDialog), [&camera, backupName](ui::Screen& s) {
    s.type(kVarMaintName, backupName);
    camera.take(s, "maintenance-restore");
    s.press(u8("ตกลง"));
  });
  r.step(titled(kTitleRestoreSummary), [&camera](ui::Screen& s) {
    camera.take(s, "maintenance-summary");
    s.press(u8("ตกลง"));
  });
}

}  // namespace wb
