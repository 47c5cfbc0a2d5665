#pragma once
// Printing as tickets, documents and reports describe it: pages, text at a
// position with an alignment and a font, lines with pens, bitmaps scaled to
// a rectangle, in the printer's own dots. Nothing here needs the GUI kit,
// so layout engines are written and tested without it.
//
// Backends: RecordingPrintJob keeps every operation (tests check layout
// through it); the user interface's job (ui/print_qt.h) records the same
// way and then prints, writes a PDF or shows a preview.

#include <string>
#include <vector>

#include "colour.h"
#include "font_desc.h"

namespace wb {

enum class Align { Left, Centre, Right };

enum class PenStyle { Solid, Dash, Dot };

struct PenSpec {
  int width = 1;  // in dots; 0 draws one dot wide
  Rgb colour;
  PenStyle style = PenStyle::Solid;
  bool operator==(const PenSpec&) const = default;
};

class PrintJob {
 public:
  virtual ~PrintJob() = default;

  // Device resolution and printable page, in dots.
  virtual int dpiX() const = 0;
  virtual int dpiY() const = 0;
  virtual int pageWidth() const = 0;
  virtual int pageHeight() const = 0;

  // Drawing outside a started page starts one.
  virtual void startPage() = 0;
  virtual void endPage() = 0;

  // Text (Windows-874 bytes) with its top at `row`. Left: it starts at
  // `col`; Right: it ends at `col`; Centre: it is centred on `col`.
  virtual void text(int row, int col, const std::string& text, const FontDesc& font, Align align = Align::Left,
                    Rgb colour = {}) = 0;
  virtual void line(int top, int left, int bottom, int right, const PenSpec& pen) = 0;
  // A bitmap file scaled to the rectangle; a missing file draws nothing.
  virtual void bitmap(int row, int col, int width, int height, const std::string& path) = 0;

  // Measures in dots, as the text will print.
  virtual int textWidth(const std::string& text, const FontDesc& font) const = 0;
  virtual int textHeight(const FontDesc& font) const = 0;

  // Ends the job. false when nothing was produced (failed or cancelled,
  // or a preview closed without printing or saving).
  virtual bool finish() = 0;

  // The file name (UTF-8, no folder) a job that lets the operator save the
  // document proposes. Jobs without such a choice ignore it.
  virtual void suggestFileName(const std::string& name) { (void)name; }
};

struct PrintOp {
  enum class Kind { StartPage, EndPage, Text, Line, Bitmap };
  Kind kind = Kind::Text;
  int row = 0, col = 0;       // Text, Bitmap: position; Line: top, left
  int row2 = 0, col2 = 0;     // Line: bottom, right
  int width = 0, height = 0;  // Bitmap
  std::string text;           // Text: Windows-874; Bitmap: path
  FontDesc font;
  Align align = Align::Left;
  Rgb colour;
  PenSpec pen;
};

// Keeps the operations. It has no fonts to measure with, so it measures
// text by its font's character cell: the cell height (a negative height is
// the character height, the cell a fifth taller; 0 is 10 points), and
// each character as wide as the font's width or half the cell, Thai marks
// above and below the line taking no room. Backends that render override
// the measures with their fonts'.
class RecordingPrintJob : public PrintJob {
 public:
  // A4 at 300 dpi unless told otherwise.
  explicit RecordingPrintJob(int dpi = 300, int pageWidth = 2480, int pageHeight = 3508);

  int dpiX() const override { return dpi_; }
  int dpiY() const override { return dpi_; }
  int pageWidth() const override { return pageWidth_; }
  int pageHeight() const override { return pageHeight_; }
  void startPage() override;
  void endPage() override;
  void text(int row, int col, const std::string& text, const FontDesc& font, Align align = Align::Left,
            Rgb colour = {}) override;
  void line(int top, int left, int bottom, int right, const PenSpec& pen) override;
  void bitmap(int row, int col, int width, int height, const std::string& path) override;
  int textWidth(const std::string& text, const FontDesc& font) const override;
  int textHeight(const FontDesc& font) const override;
  bool finish() override;

  const std::vector<PrintOp>& ops() const { return ops_; }
  // The drawing operations of each page.
  std::vector<std::vector<PrintOp>> pages() const;
  bool finished() const { return finished_; }

 protected:
  std::vector<PrintOp> ops_;
  bool pageOpen_ = false;
  bool finished_ = false;
  int dpi_;
  int pageWidth_;
  int pageHeight_;

 private:
  void ensurePage();
};

}  // namespace wb
