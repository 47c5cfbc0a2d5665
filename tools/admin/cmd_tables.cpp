// wbsys-admin tables: the catalog of tables, as new installations get it.

#include <cstdio>
#include <string>

#include "admin_command.h"
#include "storage/catalog/catalog.h"
#include "storage/core/text.h"

namespace wbadmin {
namespace {

// One line per catalog table: file, folder variable, alias, display name converted to UTF-8, and
// the optional mark.
int run(const Args& argsIn) {
  Args args = argsIn;
  const bool fields = takeFlag(args, "--fields");
  if (!args.empty()) fail("tables takes no arguments besides --fields");
  for (const wb::TableDef& t : wb::catalogTables()) {
    std::printf("%-9s %-6s %-9s %s%s\n", t.file.c_str(), t.folderVar.c_str(), t.alias.c_str(),
                wb::toUtf8(t.display).c_str(), t.optional ? "  (optional)" : "");
    // Orders are numbered from 1; the working order is marked only when a table has more than one
    // index.
    for (std::size_t i = 0; i < t.indexes.size(); ++i)
      std::printf("    order %zu  %-13s %s%s\n", i + 1, (t.indexes[i].file + ".NTX").c_str(), t.indexes[i].key.c_str(),
                  static_cast<int>(i + 1) == t.workingOrder && t.indexes.size() > 1 ? "  (working order)" : "");
    if (!fields) continue;
    for (const wb::FieldDef& f : t.fields) {
      std::string w = std::to_string(f.width);
      // A numeric width shows its decimals, for example width 12 with 2 decimals prints "12.2";
      // date fields print no width.
      if (f.type == 'N' && f.decimals) w += "." + std::to_string(f.decimals);
      std::printf("    %-10s %c %s\n", f.name.c_str(), f.type, f.type == 'D' ? "" : w.c_str());
    }
  }
  std::printf("\nPer-user work tables (prefix + user code, in CDRV4):\n");
  // Each work table shows its prefix, alias, field names joined by single spaces, and its index
  // key when it has one.
  for (const wb::WorkTableDef& t : wb::workTables()) {
    std::string layout;
    for (const wb::FieldDef& f : t.fields) layout += (layout.empty() ? "" : " ") + f.name;
    std::printf("  %-3s %-8s %s%s\n", t.prefix.c_str(), t.alias.c_str(), layout.c_str(),
                t.indexKey.empty() ? "" : ("  key " + t.indexKey).c_str());
  }
  return 0;
}

AdminCommand reg("tables", "tables [--fields]",
                 "Lists the catalog: every table with its folder setting (CDRV1 code tables,\n"
                 "CDRV2 data), default alias, the name the operator sees, and its index files\n"
                 "with their keys in order; then the per-user work tables. --fields adds each\n"
                 "table's fields with type and width as new installations create them.",
                 run);

}  // namespace
}  // namespace wbadmin
