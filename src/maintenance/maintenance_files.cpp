/*
 * Provides the file lookups and the audit write that the maintenance steps share. A file exists
 * only when it is a regular file; table and index paths come from the catalog through resolvePath.
 * maintenanceAudit opens the audit table in a work area, adds one entry and reselects the area
 * that was current before.
 */
#include "maintenance_files.h"

#include "storage/catalog/opening.h"
#include "storage/core/file_system.h"
#include "storage/core/var_store.h"
#include "storage/table/file_util.h"
#include "storage/table/work_areas.h"
#include "users/audit.h"
#include "users/audit_log.h"

namespace wb {

bool maintenanceFileExists(const std::string& path) {
  FileStatus st;
  // A directory or other non-regular entry of that name counts as missing.
  return fileSystem().status(path, st) == 0 && st.regular;
}

std::string maintenanceTableFile(const TableDef& t) { return resolvePath(catalogTablePath(t), ".DBF"); }

std::vector<std::string> maintenanceIndexFiles(const TableDef& t) {
  std::vector<std::string> out;
  // Catalog index numbers start at 1, giving one path per catalog index.
  for (int n = 1; n <= static_cast<int>(t.indexes.size()); ++n)
    out.push_back(resolvePath(catalogIndexPath(t, n), ".NTX"));
  return out;
}

void removeFiles(const std::vector<std::string>& files) {
  for (const std::string& f : files)
    if (maintenanceFileExists(f)) fileSystem().remove(f);
}

void maintenanceAudit(std::string_view key, const std::string& table, const std::string& range, std::uint64_t count,
                      const std::string& description) {
  const TableDef& audit = *findTable("AUDIT");
  if (!maintenanceFileExists(maintenanceTableFile(audit))) return;
  WorkAreas& w = areas();
  const int before = w.current();
  // Closing the alias first means the table is opened afresh, even if an earlier step left it
  // open.
  w.close(kAuditLogAlias);
  w.select(0);
  // Quietly: a busy audit table costs the entry, never the maintenance step.
  if (!NET_USE(catalogTablePath(audit), false, 5, kAuditLogAlias)) {
    w.close(kAuditLogAlias);
    w.select(before);
    return;
  }
  try {
    const std::string index = resolvePath(catalogIndexPath(audit, 1), ".NTX");
    // An existing index is attached; a missing one is built from the catalog's first index key.
    if (maintenanceFileExists(index))
      w.cur().orderListAdd(index);
    else
      w.cur().createIndex(index, audit.indexes.front().key);
    std::string what = table;
    if (!range.empty()) what += " " + range;
    auditAddTexts(key, what, std::to_string(count), description, key);
    w.close(kAuditLogAlias);
  } catch (...) {
    try {
      w.close(kAuditLogAlias);
    } catch (...) {
      // The first failure is the one to report.
    }
    w.select(before);
    throw;
  }
  w.select(before);
}

}  // namespace wb
