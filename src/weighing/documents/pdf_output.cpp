/*
 * Prints documents to PDF files, with an optional PNG picture of the first page. PdfDocumentOutput
 * chooses the file names as each print job begins and records the produced files when it finishes.
 * printDocumentToPdf drives one document through it under a scoped output. renderPagePng draws a
 * recorded page's text, lines and bitmaps onto an image.
 */
#include "pdf_output.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <filesystem>

#include "proprn.h"
#include "shell/core/paths.h"
#include "storage/core/text.h"
#include "ui/fonts.h"
#include "ui/print_qt.h"
#include "ui/qt_text.h"

namespace wb {

std::string printedFileStem(const DocumentInfo& doc) {
  const std::string name = trim(doc.name);
  const std::string ticket = trim(doc.ticket);
  const std::string stem = ticket.empty() ? name : name + "-" + ticket;
  // Name and ticket are joined by a dash, e.g. "ticket" and "000123" give "ticket-000123". A blank
  // ticket leaves the name alone, and a stem that isSafeFileName rejects becomes "document".
  if (!isSafeFileName(stem)) return "document";
  return toUtf8(stem);
}

PdfDocumentOutput::PdfDocumentOutput(std::string folder, bool png, int dpi)
    : folder_(std::move(folder)), png_(png), dpi_(dpi) {}

std::unique_ptr<ui::PrintJob> PdfDocumentOutput::begin(const std::string& jobName, const DocumentInfo& doc) {
  namespace fs = std::filesystem;
  // Names set by setNextFiles apply to this one job and are then cleared; otherwise the stem is
  // built from the document inside the output folder.
  if (!nextPdf_.empty()) {
    pdf_ = std::exchange(nextPdf_, {});
    pngPath_ = std::exchange(nextPng_, {});
  } else {
    const std::string stem = (fs::path(folder_) / printedFileStem(doc)).string();
    pdf_ = stem + ".pdf";
    pngPath_ = png_ ? stem + ".png" : std::string();
  }
  std::error_code ec;
  const fs::path parent = fs::path(pdf_).parent_path();
  // Missing folders are created; errors land in ec and are not thrown.
  if (!parent.empty()) fs::create_directories(parent, ec);
  return std::make_unique<ui::QtPrintJob>(ui::PrintTarget::Pdf, pdf_, doc.name.empty() ? jobName : doc.name,
                                          std::string(), dpi_);
}

void PdfDocumentOutput::finished(ui::PrintJob& job, const DocumentInfo&, bool produced) {
  // Files are listed only for a job that produced output. The PNG needs a recording job that kept
  // its pages, only the first page is drawn, and it is listed only when saving succeeds.
  if (!produced) return;
  files_.push_back(pdf_);
  auto* rec = dynamic_cast<ui::RecordingPrintJob*>(&job);
  if (pngPath_.empty() || !rec) return;
  const auto pages = rec->pages();
  if (!pages.empty() && renderPagePng(pages.front(), job.dpiX(), job.pageWidth(), job.pageHeight(), pngPath_,
                                         kPngScale))
    files_.push_back(pngPath_);
}

bool printDocumentToPdf(std::string_view name, bool withDetail, const std::string& pdfPath,
                        const std::string& pngPath) {
  PdfDocumentOutput out(std::string(), !pngPath.empty());
  out.setNextFiles(pdfPath, pngPath);
  {
    ScopedDocumentOutput scope(out);
    PROPRN(name, withDetail);
  }
  // Success means the first produced file is the requested PDF, which also rules out a run that
  // produced nothing.
  return !out.files().empty() && out.files().front() == pdfPath;
}

bool renderPagePng(const std::vector<ui::PrintOp>& page, int dpi, int width, int height, const std::string& path,
                   double scale) {
  if (width <= 0 || height <= 0 || !(scale > 0)) return false;
  // The image is the page size times scale, rounded: an 800 by 1100 page at scale 2 gives 1600 by
  // 2200.
  QImage img(static_cast<int>(width * scale + 0.5), static_cast<int>(height * scale + 0.5), QImage::Format_RGB32);
  img.fill(Qt::white);
  // Resolution is stored as dots per metre: 300 dpi at scale 2 is 600 dpi, and 600 / 0.0254 is
  // about 23622.
  const int dpm = static_cast<int>(dpi * scale / 0.0254 + 0.5);
  img.setDotsPerMeterX(dpm);
  img.setDotsPerMeterY(dpm);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Ops are in page units, and the painter scales them to the image.
    p.scale(scale, scale);
    for (const ui::PrintOp& op : page) {
      switch (op.kind) {
        case ui::PrintOp::Kind::Text: {
          const QFont f = ui::makeFont(op.font, dpi);
          p.setFont(f);
          const QFontMetricsF m(f, &img);
          const QString s = ui::qs(op.text);
          const double w = m.horizontalAdvance(s);
          double x = op.col;
          // op.col is the anchor: the left edge, right edge or centre, according to the alignment.
          if (op.align == ui::Align::Right) x -= w;
          if (op.align == ui::Align::Centre) x -= w / 2;
          p.setPen(QColor(op.colour.r, op.colour.g, op.colour.b));
          // op.row is the top of the text, so the baseline lies one ascent lower.
          p.drawText(QPointF(x, op.row + m.ascent()), s);
          break;
        }
        case ui::PrintOp::Kind::Line: {
          QPen pen(QColor(op.pen.colour.r, op.pen.colour.g, op.pen.colour.b));
          // A width of zero or less is drawn as one unit.
          pen.setWidth(op.pen.width <= 0 ? 1 : op.pen.width);
          pen.setStyle(op.pen.style == ui::PenStyle::Dash  ? Qt::DashLine
                       : op.pen.style == ui::PenStyle::Dot ? Qt::DotLine
                                                           : Qt::SolidLine);
          p.setPen(pen);
          p.drawLine(QPoint(op.col, op.row), QPoint(op.col2, op.row2));
          break;
        }
        case ui::PrintOp::Kind::Bitmap: {
          const QImage bmp(QString::fromStdString(op.text));
          // A bitmap file that does not load is skipped.
          if (!bmp.isNull()) p.drawImage(QRect(op.col, op.row, op.width, op.height), bmp);
          break;
        }
        default:
          break;
      }
    }
  }
  // The painter is ended by its scope before the image is saved.
  return img.save(QString::fromStdString(path), "PNG");
}

}  // namespace wb
