#pragma once
// The rows of a report as CSV: one row per record that printed its detail
// section, in print order, with every field of "detail" and then NAME of
// each code table the report relates to. A header row names the columns.
// UTF-8 with a byte-order mark, fields quoted as RFC 4180 asks, CR LF
// line ends, numbers without separators, dates dd/mm/yyyy. Password and
// rights fields never leave the table.

#include <string>
#include <vector>

namespace wb {

class WorkArea;

class ReportCsv {
 public:
  // `codeAliases`: the code tables whose NAME follows the fields.
  ReportCsv(WorkArea& detail, std::vector<std::string> codeAliases);

  // Adds the current records as a row.
  void row();
  // The whole text, header first.
  const std::string& text() const { return text_; }
  // Writes text() to `path` (UTF-8 path); false when it could not.
  bool save(const std::string& path) const;

 private:
  WorkArea& detail_;
  std::vector<std::string> aliases_;
  std::vector<int> fields_;
  std::string text_;
};

// One CSV field as RFC 4180 writes it: quoted when it holds a comma, a
// quote or a line break, quotes doubled.
std::string csvField(const std::string& utf8);

}  // namespace wb
