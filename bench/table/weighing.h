/*
 * Defines the weighing table's field layout and fills one record from nothing but its index, so
 * the table benchmarks can build large tables that come out the same on every run. weighingLayout
 * supplies the field list passed to createTable, and fillRecord is called after appendBlank to set
 * a subset of those fields on the current record. Each value is derived from i by modular
 * arithmetic, so records 300 apart fall on consecutive days at the same time of day.
 */
#pragma once
// The weighing table as installations have it, and the records the table
// benchmarks append: about 300 weighings a day, times rising through the
// day, tickets in order, plates and parties repeating.

#include <cstdio>
#include <string>
#include <vector>

#include "storage/core/date.h"
#include "storage/core/text.h"
#include "storage/table/work_area.h"

namespace wb::bench {

// Builds a DbfField from a name, a type letter, a width and a decimal count, with the fifth member
// fixed at 0.
inline DbfField fld(const char* n, char t, int w, int d = 0) { return DbfField{n, t, w, d, 0}; }

inline std::vector<DbfField> weighingLayout() {
  return {fld("STAT", 'C', 1),       fld("TICKET", 'C', 6),     fld("TRUCK", 'C', 20),     fld("COMPANY", 'C', 10),
          fld("PRODUCT", 'C', 10),   fld("WHOUSE", 'C', 10),    fld("UNIT", 'C', 10),      fld("MOISTURE", 'C', 10),
          fld("MIXTURE", 'C', 10),   fld("QUALITY", 'C', 10),   fld("REMARK1", 'C', 40),   fld("REMARK2", 'C', 40),
          fld("REMARK3", 'C', 40),   fld("REMARK4", 'C', 40),   fld("DAYIN", 'D', 8),      fld("TMIN", 'C', 5),
          fld("WIN", 'N', 10),       fld("DAYOUT", 'D', 8),     fld("TMOUT", 'C', 5),      fld("WOUT", 'N', 10),
          fld("ADJ_W1", 'N', 12, 2), fld("ADJ_W2", 'N', 12, 2), fld("ADJ_W3", 'N', 12, 2), fld("ADJ_M1", 'N', 12, 2),
          fld("ADJ_M2", 'N', 12, 2), fld("ADJ_M3", 'N', 12, 2), fld("RATE", 'N', 10, 3),   fld("QTY", 'N', 12, 2),
          fld("PRICE", 'N', 12, 3),  fld("AMOUNT", 'N', 14, 2), fld("CASH", 'N', 14, 2),   fld("DRCR", 'N', 14, 2),
          fld("CHEQUE", 'N', 14, 2), fld("CHQ_NO", 'C', 15),    fld("CHQ_BANK", 'C', 30),  fld("CLEAR", 'N', 14, 2),
          fld("ACCOUNT", 'C', 1),    fld("STAFF", 'C', 10),     fld("PRINT", 'N', 2)};
}

// The weighing tables' three orders, in their order numbers.
inline const char* const kWeighingKeys[3] = {"STAT+TRUCK", "DTOS(DAYIN)+TMIN+TICKET", "COMPANY+ACCOUNT"};

// Writes record i's fields into the current record of `a`.
inline void fillRecord(WorkArea& a, std::uint32_t i) {
  char ticket[8];
  // Taking i % 1000000 keeps the ticket to six digits, and the eight-byte buffer holds those six
  // digits plus the terminator.
  std::snprintf(ticket, sizeof ticket, "%06u", i % 1000000);
  // Times start at 06:00 and rise two minutes per record within each group of 300, so i = 299
  // gives 360 + 598 = 958 minutes, which is 15:58.
  unsigned minute = 6 * 60 + (i % 300) * 2;
  char tmin[8];
  std::snprintf(tmin, sizeof tmin, "%02u:%02u", minute / 60 % 24, minute % 60);
  static const std::string plateSuffix = th("กท");
  // STAT is "1" when i is a multiple of 5 and "2" for every other record.
  a.setField("STAT", Value(i % 5 ? "2" : "1"));
  a.setField("TICKET", Value(ticket));
  // Multiplying by 7919 and taking the result modulo 9000 keeps plate numbers within 1000-9999
  // while scattering them, so consecutive records get different plates and the same plates recur
  // later in the table.
  a.setField("TRUCK", Value("82-" + std::to_string(1000 + (i * 7919u) % 9000) + " " + plateSuffix));
  a.setField("COMPANY", Value("C" + std::to_string((i * 104729u) % 700)));
  a.setField("PRODUCT", Value("CORN"));
  // Integer division by 300 moves to the next day every 300 records: records 0-299 share the first
  // day and record 300 starts the second.
  a.setField("DAYIN", Value::date(makeDate(2024, 1, 1) + static_cast<Date>(i / 300)));
  a.setField("TMIN", Value(tmin));
  a.setField("WIN", Value(20000.0 + i % 5000));
  a.setField("WOUT", Value(8000.0 + i % 3000));
  // QTY drops by 0.25 for each step of i % 700, going from 12000 at 0 down to 11825.25 at 699.
  a.setField("QTY", Value(12000.0 - (i % 700) / 4.0));
  a.setField("PRICE", Value(9.425));
  a.setField("AMOUNT", Value(113100.0 + (i % 1000) / 100.0));
  a.setField("ACCOUNT", Value(i % 3 ? "S" : "B"));
  a.setField("STAFF", Value("ADMIN"));
}

}  // namespace wb::bench
