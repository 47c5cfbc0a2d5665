#pragma once
// The tour's visit of the money screens: a payment that settles the
// purchase's rest on account (the line editor, the selection list, the
// guard's message, the balanced document, printed as "Money1"), then a
// receipt with an adjustment line ("OTH"), printed as "Money2"; and the
// loan screens.

#include <QString>

namespace ui {
class Robot;
class TourCamera;
}  // namespace ui

namespace wb {

// Registers the steps on `robot`; they start on the main window titled
// `mainTitle` and end back there. The purchase of the tour (farmer "F001")
// is on file, finished, with its rest on account.
void tourMoney(ui::Robot& robot, ui::TourCamera& camera, const QString& mainTitle);

// The loan screens: an advance to seller "F001" in cash and cheque, printed
// as "Money3" when the screen asks, and money borrowed from customer
// "C001". Same start and end as tourMoney.
void tourLoans(ui::Robot& robot, ui::TourCamera& camera, const QString& mainTitle);

// The production screen: a milling run taking paddy "P002" out of
// warehouse "W01" and putting rice "P005" in sacks into "W02", with the
// line editor, printed as "Stock1". Same start and end as tourMoney.
void tourProduction(ui::Robot& robot, ui::TourCamera& camera, const QString& mainTitle);

}  // namespace wb
