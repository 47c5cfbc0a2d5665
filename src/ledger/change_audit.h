#pragma once
// The field-change audit of an edit: for each field a kind has, the stored
// value and the screen's new value, formatted as text and compared by
// AUDITADD. Written by UPSTATUS when it reverses a record's effect before
// the edited record is written (the record still holds the old values, the
// screen the new ones).

#include <string>
#include <string_view>
#include <vector>

namespace wb {

// How a value is shown in the audit: texts as they are, numbers as 10
// characters with 2 decimals (prices and rates 3), dates dd/mm/yyyy.
enum class AuditFormat { Text, Number2, Number3, Date };

struct ChangeRow {
  const char* descriptionUtf8;
  const char* storedValue;  // expression; a bare field name is a field of "wdata"
  const char* newValue;     // expression: a screen buffer, or another alias's field
  AuditFormat format;
  const char* kinds;  // the kind codes that have the field
};

// Every row, in the order entries are written.
const std::vector<ChangeRow>& changeRows();

// The expression texts of a row, formatted: "STR(wdata->PRICE,10,3)".
std::string storedExpression(const ChangeRow& r);
std::string newExpression(const ChangeRow& r);

// Writes an entry for every row of `kind` whose values differ, keyed
// `kind` + "-" + the stored TICKET of "wdata". Rows of other kinds are
// never evaluated, so buffers a screen lacks are never read.
void writeFieldChanges(std::string_view kind);

}  // namespace wb
