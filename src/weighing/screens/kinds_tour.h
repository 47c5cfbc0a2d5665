#pragma once
// The tour's visit of the other weighing screens: goods returned out, a
// sale whose order comes from the order list and is used up (its warning),
// goods returned in against the same order, and a weighing for hire put on
// account; each ticket printed.

#include <QString>
#include <functional>

class QWidget;

namespace ui {
class Robot;
class TourCamera;
}  // namespace ui

namespace wb {

// Registers the steps on `robot`; they start on the main window titled
// `mainTitle` and end back there. `scale(kg)` puts a truck of `kg` on the
// indicator (0: the scale is left empty); `openMenu(window, item)` runs the
// item of the weighing menu. The installation runs with order control on
// and holds the demo orders of wbsys-admin init --demo.
void tourOtherKinds(ui::Robot& robot, ui::TourCamera& camera, const QString& mainTitle,
                    const std::function<void(int kg)>& scale,
                    const std::function<void(QWidget* window, const char* item)>& openMenu);

}  // namespace wb
