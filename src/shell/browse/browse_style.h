#pragma once
// The look of the list browses: header text white on red, rows on the
// given background, the cursor row on its own colour, and each row's text
// colour kept on the cursor row too (a marked record stays red there).

#include <QColor>

namespace ui {
class Browse;
}

namespace wb {

void styleListBrowse(ui::Browse& b, const QColor& rowBackground, const QColor& cursorBackground);

}  // namespace wb
