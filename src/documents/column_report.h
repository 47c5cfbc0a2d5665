#pragma once
// A report of rows in columns over a print job: on every page a centred
// title, a header line on the left, the column headings and then the rows,
// each cell in a border, with "หน้า n" on the left below the rows. Column
// widths are counted in characters of the column font, with a gap of
// characters between columns. A cell text wider than its column wraps
// within its row, so nothing is cut; a row never splits across pages.
// Texts are Windows-874.

#include <string>
#include <vector>

#include "storage/core/print_job.h"

namespace wb {

struct ReportColumn {
  std::string heading;
  int chars = 10;
};

struct ColumnReportLayout {
  std::string title;   // first font
  std::string header;  // second font; the footer too
  FontDesc titleFont, headerFont, columnFont;
  PenSpec pen;
  std::vector<ReportColumn> columns;
  int gapChars = 4;
  double leftInch = 0.2, rightInch = 0.2, topInch = 0.2, bottomInch = 1.0;
};

class ColumnReport {
 public:
  ColumnReport(PrintJob& job, ColumnReportLayout layout);
  // One cell text per column (missing ones are blank).
  void row(const std::vector<std::string>& cells);
  // Ends the last page (a report without rows still has its first page)
  // and the job; what finish() said.
  bool finish();

  // The lines a text takes in a column `width` dots wide: broken where
  // the next character would not fit, a Thai mark staying with its
  // character. Trailing blanks are dropped; an empty text is one line.
  static std::vector<std::string> wrap(const PrintJob& job, const std::string& text, const FontDesc& font, int width);

 private:
  void startPage();
  void endPage();
  void drawRow(const std::vector<std::vector<std::string>>& lines, int height);
  int rowHeight(const std::vector<std::vector<std::string>>& lines) const;

  PrintJob& job_;
  ColumnReportLayout layout_;
  std::vector<int> left_, width_;
  int charWidth_ = 0, lineHeight_ = 0, pad_ = 0;
  int top_ = 0, bottom_ = 0, right_ = 0;
  int y_ = 0;
  int page_ = 0;
  bool pageOpen_ = false;
  bool rowsOnPage_ = false;
};

// Report font n (1-3): the settings CFONTn, CWIDTHn, CHEIGHTn; pen n the
// setting CPENn.
FontDesc reportFont(int n);
PenSpec reportPen(int n);

inline constexpr const char* kReportPage = "หน้า ";

}  // namespace wb
