#pragma once
// The tour's visit of the balance and order lists: each list from the
// accounts menu with its editor (a new record, cancelled), then a purchase
// order added and shown in its list.

#include <QString>
#include <functional>

class QWidget;

namespace ui {
class Robot;
class TourCamera;
}  // namespace ui

namespace wb {

// Registers the steps on `robot`; they start on the main window titled
// `mainTitle` and end back there. `openMenu(window, item)` runs the item of
// the accounts menu. The installation holds the demo codes of
// wbsys-admin init --demo (customer C003, product P003).
void tourBalances(ui::Robot& robot, ui::TourCamera& camera, const QString& mainTitle,
                  const std::function<void(QWidget* window, const char* item)>& openMenu);

}  // namespace wb
