// wbsys-admin seek: seeks a key in an index file as the program does
// (partial keys, the soft flag), to check an index or a key by hand.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "admin_command.h"
#include "admin_files.h"
#include "storage/catalog/file_problem.h"
#include "storage/core/date.h"
#include "storage/core/error.h"
#include "storage/core/text.h"
#include "storage/index/ntx_key.h"
#include "storage/index/ntx_order.h"
#include "storage/table/dbf_table.h"

namespace wbadmin {
namespace {

// Returns the value 0 to 15 of one hex digit in either case, or -1 for any other character, so a
// candidate escape can be tested before any of it is consumed; for example 'b' and 'B' both give
// 11.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Text with \xHH escapes (and \\); the rest is UTF-8, stored as Windows-874.
std::string unescape(const std::string& s) {
  // `out` holds finished bytes and `run` holds plain text not yet converted, so each stretch
  // between escapes is converted from UTF-8 in one piece and raw bytes never pass through the
  // conversion.
  std::string out, run;
  // Converts the pending run and appends it; it is called before each escaped byte so the text
  // keeps its order, and once more at the end for the last stretch.
  auto flush = [&] {
    auto cp = wb::fromUtf8(run);
    if (!cp) fail("KEY holds characters outside the Thai code page (Windows-874)");
    out += *cp;
    run.clear();
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A doubled backslash is tested first, so "\\\\x41" gives one backslash followed by the plain
    // text "x41" rather than the byte 65.
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') {
      run += '\\';
      ++i;
    } else if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && hexDigit(s[i + 2]) >= 0 &&
               hexDigit(s[i + 3]) >= 0) {
      // The plain text gathered so far must go out before the raw byte, or the byte would land
      // ahead of it.
      flush();
      // The byte is high digit times 16 plus low digit, for example \x41 gives 4*16+1 = 65,
      // appended as is with no code page conversion.
      out += static_cast<char>(hexDigit(s[i + 2]) * 16 + hexDigit(s[i + 3]));
      // Skips the 'x' and both digits; with the loop's ++i the whole four-character escape is
      // passed.
      i += 3;
    } else {
      // Anything else is kept literally, including a backslash that starts no full escape, such as
      // "\xZ1" or a "\x4" cut off at the end.
      run += s[i];
    }
  }
  flush();
  return out;
}

// The key's type: the header does not say, so take it from the table when
// the key is a single field; a key with decimals is a number; otherwise
// text (every key the system builds from several fields is text).
char keyType(const wb::NtxHeader& h, wb::DbfTable* table) {
  // A table is only at hand when --table was given.
  if (table) {
    // The trimmed key expression is looked up as a field name; when the lookup gives a negative
    // index the type falls back to the decimals test below.
    int f = table->fieldIndex(wb::trim(h.keyText));
    if (f >= 0) return table->fields()[f].type;
  }
  // For example a header with 2 decimals gives 'N' and one with 0 gives 'C', so without a table a
  // date or logical key is read as text unless --type says otherwise.
  return h.decimals > 0 ? 'N' : 'C';
}

int run(const Args& argsIn) {
  Args args = argsIn;
  // Options are taken out of the arguments first, so the two left are the index path and the key
  // wherever the options stood.
  std::string table = takeOption(args, "--table");
  std::string type = takeOption(args, "--type");
  bool soft = takeFlag(args, "--soft");
  if (args.size() != 2) fail("seek needs an index file and a key: seek PATH.NTX [--table PATH.DBF] KEY [--soft]");
  try {
    std::unique_ptr<wb::DbfTable> tab;
    // Stays false without --table; when set it turns a successful seek into exit status 1.
    bool damagedRecords = false;
    if (!table.empty()) {
      tab = openTableForReading(table);
      RecordWarnings warnings(table);
      // Every record of the table is checked and warned about before the index is opened; finish()
      // tells whether any was damaged.
      warnings.checkAll(*tab);
      damagedRecords = warnings.finish();
    }
    auto order = openIndexForReading(args[0]);
    const wb::NtxHeader& h = order->header();
    // Only the first character of --type counts, and it must be upper case to match a case below;
    // "--type n" reaches the default and fails.
    char t = type.empty() ? keyType(h, tab.get()) : type[0];
    const std::string& text = args[1];
    std::string key;
    switch (t) {
      case 'N': {
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        // strtod must consume the whole text, so "12a" fails; the empty test is needed because for
        // "" strtod leaves end on the terminator.
        if (text.empty() || *end != '\0') fail("KEY must be a number for this index");
        key = wb::ntxSeekKey(wb::Value(v), h.keySize, h.decimals);
        break;
      }
      case 'D': {
        wb::Date d = wb::STOD(text);
        // A non-blank text that STOD turns into the empty date was not a date; blank text is
        // allowed and seeks the empty date.
        if (d == wb::kEmptyDate && !wb::trim(text).empty()) fail("KEY must be a date YYYYMMDD for this index");
        key = wb::ntxSeekKey(wb::Value::date(d), h.keySize, h.decimals);
        break;
      }
      case 'L':
        // Exactly "T", "t" or ".T." mean true; any other text, ".t." included, seeks false.
        key = wb::ntxSeekKey(wb::Value(text == "T" || text == "t" || text == ".T."), h.keySize, h.decimals);
        break;
      // Only text keys go through the escapes and the code page conversion.
      case 'C': key = wb::ntxSeekKey(wb::Value(unescape(text)), h.keySize, h.decimals); break;
      default: fail("--type must be C, N, D or L");
    }
    // Three outcomes are printed: a match, an entry without a match (reported as "notfound" with
    // its record), or no entry at all ("eof").
    wb::SeekResult r = order->seek(key, soft);
    if (r.found)
      std::printf("found %u\n", r.entry->recno);
    else if (r.entry)
      std::printf("notfound %u\n", r.entry->recno);
    else
      std::printf("eof\n");
    // The seek itself worked; the status only carries the record warnings from the table.
    return damagedRecords ? 1 : 0;
  } catch (const wb::RuntimeError& e) {
    // A RuntimeError from either file is passed to failOn with the index path and the problem text
    // converted from the code page to UTF-8.
    failOn(args[0], wb::toUtf8(wb::fileProblem(e)));
  }
}

// Binds the command name, usage line and help text to run.
AdminCommand reg("seek", "seek PATH.NTX [--table PATH.DBF] KEY [--soft] [--type C|N|D|L]",
                 "Seeks KEY in an index file as the program does: a text key may be the start\n"
                 "of keys (write bytes as \\xHH), a numeric key takes a number, a date key\n"
                 "YYYYMMDD. Prints \"found RECNO\", \"notfound RECNO\" (with --soft: the next\n"
                 "greater key) or \"eof\". The key's type comes from the table's field when the\n"
                 "key is one field; --type overrides. With --table, damaged records of the\n"
                 "table are warned about on standard error.\n"
                 "Exit status 1 when the table has damaged records, 2 when a file cannot be\n"
                 "read (missing, not a regular file, unreadable, in use, damaged at its header).",
                 run);

}  // namespace
}  // namespace wbadmin
