#pragma once
// REPORT without its widgets: the checks before the parameter dialog, the
// opening of the report's tables, the ranges' defaults and REPCREA, which
// prints the report. The screens (screens/report_screens.h) put the report
// list and the parameter dialog between these steps.
//
// Failures are told to the operator through prompter() with the texts
// below; a table that cannot be opened is told by OPEN.

#include <optional>
#include <string>
#include <string_view>

#include "documents/document_output.h"
#include "report_codes.h"
#include "report_definition.h"
#include "report_engine.h"
#include "storage/core/date.h"

namespace wb {

inline constexpr const char* kReportTitle = "  ส่วนจัดทำรายงาน";
inline constexpr const char* kReportFormTitle = "  ส่วนการจัดทำรายงาน";
inline constexpr const char* kMsgNoDefinition = "ไม่พบรูปแบบรายงาน ";  // followed by the code
inline constexpr const char* kMsgDefinitionInUse = "แฟ้มรายงานกำลังถูกใช้งาน";
inline constexpr const char* kMsgDefinitionIncomplete = "รูปแบบรายงานระบุเงื่อนไขไม่ครบ";
inline constexpr const char* kMsgNotCovered = "ไม่พบเงื่อนไขรายงานที่ระบุ";
inline constexpr const char* kMsgNoData = "ไม่มีข้อมูลตามเงื่อนไขที่ระบุ";
inline constexpr const char* kMsgPageLines = "จำนวนบรรทัดต่อหน้า (PageL) ต้องมากกว่า 0";

// The work-table prefix and alias of the definition lines, and the prefix
// of the private index of the walked table (in CDRV4).
inline constexpr const char* kRepPrnPrefix = "R_";
inline constexpr const char* kRepPrnAlias = "RepPrn";
inline constexpr const char* kReportIndexPrefix = "X_";
// How long the definition's work table is waited for.
inline constexpr int kRepPrnWaitSeconds = 5;

struct PreparedReport {
  std::string code, name;  // trimmed, Windows-874
  ReportDefinition def;
  ReportTables tables;
  ReportStyle style;
};

// Steps after the report was chosen: "PageL" above 0, the definition file
// CDRV1 + code + ".txt", its lines loaded through the work table "R_" +
// CUSER, the information lines complete, the code covered. Sets CREPCODE,
// CREPNAME. Nothing when one fails (its message was shown).
std::optional<PreparedReport> prepareReport(std::string_view code, std::string_view name);

// Opens the report's tables: the code tables shared under their aliases,
// the head table shared, the walked table as "detail" (exclusive ones in
// the definition's INDEX order, in the index file "X_" + CUSER of CDRV4).
// A computed report's "detail" is built by REPCREA (report_work.h).
// False when one could not be opened (OPEN told the operator); what was
// opened stays open for the caller to close.
bool openReportTables(const PreparedReport& r);

// Sets every range variable of the form: code ranges from the first to the
// last code of their code table (open under its alias), numbers "000000"
// to "999999", dates `today` to `today`. Variables of no row of the form
// are set blank.
void setDefaultRanges(const ReportTables& t, Date today);

// REPCREA: builds the work table of a computed report (its progress the
// first half of `hooks.progress`, the print the second), relates the
// tables and prints the report to `output`; with no qualifying record says
// so. `hooks.inRanges` is set here.
ReportResult REPCREA(const PreparedReport& r, DocumentOutput& output, ReportHooks hooks = {});

}  // namespace wb
