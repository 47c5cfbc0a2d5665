#pragma once
// The work tables of the computed reports, built when the parameter form
// is confirmed and then walked as "detail" by the print loop.
//
// "ACC": every transaction from the start date on, one line each (REVCALC,
// revcalc.h), in "D_" + CUSER (the balance layout) of CDRV4, with the
// openings at the start date in the user's own copies of the balance
// tables: "S_" + CUSER of STOCK, "AP_" and "AR_" + CUSER of APACC and
// ARACC, opened as "stock", "apacc" and "aracc". A copy's BALANCE is
// today's, its BEGIN (and BBEGIN) the opening; a code without a balance
// row gets one in the copy only. The shared tables are read without locks
// and never written, so workstations building at once do not disturb
// each other. Lines after the end date are built too: their effect is
// part of the roll-back; the report's date range leaves them unprinted.
//
// "GLR": the summary layout, rows "01"-"03" today's balances (stock,
// payables, receivables), "10"-"50" the cash, cheque and on-account sums
// of each weighing kind in the period, "60"-"90" of each money kind.
// Deleted records, and weighings without their second weighing (STAT not
// "2"), count nowhere.
//
// Every table is opened before anything is built. A table that cannot be
// opened is told by OPEN and nothing is built; a "D_" table that cannot be
// had gets kMsgWorkInUse. The sources are closed again afterwards; the
// work table and the copies stay open, current "detail".

#include <functional>
#include <string>

#include "storage/core/date.h"

namespace wb {

inline constexpr const char* kMsgWorkInUse = "แฟ้มรายงานกำลังถูกใช้";

// `progress` gets 0-100 as the sources are walked.
bool buildAccountTable(const std::string& indexKey, Date start, const std::function<void(int)>& progress = {});
bool buildSummaryTable(const std::string& indexKey, Date from, Date to);

// The description of a summary row ("01" ... "90"), Windows-874; empty
// for another code.
std::string summaryDescription(const std::string& code);

}  // namespace wb
