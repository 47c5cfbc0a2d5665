#pragma once
// A report definition read as fixed-width text (layout in
// docs/formats/reports.md). Information lines "I,KEYWD,value" say which
// table, form, order, grouping, filter and margin a report has; print
// lines say what each section prints:
//
//   1      section letter H G B D E S T F (any case)
//   3-4    command LF NF LO NH LH LV LX SM NA
//   6-10   sub-command SAYR1 ... SAYC3, LINE1 ... LINE3
//   12-16  number 1, 18-22 number 2, 24-28 number 3 (hundredths)
//   18-    the expression (LO: from 24), trailing blanks dropped
//
// Parsing is pure: no tables, no evaluator, no printer.

#include <string>
#include <string_view>
#include <vector>

namespace wb {

// The longest definition line kept; longer lines are cut.
inline constexpr std::size_t kReportLineWidth = 200;

enum class ReportCommand { None, LF, NF, LO, NH, LH, LV, LX, SM, NA };
enum class ReportAlign { Start, End, Centre };  // SAYR / SAYL / SAYC

struct ReportLine {
  char section = 0;  // upper case; 0 for an information or empty line
  ReportCommand command = ReportCommand::None;
  ReportAlign align = ReportAlign::Start;
  // Print commands: the font 1-3; LH, LV, LX: the pen 1-3; 0 when the
  // sub-command names none (the line then prints or draws nothing).
  int style = 0;
  double n1 = 0, n2 = 0, n3 = 0;  // as written, divided by 100
  std::string expression;
};

// The information lines; values trimmed and in upper case. A repeated
// keyword keeps the later value.
struct ReportInfo {
  std::string files, forms, index, group, block, condi, leftm;
  // FILES, FORMS, INDEX, GROUP and BLOCK are all given.
  bool complete() const;
};

struct ReportDefinition {
  ReportInfo info;
  std::vector<ReportLine> lines;  // print lines, in file order
};

// One line (Windows-874 bytes, no line end).
ReportLine parseReportLine(std::string_view line);
ReportDefinition parseReportDefinition(const std::vector<std::string>& lines);

// LEFTM as a margin in dots: hundredths of an inch times `dpi`; a value
// that is not a number, or is negative, is no margin.
int leftMarginDots(std::string_view leftm, int dpi);

// True for the commands that evaluate their expression.
inline bool evaluates(ReportCommand c) {
  return c == ReportCommand::LF || c == ReportCommand::NF || c == ReportCommand::LO || c == ReportCommand::SM ||
         c == ReportCommand::NA;
}

}  // namespace wb
