#pragma once
// One line of a document template, read as fixed-width text (layout in
// docs/formats/templates.md). Positions are 1-based:
//
//   1       section letter H, S, D, I or F (any case); anything else: ignored
//   3-7     command: SAYR1 SAYL2 SAYC3 FONT1 LINE2 IMAGE DTMAX SUM07 ...
//   9-13    row, hundredths of an inch (decimals allowed)
//   15-19   column, hundredths of an inch
//   21-200  text commands: the expression, trailing blanks dropped
//   21-25   LINE / IMAGE: second row (LINE: end row; IMAGE: height)
//   27-31   LINE / IMAGE: second column (LINE: end column; IMAGE: width)
//   33-200  IMAGE: the bitmap file name, surrounding blanks dropped
//
// Parsing is pure: no tables, no evaluator, no printer.

#include <string>
#include <string_view>

namespace wb {

// The longest template line kept; longer lines are cut.
inline constexpr std::size_t kTemplateLineWidth = 200;

enum class TemplateCommand {
  Ignored,  // unknown command: the line does nothing
  Say,      // SAYR/SAYL/SAYC + font digit, FONT + font digit
  Line,     // LINE + pen digit 1-3
  Image,
  DtMax,
  Sum,  // SUM + accumulator number
};

enum class SayAlign { Start, End, Centre };  // SAYR / SAYL / SAYC

struct TemplateLine {
  char section = 0;  // 'H', 'S', 'D', 'I', 'F'; 0 for a line that is ignored
  TemplateCommand command = TemplateCommand::Ignored;
  SayAlign align = SayAlign::Start;
  // Say: the font digit 1-3 (0 for any other character: prints nothing);
  // Line: the pen 1-3; Sum: the accumulator number as written (0 when not
  // two digits).
  int number = 0;
  double row = 0, col = 0, row2 = 0, col2 = 0;  // hundredths of an inch
  std::string expression;                       // Say and Sum
  std::string file;                             // Image
};

// True for commands whose expression is evaluated (Say, Sum).
inline bool isTextCommand(TemplateCommand c) { return c == TemplateCommand::Say || c == TemplateCommand::Sum; }

// The line's fields. `line` is the raw line (Windows-874 bytes, no line end).
TemplateLine parseTemplateLine(std::string_view line);

// Hundredths of an inch to device units: INT(value * dpi / 100), the
// fraction dropped toward zero.
int toDeviceUnits(double hundredths, double dpi);

}  // namespace wb
