/*
 * Records each drawing call of a print job as a PrintOp in ops_, between StartPage and EndPage
 * markers. Text is measured with Qt fonts built at the job's dpi. A drawing call opens a page when
 * none is open, finish() closes the last one, and pages() later splits the record into one list
 * per page.
 */
#include "print_job.h"

#include <QFontMetricsF>
#include <cmath>

#include "fonts.h"
#include "qt_text.h"

namespace ui {

RecordingPrintJob::RecordingPrintJob(int dpi, int pageWidth, int pageHeight)
    : dpi_(dpi), pageWidth_(pageWidth), pageHeight_(pageHeight) {}

// Lets drawing begin without an explicit startPage().
void RecordingPrintJob::ensurePage() {
  if (!pageOpen_) startPage();
}

void RecordingPrintJob::startPage() {
  // Closing an open page first keeps the markers strictly alternating.
  if (pageOpen_) endPage();
  PrintOp op;
  op.kind = PrintOp::Kind::StartPage;
  ops_.push_back(op);
  pageOpen_ = true;
}

void RecordingPrintJob::endPage() {
  // A repeated endPage() or finish() adds no second marker.
  if (!pageOpen_) return;
  PrintOp op;
  op.kind = PrintOp::Kind::EndPage;
  ops_.push_back(op);
  pageOpen_ = false;
}

void RecordingPrintJob::text(int row, int col, const std::string& text, const FontDesc& font,
                             Align align, Rgb colour) {
  ensurePage();
  PrintOp op;
  op.kind = PrintOp::Kind::Text;
  op.row = row;
  op.col = col;
  op.text = text;
  op.font = font;
  op.align = align;
  op.colour = colour;
  ops_.push_back(op);
}

void RecordingPrintJob::line(int top, int left, int bottom, int right, const PenSpec& pen) {
  ensurePage();
  PrintOp op;
  op.kind = PrintOp::Kind::Line;
  op.row = top;
  op.col = left;
  op.row2 = bottom;
  op.col2 = right;
  op.pen = pen;
  ops_.push_back(op);
}

void RecordingPrintJob::bitmap(int row, int col, int width, int height, const std::string& path) {
  ensurePage();
  PrintOp op;
  op.kind = PrintOp::Kind::Bitmap;
  op.row = row;
  op.col = col;
  op.width = width;
  op.height = height;
  op.text = path;
  ops_.push_back(op);
}

int RecordingPrintJob::textWidth(const std::string& text, const FontDesc& font) const {
  QFontMetricsF m(makeFont(font, dpi_));
  return static_cast<int>(std::lround(m.horizontalAdvance(qs(text))));
}

int RecordingPrintJob::textHeight(const FontDesc& font) const {
  QFontMetricsF m(makeFont(font, dpi_));
  return static_cast<int>(std::lround(m.ascent() + m.descent()));
}

bool RecordingPrintJob::finish() {
  endPage();
  finished_ = true;
  return true;
}

// The markers are dropped. Start, Text, End, Start, Line, End gives two pages, [Text] and [Line].
// A page opened with nothing drawn stays as an empty list.
std::vector<std::vector<PrintOp>> RecordingPrintJob::pages() const {
  std::vector<std::vector<PrintOp>> out;
  for (const auto& op : ops_) {
    if (op.kind == PrintOp::Kind::StartPage) {
      out.emplace_back();
    } else if (op.kind != PrintOp::Kind::EndPage && !out.empty()) {
      out.back().push_back(op);
    }
  }
  return out;
}

}  // namespace ui
