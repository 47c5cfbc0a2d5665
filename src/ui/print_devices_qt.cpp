/*
 * Provides the program's print devices through Qt. Printer names come from QPrinterInfo. Printer
 * and preview jobs are QtPrintJob objects that may lay out at a resolution the caller chooses, and
 * PDF jobs write A4 files. Printer setup is the shared picker. pagePng() draws one recorded page
 * into a PNG with the same drawing rules as QtPrintJob's renderer, but on a QImage.
 * installQtPrinting() registers a single instance that lives for the whole process.
 */
#include "print_devices_qt.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>

#include "fonts.h"
#include "pickers.h"
#include "print_qt.h"
#include "qt_text.h"

namespace ui {

namespace {

// A Qt job that may be laid out at a resolution of our choosing instead of
// the printer's: the preview without any printer would otherwise take the
// PDF engine's 1200 dpi, at which fonts sized in printer dots shrink to
// nothing.
class DocumentPrintJob : public QtPrintJob {
 public:
  // With dpi <= 0 the printer's own resolution and paint rectangle, set by QtPrintJob, stay in
  // force. Otherwise the job measures and places everything in dots of dpi, and the page is
  // sharedPrinter()'s paint rectangle at that resolution. finish() later sets the printer to the
  // same dpi.
  DocumentPrintJob(PrintTarget target, const std::string& jobName, const std::string& printer, int dpi)
      : QtPrintJob(target, {}, jobName, printer) {
    if (dpi <= 0) return;
    const QRect paint = sharedPrinter().pageLayout().paintRectPixels(dpi);
    dpi_ = dpi;
    pageWidth_ = paint.width();
    pageHeight_ = paint.height();
  }
};

QColor toColour(wb::Rgb c) { return QColor(c.red, c.green, c.blue); }

}  // namespace

std::vector<std::string> QtPrintDevices::installedPrinters() {
  std::vector<std::string> installed;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) installed.push_back(n.toStdString());
  return installed;
}

std::unique_ptr<wb::PrintJob> QtPrintDevices::printerJob(const std::string& jobName, const std::string& printer,
                                                         bool preview, int dpi) {
  return std::make_unique<DocumentPrintJob>(preview ? PrintTarget::Preview : PrintTarget::Printer, jobName, printer,
                                            dpi);
}

bool QtPrintDevices::choosePrinter() { return printerSetup(); }

std::unique_ptr<wb::PrintJob> QtPrintDevices::pdfJob(const std::string& pdfPath, const std::string& title, int dpi) {
  // The title becomes the PDF's document name; no printer is involved.
  return std::make_unique<QtPrintJob>(PrintTarget::Pdf, pdfPath, title, std::string(), dpi);
}

bool QtPrintDevices::pagePng(const std::vector<wb::PrintOp>& page, int dpi, int width, int height,
                             const std::string& path, double scale) {
  using wb::PrintOp;
  // The image is the page in dots times scale, rounded: a width of 2480 dots at scale 0.5 gives
  // 1240 pixels.
  QImage img(static_cast<int>(width * scale + 0.5), static_cast<int>(height * scale + 0.5), QImage::Format_RGB32);
  img.fill(Qt::white);
  // Dots per metre store the effective resolution in the PNG. At 300 dpi and scale 0.5 this is 150
  // dpi, and 150 / 0.0254 ≈ 5905.5 is stored as 5906.
  const int dpm = static_cast<int>(dpi * scale / 0.0254 + 0.5);
  img.setDotsPerMeterX(dpm);
  img.setDotsPerMeterY(dpm);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Ops stay in page dots; the painter's scale shrinks them to the image.
    p.scale(scale, scale);
    for (const PrintOp& op : page) {
      switch (op.kind) {
        case PrintOp::Kind::Text: {
          const QFont f = makeFont(op.font, dpi);
          p.setFont(f);
          const QFontMetricsF m(f, &img);
          const QString s = qs(op.text);
          const double w = m.horizontalAdvance(s);
          double x = op.col;
          // col is the left, right or centre point of the text, by its alignment. row is its top,
          // so the baseline is row plus ascent.
          if (op.align == wb::Align::Right) x -= w;
          if (op.align == wb::Align::Centre) x -= w / 2;
          p.setPen(toColour(op.colour));
          p.drawText(QPointF(x, op.row + m.ascent()), s);
          break;
        }
        case PrintOp::Kind::Line: {
          QPen pen(toColour(op.pen.colour));
          // A zero or negative width draws one unit wide.
          pen.setWidth(op.pen.width <= 0 ? 1 : op.pen.width);
          pen.setStyle(op.pen.style == wb::PenStyle::Dash  ? Qt::DashLine
                       : op.pen.style == wb::PenStyle::Dot ? Qt::DotLine
                                                           : Qt::SolidLine);
          p.setPen(pen);
          p.drawLine(QPoint(op.col, op.row), QPoint(op.col2, op.row2));
          break;
        }
        case PrintOp::Kind::Bitmap: {
          const QImage bmp(QString::fromStdString(op.text));
          // A bitmap file that fails to load is left out with no error.
          if (!bmp.isNull()) p.drawImage(QRect(op.col, op.row, op.width, op.height), bmp);
          break;
        }
        default: break;
      }
    }
  }
  // The painter has already ended, on leaving the block above, before the image is saved.
  return img.save(QString::fromStdString(path), "PNG");
}

// Does nothing when no QCoreApplication exists.
void QtPrintDevices::afterJob() {
  // Lets the screens repaint what the preview covered before the counter
  // and audit writes that follow.
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void installQtPrinting() {
  // Static, so the pointer handed to setPrintDevices stays valid until the process ends; repeated
  // calls register the same object.
  static QtPrintDevices devices;
  wb::setPrintDevices(&devices);
}

}  // namespace ui
