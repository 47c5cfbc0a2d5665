/*
 * Opens tables and index files read-only for the admin commands and turns every failure into a
 * failOn refusal that exits with status 2. Each opener probes the path first. It then catches the
 * storage layer's RuntimeError and rewords it through fileProblem. openTableForReading also
 * refuses a null table and a header whose length does not match its fields. RecordWarnings counts
 * damaged records across its check calls and prints the first kShownRecords of them; finish is
 * called after the last check to print how many more there were.
 */
#include "admin_files.h"

#include <cstdio>

#include "admin_command.h"
#include "storage/catalog/file_problem.h"
#include "storage/catalog/table_check.h"
#include "storage/core/error.h"
#include "storage/core/text.h"

namespace wbadmin {

namespace {

// Damaged records warned about one by one: with 25 damaged, 20 lines are printed and finish
// reports 5 more records.
constexpr std::uint64_t kShownRecords = 20;

// Refuses `path` before anything reads it when it is no readable regular file.
void probe(const std::string& path) {
  std::string problem = wb::probeFile(path, false);
  if (!problem.empty()) failOn(path, problem);
}

}  // namespace

std::string shown(const std::string& path) { return wb::escapeControls(path); }

void failOn(const std::string& path, const std::string& problem) { fail(shown(path) + ": " + problem); }

std::string counted(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::unique_ptr<wb::DbfTable> openTableForReading(const std::string& path) {
  probe(path);
  std::unique_ptr<wb::DbfTable> t;
  try {
    t = wb::DbfTable::open(path, wb::OpenMode::ReadOnly);
  } catch (const wb::RuntimeError& e) {
    failOn(path, wb::toUtf8(wb::fileProblem(e)));
  }
  // A null result from open, with no exception, is reported as the table being held exclusively
  // elsewhere.
  if (!t) failOn(path, "in use (held exclusively by another program)");
  // Checked before any record is read, since a mismatched header length would shift every record.
  std::string header = wb::headerLengthProblem(t->header());
  if (!header.empty()) failOn(path, "damaged: " + header);
  return t;
}

std::unique_ptr<wb::NtxOrder> openIndexForReading(const std::string& path) {
  probe(path);
  try {
    return wb::NtxOrder::open(path, {.readOnly = true});
  } catch (const wb::RuntimeError& e) {
    // failOn never returns, so no return statement is needed after the catch.
    failOn(path, wb::toUtf8(wb::fileProblem(e)));
  }
}

void RecordWarnings::check(wb::DbfTable& t, std::uint32_t recno, std::string_view record) {
  std::string problem = wb::recordProblem(t.fields(), record);
  if (problem.empty()) return;
  // bad_ counts every damaged record, printed or not, so finish can report those beyond the first
  // kShownRecords.
  if (++bad_ <= kShownRecords)
    std::fprintf(stderr, "wbsys-admin: %s: damaged: record %u: %s\n", shown(path_).c_str(), recno, problem.c_str());
}

void RecordWarnings::checkAll(wb::DbfTable& t) {
  std::string rec;
  const std::uint32_t count = t.recordCount();
  for (std::uint32_t r = 1; r <= count; ++r)
    if (t.readRecord(r, rec)) check(t, r, rec);
}

bool RecordWarnings::finish() {
  if (bad_ > kShownRecords)
    std::fprintf(stderr, "wbsys-admin: %s: damaged: %llu more %s\n", shown(path_).c_str(),
                 static_cast<unsigned long long>(bad_ - kShownRecords),
                 bad_ - kShownRecords == 1 ? "record" : "records");
  // Only the count decides the result; whether any warning was printed does not matter.
  return bad_ > 0;
}

}  // namespace wbadmin
