#pragma once
// The printed audit list "Audit trail": the entries of the open audit
// table dated within a range, in index order, as a column report through
// the document output in force.

#include <cstdint>

#include "users/audit_log.h"

namespace wb {

class PrintJob;

// Lays the report out on `job` and finishes it: fonts 3, 2 and 1 of the
// settings for title, header and columns, pen 1. TIME prints as hh:mm.
// Returns the rows printed. REQUIRES: the audit table is open ("Audit");
// it is current afterwards, at its first entry.
std::uint32_t layAuditTrail(PrintJob& job, const AuditRange& range, bool* produced = nullptr);

// Asks the document output for the job "Audit trail" and prints on it.
// False when no job could be had or nothing was produced.
bool printAuditTrail(const AuditRange& range);

inline constexpr const char* kAuditTrailName = "Audit trail";

}  // namespace wb
