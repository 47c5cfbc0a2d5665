#pragma once
// How the main window and the tour reach the code tables.

#include <QString>

namespace ui {
class Robot;
}

namespace wb {

// The menu's command "POPCODE<n>" once AUTHCHK(16 + n, 1) has passed:
// the maintenance browse of code table n (1-12) with the level the menu
// found at its rights position. All tables are closed before and after.
void runCodeTable(int tableNo, int level);

// For the tour: registers on `robot` the steps that save the browse of code
// table n as `browsePng` and then, when the user may edit it, its editor on
// the first record as `editorPng` (cancelled, nothing written), then opens
// the browse (it blocks until the steps closed it). The robot's ok() tells
// whether every step ran.
void tourCodeTable(ui::Robot& robot, int tableNo, const QString& browsePng, const QString& editorPng);

// The name part of the tour's screenshots: "farmer", "company", ...
QString codeTableTourName(int tableNo);

}  // namespace wb
