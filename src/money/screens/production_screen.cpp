/*
 * Builds the production document screen on the shared DocumentScreen. productionActions wires
 * show, edit, save, cancel, delete and print to the production logic. layOut places the number,
 * date, three remarks, line list, status texts and tools. SKPROC1 runs the screen between opening
 * and closing the production tables.
 */
#include "production_screen.h"

#include <string>

#include "document_screen.h"
#include "documents/proprn.h"
#include "ledger/record_delete.h"
#include "money/money_lines.h"
#include "money/production.h"
#include "product_line_dialog.h"
#include "shell/core/screen_guard.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"

namespace wb {

namespace {

const QColor kBrightGreen(0, 255, 0);
const QColor kBrightRed(255, 0, 0);

constexpr int kSearchList = 8;

// The line list's columns fit the list (256 wide, less its scroll bar), as
// the payments' do: the quantity is never out of sight.
std::vector<ui::BrowseColumn> lineColumns() {
  // The widths add up to 40+74+36+30+60 = 240 of the 256-wide list, leaving room for the scroll
  // bar.
  return {{th("  รหัสสินค้า"), "CODE", 40},
          {th("  รายการสินค้า"), "Product->NAME", 74},
          {th("  คลังสินค้า"), "WHOUSE", 36},
          {th("หน่วยนับ"), "UNIT", 30},
          {th("จำนวน  "), "TRANSFORM(QTY,'999,999,999.999')", 60, Qt::AlignRight}};
}

DocumentActions productionActions() {
  DocumentActions a;
  a.show = [](bool keepLine) { SKDISP1(keepLine); };
  a.edit = [](bool append) { return SKEDIT1(append); };
  a.save = [](std::string& focus) { return SKSAVE1(&focus); };
  a.cancel = [] { cancelProduction(); };
  a.remove = [] { PDELETE("STK01"); };
  a.print = [] { PROPRN("Stock1", true); };
  a.searchList = kSearchList;
  a.closeCancelsEdit = true;
  return a;
}

void layOut(DocumentScreen& doc) {
  RecordScreen& s = doc.screen();
  s.label(5, 10, th("เลขที่"));
  s.field(5, 70, "CTICKET", "@9", kNumberGroup);
  s.label(5, 130, th("วันที่"));
  s.field(5, 190, "CDATE", "", kHeaderGroup);
  for (int i = 0; i < 3; ++i) {
    // The captions are read from CREMNAME1-3 once, at layout, so later changes to those variables
    // leave the labels as they were.
    s.label(20 + 15 * i, 10, vars().text("CREMNAME" + std::to_string(i + 1)));
    ui::Entry& remark = s.field(20 + 15 * i, 70, ("CREMARK" + std::to_string(i + 1)).c_str(), "", kHeaderGroup, 178);
    if (i == 0) {
      // The first remark is the document's description: the focus stays
      // until it is given.
      remark.valid([&s] { return s.closing() || !s.stepOpen() || !trim(vars().text("CREMARK1")).empty(); });
      doc.newDocumentFocus(&remark);
    }
  }
  doc.lines(65, 2, 256, 100, "Detail", lineColumns(), 175,
            {[] { SK1DTEDIT(true); }, [] { SK1DTEDIT(false); }, [] { guardedAction([] { MNDTDELE("STK_1"); }); }});
  doc.lineList()->name(kProductLinesName);
  s.statusText(175, 135, 48, "CSTATUS", kBrightRed);
  s.statusText(175, 195, 48, "CPOSITION", kBrightGreen);
  doc.tools(195);
}

}  // namespace

void SKPROC1(int level) {
  // When opening fails, no screen is built and the close function is not called.
  runWithTables([&] { return openProductionScreen(level); },
                [&] {
                  DocumentScreen doc(kTitleProduction, 520, 440, level, productionActions());
                  layOut(doc);
                  doc.run();
                },
                [] { closeProductionScreen(); });
}

}  // namespace wb
