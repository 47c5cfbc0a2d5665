// wbsys-admin dump PATH.DBF|TABLE [--csv] [--settings FILE]: prints any
// table file, with or without an installation; a catalog table name is
// found in the installation's folders. The file is opened read-only and shared, so a table that
// another program holds exclusively (a pack, a reindex) is refused.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "admin_command.h"
#include "admin_files.h"
#include "shell/core/installation.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/file_problem.h"
#include "storage/catalog/opening.h"
#include "storage/core/error.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/dbf_table.h"

namespace wbadmin {
namespace {

using wb::DbfField;

// The value as the dump shows it (UTF-8): text without trailing blanks,
// numbers as stored without blanks, dates YYYYMMDD or empty, logicals T/F.
std::string cell(const DbfField& f, std::string_view raw) {
  // The field's type letter picks the rendering; any type other than C, N and D is decoded as a
  // logical.
  switch (f.type) {
    case 'C': return wb::toUtf8(wb::trimRight(raw));
    case 'N': return wb::toUtf8(wb::trim(raw));
    // trim turns a blank date into the empty string the help text promises.
    case 'D': return wb::trim(wb::DTOS(wb::decodeField(f, raw).dateValue()));
    default: return wb::decodeField(f, raw).logical() ? "T" : "F";
  }
}

std::string csvQuoted(const std::string& s) {
  // Quotes only when a comma, quote, CR or LF is present, doubling each quote: a"b becomes "a""b".
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

// Columns a UTF-8 text takes on a terminal: Thai vowels and tone marks
// above and below the line take none.
std::size_t displayWidth(const std::string& s) {
  // Decodes each UTF-8 sequence from its lead byte and counts one column per code point, except
  // the combining marks below. A sequence cut short at the end is decoded from the bytes present,
  // and a stray continuation byte counts as one column.
  std::size_t w = 0;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    char32_t cp = c;
    int len = 1;
    if (c >= 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else if (c >= 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xC0) {
      len = 2;
      cp = c & 0x1F;
    }
    for (int k = 1; k < len && i + static_cast<std::size_t>(k) < s.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    bool combining = cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) || (cp >= 0x0E47 && cp <= 0x0E4E);
    if (!combining) ++w;
    i += static_cast<std::size_t>(len);
  }
  return w;
}

std::string padTo(const std::string& s, std::size_t width, bool right) {
  std::size_t w = displayWidth(s);
  // Pads by display columns and never truncates: "RECNO" in 7 columns right-aligned gets two
  // leading blanks, and a longer value widens its column.
  std::string fill(w < width ? width - w : 0, ' ');
  return right ? fill + s : s + fill;
}

int run(const Args& argsIn) {
  Args args = argsIn;
  bool csv = takeFlag(args, "--csv");
  std::string settings = takeOption(args, "--settings");
  if (args.size() != 1) fail("usage: dump PATH.DBF|TABLE [--csv] [--settings FILE]");
  std::string path = args[0];
  // A bare catalog name ("wdata1", "farmer") means that table of the
  // installation; anything else is a file path.
  if (path.find_first_of("/\\.") == std::string::npos) {
    const wb::TableDef* def = wb::findTable(path);
    if (!def && !std::filesystem::exists(path))
      fail("unknown table '" + shown(path) + "'; 'wbsys-admin tables' lists the tables");
    // Only a catalog name needs the installation; a path is dumped without reading any settings.
    if (def) {
      if (settings.empty()) settings = "TRUCK.INI";
      wb::initShellStorage();
      if (!wb::readInstallationSettings(settings)) fail("cannot read the settings file " + wb::vars().text("VARFILE"));
      path = wb::resolveFolder(wb::vars().text(def->folderVar)) + def->file + ".DBF";
    }
  }
  try {
    auto t = openTableForReading(path);
    RecordWarnings warnings(path);
    const auto& fields = t->fields();
    std::string rec;
    std::string out;
    // Output is built in out and written by flush once it passes 64 KiB, and again at the end, so
    // large tables are not held whole in memory.
    auto flush = [&out] {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    };
    if (csv) {
      out += "RECNO,DELETED";
      for (const auto& f : fields) out += "," + csvQuoted(f.name);
      out += "\r\n";
    } else {
      out += padTo("RECNO", 7, true) + "  D";
      for (const auto& f : fields) {
        // Width is the larger of the name and the stored width, with dates taking 8 for YYYYMMDD.
        // Rows compute it the same way, so columns line up; numeric columns are right-aligned.
        std::size_t w = std::max<std::size_t>(f.name.size(), f.type == 'D' ? 8 : static_cast<std::size_t>(f.width));
        out += "  " + padTo(f.name, w, f.type == 'N');
      }
      while (!out.empty() && out.back() == ' ') out.pop_back();
      out += "\n";
    }
    std::uint32_t count = t->recordCount();
    for (std::uint32_t r = 1; r <= count; ++r) {
      // A failed read ends the listing early, though the footer still reports recordCount.
      if (!t->readRecord(r, rec)) break;
      // A damaged record is warned about on standard error but still listed.
      warnings.check(*t, r, rec);
      // The first byte of a record is its deletion mark.
      bool del = rec[0] == wb::kDbfDeleted;
      if (csv) {
        out += std::to_string(r) + (del ? ",1" : ",0");
        for (const auto& f : fields)
          out += "," + csvQuoted(cell(f, std::string_view(rec).substr(static_cast<std::size_t>(f.offset),
                                                                      static_cast<std::size_t>(f.width))));
        out += "\r\n";
      } else {
        // The mark sits under the header's "D": an asterisk for a deleted record, a blank
        // otherwise.
        out += padTo(std::to_string(r), 7, true) + (del ? "  *" : "   ");
        for (const auto& f : fields) {
          std::size_t w = std::max<std::size_t>(f.name.size(), f.type == 'D' ? 8 : static_cast<std::size_t>(f.width));
          // A listing goes to a terminal: stored control bytes must not drive it.
          std::string v = wb::escapeControls(cell(
              f, std::string_view(rec).substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width))));
          out += "  " + padTo(v, w, f.type == 'N');
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        out += "\n";
      }
      if (out.size() > (1u << 16)) flush();
    }
    if (!csv)
      out += "(" + counted(count, "record", "records") + ", " + counted(fields.size(), "field", "fields") + ")\n";
    flush();
    std::fflush(stdout);
    // Output is complete and flushed before the exit status reflects damaged records.
    return warnings.finish() ? 1 : 0;
  } catch (const wb::RuntimeError& e) {
    // Errors thrown while reading records, not only while opening, end here with status 2.
    failOn(path, wb::toUtf8(wb::fileProblem(e)));
  }
}

AdminCommand reg("dump", "dump PATH.DBF|TABLE [--csv] [--settings FILE]",
                 "Prints every record of a table file (any .DBF of this format), deleted ones\n"
                 "included. TABLE is a catalog name (see `tables`), found in the folders of the\n"
                 "installation whose settings file is FILE (default TRUCK.INI); the settings\n"
                 "file is only read. Output is UTF-8. Without --csv: an aligned listing, deleted\n"
                 "records marked with '*', control characters shown as \\xHH. With --csv: a first row "
                 "RECNO,DELETED,<field names>, then one row per\n"
                 "record: the record number, 1 or 0 for the deletion mark, and every field (text\n"
                 "without trailing blanks, numbers as stored, dates YYYYMMDD or empty, logicals\n"
                 "T or F), quoted as RFC 4180 says, rows ended by CR LF.\n"
                 "A record whose bytes no value of its field's type has is listed as it is,\n"
                 "with a warning on standard error.\n"
                 "Exit status 1 when records are damaged, 2 when the file is missing, not a\n"
                 "regular file, unreadable, in use, or not a table that can be read as it is\n"
                 "(a damaged header, or a header length that does not match the fields).",
                 run);

}  // namespace
}  // namespace wbadmin
