#pragma once
// Printing tickets and documents from their templates (format:
// docs/formats/templates.md).
//
// PROPRN prints the current record of the table open under the alias
// `wdata`, optionally followed by its lines from the table open under the
// alias `detail` (those whose INDENT equals WDATA->INDENT), page by page:
// H on the first page, S on every further page, D and I per line,
// CLINEMAX lines to a page, F once on the last page. The template
// CDRV1 + name + ".txt" is loaded into the work table "P_" + CUSER
// (alias DocPrn); the job goes to documentOutput(). Afterwards the record's
// PRINT counter goes up (to at most 99) and every print after the first is
// logged in the audit table.
//
// While a document prints, template expressions see the print-time values
// OPRN (the job's name), NVGRAPH, NHGRAPH (dots per inch), CLINENO,
// CLINEMAX, CLINEFEED, NI, NPAGE, NV, PSUM (40 accumulators), and a
// weighing's weight log entries NWLOGIN, NWLOGOUT (0 for none) and
// LWMANIN, LWMANOUT (a weight typed by hand; false) unless the caller
// gives them, besides every variable and open table. Values of the same
// names that existed before are back afterwards.
//
// Failures are told to the operator through prompter() (the texts below,
// title kDocPrintTitle); an expression that fails or yields the wrong type
// goes to the error handler, whose Default prints nothing for that line.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/core/value.h"

namespace wb {

// Texts of the failure table and of the reprint entry (UTF-8; th() them).
inline constexpr const char* kDocPrintTitle = "  ส่วนการพิมพ์เอกสาร";  // also the job's name
inline constexpr const char* kMsgDocDeleted = "  ข้อมูลถูกสั่งลบ";
inline constexpr const char* kMsgNoForm = "ไม่พบฟอร์ม ";  // followed by the document name
inline constexpr const char* kMsgPrintTableNotReady = "  แฟ้มการพิมพ์ไม่พร้อม";
inline constexpr const char* kReprintDescription = "พิมพ์ครั้งที่ ";  // followed by STR(PRINT, 2)

// The work-table prefix and alias of the template lines.
inline constexpr const char* kDocPrnPrefix = "P_";
inline constexpr const char* kDocPrnAlias = "DocPrn";

// The print counter stops here; every print from then on is logged.
inline constexpr int kMaxPrintCount = 99;
// Accumulators SUM01 ... SUM40 (PSUM[1] ... PSUM[40]).
inline constexpr int kAccumulators = 40;

// Print-time values a caller adds for one printing (a weighing's weight
// log entry numbers), by name; put back afterwards like the others.
using PrintValues = std::vector<std::pair<std::string, Value>>;

// Prints the document `name` (Windows-874, e.g. "Ticket12") for the
// current record of `wdata`, with its detail lines when `withDetail`, the
// templates seeing `more` besides the print-time values above.
// REQUIRES: a table is open under the alias `wdata`.
void PROPRN(std::string_view name, bool withDetail = false, const PrintValues& more = {});

// Processes the template lines of one section letter, in file order.
// Only meaningful while PROPRN prints (it does nothing otherwise).
void PRINTXT(std::string_view section);

}  // namespace wb
