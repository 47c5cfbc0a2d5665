#pragma once
// The tables that backup, purge and restore move: the thirteen transaction
// tables with their backup suffix, date field, mode and captions, the four
// balance tables copied whole with a transaction backup, and the twelve
// code tables. Captions are UTF-8 (th() them for the screen).

#include <string>
#include <vector>

#include "storage/core/date.h"

namespace wb {

// How a step selects and matches records: 1 weighings (key DTOS(DAYIN) +
// TMIN + TICKET), 2 money and production headers (DTOS(DATE) + TICKET),
// 3 detail lines (INDENT + RECORD), 4 a whole-file copy.
enum class TableMode { Weighing = 1, Header = 2, Lines = 3, WholeFile = 4 };

struct TransactionTable {
  const char* table;  // "WDATA1" ... "DETAIL3"
  char suffix;        // '1' ... 'D'
  const char* dateField;
  TableMode mode;
  const char* caption;       // the step notice's caption
  const char* purgeCaption;  // the purge's notice caption
  const char* purgeName;     // what the purge's question names
};
const std::vector<TransactionTable>& transactionTables();

struct WholeTable {
  const char* table;
  const char* caption;
};
// STOCK, APACC, ARACC, ORACC.
const std::vector<WholeTable>& balanceTables();
// The twelve code tables, FARMER ... REPLIST.
const std::vector<WholeTable>& codeTables();

// A date range, both ends included.
struct DateRange {
  Date from = kEmptyDate;
  Date to = kEmptyDate;
  bool contains(Date d) const { return d != kEmptyDate && d >= from && d <= to; }
  // "dd/mm/yyyy-dd/mm/yyyy"
  std::string text() const;
};

}  // namespace wb
