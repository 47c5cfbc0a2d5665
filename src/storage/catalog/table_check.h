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
#include "storage/table/dbf_table.h"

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
  Refused,  // not a regular file, or not readable: problems says which
};
const char* verdictName(Verdict v);  // "OK", "DAMAGED", "MISSING", "BUSY", "ABSENT", "REFUSED"

// The header length against the fields: "" when it is one the fields allow
// (32 + 32 x fields + 1, or + 2 as new tables have it), else the problem. A
// header of another length puts every record at the wrong offset.
std::string headerLengthProblem(const DbfHeader& h);

// What is wrong with the bytes of one record: "" when nothing; else a bad
// deletion byte, or a number, date or logical field holding what no value
// of its type is (UTF-8).
std::string recordProblem(const std::vector<DbfField>& fields, std::string_view record);

// What keeps the records of an open table from being taken as they are:
// the header length, then each damaged record ("record 7: ...", the first
// 20, then a line with how many more). Reads every record. Empty when the
// table can be trusted.
std::vector<std::string> untrustedTable(DbfTable& t);

// A header count below the records in the file is accepted (the file size
// counts; see docs/formats/dbf.md); this is the note that says so, or ""
// when the counts agree.
std::string headerCountNote(DbfTable& t);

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
// table that is missing, refused, damaged at its header or busy has no
// index entries. When nobody else has the table open, temporary files of
// index builds that never finished are removed (noted on the table).
std::vector<FileCheck> verifyCatalogTable(const TableDef& t, const std::string& folder);

enum class RebuildResult {
  Rebuilt,
  Missing,
  InUse,
  Refused,  // a table that is not a regular file, not readable, or untrusted (untrustedTable)
};
struct RebuildReport {
  std::vector<std::string> problems;  // why it was refused (UTF-8)
  std::vector<std::string> notes;     // worth knowing: stray files removed, the header count
};
// Opens the table exclusively (waiting at most `waitSeconds`), checks that
// its records can be trusted, removes temporary files of index builds that
// never finished, and builds every index file of the catalog anew from its
// key. A refused table's index files are left as they are.
RebuildResult rebuildCatalogIndexes(const TableDef& t, const std::string& folder, int waitSeconds,
                                    RebuildReport* report = nullptr);

}  // namespace wb
