/*
 * Renders recorded print operations through Qt onto printers, PDF files and a preview dialog.
 * QtPrintJob collects operations through RecordingPrintJob and hands them to render() in finish().
 * render() walks them with drawOp() and starts a new device page at each StartPage after the
 * first. The preview widget calls render() on its own printer each time it repaints; its print and
 * save buttons reuse render() and writePdf() with the job's printer and layout. sharedPrinter() is
 * the printer jobs use unless they name an installed printer.
 */
#include "print_qt.h"

#include <QDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "fonts.h"
#include "messages.h"
#include "pickers.h"
#include "qt_text.h"
#include "storage/core/text.h"

namespace ui {

using wb::Align;
using wb::PenStyle;
using wb::PrintOp;
using wb::Rgb;

namespace {

QColor toColour(Rgb c) { return QColor(c.red, c.green, c.blue); }

Qt::PenStyle toStyle(PenStyle s) {
  switch (s) {
    case PenStyle::Dash: return Qt::DashLine;
    case PenStyle::Dot: return Qt::DotLine;
    default: return Qt::SolidLine;
  }
}

// The preview: the pages as they will print, with print and save buttons.
class PreviewDialog : public QDialog {
 public:
  // ops_ is a reference, so the job's record must outlive the dialog; it does, since finish() runs
  // the dialog modally.
  PreviewDialog(const std::vector<PrintOp>& ops, int dpi, QPrinter& printer, const QString& title,
                std::string suggested)
      : QDialog(defaultParent()), ops_(ops), dpi_(dpi), printer_(printer), suggested_(std::move(suggested)) {
    setWindowTitle(qs(wb::th("  ตัวอย่างก่อนพิมพ์")) + (title.isEmpty() ? QString() : QStringLiteral(" - ") + title));
    setFont(screenFont());
    resize(900, 700);
    // A separate printer for the preview, at the job's dpi and with a copy of the real printer's
    // layout, so previewing never changes the printer that prints.
    previewPrinter_.setResolution(dpi);
    previewPrinter_.setPageLayout(printer.pageLayout());
    preview_ = new QPrintPreviewWidget(&previewPrinter_, this);
    connect(preview_, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* p) { QtPrintJob::render(ops_, *p, dpi_); });

