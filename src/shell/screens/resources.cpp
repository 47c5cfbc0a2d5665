/*
 * Draws the application icon and the window background in code. Each is made once, on the first
 * call, and kept in a function-local static, so later calls return the same icon and brush.
 */
#include "resources.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRandomGenerator>

namespace wb {

QIcon applicationIcon() {
  static const QIcon icon = [] {
    QPixmap pm(32, 32);
    // The transparent fill means only the drawn shapes show in the icon.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A truck on the scale platform.
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(235, 170, 40));
    p.drawRect(2, 9, 17, 11);
    p.setBrush(QColor(245, 245, 245));
    p.drawRect(19, 12, 10, 8);
    p.setBrush(QColor(150, 200, 240));
    p.drawRect(22, 13, 5, 3);
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QPointF(7, 22), 3, 3);
    p.drawEllipse(QPointF(24, 22), 3, 3);
    p.setBrush(QColor(120, 120, 120));
    p.drawRect(0, 26, 32, 4);
    return QIcon(pm);
  }();
  return icon;
}

QBrush backgroundBrush() {
  static const QBrush brush = [] {
    // A quiet woven texture; the same every run.
    QPixmap pm(64, 64);
    pm.fill(QColor(214, 222, 232));
    QPainter p(&pm);
    // The fixed seed gives the same speckle pattern on every run.
    QRandomGenerator rng(1234);
    for (int i = 0; i < 600; ++i) {
      const int x = static_cast<int>(rng.bounded(64));
      const int y = static_cast<int>(rng.bounded(64));
      // Shades run from 200 to 229, with green raised by 6 and blue by 16, so the dots lean blue;
      // for example, shade 229 becomes (229, 235, 245).
      const int shade = 200 + static_cast<int>(rng.bounded(30));
      p.setPen(QColor(shade, shade + 6 > 255 ? 255 : shade + 6, shade + 16 > 255 ? 255 : shade + 16));
      p.drawPoint(x, y);
    }
    p.setPen(QColor(200, 210, 222));
    // Lines fall at 0, 8, ... 56, so the spacing stays 8 pixels across the edges of the repeated
    // 64-pixel tile.
    for (int k = 0; k < 64; k += 8) {
      p.drawLine(k, 0, k, 63);
      p.drawLine(0, k, 63, k);
    }
    return QBrush(pm);
  }();
  return brush;
}

}  // namespace wb
