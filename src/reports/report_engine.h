#pragma once
// The print loop of reports (REPSTART) and its sections (REPMAKE) over a
// print job, walking the table open as "detail" in its controlling order.
//
// Pages: lines are `pageLines` ("PageL") to a page, each the printable
// height / (pageLines + feed) dots high; line n lies n line heights from
// the top of the printable area, x positions count from the left margin.
// H starts every page, F ends every page that another follows. Groups and
// blocks start where the value of their expression changes (compared
// exactly: type, length, bytes); a new group is a new block too. Every page
// takes at least one qualifying record, so a header taller than the page
// cannot loop. With CEJECT "Y" a new group starts a new page, once the
// group before it printed records.
//
// Expressions run with "detail" current and see, besides fields and every
// variable, CSUB / CSUM / CTOT (30 accumulators of block, group, report),
// CDNAME (10 name slots), NITEM / NSUM / NSUB, NPAGE / NPGNO, NLINE /
// NMAXL, and the function REPLINE(n), which moves the current line by n.
// An expression that fails goes to the error handler once per line (or
// GROUP, BLOCK, CONDI) and report: Default prints nothing for that line
// from then on (a failing CONDI qualifies no record); Quit stops the
// report, which then produces nothing.

#include <functional>
#include <string>

#include "documents/document_output.h"
#include "report_definition.h"
#include "storage/core/font_desc.h"
#include "storage/core/print_job.h"

namespace wb {

class WorkArea;

struct ReportStyle {
  int pageLines = 60;
  int feed = 5;  // below 0 counts 0
  FontDesc fonts[3];
  PenSpec pens[3];
};

// The style the settings give: "PageL", "Feed", report fonts 1-3 with width
// and height times CPRNFAC, pens "Pen1" ... "Pen3".
ReportStyle reportStyleFromSettings();

struct ReportHooks {
  // The range test of the report code, on the current record of "detail"
  // (deleted records and CONDI are tested before it). Empty: every record.
  std::function<bool()> inRanges;
  // The part of the range test that reads "detail" alone, asked before
  // CONDI and before `follow`: a record it refuses costs no look-up in the
  // related tables. Empty: none.
  std::function<bool()> ownRanges;
  // Moves the related tables onto the current record of "detail" (or its
  // end): asked for a record that passed ownRanges, before CONDI, and once
  // at the end. Empty: relations set on "detail" move them.
  std::function<void()> follow;
  // Called with 0-100 as records are visited.
  std::function<void(int)> progress;
  // Called after D ran for the current record of "detail".
  std::function<void()> detailDone;
  // Asked as records are visited: true stops the report as Quit does (the
  // operator closed its preview).
  std::function<bool()> stop;
  // Called by REPCREA once "detail" is open and related, before the print.
  std::function<void()> ready;
};

enum class ReportOutcome {
  Printed,  // the job was finished (what finish() said is in `produced`)
  NoData,   // no qualifying record: no job was begun
  Stopped,  // Quit on a failing expression, or stop(): the job was dropped unfinished
  NoJob,    // the output gave no job
  // The report's work table could not be built: nothing was printed.
  NotBuilt,
};

struct ReportResult {
  ReportOutcome outcome = ReportOutcome::NoData;
  bool produced = false;
  int pages = 0;
  long records = 0;  // records that ran D
};

inline constexpr const char* kReportJobName = "TRUCK Report";

// Prints `def` over the area `detail` (positioned at its top first) to a
// job of `output` named kReportJobName. `doc` names the document (the
// report code) for the output.
ReportResult REPSTART(const ReportDefinition& def, WorkArea& detail, DocumentOutput& output, const DocumentInfo& doc,
                      const ReportStyle& style, const ReportHooks& hooks = {});

// Registers REPLINE with the evaluator (REPSTART does it too).
void registerReportFunctions();

inline constexpr int kAccumulatorSlots = 30;
inline constexpr int kNameSlots = 10;

}  // namespace wb
