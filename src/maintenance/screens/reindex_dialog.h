#pragma once
// The file-maintenance dialog (FGINDEX): four group check boxes, the
// status label and bar that follow the run, start and cancel. The run
// (FGINDEX2) packs and reindexes the ticked groups and closes the dialog.

#include <QString>

#include "ui/robot.h"
#include "ui/tour_camera.h"

namespace wb {

// The command of the menu item "บำรุงรักษาแฟ้มข้อมูล"; `level` is the user's
// level at its rights position.
void FGINDEX(int level);

// Names the robot and the tour find the controls by.
inline constexpr const char* kReindexStatusName = "reindexStatus";
inline constexpr const char* kReindexBarName = "reindexBar";

// The tour's visit: opened from the toolbar, only the code-table group
// ticked, started.
void tourReindex(ui::Robot& robot, ui::TourCamera& camera, const QString& mainTitle);

}  // namespace wb
