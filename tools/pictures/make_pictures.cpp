// Draws the pictures of a new installation: the main picture with its
// clickable command areas, the login and exit pictures, the "no image"
// picture and the toolbar bitmaps.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

namespace {

// A font family name; when it is not installed, Qt's font matching falls back to another family.
const char* kThaiFont = "Loma";

// Pixel sizes, so text keeps the same size in the image whatever the screen resolution.
QFont thaiFont(int px, bool bold = false) {
  QFont f(kThaiFont);
  f.setPixelSize(px);
  f.setBold(bold);
  return f;
}

// The truck is drawn in its own space, about 126 wide and 60 tall (wheels centred at 52 with
// radius 8), then moved to `at` and scaled by s; save and restore keep the transform, pen and
// brush from reaching later drawing.
void drawTruck(QPainter& p, QPointF at, double s, QColor body) {
  p.save();
  p.translate(at);
  p.scale(s, s);
  p.setPen(QPen(Qt::black, 1.5));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(0, 10, 90, 40), 3, 3);  // load box
  p.setBrush(QColor(230, 230, 235));
  p.drawRoundedRect(QRectF(92, 20, 34, 30), 4, 4);  // cab
  p.setBrush(QColor(150, 200, 235));
  p.drawRect(QRectF(108, 24, 14, 10));  // window
  p.setBrush(QColor(40, 40, 40));
  for (double x : {18.0, 40.0, 108.0}) p.drawEllipse(QPointF(x, 52), 8, 8);
  p.restore();
}

// The platform plus a base 6 px tall under it, reaching 10 px past each side.
void drawScale(QPainter& p, QRectF r) {
  p.setPen(QPen(QColor(60, 60, 60), 1.5));
  p.setBrush(QColor(120, 125, 130));
  p.drawRect(r);
  p.setBrush(QColor(90, 95, 100));
  p.drawRect(QRectF(r.left() - 10, r.bottom(), r.width() + 20, 6));
}

// A raised command button with a Thai caption, drawn exactly over the
// rectangle the click map uses (inclusive pixel bounds).
void drawCommand(QPainter& p, int left, int top, int right, int bottom, const QString& caption, QColor base) {
  // The bounds are inclusive, hence the +1: 36 to 216 is 181 px wide. The outline is inset by one
  // pixel so the 2 px pen stays inside the rectangle.
  QRectF r(left, top, right - left + 1, bottom - top + 1);
  // Lighter at the top and darker at the bottom, which makes the button look raised.
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, base.lighter(135));
  g.setColorAt(1, base.darker(115));
  p.setPen(QPen(base.darker(160), 2));
  p.setBrush(g);
  p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 8, 8);
  p.setPen(Qt::white);
  p.setFont(thaiFont(20, true));
  p.drawText(r, Qt::AlignCenter, caption);
}

