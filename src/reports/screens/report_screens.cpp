/*
 * REPORT runs the report command. It opens the report list under the alias RepList and lets the
 * operator pick a report in REPSELECT. It then copies the report's code and name, prepares the
 * report, opens its tables and shows reportForm for its ranges. The form's OK button runs REPCREA
 * into the preview, or into the output installed with setReportOutput; its hooks move the progress
 * bar and, from level 2 on, gather CSV rows from "detail". Each way out of REPORT ends with all
 * work areas closed.
 */
#include "report_screens.h"

#include <QColor>
#include <QHeaderView>
#include <optional>

#include "codes/screens/code_browser.h"
#include "report_preview.h"
#include "reports/report_csv.h"
#include "reports/report_run.h"
#include "shell/browse/browse_helpers.h"
#include "shell/browse/browse_style.h"
#include "shell/browse/work_area_browse.h"
#include "shell/core/scoped_vars.h"
#include "shell/core/screen_guard.h"
#include "shell/core/sound.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "ui/browse.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/entry.h"
#include "ui/pickers.h"
#include "users/station_clock.h"

namespace wb {

namespace {

constexpr int kSearchWidth = 40;
constexpr const char* kListAlias = "RepList";
constexpr const char* kSearchExpression = "RepList->code+RepList->name";
const QColor kCursorBackground(0, 255, 0);

std::vector<ui::BrowseColumn> listColumns() { return {{th("รหัสรายงาน"), "CODE", 50}, {th("ชื่อรายงาน"), "NAME", 100}}; }

struct FormSize {
  int width, height, progressRow, buttonRow;
};
// Forms 1-7: size, the progress bar's row, the buttons' row.
constexpr FormSize kForms[] = {{320, 150, 30, 50}, {400, 220, 60, 85},  {400, 150, 30, 50}, {400, 240, 75, 95},
                               {400, 140, 30, 50}, {400, 270, 90, 110}, {400, 220, 60, 80}};

}  // namespace

bool REPSELECT() {
  ScopedVars own({kVarReportSearch});
  // The search field starts as kSearchWidth blanks; the trim in the field's check means a blank
  // field never searches.
  vars().set(kVarReportSearch, std::string(kSearchWidth, ' '));
  WorkAreaBrowse source(kListAlias, listColumns());
  bool chosen = false;
  ui::Dialog d(th(kReportListTitle), 488, 460);
  auto& browse = d.browse(2, 2, 240, 200, source, listColumns()).name(kReportBrowseName);
  styleListBrowse(browse, QColor(), kCursorBackground);
  browse.horizontalHeader()->setStyleSheet("QHeaderView::section { color: white; background-color: rgb(0, 0, 255); }");
  // The dialog ends only when the list could be selected and is not at end of file, so an empty
  // list keeps the dialog open.
  auto choose = [&] {
    guardedAction([&] {
      if (!source.select()) return;
      chosen = !areas().cur().eof();
    });
    if (chosen) d.end(1);
  };
  browse.onActivate([&](int) { choose(); });
  d.button(210, 10, 30, 12, th("&ตกลง"), choose).makeDefault();
  d.button(210, 50, 30, 12, th("&บนสุด"), [&] {
    guardedAction([&] {
      if (source.select()) SACTION(browse, 1, "", kSearchExpression);
    });
  });
  d.button(210, 90, 30, 12, th("&ล่างสุด"), [&] {
    guardedAction([&] {
      if (source.select()) SACTION(browse, 2, "", kSearchExpression);
    });
  });
  // searched is the text last searched, so leaving the field twice with the same text searches
  // once; searches lets the find button tell whether leaving the field has just searched.
  std::string searched;
  int searches = 0;
  auto search = [&] {
    ++searches;
    searched = vars().text(kVarReportSearch);
    guardedAction([&] {
      if (source.select()) SACTION(browse, 3, searched, kSearchExpression);
    });
  };
  auto& find = d.button(210, 130, 30, 12, th("&ค้นหา"), [] {});
  // Leaving the field finds the next match too, once per text typed.
  auto& field = d.entry(210, 170, 60, 12, kVarReportSearch).width(kSearchWidth).valid([&] {
    if (!trim(vars().text(kVarReportSearch)).empty() && vars().text(kVarReportSearch) != searched) search();
    return true;
  });
  // The button takes no focus: a text typed and then clicked is taken from
  // the field first, and searched once.
  find.setFocusPolicy(Qt::NoFocus);
  find.setAction([&] {
    const int before = searches;
    // Leaving the field runs its check, which may search, and a refused leave stops here. When
    // nothing was searched, for instance because the text was already searched, the click searches
    // again for the next match.
    if (field.editing() && !field.leave()) return;
    if (searches == before) search();
  });
  d.initialFocus(&browse);
  d.onInit([] { TSOUND(kReportListCue); });
  d.exec();
  return chosen;
}

bool reportForm(const PreparedReport& r, int level) {
  // form is 1 to 7 and picks kForms[form - 1]; form 1 is the narrow layout, with nearer columns
  // and smaller buttons.
  const FormSize& f = kForms[r.tables.form - 1];
  const bool narrow = r.tables.form == 1;
  ui::Dialog d(th(kReportFormTitle), f.width, f.height);
  bool confirmed = false;
  int row = 10;
  // Each range takes one row, 15 below the last, starting at row 10. For example, the third range
  // sits at row 40, with its from-entry at column 60 and its to-entry at 120 (35 and 90 on form
  // 1).
  for (const ReportRange& range : r.tables.ranges) {
    d.label(row, 20, th(range.label), 0, 12);
    for (const char* var : {range.fromVar, range.toVar}) {
      const int col = var == range.fromVar ? (narrow ? 35 : 60) : (narrow ? 90 : 120);
      const int width = narrow ? 50 : 58;
      switch (range.kind) {
        case RangeKind::Code: {
          ui::Entry& e = d.entry(row, col, width, 12, var, "@!");
          const int table = range.codeTable;
          // table and var are copied because the check runs after this loop's locals are gone; the
          // value is checked with POPCODE against the range's code table.
          e.valid([&e, table, var] {
            return guardedCheck([&] { return POPCODE(kLookupMode, table, vars().text(var), &e, var, "detail"); },
                                false);
          });
          break;
        }
        case RangeKind::Number: d.entry(row, col, width, 12, var, "@9"); break;
        case RangeKind::Date: d.entry(row, col, width, 12, var); break;
      }
    }
    row += 15;
  }
  auto& bar = d.progress(f.progressRow, 20, narrow ? 120 : 158, 10).name(kReportProgressName);
  bar.setRange(0, 100);
  bar.setValue(0);
  const int bw = narrow ? 35 : 40, bh = narrow ? 12 : 14;
  const int cols[3] = {20, narrow ? 60 : 80, narrow ? 100 : 140};
  d.button(f.buttonRow, cols[0], bw, bh, th("การ&พิมพ์"), [] { ui::printerSetup(); });
  d.button(f.buttonRow, cols[1], bw, bh, th("&ตกลง"), [&] {
     // csv is declared outside the guarded block so it outlives preview, which holds a pointer to
     // it from hooks.ready.
     std::optional<ReportCsv> csv;
     guardedAction([&] {
       ReportPreviewOutput preview(level, nullptr);
       // The preview is made even when another output is installed, because the progress hook
       // calls its keepResponsive. Only with no output installed does the report go to it and can
       // closing it stop the report.
       const bool previewed = !reportOutput();
       DocumentOutput& out = previewed ? preview : *reportOutput();
       ReportHooks hooks;
       hooks.progress = [&bar, &preview](int p) {
         bar.setValue(p);
         bar.repaint();
         preview.keepResponsive();
       };
       if (previewed) hooks.stop = [&preview] { return preview.closed(); };
       // A computed report's "detail" exists only once REPCREA built it.
       hooks.ready = [&] {
         // Below level 2 no CSV is built, so detailDone does nothing and the preview has no rows
         // to save.
         if (level < 2) return;
         std::vector<std::string> names;
         for (int n : r.tables.codeTables) names.push_back(codeAlias(n));
         csv.emplace(*areas().find("detail"), names);
         preview.setCsv(&*csv);
       };
       hooks.detailDone = [&csv] {
         if (csv) csv->row();
       };
       REPCREA(r, out, hooks);
     });
     confirmed = true;
     d.end(1);
   }).makeDefault();
  d.button(f.buttonRow, cols[2], bw, bh, th("&ยกเลิก"), [&d] { d.end(0); });
  d.exec();
  return confirmed;
}

void REPORT(int level) {
  std::vector<std::string> own = {"CEJECT", "CREPCODE", "CREPNAME"};
  own.insert(own.end(), std::begin(kRangeVars), std::end(kRangeVars));
  ScopedVars scope(own);
  areas().closeAll();
  const TableDef& list = codeTable(12);
  if (!OPEN(vars().text(list.folderVar), list.file, "CODE", false, list.display, list.file, kListAlias)) {
    areas().closeAll();
    return;
  }
  guardedAction([] { areas().cur().goTop(); });
  if (!REPSELECT()) {
    areas().closeAll();
    return;
  }
  std::string code, name;
  // Code and name are read while RepList is still open and positioned by REPSELECT; it is closed
  // right after.
  guardedAction([&] {
    WorkArea& a = *areas().find(kListAlias);
    code = trim(a.field("CODE").text());
    name = trim(a.field("NAME").text());
  });
  vars().set("CEJECT", std::string("N"));
  areas().close(kListAlias);
  std::optional<PreparedReport> r;
  // A failure in prepareReport leaves r empty, and the command only closes its areas. The form
  // appears only when the report's tables opened, with default ranges from the station's date.
  guardedAction([&] { r = prepareReport(code, name); });
  if (r) {
    bool opened = false;
    guardedAction([&] {
      opened = openReportTables(*r);
      if (opened) setDefaultRanges(r->tables, stationToday());
    });
    if (opened) reportForm(*r, level);
  }
  areas().closeAll();
}

}  // namespace wb
