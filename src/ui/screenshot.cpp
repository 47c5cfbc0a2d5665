/*
 * Saves a widget's grabbed image as PNG, and frames a top-level window under a title bar that
 * framedScreenshot paints with the window title and a close mark.
 */
#include "screenshot.h"

#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "fonts.h"

namespace ui {

QPixmap framedScreenshot(const QPixmap& body, const QString& title) {
  const int bar = 28;
  // A 300×200 body gives 302×229: the bar on top, then one pixel of the fill colour on each side
  // and below as a frame.
  QPixmap out(body.width() + 2, body.height() + bar + 1);
  out.fill(QColor(40, 60, 110));
  QPainter p(&out);
  QLinearGradient g(0, 0, out.width(), 0);
  g.setColorAt(0, QColor(20, 50, 130));
  g.setColorAt(1, QColor(90, 130, 200));
  p.fillRect(QRect(0, 0, out.width(), bar), g);
  QFont f = screenFont();
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(8, 0, out.width() - 40, bar), Qt::AlignVCenter | Qt::AlignLeft, title);
  p.drawText(QRect(out.width() - 28, 0, 24, bar), Qt::AlignCenter, QStringLiteral("✕"));
  p.drawPixmap(1, bar, body);
  p.end();
  return out;
}

bool saveScreenshot(QWidget* w, const QString& path, bool withTitle) {
  if (!w) return false;
  // Creates the target folder first, because saving into a missing folder fails.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QPixmap body = w->grab();
  if (!withTitle || !w->isWindow()) return body.save(path, "PNG");
  return framedScreenshot(body, w->windowTitle()).save(path, "PNG");
}

}  // namespace ui
