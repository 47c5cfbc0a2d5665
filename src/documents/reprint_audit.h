#pragma once
// The audit entry of a reprint, written through the audit log's own writer
// (AUDITADD's, users/audit.h) whatever the Audit setting says.

#include <string>

namespace wb {

// Key: the document name; old value: the ticket number; new value: ten
// blanks; description: "พิมพ์ครั้งที่ " + the count in two characters.
// Writes to the table open under the alias "audit"; when none is open it
// opens the audit table for the write and closes it again. Returns false
// when the table could not be opened (the opening told the operator).
bool writeReprintAudit(const std::string& documentName, const std::string& ticket, int count);

// The description of the entry: "พิมพ์ครั้งที่ " + STR(count, 2).
std::string reprintDescription(int count);

}  // namespace wb
