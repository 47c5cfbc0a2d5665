/*
 * Lists the rows of one of four balance tables in a browse and edits one row at a time in a modal
 * dialog. editBalances opens the tables with openBalanceScreen, shows the list with buttons
 * enabled by trust level, and closes all areas at the end. balanceEditor runs one BalanceEdit
 * under ScopedVars over balanceBuffers(n), shows BalanceEditorDialog and then puts the list back
 * in place. The dialog checks each code field as it is left, and its save loops on the outcome
 * BalanceEdit::save reports.
 */
#include "balance_lists.h"

#include <map>
#include <stdexcept>

#include "codes/screens/code_browser.h"
#include "money/balance_editors.h"
#include "records/screens/record_screen.h"
#include "shell/browse/browse_helpers.h"
#include "shell/browse/browse_style.h"
#include "shell/browse/work_area_browse.h"
#include "shell/core/scoped_vars.h"
#include "shell/core/screen_guard.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "ui/browse.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/entry.h"

namespace wb {

namespace {

// Grey list pane; the focused row is drawn green.
const QColor kPane(192, 192, 192);
const QColor kFocusedRow(0, 255, 0);

std::vector<ui::BrowseColumn> columnsOf(const BalanceScreen& s) {
  std::vector<ui::BrowseColumn> c;
  for (const BalanceColumn& col : s.columns)
    c.push_back({th(col.heading), col.expression, col.width, col.right ? Qt::AlignRight : Qt::AlignLeft});
  return c;
}

// One editor's dialog over its edit; run() answers whether it saved.
class BalanceEditorDialog {
 public:
  BalanceEditorDialog(int n, BalanceEdit& edit)
      : s_(balanceScreen(n)), edit_(edit), d_(th(edit.adding() ? s_.addTitle : s_.editTitle), 340, s_.editorHeight) {}

  bool run() {
    // Closing the window sets leaving_ and allows the close, so no field check runs on the way
    // out.
    d_.canClose([this] { return leaving_ = true; });
    for (const BalanceEditorRow& r : s_.rows) {
      d_.label(r.row, 10, th(r.label));
      // A row with no field shows the name beside a code, read-only but in its normal colours.
      if (!r.field) {
        ui::Entry& name = d_.entry(r.row, 60, 100, 12, balanceNameBuffer(r.nameOf));
        name.enable(false);
        name.keepColoursWhenDisabled();
        continue;
      }
      ui::Entry& e = d_.entry(r.row, 60, 100, 12, balanceBuffer(r.field), r.picture);
      entries_[r.field] = &e;
      const std::string field = r.field;
      // The check on leaving a field is skipped once the dialog is closing.
      e.valid([this, field] { return leaving_ || leaveField(field); });
    }
    d_.button(s_.buttonRow, 45, 30, s_.buttonHeight, th("&บันทึก"), [this] { save(); });
    // Cancelling runs no field check: the button never takes the focus.
    d_.button(s_.buttonRow, 95, 30, s_.buttonHeight, th("&ยกเลิก"), [this] {
        leaving_ = true;
        d_.end(0);
      }).setFocusPolicy(Qt::NoFocus);
    d_.exec();
    return saved_;
  }

 private:
  const BalanceEditorRow& rowOf(const std::string& field) const {
    for (const BalanceEditorRow& r : s_.rows)
      if (r.field && field == r.field) return r;
    // A field name that no row has throws out_of_range.
    throw std::out_of_range(field);
  }

  // The look-up of a code field; the name beside it follows.
  bool lookUp(const std::string& field) {
    const BalanceEditorRow& r = rowOf(field);
    const std::string var = balanceBuffer(field);
    // An empty code passes here: the save refuses it with its message. A
    // stock row may have no warehouse at all.
    const bool optional = field == "CODE" || (s_.number == 1 && field == "WHOUSE");
    if (!(optional && trim(vars().text(var)).empty())) {
      const bool found = guardedCheck(
          [&] {
            return POPCODE(kLookupMode, r.lookupTable, vars().text(var), entries_.at(field), var, kStatusAlias, false);
          },
          false);
      if (!found) return false;
    }
    guardedAction([&] { edit_.showName(field); });
    d_.refresh();
    return true;
  }

  // What leaving a field checks: its code, then the key it completes.
  bool leaveField(const std::string& field) {
    const BalanceEditorRow& r = rowOf(field);
    if (r.lookupTable && !lookUp(field)) return false;
    // The key ends at WHOUSE on screen 1 (code and warehouse) and at CODE on the others; keyFree
    // is checked only when that field is left.
    const bool keyEnd = s_.number == 1 ? field == "WHOUSE" : field == "CODE";
    if (!keyEnd) return true;
    return guardedCheck([&] { return edit_.keyFree(); }, false);
  }

