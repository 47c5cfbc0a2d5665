#pragma once
// Installation-level work on catalog tables: creating one with its index
// files, checking one and its index files against each other, rebuilding
// its index files. Used by wbsys-admin (init, verify, reindex).
//
// Folders here are local folders ending with "/" (see resolveFolder).
// REQUIRES: initStorage() has run. Each function uses a free work area of
// areas() and closes it again.

#include <cstdint>
#include <string>
#include <vector>

#include "catalog.h"

namespace wb {

// Creates `t` in `folder` with the catalog's fields (replacing an existing
// file unless another holder has it open: RuntimeError) and builds its
// index files from their keys over the empty table.
void createCatalogTable(const TableDef& t, const std::string& folder);

enum class Verdict {
  Ok,
  Damaged,  // problems lists what
  Missing,  // the file does not exist
  Busy,     // held exclusively elsewhere; not checked
  Absent,   // an optional table that this installation does not have
};
const char* verdictName(Verdict v);  // "OK", "DAMAGED", "MISSING", "BUSY", "ABSENT"

struct FileCheck {
  std::string path;  // the file checked
  Verdict verdict = Verdict::Ok;
  std::string summary;                // "12 records", "12 keys"
  std::vector<std::string> problems;  // damage, one line each (UTF-8)
  std::vector<std::string> notes;     // worth knowing, not damage
};

// Checks the table file (header, record count against the file size, the
// catalog's fields, every record's deletion byte, number and date fields)
// and then each index file of the catalog (present, built on the
// catalog's key, page structure, and exactly one right key per record).
// The table comes first in the result, then its index files in order; a
// table that is missing, damaged at its header or busy has no index
// entries.
std::vector<FileCheck> verifyCatalogTable(const TableDef& t, const std::string& folder);

enum class RebuildResult { Rebuilt, Missing, InUse };
// Opens the table exclusively (waiting at most `waitSeconds`) and builds
// every index file of the catalog anew from its key.
RebuildResult rebuildCatalogIndexes(const TableDef& t, const std::string& folder, int waitSeconds);

}  // namespace wb
