#pragma once
// The tour's visit of the audit list: opened from the menu "รายงาน", a find,
// the date-range dialog, the printed list "Audit trail" through the document
// output in force, and a copy of the log to a text file.

#include <QString>

#include "ui/robot.h"
#include "ui/tour_camera.h"

namespace wb {

// `copyFile`: the text file the copy writes (an existing one is replaced).
void tourAuditList(ui::Robot& robot, ui::TourCamera& camera, const QString& mainTitle, const QString& copyFile);

}  // namespace wb