    auto* buttons = new QHBoxLayout;
    // The buttons are not auto-default, so focusing one does not make it the dialog's default.
    auto add = [&](const char* utf8, auto fn) {
      auto* b = new QPushButton(qs(wb::th(utf8)), this);
      b->setAutoDefault(false);
      connect(b, &QPushButton::clicked, this, fn);
      buttons->addWidget(b);
      return b;
    };
    add("&พิมพ์", [this] { print(); });
    add("บันทึกเป็น &PDF", [this] { savePdf(); });
    add("ขยาย", [this] { preview_->zoomIn(); });
    add("ย่อ", [this] { preview_->zoomOut(); });
    buttons->addStretch();
    add("&ปิด", [this] { accept(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(preview_, 1);
  }

  // The document went to a printer or into a file.
  bool produced() const { return produced_; }

 private:
  void print() {
    QPrintDialog dlg(&printer_, this);
    if (dlg.exec() != QDialog::Accepted) return;
    // Set after the dialog so that the device resolution matches the dots the record was laid out
    // in.
    printer_.setResolution(dpi_);
    if (QtPrintJob::render(ops_, printer_, dpi_))
      produced_ = true;
    else
      stop(wb::th("ไม่สามารถพิมพ์ได้"), wb::th("  ส่วนการพิมพ์"));
  }
  void savePdf() {
    auto path = chooseFile(wb::th("บันทึกเป็น PDF"), {}, "PDF (*.pdf)", true, suggested_);
    if (!path) return;
    QString file = QString::fromStdString(*path);
    // The extension is added when missing, compared without case: report becomes report.pdf, and
    // A.PDF stays as it is.
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) file += QLatin1String(".pdf");
    // The PDF takes the real printer's layout, not A4, and the preview's window title as its
    // title.
    if (writePdf(ops_, dpi_, printer_.pageLayout(), file, windowTitle()))
      produced_ = true;
    else
      stop(wb::th("ไม่สามารถบันทึกแฟ้ม PDF ได้"), wb::th("  ส่วนการพิมพ์"));
  }

  const std::vector<PrintOp>& ops_;
  int dpi_;
  QPrinter& printer_;
  QPrinter previewPrinter_{QPrinter::HighResolution};
  QPrintPreviewWidget* preview_;
  std::string suggested_;
  bool produced_ = false;
};

}  // namespace

QPrinter& sharedPrinter() {
  // Built on first use and shared until the process ends.
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

namespace {

// Ops carry positions in dots of dpi; fonts are built for dpi and measured on device. Images are
// cached by path for the caller's lifetime of images, including ones that failed to load, so a
// repeated logo is read once.
void drawOp(QPainter& p, const PrintOp& op, QPaintDevice& device, int dpi, QHash<QString, QImage>& images) {
  switch (op.kind) {
    case PrintOp::Kind::StartPage:
    case PrintOp::Kind::EndPage: break;
    case PrintOp::Kind::Text: {
      QFont f = makeFont(op.font, dpi);
      p.setFont(f);
      QFontMetricsF m(f, &device);
      const QString s = qs(op.text);
      double w = m.horizontalAdvance(s);
      // Text is placed by its top row; col is its left, right or centre point, by alignment.
      double x = op.col;
      if (op.align == Align::Right) x -= w;
      if (op.align == Align::Centre) x -= w / 2;
      p.setPen(toColour(op.colour));
      p.drawText(QPointF(x, op.row + m.ascent()), s);
      break;
    }
    case PrintOp::Kind::Line: {
      QPen pen(toColour(op.pen.colour));
      pen.setWidth(op.pen.width <= 0 ? 1 : op.pen.width);
      pen.setStyle(toStyle(op.pen.style));
      p.setPen(pen);
      p.drawLine(QPoint(op.col, op.row), QPoint(op.col2, op.row2));
      break;
    }
    case PrintOp::Kind::Bitmap: {
      const QString path = QString::fromStdString(op.text);
      auto it = images.find(path);
      if (it == images.end()) it = images.insert(path, QImage(path));
      if (!it->isNull()) p.drawImage(QRect(op.col, op.row, op.width, op.height), *it);
      break;
    }
  }
}

}  // namespace

bool QtPrintJob::render(const std::vector<PrintOp>& ops, QPagedPaintDevice& device, int dpi) {
  QPainter p;
  // A device that cannot start painting gives false before anything is drawn.
  if (!p.begin(&device)) return false;
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  bool first = true;
  QHash<QString, QImage> images;
  for (const auto& op : ops) {
    if (op.kind == PrintOp::Kind::StartPage) {
      // The device already stands on its first page, so only later StartPage markers advance it,
      // and ops before any marker draw on the first page.
      if (!first) device.newPage();
      first = false;
    }
    drawOp(p, op, device, dpi, images);
  }
  // The result of end() is the job's success.
  return p.end();
}

// Draws no page breaks: markers in page are ignored, and the image cache lasts only for this call.
void paintPage(QPainter& p, const std::vector<PrintOp>& page, QPaintDevice& device, int dpi) {
  QHash<QString, QImage> images;
  for (const auto& op : page) drawOp(p, op, device, dpi, images);
}

bool writePdf(const std::vector<PrintOp>& ops, int dpi, const QPageLayout& layout, const QString& path,
              const QString& title) {
  QPdfWriter pdf(path);
  pdf.setResolution(dpi);
  pdf.setPageLayout(layout);
  pdf.setCreator(QStringLiteral("wbsys"));
  if (!title.isEmpty()) pdf.setTitle(title);
  // Success also needs a non-empty file on disk.
  return QtPrintJob::render(ops, pdf, dpi) && QFileInfo(path).size() > 0;
}

static QPageLayout pdfLayout() {
  // A4 portrait without margins, so the full rectangle is the printable page.
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

QtPrintJob::QtPrintJob(PrintTarget target, std::string pdfPath, std::string documentName, std::string printerName,
                       int pdfDpi)
    : target_(target),
      pdfPath_(std::move(pdfPath)),
      documentName_(std::move(documentName)),
      printer_(&sharedPrinter()) {
  if (target_ == PrintTarget::Pdf) {
    layout_ = pdfLayout();
    dpi_ = pdfDpi;
    // The full sheet in dots: at 300 dpi, A4 is about 2480 by 3508.
    QSize px = layout_.fullRectPixels(dpi_).size();
    pageWidth_ = px.width();
    pageHeight_ = px.height();
    return;
  }
  // A name with no installed printer falls back to the shared printer instead of failing.
  if (!printerName.empty()) {
    QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(printerName));
    if (!info.isNull()) {
      printer_ = new QPrinter(info, QPrinter::HighResolution);
      ownsPrinter_ = true;
    }
  }
  layout_ = printer_->pageLayout();
  dpi_ = printer_->resolution();
  // The page is the paint rectangle, the area inside the printer's margins, in the printer's own
  // dots.
  QRect paint = layout_.paintRectPixels(dpi_);
  pageWidth_ = paint.width();
  pageHeight_ = paint.height();
}

QtPrintJob::~QtPrintJob() {
  if (ownsPrinter_) delete printer_;
}

int QtPrintJob::textWidth(const std::string& text, const wb::FontDesc& font) const {
  QFontMetricsF m(makeFont(font, dpi_));
  return static_cast<int>(std::lround(m.horizontalAdvance(qs(text))));
}

int QtPrintJob::textHeight(const wb::FontDesc& font) const {
  QFontMetricsF m(makeFont(font, dpi_));
  return static_cast<int>(std::lround(m.ascent() + m.descent()));
}

bool QtPrintJob::finish() {
  // Closes any open page first, so the record ends with EndPage.
  RecordingPrintJob::finish();
  const QString title = qs(documentName_);
  switch (target_) {
    case PrintTarget::Pdf: return writePdf(ops_, dpi_, layout_, QString::fromStdString(pdfPath_), title);
    case PrintTarget::Printer:
      printer_->setDocName(title);
      // The printer's resolution is set to dpi_ so that the dots in the record match the device.
      printer_->setResolution(dpi_);
      return render(ops_, *printer_, dpi_);
    case PrintTarget::Preview: {
      PreviewDialog dlg(ops_, dpi_, *printer_, title, suggested_);
      dlg.exec();
      return dlg.produced();
    }
  }
  return false;
}

}  // namespace ui
