#pragma once
// The file-maintenance dialog (FGINDEX): four group check boxes, the
// status label and bar that follow the run, start and cancel. The run
// (FGINDEX2) packs and reindexes the ticked groups and closes the dialog.

namespace wb {

// The command of the menu item "บำรุงรักษาแฟ้มข้อมูล"; `level` is the user's
// level at its rights position.
void FGINDEX(int level);

// Names the robot and the tour find the controls by.
inline constexpr const char* kReindexStatusName = "reindexStatus";
inline constexpr const char* kReindexBarName = "reindexBar";

}  // namespace wb
