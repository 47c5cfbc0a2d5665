/*
 * Parses report definition lines into a ReportDefinition. parseReportDefinition cuts each line to
 * kReportLineWidth and sends "I," lines to the matching ReportInfo field. Every other line goes
 * through parseReportLine, and only lines with a section and a known command are kept.
 * leftMarginDots turns LEFTM into printer dots.
 */
#include "report_definition.h"

#include <algorithm>
#include <cmath>

#include "storage/core/text.h"
#include "storage/core/var_store.h"

namespace wb {

namespace {

// Positions `from`..`to` (1-based, inclusive) of `line`; shorter lines give
// what they have.
std::string_view slice(std::string_view line, std::size_t from, std::size_t to) {
  // A line ending before `from` gives an empty view, and one ending inside the slice gives the
  // part present: slice("ABCDE", 3, 10) is "CDE".
  if (line.size() < from) return {};
  return line.substr(from - 1, std::min(to, line.size()) - (from - 1));
}

double number(std::string_view line, std::size_t from, std::size_t to) {
  // Columns hold hundredths, so "  150" gives 1.5.
  return textToNumber(slice(line, from, to)) / 100.0;
}

// Only '1' to '3' give a style; any other character gives 0.
int digit(char c) { return c >= '1' && c <= '3' ? c - '0' : 0; }

ReportCommand commandOf(std::string_view c) {
  static const std::pair<const char*, ReportCommand> kCommands[] = {
      {"LF", ReportCommand::LF}, {"NF", ReportCommand::NF}, {"LO", ReportCommand::LO},
      {"NH", ReportCommand::NH}, {"LH", ReportCommand::LH}, {"LV", ReportCommand::LV},
      {"LX", ReportCommand::LX}, {"SM", ReportCommand::SM}, {"NA", ReportCommand::NA}};
  for (const auto& [name, cmd] : kCommands)
    if (c == name) return cmd;
  return ReportCommand::None;
}

bool isSection(char c) { return std::string_view("HGBDESTF").find(c) != std::string_view::npos; }

}  // namespace

bool ReportInfo::complete() const {
  return !files.empty() && !forms.empty() && !index.empty() && !group.empty() && !block.empty();
}

ReportLine parseReportLine(std::string_view raw) {
  ReportLine t;
  const std::string_view line = raw.substr(0, std::min(raw.size(), kReportLineWidth));
  if (line.empty()) return t;
  // The section letter is upper-cased, so lower-case letters work too.
  const char s = upper(line.substr(0, 1))[0];
  if (!isSection(s)) return t;
  t.section = s;
  t.command = commandOf(upper(slice(line, 3, 4)));
  const std::string sub = upper(slice(line, 6, 10));
  auto at = [&](std::size_t i) { return i < sub.size() ? sub[i] : ' '; };
  // SAYR maps to Start, SAYL to End and SAYC to Centre, and the fifth character is the font. A SAY
  // without R, L or C keeps style 0.
  if (sub.rfind("SAY", 0) == 0 && (at(3) == 'R' || at(3) == 'L' || at(3) == 'C')) {
    t.align = at(3) == 'R' ? ReportAlign::Start : at(3) == 'L' ? ReportAlign::End : ReportAlign::Centre;
    t.style = digit(at(4));
  } else if (sub.rfind("LINE", 0) == 0) {
    t.style = digit(at(4));
  }
  t.n1 = number(line, 12, 16);
  t.n2 = number(line, 18, 22);
  t.n3 = number(line, 24, 28);
  if (evaluates(t.command)) {
    // LO uses n1 and n2 as its position, so its expression starts at column 24. The others start
    // at 18, where n2 and n3 are read from the same columns.
    const std::size_t from = t.command == ReportCommand::LO ? 24 : 18;
    if (line.size() >= from) t.expression = trimRight(line.substr(from - 1));
  }
  return t;
}

ReportDefinition parseReportDefinition(const std::vector<std::string>& lines) {
  ReportDefinition d;
  for (const std::string& raw : lines) {
    const std::string_view line = std::string_view(raw).substr(0, std::min(raw.size(), kReportLineWidth));
    // The keyword is columns 3-7 and the value starts at column 9, so column 8 is skipped. An
    // unknown keyword is dropped.
    if (line.size() >= 2 && upper(line.substr(0, 2)) == "I,") {
      const std::string key = upper(slice(line, 3, 7));
      std::string value = upper(trim(line.size() >= 9 ? line.substr(8) : std::string_view()));
      std::string* slot = key == "FILES"   ? &d.info.files
                          : key == "FORMS" ? &d.info.forms
                          : key == "INDEX" ? &d.info.index
                          : key == "GROUP" ? &d.info.group
                          : key == "BLOCK" ? &d.info.block
                          : key == "CONDI" ? &d.info.condi
                          : key == "LEFTM" ? &d.info.leftm
                                           : nullptr;
      if (slot) *slot = std::move(value);
      continue;
    }
    ReportLine t = parseReportLine(line);
    if (t.section != 0 && t.command != ReportCommand::None) d.lines.push_back(std::move(t));
  }
  return d;
}

int leftMarginDots(std::string_view leftm, int dpi) {
  const std::string t = trim(leftm);
  if (t.empty()) return 0;
  // Only a plain decimal number counts; "1O0" or "abc" is no margin.
  bool digits = false;
  // A sign is allowed only as the first character; dots are not counted and are left to
  // textToNumber.
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (!(c == '.' || ((c == '-' || c == '+') && i == 0))) {
      return 0;
    }
  }
  if (!digits) return 0;
  const double v = textToNumber(t);
  // Written as !(v > 0) so that zero and NaN both give no margin.
  if (!(v > 0)) return 0;
  // LEFTM is in hundredths of an inch: "50" at 300 dpi gives 0.5 × 300 = 150 dots, truncated.
  return static_cast<int>(std::trunc(v / 100.0 * dpi));
}

}  // namespace wb
