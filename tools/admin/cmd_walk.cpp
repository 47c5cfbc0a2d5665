// wbsys-admin walk: lists an index file's entries in index order, in the
// form of the interchange manifests, so an index can be compared with
// another engine's or checked by hand.

#include <cstdio>
#include <string>

#include "admin_command.h"
#include "admin_files.h"
#include "storage/catalog/file_problem.h"
#include "storage/core/error.h"
#include "storage/core/text.h"
#include "storage/index/ntx_order.h"
#include "storage/table/dbf_table.h"

namespace wbadmin {
namespace {

// Returns the text after the last '/', or the whole string when there is none; a path ending in
// '/' gives an empty name, and backslashes are not treated as separators.
std::string baseName(const std::string& p) {
  auto s = p.find_last_of('/');
  return s == std::string::npos ? p : p.substr(s + 1);
}

// The table is read and checked first, then the index header and its verify report go out as #
// lines, then one line per key; out-of-range record numbers, index problems or damaged records
// make the status 1.
int run(const Args& argsIn) {
  Args args = argsIn;
  // Optional; takeOption also accepts the --table=PATH form.
  std::string table = takeOption(args, "--table");
  if (args.size() != 1) fail("walk needs one index file: walk PATH.NTX [--table PATH.DBF]");
  const std::string path = args[0];
  try {
    std::uint32_t records = 0;
    bool damagedRecords = false;
    // Without --table, records stays 0 and the record-number range check below is skipped
    // entirely.
    if (!table.empty()) {
      auto t = openTableForReading(table);
      records = t->recordCount();
      RecordWarnings warnings(table);
      warnings.checkAll(*t);
      // finish's result marks whether any record of the table was damaged; it only affects the
      // exit status, not the listing.
      damagedRecords = warnings.finish();
    }
    auto order = openIndexForReading(path);
    // The structural check runs before the walk; its problems are printed as comments but do not
    // stop the listing.
    wb::NtxVerifyReport rep = order->verify();
    const wb::NtxHeader& h = order->header();
    std::printf("# file %s", shown(baseName(path)).c_str());
    if (!table.empty())
      std::printf(", table %s, %s", shown(baseName(table)).c_str(), counted(records, "record", "records").c_str());
    // The signature is shown as four upper-case hex digits.
    std::printf("\n# signature 0x%04X version %u root %u nextfree %u\n", h.signature, h.counter, h.root, h.freeHead);
    std::printf("# keyexpr %s | keysize %d keydec %d itemsize %d maxitem %d halfpage %d\n", h.keyText.c_str(),
                h.keySize, h.decimals, h.itemSize, h.maxKeys, h.halfPage);
    // An empty FOR text or order name is shown as "-" so every header field stays a single token.
    std::printf("# unique %d descend %d for %s tagname %s\n", h.unique ? 1 : 0, h.descending ? 1 : 0,
                h.forText.empty() ? "-" : h.forText.c_str(), h.orderName.empty() ? "-" : h.orderName.c_str());
    std::printf("# entries %u treepages %u freepages %u depth %d filesize %llu\n", rep.entries, rep.treePages,
                rep.freePages, rep.depth, static_cast<unsigned long long>(rep.fileSize));
    for (const std::string& p : rep.problems) std::printf("# problem: %s\n", p.c_str());

    std::uint32_t beyond = 0;
    std::string line;
    // Each line is the decimal record number, a tab and two upper-case hex digits per key byte;
    // e.g. record 7 with key "AB" gives "7\t4142".
    order->forEach([&](std::string_view key, std::uint32_t recno) {
      static const char hex[] = "0123456789ABCDEF";
      line = std::to_string(recno);
      line += '\t';
      for (unsigned char c : key) {
        line += hex[c >> 4];
        line += hex[c & 15];
      }
      line += '\n';
      std::fputs(line.c_str(), stdout);
      // Valid record numbers run from 1 to the table's count; with 12 records, both 0 and 13 are
      // counted as beyond.
      if (!table.empty() && (recno == 0 || recno > records)) ++beyond;
    });
    // Flushing before writing to stderr keeps the whole listing ahead of the message when both
    // streams go to one terminal.
    std::fflush(stdout);
    // Keys outside the table give status 1 on their own, before the index report and record damage
    // are looked at.
    if (beyond) {
      std::fprintf(
          stderr, "wbsys-admin: %s the table does not have\n",
          (beyond == 1 ? std::string("1 key names a record") : std::to_string(beyond) + " keys name records").c_str());
      return 1;
    }
    // 0 only when the index report is ok and the table, if given, showed no damaged record.
    return rep.ok() && !damagedRecords ? 0 : 1;
  } catch (const wb::RuntimeError& e) {
    // Any storage error while opening, checking or walking is turned into text by fileProblem and
    // reported against the index path.
    failOn(path, wb::toUtf8(wb::fileProblem(e)));
  }
}

AdminCommand reg("walk", "walk PATH.NTX [--table PATH.DBF]",
                 "Lists every key of an index file in index order: the record number, a tab and\n"
                 "the key bytes in upper-case hex, after comment lines (#) with the header facts.\n"
                 "With --table, also checks that every key names a record of the table, and\n"
                 "warns about damaged records of the table.\n"
                 "Exit status 1 when the index or the table's records show a problem, 2 when\n"
                 "a file cannot be read (missing, not a regular file, unreadable, in use,\n"
                 "damaged at its header).",
                 run);

}  // namespace
}  // namespace wbadmin
