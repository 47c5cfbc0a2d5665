/*
 * Records every print call as a PrintOp in one flat list and measures text from the font's cell
 * size alone. Each drawing call opens a page first when none is open, so once anything is drawn
 * the list begins with StartPage. StartPage and EndPage entries bracket each page's drawing, and
 * pages() later splits the list back into one vector per page.
 */
#include "print_job.h"

#include <cmath>

namespace wb {

namespace {

// Windows-874 bytes of the Thai vowels and tone marks written above or
// below the letter before them.
bool isThaiMark(unsigned char c) { return c == 0xD1 || (c >= 0xD4 && c <= 0xDA) || (c >= 0xE7 && c <= 0xEE); }

// Worked at 300 dpi: height 0 gives 10 * 300 / 72 = 41.67 dots, times 1.2 rounds to 50; height -50
// gives a 60-dot cell; height 30 stays 30.
int cellHeight(const FontDesc& font, int dpi) {
  if (font.height > 0) return font.height;
  if (font.height < 0) return static_cast<int>(std::lround(-font.height * 1.2));
  return static_cast<int>(std::lround(10.0 * dpi / 72.0 * 1.2));
}

}  // namespace

RecordingPrintJob::RecordingPrintJob(int dpi, int pageWidth, int pageHeight)
    : dpi_(dpi), pageWidth_(pageWidth), pageHeight_(pageHeight) {}

void RecordingPrintJob::ensurePage() {
  if (!pageOpen_) startPage();
}

void RecordingPrintJob::startPage() {
  // Starting while a page is open closes that page first, so StartPage and EndPage entries always
  // alternate.
  if (pageOpen_) endPage();
  PrintOp op;
  op.kind = PrintOp::Kind::StartPage;
  ops_.push_back(op);
  pageOpen_ = true;
}

void RecordingPrintJob::endPage() {
  if (!pageOpen_) return;
  PrintOp op;
  op.kind = PrintOp::Kind::EndPage;
  ops_.push_back(op);
  pageOpen_ = false;
}

void RecordingPrintJob::text(int row, int col, const std::string& text, const FontDesc& font, Align align, Rgb colour) {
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
  // With height 0 and no width at 300 dpi, each counted byte takes 50 / 2 = 25 dots, so "ABC"
  // measures 75.
  const int each = font.width > 0 ? font.width : cellHeight(font, dpi_) / 2;
  int characters = 0;
  for (char c : text)
    if (!isThaiMark(static_cast<unsigned char>(c))) ++characters;
  return characters * each;
}

int RecordingPrintJob::textHeight(const FontDesc& font) const { return cellHeight(font, dpi_); }

bool RecordingPrintJob::finish() {
  // endPage does nothing when no page is open, so a second finish adds no entry; this backend
  // always reports success.
  endPage();
  finished_ = true;
  return true;
}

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

}  // namespace wb
