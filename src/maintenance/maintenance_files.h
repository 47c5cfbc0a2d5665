#pragma once
// File helpers the maintenance functions share: where a table of a folder
// setting is, whether a file is there, removing a table's index files, and
// the audit entry each maintenance step writes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/catalog/catalog.h"

namespace wb {

// A regular file at `path` (as named, no extension added).
bool maintenanceFileExists(const std::string& path);

// The table file of `t` in its folder setting: the existing file in any
// letter case, else the catalog's upper-case name with ".DBF".
std::string maintenanceTableFile(const TableDef& t);
// The index files of `t` as they exist or would be created, in catalog order.
std::vector<std::string> maintenanceIndexFiles(const TableDef& t);
// Removes each of `files` that exists (letter case ignored).
void removeFiles(const std::vector<std::string>& files);

// Appends the audit entry of one maintenance step: key the function's name
// ("FGINDEX", "FGBACKUP", "FGDELETE", "FGRESTORE"), old value the table and
// the range ("WDATA1 01/01/2026-31/01/2026"), new value the count. Nothing
// when the installation has no audit table or it cannot be opened shared.
// Closes the audit table again.
void maintenanceAudit(std::string_view key, const std::string& table, const std::string& range, std::uint64_t count,
                      const std::string& description);

}  // namespace wb