QImage mainPicture() {
  // A new QImage holds undefined pixels, so every picture is painted over completely before
  // anything else is drawn.
  QImage img(600, 400, QImage::Format_RGB888);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // The stops at 0.55 and 0.56 make a sharp horizon about 220 px down: sky above, grass below.
  QLinearGradient sky(0, 0, 0, 400);
  sky.setColorAt(0, QColor(40, 90, 160));
  sky.setColorAt(0.55, QColor(150, 195, 235));
  sky.setColorAt(0.56, QColor(120, 160, 80));
  sky.setColorAt(1, QColor(80, 120, 50));
  p.fillRect(img.rect(), sky);

  p.setPen(Qt::white);
  p.setFont(thaiFont(22, true));
  p.drawText(QRectF(20, 12, 400, 40), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("สถานีชั่งน้ำหนักรถบรรทุก"));
  p.setFont(thaiFont(14));
  p.drawText(QRectF(20, 44, 400, 24), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("เลือกงานที่ต้องการจากปุ่มด้านล่าง"));

  // The station: an office, the weighbridge with a truck, a silo.
  p.setPen(QPen(QColor(70, 50, 40), 1.5));
  p.setBrush(QColor(235, 225, 200));
  // The office walls; the roof path overhangs them by 8 px on each side with its peak at y 88.
  p.drawRect(QRectF(240, 120, 90, 70));
  p.setBrush(QColor(170, 60, 50));
  QPainterPath roof;
  roof.moveTo(232, 120);
  roof.lineTo(285, 88);
  roof.lineTo(338, 120);
  roof.closeSubpath();
  p.drawPath(roof);
  p.setBrush(QColor(150, 200, 235));
  p.drawRect(QRectF(252, 132, 26, 20));
  p.setBrush(QColor(120, 80, 50));
  p.drawRect(QRectF(295, 150, 20, 40));
  p.setFont(thaiFont(12, true));
  p.setPen(QColor(60, 40, 30));
  p.drawText(QRectF(240, 164, 56, 22), Qt::AlignCenter, QString::fromUtf8("สำนักงาน"));

  // Two silos, each a rectangle with an ellipse on top.
  p.setPen(QPen(QColor(90, 90, 90), 1.5));
  p.setBrush(QColor(200, 200, 205));
  p.drawRect(QRectF(500, 110, 60, 110));
  p.drawEllipse(QRectF(500, 96, 60, 28));
  p.drawRect(QRectF(440, 140, 50, 80));
  p.drawEllipse(QRectF(440, 128, 50, 24));

  // The platform top is at 275; the truck at y 203, scaled 1.2, ends 60 × 1.2 = 72 lower, also at
  // 275, so its wheels rest on the scale. Its width, 126 × 1.2 ≈ 151 from x 285, stays inside the
  // platform's 270 to 470.
  drawScale(p, QRectF(270, 275, 200, 12));
  drawTruck(p, QPointF(285, 203), 1.2, QColor(230, 170, 40));
  // The indicator on its post.
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(QColor(40, 40, 40));
  p.drawRect(QRectF(508, 256, 4, 30));
  p.drawRect(QRectF(482, 234, 56, 22));
  p.setPen(QColor(80, 255, 80));
  // Unlike thaiFont, this size is in points, not pixels.
  p.setFont(QFont("Tlwg Mono", 11, QFont::Bold));
  p.drawText(QRectF(482, 234, 56, 22), Qt::AlignCenter, "12,340");

  // Five stacked areas 181 by 51 px with 13 px between them (131 to 143 is empty), plus one of 100
  // by 64 px at the lower right.
  drawCommand(p, 36, 80, 216, 130, QString::fromUtf8("ชั่งซื้อ / รับเข้า"), QColor(40, 130, 60));
  drawCommand(p, 36, 144, 216, 194, QString::fromUtf8("ชั่งขาย / ส่งออก"), QColor(30, 100, 170));
  drawCommand(p, 36, 208, 216, 258, QString::fromUtf8("จ่ายเงิน"), QColor(180, 110, 20));
  drawCommand(p, 36, 272, 216, 322, QString::fromUtf8("รับเงิน"), QColor(150, 70, 150));
  drawCommand(p, 36, 336, 216, 386, QString::fromUtf8("บันทึกการผลิต"), QColor(120, 90, 60));
  drawCommand(p, 488, 332, 587, 395, QString::fromUtf8("รายงาน"), QColor(160, 40, 40));
  return img;
}

QImage welcomePicture() {
  QImage img(350, 200, QImage::Format_RGB888);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 200);
  g.setColorAt(0, QColor(30, 80, 150));
  g.setColorAt(1, QColor(120, 180, 230));
  p.fillRect(img.rect(), g);
  p.setPen(Qt::white);
  p.setFont(thaiFont(24, true));
  p.drawText(QRectF(0, 10, 350, 40), Qt::AlignCenter, QString::fromUtf8("ยินดีต้อนรับ"));
  p.setFont(thaiFont(15));
  p.drawText(QRectF(0, 46, 350, 26), Qt::AlignCenter, QString::fromUtf8("โปรแกรมชั่งรถบรรทุก"));
  drawScale(p, QRectF(90, 170, 170, 10));
  // The truck's 60 units scaled by 1.1 put its wheel bottoms at about 174, just over the platform
  // top at 170.
  drawTruck(p, QPointF(105, 108), 1.1, QColor(230, 170, 40));
  return img;
}

QImage goodbyePicture() {
  QImage img(250, 120, QImage::Format_RGB888);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 120);
  g.setColorAt(0, QColor(240, 170, 90));
  g.setColorAt(1, QColor(250, 220, 170));
  p.fillRect(img.rect(), g);
  p.setPen(QColor(90, 40, 10));
  p.setFont(thaiFont(20, true));
  p.drawText(QRectF(0, 4, 250, 34), Qt::AlignCenter, QString::fromUtf8("ขอบคุณ"));
  // No scale here; at 0.9 the truck is about 113 by 54 px and ends at y 98 in the 120 px picture.
  drawTruck(p, QPointF(60, 44), 0.9, QColor(40, 130, 60));
  return img;
}

QImage noImagePicture() {
  QImage img(300, 200, QImage::Format_RGB888);
  img.fill(QColor(235, 235, 235));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(170, 170, 170), 3));
  p.drawRect(QRectF(20, 20, 260, 160));
  p.drawLine(20, 20, 280, 180);
  p.drawLine(280, 20, 20, 180);
  p.setPen(QColor(90, 90, 90));
  p.setFont(thaiFont(20, true));
  // Blanks the middle of the cross in the background colour so the caption is readable over the
  // lines.
  p.fillRect(QRectF(70, 80, 160, 40), QColor(235, 235, 235));
  p.drawText(QRectF(0, 80, 300, 40), Qt::AlignCenter, QString::fromUtf8("ไม่มีรูปภาพ"));
  return img;
}