  void focus(const std::string& field) { entries_.at(field)->setFocus(Qt::OtherFocusReason); }

  void save() {
    for (;;) {
      BalanceEdit::Outcome out = BalanceEdit::Outcome::ChangedElsewhere;
      // A failure inside save ends the dialog as unsaved.
      if (!guardedCheck(
              [&] {
                out = edit_.save();
                return true;
              },
              false)) {
        leaving_ = true;
        d_.end(0);
        return;
      }
      switch (out) {
        case BalanceEdit::Outcome::Saved:
          // Saved sets leaving_ too, so ending the dialog triggers no further field checks.
          saved_ = leaving_ = true;
          d_.end(1);
          return;
        case BalanceEdit::Outcome::ChangedElsewhere:
          leaving_ = true;
          d_.end(0);
          return;
        case BalanceEdit::Outcome::Incomplete:
        // An incomplete or duplicate key sends the focus back to CODE and keeps the dialog open.
        case BalanceEdit::Outcome::Duplicate: focus("CODE"); return;
        case BalanceEdit::Outcome::UnknownCode: {
          // A code field never entered is checked as leaving it would.
          const std::string field = edit_.unknownField();
          // After a code is chosen the loop saves again; a failed look-up keeps the focus on that
          // field.
          if (!lookUp(field)) {
            focus(field);
            return;
          }
          break;  // chosen: save again
        }
      }
    }
  }

  const BalanceScreen& s_;
  BalanceEdit& edit_;
  ui::Dialog d_;
  std::map<std::string, ui::Entry*> entries_;
  // Set by every path that ends or closes the dialog.
  bool leaving_ = false;  // closing: no field rule runs any more
  bool saved_ = false;
};

}  // namespace

void balanceEditor(int n, ui::Browse& list, bool add) {
  ScopedVars own(balanceBuffers(n));
  BalanceEdit edit;
  // An edit that cannot begin only refreshes the list.
  if (!guardedCheck([&] { return edit.begin(n, add); }, false)) {
    list.refresh();
    return;
  }
  const bool saved = BalanceEditorDialog(n, edit).run();
  guardedAction([&] {
    if (saved && add) {
      // An addition that was saved re-positions the list; otherwise the row the edit began on is
      // restored before the refresh.
      BROWADJ(list, "''", Value(""));  // every record matches: as many rows above as fit
    } else {
      edit.returnToStart();
      list.refresh();
    }
  });
}

void editBalances(int n, int level) {
  const BalanceScreen& s = balanceScreen(n);
  const std::vector<ui::BrowseColumn> columns = columnsOf(s);
  runWithTables(
      [n] { return openBalanceScreen(n); },
      [&] {
        WorkAreaBrowse rows(kStatusAlias, columns, kPane);
        ui::Dialog d(th(s.listTitle), 608, 480);
        ui::Browse& list = d.browse(2, 2, 300, 200, rows, columns).name(kBalanceListName);
        styleListBrowse(list, kPane, kFocusedRow);
        list.onActivate([&, n, level](int) {
          // Activating a row edits it only at a level allowed to edit; the buttons are enabled by
          // their own level checks.
          if (mayEditBalances(level)) balanceEditor(n, list, false);
        });
        d.button(215, 30, 30, 12, th("เ&พิ่ม"), [&, n] { balanceEditor(n, list, true); }).enable(mayAddBalances(level));
        d.button(215, 70, 30, 12, th("แ&ก้ไข"), [&, n] {
           balanceEditor(n, list, false);
         }).enable(mayEditBalances(level));
        d.button(215, 110, 30, 12, th("&ลบ"), [&] { CDELETE(list); }).enable(mayMarkBalances(level));
        d.button(215, 150, 30, 12, th("&บนสุด"), [&] { CGOTOP(list, 0); });
        d.button(215, 190, 30, 12, th("ล่าง&สุด"), [&] { CGOTOP(list, 1); });
        d.button(215, 230, 30, 12, th("&ออก"), [&] { d.end(0); });
        d.initialFocus(&list);
        d.exec();
      },
      [] { areas().closeAll(); });
}

// Each entry point fixes the balance screen number, 1 to 4.
void EDITPROC1(int level) { editBalances(1, level); }
void EDITPROC2(int level) { editBalances(2, level); }
void EDITPROC3(int level) { editBalances(3, level); }
void EDITPROC4(int level) { editBalances(4, level); }

void STATEDIT1(ui::Browse& list, bool add) { balanceEditor(1, list, add); }
void STATEDIT2(ui::Browse& list, bool add) { balanceEditor(2, list, add); }
void STATEDIT3(ui::Browse& list, bool add) { balanceEditor(3, list, add); }
void STATEDIT4(ui::Browse& list, bool add) { balanceEditor(4, list, add); }

}  // namespace wb
