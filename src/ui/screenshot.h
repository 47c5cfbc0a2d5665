#pragma once
// Saves a window or control as a PNG. A window gets a drawn title bar with
// its title above its client area (the offscreen platform draws no frames),
// so a screenshot shows which dialog it is.

#include <QPixmap>
#include <QString>

class QWidget;

namespace ui {

bool saveScreenshot(QWidget* w, const QString& path, bool withTitle = true);

// A window's picture `body` under the drawn title bar showing `title`.
QPixmap framedScreenshot(const QPixmap& body, const QString& title);

}  // namespace ui
