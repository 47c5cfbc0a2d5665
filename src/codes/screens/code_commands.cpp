/*
 * Connects the menu and the tour to the maintenance browse at a given rights level. Before opening
 * the browse, the tour queues robot steps that take screenshots.
 */
#include "code_commands.h"

#include "code_browser.h"
#include "codes/code_tables.h"
#include "storage/core/text.h"
#include "storage/table/work_areas.h"
#include "ui/qt_text.h"
#include "ui/robot.h"

namespace wb {

void runCodeTable(int tableNo, int level) {
  if (tableNo < 1 || tableNo > kCodeTableCount) return;
  // Every area is closed before the browse, and maintenance closes them again when it ends.
  areas().closeAll();
  popCodeWithLevel(level, kMaintenanceMode, tableNo);
}

QString codeTableTourName(int tableNo) { return QString::fromUtf8(codeTableInfo(tableNo).tourName); }

void tourCodeTable(ui::Robot& robot, int tableNo, const QString& browsePng, const QString& editorPng) {
  const QString browseTitle = ui::qs(th(codeTableInfo(tableNo).title)).trimmed();
  // The same level 4 that enables the browse's edit button decides whether the editor step is
  // queued.
  const bool editable = codeTableLevel(tableNo) >= 4;
  robot.step(browseTitle, [browsePng, editable](ui::Screen& s) {
    s.screenshot(browsePng);
    if (editable)
      s.press(QString::fromUtf8("แก้ไข"));
    else
      s.close();
  });
  if (editable) {
    robot.step([editorPng](ui::Screen& s) {
      s.screenshot(editorPng);
      s.press(QString::fromUtf8("ยกเลิก"));
    });
    robot.step(browseTitle, [](ui::Screen& s) { s.close(); });
  }
  runCodeTable(tableNo, codeTableLevel(tableNo));
}

}  // namespace wb
