/*
 * Turns a raw template line into a TemplateLine by fixed positions. The section letter decides
 * whether anything else is read. The command field sets the kind and its digit. Then row and
 * column are read, followed by either the expression or the second corner and the file name.
 * toDeviceUnits converts those hundredths of an inch into printer dots.
 */
#include "template_line.h"

#include <algorithm>
#include <cmath>

#include "storage/core/text.h"
#include "storage/core/var_store.h"

namespace wb {

namespace {

// Positions `from`..`to` (1-based, inclusive) of `line`; shorter lines give
// what they have.
std::string_view slice(std::string_view line, std::size_t from, std::size_t to) {
  // A line that ends before `from` gives an empty view; a 7-byte line sliced at 9..13 is empty.
  if (line.size() < from) return {};
  return line.substr(from - 1, std::min(to, line.size()) - (from - 1));
}

double number(std::string_view line, std::size_t from, std::size_t to) { return textToNumber(slice(line, from, to)); }

int digit(char c) { return c >= '1' && c <= '3' ? c - '0' : 0; }

}  // namespace

TemplateLine parseTemplateLine(std::string_view raw) {
  TemplateLine t;
  std::string_view line = raw.substr(0, std::min(raw.size(), kTemplateLineWidth));
  if (line.empty()) return t;
  const char s = upper(line.substr(0, 1))[0];
  if (s != 'H' && s != 'S' && s != 'D' && s != 'I' && s != 'F') return t;
  t.section = s;

  const std::string cmd = upper(slice(line, 3, 7));
  auto at = [&](std::size_t i) { return i < cmd.size() ? cmd[i] : ' '; };
  if (cmd.rfind("SAY", 0) == 0 && (at(3) == 'R' || at(3) == 'L' || at(3) == 'C')) {
    t.command = TemplateCommand::Say;
    // SAYR maps to Start and SAYL to End, so say() right-aligns SAYL texts at the column and
    // starts SAYR texts there.
    t.align = at(3) == 'R' ? SayAlign::Start : at(3) == 'L' ? SayAlign::End : SayAlign::Centre;
    t.number = digit(at(4));
  } else if (cmd.rfind("FONT", 0) == 0) {
    t.command = TemplateCommand::Say;
    t.number = digit(at(4));
  } else if (cmd.rfind("LINE", 0) == 0 && digit(at(4)) != 0) {
    t.command = TemplateCommand::Line;
    t.number = digit(at(4));
  } else if (cmd == "IMAGE") {
    t.command = TemplateCommand::Image;
  } else if (cmd == "DTMAX") {
    t.command = TemplateCommand::DtMax;
  } else if (cmd.rfind("SUM", 0) == 0) {
    t.command = TemplateCommand::Sum;
    const char a = at(3), b = at(4);
    // SUM07 gives 7, while SUM7 or SUMAB leave 0, which the printer then skips.
    if (a >= '0' && a <= '9' && b >= '0' && b <= '9') t.number = (a - '0') * 10 + (b - '0');
  }

  t.row = number(line, 9, 13);
  t.col = number(line, 15, 19);
  if (isTextCommand(t.command)) {
    t.expression = trimRight(slice(line, 21, kTemplateLineWidth));
  } else if (t.command == TemplateCommand::Line || t.command == TemplateCommand::Image) {
    t.row2 = number(line, 21, 25);
    t.col2 = number(line, 27, 31);
    if (t.command == TemplateCommand::Image) t.file = trim(slice(line, 33, kTemplateLineWidth));
  }
  return t;
}

int toDeviceUnits(double hundredths, double dpi) {
  // For example, 125 hundredths at 120 dpi gives 125*120/100 = 150 dots.
  const double v = std::trunc(hundredths * dpi / 100.0);
  // Far outside any page; keeps the conversion defined for nonsense input.
  constexpr double kLimit = 1e8;
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(v, -kLimit, kLimit));
}

}  // namespace wb
