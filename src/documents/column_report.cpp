/*
 * Lays rows out in bordered columns on the pages of a print job. The constructor measures the
 * column font once and fixes the column positions and the page margins in dots. row() wraps every
 * cell, opens the first page when needed and starts a new page when the row would pass the bottom
 * margin. startPage() draws the title, header and headings, endPage() the page number, and
 * finish() closes the last page and the job.
 */
#include "column_report.h"

#include <algorithm>
#include <cmath>

#include "shell/core/settings.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"

namespace wb {

namespace {

// Thai vowels and tone marks written above or below their character.
bool isThaiMark(unsigned char c) { return c == 0xD1 || (c >= 0xD4 && c <= 0xDA) || (c >= 0xE7 && c <= 0xEE); }

// Rounds inches to device dots: 0.2 inch at 300 dpi gives 60 dots.
int dots(double inches, int dpi) { return static_cast<int>(std::lround(inches * dpi)); }

}  // namespace

// Every part is read from the settings; widths and heights are parsed from text, and the face is
// converted to UTF-8.
FontDesc reportFont(int n) {
  const std::string k = std::to_string(n);
  FontDesc f;
  f.face = toUtf8(settingText("CFONT" + k));
  f.width = static_cast<int>(textToNumber(settingText("CWIDTH" + k)));
  f.height = static_cast<int>(textToNumber(settingText("CHEIGHT" + k)));
  return f;
}

PenSpec reportPen(int n) {
  PenSpec p;
  p.width = static_cast<int>(textToNumber(settingText("CPEN" + std::to_string(n))));
  return p;
}

// Works through pieces made of one byte plus the Thai marks after it. The line is broken before a
// piece only when the line already holds something, so a single piece wider than the column still
// takes a line of its own instead of looping.
std::vector<std::string> ColumnReport::wrap(const PrintJob& job, const std::string& text, const FontDesc& font,
                                            int width) {
  const std::string s = trimRight(text);
  std::vector<std::string> lines;
  std::string cur;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = i + 1;
    while (j < s.size() && isThaiMark(static_cast<unsigned char>(s[j]))) ++j;
    const std::string piece = s.substr(i, j - i);
    if (!cur.empty() && job.textWidth(cur + piece, font) > width) {
      lines.push_back(cur);
      cur.clear();
    }
    cur += piece;
    i = j;
  }
  // An empty text still gives one empty line, so every column has at least one line.
  if (!cur.empty() || lines.empty()) lines.push_back(cur);
  return lines;
}

ColumnReport::ColumnReport(PrintJob& job, ColumnReportLayout layout) : job_(job), layout_(std::move(layout)) {
  // Measures are held to at least 1 dot, so a job that reports zero cannot collapse the rows.
  charWidth_ = std::max(1, job_.textWidth("0", layout_.columnFont));
  lineHeight_ = std::max(1, job_.textHeight(layout_.columnFont));
  // The padding is a sixth of a line: a 36-dot line gives 6 dots above and below.
  pad_ = std::max(1, lineHeight_ / 6);
  int x = dots(layout_.leftInch, job_.dpiX());
  // With a character width of 10 and a gap of 4, a 12-character column at x is 120 dots wide, and
  // the next column starts at x + 160.
  for (const ReportColumn& c : layout_.columns) {
    left_.push_back(x);
    width_.push_back(c.chars * charWidth_);
    x += c.chars * charWidth_ + layout_.gapChars * charWidth_;
  }
  top_ = dots(layout_.topInch, job_.dpiY());
  // bottom_ is the lowest y a row may reach; the page number is drawn below it.
  bottom_ = job_.pageHeight() - dots(layout_.bottomInch, job_.dpiY());
  right_ = job_.pageWidth() - dots(layout_.rightInch, job_.dpiX());
}

// The tallest cell sets the height: 3 lines of 36 dots with a 6-dot pad give 3*36 + 12 = 120.
int ColumnReport::rowHeight(const std::vector<std::vector<std::string>>& lines) const {
  std::size_t most = 1;
  for (const auto& l : lines) most = std::max(most, l.size());
  return static_cast<int>(most) * lineHeight_ + 2 * pad_;
}

void ColumnReport::drawRow(const std::vector<std::vector<std::string>>& lines, int height) {
  // A border half the gap wide on each side of the text.
  const int half = layout_.gapChars * charWidth_ / 4;
  for (std::size_t c = 0; c < left_.size(); ++c) {
    const int l = left_[c] - half, r = left_[c] + width_[c] + half;
    job_.line(y_, l, y_, r, layout_.pen);
    job_.line(y_ + height, l, y_ + height, r, layout_.pen);
    job_.line(y_, l, y_ + height, l, layout_.pen);
    job_.line(y_, r, y_ + height, r, layout_.pen);
    // Columns without lines get their border only.
    if (c >= lines.size()) continue;
    int y = y_ + pad_;
    for (const std::string& t : lines[c]) {
      if (!t.empty()) job_.text(y, left_[c], t, layout_.columnFont);
      y += lineHeight_;
    }
  }
  y_ += height;
}

void ColumnReport::startPage() {
  job_.startPage();
  pageOpen_ = true;
  rowsOnPage_ = false;
  ++page_;
  y_ = top_;
  // The title is centred between the left margin and the right edge.
  const int centre = (dots(layout_.leftInch, job_.dpiX()) + right_) / 2;
  job_.text(y_, centre, layout_.title, layout_.titleFont, Align::Centre);
  y_ += job_.textHeight(layout_.titleFont);
  const int left = dots(layout_.leftInch, job_.dpiX());
  job_.text(y_, left, layout_.header, layout_.headerFont);
  // Half a line of space separates the header from the column headings.
  y_ += job_.textHeight(layout_.headerFont) + lineHeight_ / 2;
  std::vector<std::vector<std::string>> headings;
  for (const ReportColumn& c : layout_.columns) headings.push_back({c.heading});
  drawRow(headings, rowHeight(headings));
}

void ColumnReport::endPage() {
  const int left = dots(layout_.leftInch, job_.dpiX());
  job_.text(bottom_ + lineHeight_ / 2, left, th(kReportPage) + std::to_string(page_), layout_.headerFont);
  job_.endPage();
  pageOpen_ = false;
}

void ColumnReport::row(const std::vector<std::string>& cells) {
  std::vector<std::vector<std::string>> lines;
  for (std::size_t c = 0; c < left_.size(); ++c)
    lines.push_back(wrap(job_, c < cells.size() ? cells[c] : std::string(), layout_.columnFont, width_[c]));
  const int h = rowHeight(lines);
  if (!pageOpen_) startPage();
  // A row is moved to a new page only if rows already stand on this one, so a row taller than the
  // page is drawn once instead of opening pages without end.
  if (rowsOnPage_ && y_ + h > bottom_) {
    endPage();
    startPage();
  }
  drawRow(lines, h);
  rowsOnPage_ = true;
}

bool ColumnReport::finish() {
  // Opens a page when no row was ever added, so every report has at least one page.
  if (!pageOpen_) startPage();
  endPage();
  return job_.finish();
}

}  // namespace wb