// A toolbar bitmap: a light tile with a drawn glyph.
QImage icon(int size, QColor tint, const std::function<void(QPainter&, double)>& glyph) {
  // The tile is filled first because new image memory is undefined; glyphs are drawn in a 32 by 32
  // space that the scale below fits to `size`.
  QImage img(size, size, QImage::Format_RGB888);
  img.fill(QColor(212, 208, 200));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 32.0, size / 32.0);
  p.setPen(QPen(tint.darker(150), 1.6));
  p.setBrush(tint);
  // Every glyph in this program ignores the number passed here.
  glyph(p, 32);
  return img;
}

// A triangle pointing left or right, with an optional bar just beyond its tip (x 4 to 7 for a tip
// at 8).
void arrow(QPainter& p, bool left, bool bar) {
  QPainterPath a;
  if (left) {
    a.moveTo(8, 16);
    a.lineTo(22, 6);
    a.lineTo(22, 26);
  } else {
    a.moveTo(24, 16);
    a.lineTo(10, 6);
    a.lineTo(10, 26);
  }
  a.closeSubpath();
  p.drawPath(a);
  if (bar) p.drawRect(left ? QRectF(4, 6, 3, 20) : QRectF(25, 6, 3, 20));
}

// A triangle pointing up or down, always with a bar beyond its tip, like the "to top" and "to
// bottom" buttons.
void arrowVertical(QPainter& p, bool up) {
  QPainterPath a;
  if (up) {
    a.moveTo(16, 8);
    a.lineTo(6, 22);
    a.lineTo(26, 22);
  } else {
    a.moveTo(16, 24);
    a.lineTo(6, 10);
    a.lineTo(26, 10);
  }
  a.closeSubpath();
  p.drawPath(a);
  p.drawRect(up ? QRectF(6, 4, 20, 3) : QRectF(6, 25, 20, 3));
}

