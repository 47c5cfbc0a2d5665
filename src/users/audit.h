#pragma once
// Writing audit entries: one record of the table open under the alias
// "audit" (DATE, TIME hh:mm:ss, TICKET the key, STAFF the user code CUSER,
// DESCRIP, OLDDATA, NEWDATA). Entries are only ever appended here.

#include <string>
#include <string_view>

namespace wb {

// Writes one entry when the values differ. Nothing when the first five
// characters of `key` do not occur in `kinds` (a comma-separated list of
// kind codes). `oldExpr` and `newExpr` are expression texts, evaluated now
// (an evaluation the error handler defaults gives ""). The values count as
// equal, and nothing is written, when they are equal once trailing blanks
// are removed. Afterwards the audit table is the current work area.
// REQUIRES: the audit table is open under the alias "audit".
void AUDITADD(std::string_view key, std::string_view oldExpr, std::string_view newExpr, std::string_view description,
              std::string_view kinds);

// The same with the values already at hand (deletion marks, reprints).
void auditAddTexts(std::string_view key, const std::string& oldText, const std::string& newText,
                   std::string_view description, std::string_view kinds);

// The comparison of AUDITADD: true when the texts are equal without their
// trailing blanks. A cleared field or a shortened text is a change.
bool auditSameText(std::string_view oldText, std::string_view newText);

}  // namespace wb
