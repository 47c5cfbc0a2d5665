#pragma once
// The tour's visit of file maintenance: the reindexing dialog from the
// toolbar with only the code tables ticked; a backup of the month so far
// under `backupName` with a step notice; the purge of a range that holds
// nothing, with its summary; the restore of the backup (adding nothing),
// with its summary.

#include <QString>

#include "ui/robot.h"
#include "ui/tour_camera.h"

namespace wb {

void tourMaintenance(ui::Robot& robot, ui::TourCamera& camera, const QString& mainTitle, const QString& backupName);

}  // namespace wb