// The format is named explicitly, so each file is written as BMP whatever the case of its
// extension.
bool save(const QImage& img, const QString& dir, const char* name) {
  QString path = dir + "/" + name;
  if (!img.save(path, "BMP")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Created before the argument check because painting text into a QImage needs a Qt GUI
  // application.
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: wbsys-make-pictures FOLDER\n");
    return 2;
  }
  QString dir = QString::fromLocal8Bit(argv[1]);
  // The result is not checked; a folder that cannot be made shows up as save errors below.
  QDir().mkpath(dir);
  // The && chain stops at the first picture that fails, leaving later pictures unwritten; the
  // toolbar bitmaps are still tried.
  bool ok = save(mainPicture(), dir, "MAIN.BMP") && save(welcomePicture(), dir, "welcome.bmp") &&
            save(goodbyePicture(), dir, "goodbye.bmp") && save(noImagePicture(), dir, "noimage.bmp");

  const QColor blue(60, 110, 200), green(50, 150, 70), red(200, 60, 50), yellow(235, 190, 50), grey(120, 120, 130);
  // Each toolbar bitmap: its file name, its fill tint, and the code that draws its glyph.
  struct Icon {
    const char* name;
    QColor tint;
    std::function<void(QPainter&, double)> glyph;
  } icons[] = {
      {"prev.bmp", blue, [](QPainter& p, double) { arrow(p, true, false); }},
      {"next.bmp", blue, [](QPainter& p, double) { arrow(p, false, false); }},
      {"top.bmp", blue, [](QPainter& p, double) { arrowVertical(p, true); }},
      {"bottom.bmp", blue, [](QPainter& p, double) { arrowVertical(p, false); }},
      {"Process.bmp", green,
       [](QPainter& p, double) {
         // A long base with a tall block and a shorter block standing on it.
         p.drawRect(QRectF(3, 22, 26, 5));
         p.drawRect(QRectF(6, 10, 14, 11));
         p.drawRect(QRectF(20, 14, 8, 7));
       }},
      {"New.bmp", green,
       [](QPainter& p, double) {
         // A white sheet with a green plus made of two crossing bars.
         p.setBrush(Qt::white);
         p.drawRect(QRectF(7, 4, 18, 24));
         p.setBrush(QColor(50, 150, 70));
         p.drawRect(QRectF(14, 10, 4, 12));
         p.drawRect(QRectF(10, 14, 12, 4));
       }},
      {"config.bmp", yellow,
       [](QPainter& p, double) {
         QPainterPath pen;
         pen.moveTo(6, 26);
         pen.lineTo(8, 20);
         pen.lineTo(22, 6);
         pen.lineTo(26, 10);
         pen.lineTo(12, 24);
         pen.closeSubpath();
         p.drawPath(pen);
       }},
      {"del.bmp", red,
       [](QPainter& p, double) {
         // Its own thick round-capped pen replaces the tile's outline pen, giving a bold cross.
         p.setPen(QPen(QColor(200, 60, 50), 5, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(8, 8, 24, 24);
         p.drawLine(24, 8, 8, 24);
       }},
      {"inspsma.bmp", grey,
       [](QPainter& p, double) {
         // A pale circle with a thick handle line running from its lower right.
         p.setBrush(QColor(200, 230, 250));
         p.drawEllipse(QRectF(5, 5, 15, 15));
         p.setPen(QPen(QColor(80, 80, 90), 4, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(18, 18, 27, 27);
       }},
      {"save.bmp", blue,
       [](QPainter& p, double) {
         p.drawRect(QRectF(5, 5, 22, 22));
         p.setBrush(Qt::white);
         p.drawRect(QRectF(9, 5, 14, 8));
         p.drawRect(QRectF(9, 17, 14, 10));
       }},
      {"cancel.bmp", red,
       [](QPainter& p, double) {
         // No brush, so the circle is outlined only, with one diagonal stroke through it.
         p.setBrush(Qt::NoBrush);
         p.setPen(QPen(QColor(200, 60, 50), 3));
         p.drawEllipse(QRectF(5, 5, 22, 22));
         p.drawLine(9, 23, 23, 9);
       }},
      {"report.bmp", grey,
       [](QPainter& p, double) {
         p.setBrush(QColor(200, 200, 205));
         // A wide grey body with white sheets sticking out above and below it.
         p.drawRect(QRectF(4, 12, 24, 12));
         p.setBrush(Qt::white);
         p.drawRect(QRectF(9, 4, 14, 9));
         p.drawRect(QRectF(9, 20, 14, 9));
       }},
      {"door.bmp", QColor(150, 100, 60),
       [](QPainter& p, double) {
         // A tall rectangle with a small yellow knob near its right edge.
         p.drawRect(QRectF(8, 3, 16, 26));
         p.setBrush(QColor(240, 200, 60));
         p.drawEllipse(QRectF(19, 15, 3, 3));
       }},
      {"Report2.bmp", blue,
       [](QPainter& p, double) {
         p.setBrush(Qt::white);
         p.drawRect(QRectF(6, 3, 20, 26));
         p.setPen(QPen(QColor(60, 110, 200), 2));
         for (int y : {9, 14, 19, 24}) p.drawLine(10, y, 22, y);
       }},
      {"Prjadd.bmp", green,
       [](QPainter& p, double) {
         // The top ellipse, then the body rectangle covering its lower half, then the bottom
         // ellipse drawn last, form a cylinder.
         p.drawEllipse(QRectF(4, 6, 24, 8));
         p.drawRect(QRectF(4, 10, 24, 14));
         p.drawEllipse(QRectF(4, 20, 24, 8));
       }},
      {"Timer.bmp", yellow,
       [](QPainter& p, double) {
         // A white face with two hands drawn from its centre at 16,16.
         p.setBrush(Qt::white);
         p.drawEllipse(QRectF(4, 4, 24, 24));
         p.setPen(QPen(Qt::black, 2));
         p.drawLine(16, 16, 16, 8);
         p.drawLine(16, 16, 22, 19);
       }},
      {"Folder.bmp", yellow,
       [](QPainter& p, double) {
         p.drawRect(QRectF(3, 10, 26, 17));
         p.drawRect(QRectF(3, 7, 11, 4));
       }},
      {"Calc.bmp", grey,
       [](QPainter& p, double) {
         p.drawRoundedRect(QRectF(7, 3, 18, 26), 2, 2);
         p.setBrush(QColor(170, 220, 170));
         p.drawRect(QRectF(10, 6, 12, 6));
         p.setBrush(Qt::white);
         // A 3 by 3 grid of keys 4.5 units apart: columns start at 10, 14.5 and 19, so the last
         // ends at 22, in line with the display's right edge.
         for (int r = 0; r < 3; ++r)
           for (int c = 0; c < 3; ++c) p.drawRect(QRectF(10 + c * 4.5, 15 + r * 4.5, 3, 3));
       }},
      {"newfile.bmp", blue,
       [](QPainter& p, double) {
         p.setBrush(Qt::white);
         p.drawRect(QRectF(7, 4, 18, 24));
         p.setPen(QPen(QColor(60, 110, 200), 1.5));
         for (int y : {10, 14, 18, 22}) p.drawLine(10, y, 22, y);
       }},
  };
  // Saving comes before && ok, so every bitmap is attempted even after a failure, and any failure
  // makes the exit status 1.
  for (const auto& i : icons) ok = save(icon(32, i.tint, i.glyph), dir, i.name) && ok;
  return ok ? 0 : 1;
}
