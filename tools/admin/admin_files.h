#pragma once
// Opening the files the commands are pointed at, with the refusals they
// share: "wbsys-admin: PATH: PROBLEM" on standard error (the path with its
// control characters escaped, the problem as file_problem.h words it) and
// exit status 2.

#include <memory>
#include <string>

#include "storage/index/ntx_order.h"
#include "storage/table/dbf_table.h"

namespace wbadmin {

// A path as the commands print it.
std::string shown(const std::string& path);

// "wbsys-admin: PATH: PROBLEM" (problem in UTF-8), exit status 2.
[[noreturn]] void failOn(const std::string& path, const std::string& problem);

// "1 record", "2 records".
std::string counted(std::uint64_t n, const char* one, const char* many);

// Opens a table read-only and shared. Refused: a name that is not a
// readable regular file, a table held exclusively elsewhere, a damaged
// header, and a header length that does not match the fields (every record
// would be read shifted).
std::unique_ptr<wb::DbfTable> openTableForReading(const std::string& path);

// Opens an index file read-only; refused as above.
std::unique_ptr<wb::NtxOrder> openIndexForReading(const std::string& path);

// Collects damaged records and warns about them on standard error
// ("wbsys-admin: PATH: damaged: record 7: ..."), the first 20 and then how
// many more.
class RecordWarnings {
 public:
  explicit RecordWarnings(std::string path) : path_(std::move(path)) {}
  // Checks one record's bytes.
  void check(wb::DbfTable& t, std::uint32_t recno, std::string_view record);
  // Reads and checks every record of `t`.
  void checkAll(wb::DbfTable& t);
  // Prints the count of those not shown; true when any record was damaged.
  bool finish();

 private:
  std::string path_;
  std::uint64_t bad_ = 0;
};

}  // namespace wbadmin
