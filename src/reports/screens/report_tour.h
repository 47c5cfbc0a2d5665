#pragma once
// The tour's visit of the reports: with a month of sample activity on file,
// the report list, the purchases report in the preview, then every report
// of the demo list through its form straight into the printed folder (a
// PDF and a picture of its first page each), each form pictured once.

#include <QString>
#include <functional>

namespace ui {
class Robot;
class TourCamera;
}  // namespace ui

namespace wb {

class DocumentOutput;

// Registers the steps on `robot`; they start on the main window titled
// `mainTitle` and end back there. `addSampleData` runs first, on the main
// window; `printed` takes every report after the preview.
void tourReports(ui::Robot& robot, ui::TourCamera& camera, const QString& mainTitle,
                 std::function<void()> addSampleData, DocumentOutput& printed);

}  // namespace wb
