/*
 * Builds the audit trail as a column report and prints it. The layout puts both range ends in the
 * title and the station's date and time in the header. The audit table is then walked from the
 * first key at or after the start date, one row per accepted entry. printAuditTrail wraps that
 * walk in a job from the document output in force and hands the job back with whether anything was
 * produced.
 */
#include "audit_trail.h"

#include "column_report.h"
#include "document_output.h"
#include "storage/core/text.h"
#include "storage/table/work_areas.h"
#include "users/station_clock.h"

namespace wb {

namespace {

// Seven columns whose widths are counted in characters of the column font.
ColumnReportLayout auditTrailLayout(const AuditRange& range) {
  ColumnReportLayout l;
  l.title = th("รายงานบันทึกการแก้ไขข้อมูล ช่วงวันที่ ") + DTOC(range.from) + th(" ถึง ") + DTOC(range.to);
  // Only the first five characters of the station time are kept, the hour and minute.
  l.header = th("วันที่ ") + DTOC(stationToday()) + " , " + stationTime().substr(0, 5);
  l.titleFont = reportFont(3);
  l.headerFont = reportFont(2);
  l.columnFont = reportFont(1);
  l.pen = reportPen(1);
  l.columns = {{th("วันที่"), 12},    {th("เวลา"), 5},     {th("ลำดับเข้า"), 10}, {th("พนักงาน"), 8},
               {th("รายการ"), 15}, {th("ข้อมูลเดิม"), 15}, {th("ข้อมูลใหม่"), 15}};
  return l;
}

}  // namespace

std::uint32_t layAuditTrail(PrintJob& job, const AuditRange& range, bool* produced) {
  areas().select(kAuditLogAlias);
  WorkArea& a = areas().cur();
  ColumnReport report(job, auditTrailLayout(range));
  const int date = a.fieldIndex("DATE");
  auto text = [&a](const char* f) { return std::string(a.fieldBytes(a.fieldIndex(f))); };
  std::uint32_t n = 0;
  // The index runs by date, so the range is one stretch of it.
  a.seekKey(DTOS(range.from), true);
  // Each pass prints one entry, so n counts exactly the rows handed to the report.
  for (; !a.eof(); a.skip(1)) {
    const Date d = a.field(date).dateValue();
    // The date order of the index means the first entry past range.to ends the walk.
    if (d > range.to) break;
    // Entries before range.to that the range does not accept are skipped, without ending the walk.
    if (!range.contains(d)) continue;
    report.row({DTOC(d), text("TIME").substr(0, 5), text("TICKET"), text("STAFF"), text("DESCRIP"), text("OLDDATA"),
                text("NEWDATA")});
    ++n;
  }
  // finish() runs even when no row was printed, so an empty range still yields a first page.
  const bool ok = report.finish();
  if (produced) *produced = ok;
  // Leaves the audit table at its first entry for whoever uses it next.
  a.goTop();
  return n;
}

bool printAuditTrail(const AuditRange& range) {
  const DocumentInfo doc{kAuditTrailName, ""};
  std::unique_ptr<PrintJob> job = documentOutput().begin(kAuditTrailName, doc);
  if (!job) return false;
  bool produced = false;
  layAuditTrail(*job, range, &produced);
  documentOutput().finished(*job, doc, produced);
  return produced;
}

}  // namespace wb
