#pragma once
// The tour's visit of the purchase screen: a truck weighed in loaded and
// out empty, its ticket printed, then the search list.

#include <QString>
#include <functional>

namespace ui {
class Robot;
class TourCamera;
}  // namespace ui

namespace wb {

// Registers the steps on `robot`; they start on the main window titled
// `mainTitle` and end back there. `scale(kg)` puts a truck of `kg` on the
// indicator the installation reads (0: the scale is left empty).
void tourPurchase(ui::Robot& robot, ui::TourCamera& camera, const QString& mainTitle,
                  const std::function<void(int kg)>& scale);

}  // namespace wb
