/*
 * Implements the settlement-line editor and the open-weighing selection list. The editor copies a
 * line into the CD* variables, runs a dialog bound to them, reads them back and hands them to
 * addLine or editLine. When the type field is left empty, its check opens the selection list. The
 * selection list opens a selection table and lets the operator mark rows through MNFILLCHK modes.
 * It applies the marks only on OK and closes the table afterwards in every case.
 */
#include "line_dialogs.h"

#include "ledger/kind_codes.h"
#include "ledger/record_guard.h"
#include "money/line_selection.h"
#include "money/money_document.h"
#include "money/money_kinds.h"
#include "money/money_lines.h"
#include "shell/browse/work_area_browse.h"
#include "shell/core/screen_guard.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "ui/browse.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/entry.h"

namespace wb {

namespace {

const QColor kGrey(192, 192, 192);

// The selection's rows: red while not selected, black once selected.
class SelectionRows : public WorkAreaBrowse {
 public:
  using WorkAreaBrowse::WorkAreaBrowse;
  ui::RowColours rowColours(int row) override {
    ui::RowColours c = WorkAreaBrowse::rowColours(row);
    // A row counts as selected when its first cell reads "/".
    const bool selected = cellText(row, ui::BrowseColumn{}, 0) == "/";
    c.text = selected ? QColor(0, 0, 0) : QColor(255, 0, 0);
    return c;
  }
};

void setEditor(const LineValues& v) {
  VarStore& s = vars();
  s.set("CDTYPE", Value(v.type));
  s.set("CDTICKET", Value(v.ticket));
  s.set("CDDATE", Value::date(v.date));
  s.set("CDTIME", Value(v.time));
  s.set("CDAMOUNT", Value(v.amount));
}

LineValues fromEditor() {
  const VarStore& s = vars();
  LineValues v;
  // The type is upper-cased and right-trimmed, and the ticket and time are right-trimmed before
  // the line is checked.
  v.type = upper(trimRight(s.text("CDTYPE")));
  v.ticket = trimRight(s.text("CDTICKET"));
  v.date = s.get("CDDATE").dateValue();
  v.time = trimRight(s.text("CDTIME"));
  v.amount = s.number("CDAMOUNT");
  return v;
}

// One pass of the dialog; true when accepted.
bool runEditor(int kind, bool add) {
  ui::Dialog d(th(add ? "  เพิ่มรายการใหม่" : "  แก้ไขรายการเดิม"), 340, 200);
  bool accepted = false;
  d.label(10, 10, th("ประเภท"));
  ui::Entry& type = d.entry(10, 60, 100, 12, "CDTYPE", "@!");
  // An empty type opens the selection list, whose result is always false, so the field fails its
  // check and keeps the focus. Otherwise the upper-cased type must be one the kind accepts.
  type.valid([kind] {
    if (trim(vars().text("CDTYPE")).empty()) return MNDTFILL(kind);
    return lineTypeAccepted(kind, upper(vars().text("CDTYPE")));
  });
  d.label(25, 10, th("เลขเอกสาร"));
  d.entry(25, 60, 100, 12, "CDTICKET", "@!");
  d.label(40, 10, th("วันที่"));
  d.entry(40, 60, 68, 12, "CDDATE");
  d.entry(40, 130, 30, 12, "CDTIME", "99:99");
  d.label(55, 10, th("จำนวนเงิน"));
  d.entry(55, 60, 100, 12, "CDAMOUNT", "999,999,999.99").rightAligned();
  d.button(75, 45, 30, 12, th("&บันทึก"), [&] {
    accepted = true;
    d.end(1);
  });
  // Closing without accepting runs no field check: the button never takes
  // the focus from the field being edited (Escape does the same).
  d.button(75, 95, 30, 12, th("&ยกเลิก"), [&] { d.end(0); }).setFocusPolicy(Qt::NoFocus);
  d.initialFocus(&type);
  d.exec();
  return accepted;
}

}  // namespace

bool MNDTEDIT(int kind, bool add) {
  WorkArea* doc = areas().find(kWdata);
  // No editor is shown unless wdata has a current, undeleted document.
  if (!doc || doc->eof() || doc->deleted()) return false;
  bool wrote = false;
  // When adding, the loop restarts with fresh default values after each line and stops once the
  // dialog is cancelled or returns an incomplete line. When editing it runs once.
  for (;;) {
    LineValues seen;
    if (add) {
      setEditor(newLineValues());
    } else {
      if (lineArea().eof()) {
        prompter().alert(th(kMsgNoLines), th(kTitleNoLines));
        return false;
      }
      lineArea().skip(0);
      // The line's values before the edit are kept and passed to editLine together with the new
      // ones.
      seen = currentLineValues();
      setEditor(seen);
    }
    if (!runEditor(kind, add)) break;
    const LineValues v = fromEditor();
    if (!lineComplete(v)) break;
    bool ok = false;
    guardedAction([&] { ok = add ? addLine(kind, v) : editLine(kind, seen, v); });
    // Once any pass has written a line the result stays true, even if a later pass fails.
    wrote = wrote || ok;
    if (!add) break;
  }
  return wrote;
}

bool MNDTFILL(int kind) {
  bool opened = false;
  guardedAction([&] { opened = openSelection(kind); });
  if (!opened) return false;
  {
    ui::Dialog d(th("  ข้อมูลการชั่งรับ/ส่งสินค้า"), 608, 480);
    const std::vector<ui::BrowseColumn> columns = {
        {th("เลือก"), "Check", 40},
        {th("ประเภท"), "Type", 80},
        {th(" เลขที่"), "Ticket", 80},
        {th("   วันที่ "), "DTOC(Date)", 80},
        {th("   เวลา"), "Time", 40},
        {th("ยอดเต็ม  "), "TRANSFORM(Total,'999,999,999.99')", 80, Qt::AlignRight},
        {th("ยอดลงบัญชี"), "TRANSFORM(DrCr,'999,999,999.99')", 80, Qt::AlignRight},
        {th("ยอดค้าง  "), "TRANSFORM(Amount,'999,999,999.99')", 80, Qt::AlignRight},
    };
    SelectionRows source(kSelectionAlias, columns, kGrey);
    ui::Browse& list = d.browse(2, 2, 300, 200, source, columns);
    // Each mark runs MNFILLCHK with a mode and then redraws the list. Activating a row uses mode
    // 1, and the five buttons use modes 2 to 6.
    auto mark = [&](int mode) {
      guardedAction([&] { MNFILLCHK(mode); });
      list.refresh();
    };
    list.onActivate([&](int) { mark(1); });
    bool accepted = false;
    const struct {
      const char* caption;
      int col, mode;
    } buttons[] = {
        {"เลือก", 30, 2}, {"ไม่เลือก", 70, 3}, {"เลือกหมด", 110, 4}, {"ไม่เลือกหมด", 150, 5}, {"ตรงกันข้าม", 190, 6}};
    for (const auto& b : buttons) d.button(215, b.col, 30, 12, th(b.caption), [&mark, m = b.mode] { mark(m); });
    d.button(215, 230, 30, 12, th("ตกลง"), [&] {
      accepted = true;
      d.end(1);
    });
    d.initialFocus(&list);
    d.exec();
    // Marks are applied only when OK was pressed; any other close leaves them unapplied.
    if (accepted) guardedAction([&] { applySelection(kind); });
  }
  // Runs after the dialog is gone, whether or not the list was accepted.
  guardedAction([] { closeSelection(); });
  return false;
}

}  // namespace wb
