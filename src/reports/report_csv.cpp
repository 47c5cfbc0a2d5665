/*
 * Builds a report's CSV text in memory. The constructor writes the byte-order mark and the header
 * and fixes the field columns once. Each row() call appends the current detail record followed by
 * the NAME of each code table's current record. save() writes the whole text in one go.
 */
#include "report_csv.h"

#include <cstdio>
#include <fstream>

#include "storage/core/date.h"
#include "storage/core/text.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

// Fields named PASS_W or TRUSTEE, in any case, get no column.
bool secret(const std::string& field) { return equalsNoCase(field, "PASS_W") || equalsNoCase(field, "TRUSTEE"); }

// Text is trimmed on the right and converted to UTF-8. Numbers use the field's decimals: 3.5 in a
// two-decimal field gives "3.50". Empty dates and other value types give an empty cell.
std::string cell(const Value& v, const DbfField& f) {
  if (v.isText()) return toUtf8(trimRight(v.text()));
  if (v.isNumber()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", f.decimals, v.number());
    return buf;
  }
  if (v.isDate()) {
    if (v.dateValue() == kEmptyDate) return {};
    const Ymd d = splitDate(v.dateValue());
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
    return buf;
  }
  if (v.isLogical()) return v.logical() ? "T" : "F";
  return {};
}

}  // namespace

std::string csvField(const std::string& s) {
  // A field with none of these characters passes unchanged; otherwise it is quoted and each quote
  // doubled, so a"b becomes "a""b".
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

ReportCsv::ReportCsv(WorkArea& detail, std::vector<std::string> codeAliases)
    : detail_(detail), aliases_(std::move(codeAliases)) {
  text_ = "\xEF\xBB\xBF";
  std::string header;
  const auto& fields = detail.fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (secret(fields[i].name)) continue;
    // fields_ keeps the source indices, so row() reads the same columns in header order.
    fields_.push_back(static_cast<int>(i));
    if (!header.empty()) header += ',';
    header += csvField(fields[i].name);
  }
  for (const std::string& a : aliases_) {
    if (!header.empty()) header += ',';
    header += csvField(upper(a) + "->NAME");
  }
  text_ += header + "\r\n";
}

void ReportCsv::row() {
  std::string line;
  bool first = true;
  auto add = [&](const std::string& s) {
    if (!first) line += ',';
    first = false;
    line += csvField(s);
  };
  const auto& fields = detail_.fields();
  for (int i : fields_) add(cell(detail_.field(i), fields[static_cast<std::size_t>(i)]));
  for (const std::string& a : aliases_) {
    WorkArea* c = areas().find(a);
    const int f = c ? c->fieldIndex("NAME") : -1;
    // A missing alias, a table without NAME or one at end of file gives an empty cell, which keeps
    // the columns aligned with the header.
    add(f < 0 || c->eof() ? std::string() : toUtf8(trimRight(c->fieldBytes(f))));
  }
  text_ += line + "\r\n";
}

bool ReportCsv::save(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text_;
  // Closing flushes the stream, so its state also covers a failed final write.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace wb
