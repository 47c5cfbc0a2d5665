/*
 * Runs the code-table browse dialog that maintenance and lookup share. popCode opens the table,
 * and the unit table for products, then tries the caller's code as an exact match. Otherwise it
 * runs a CodePicker: a dialog with filter and search entries, the browse and buttons, whose
 * handlers call the CGOTOP, CFILTER, CSEARCH, CSELECT, CDELETE and CEDIT actions. Each action that
 * reads records first makes the table's area current. Afterwards lookup writes the chosen code
 * into the caller's variable, while maintenance closes all areas.
 */
#include "code_browser.h"

#include <QApplication>
#include <QKeyEvent>

#include "code_editors.h"
#include "codes/code_records.h"
#include "codes/code_rules.h"
#include "codes/code_tables.h"
#include "codes/code_usage.h"
#include "shell/browse/browse_style.h"
#include "shell/browse/work_area_browse.h"
#include "shell/core/scoped_vars.h"
#include "shell/core/screen_guard.h"
#include "storage/catalog/opening.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/picture/picture.h"
#include "storage/table/work_areas.h"
#include "ui/browse.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/entry.h"

namespace wb {

namespace {

// Width that both entry variables are padded to; CFILTER pads the applied filter to it too, so the
// two compare equal.
constexpr std::size_t kFilterWidth = 20;
const QColor kRowBackground(192, 192, 192);
const QColor kSelectedBackground(0, 255, 0);

void styleBrowse(ui::Browse& b) { styleListBrowse(b, kRowBackground, kSelectedBackground); }

// Only the running-number table has a third heading, and it gets a right-aligned CSNO column.
std::vector<ui::BrowseColumn> columnsOf(int tableNo) {
  const CodeTableInfo& info = codeTableInfo(tableNo);
  if (info.thirdHeading)
    return {{th(info.codeHeading), "CODE", 50},
            {th(info.nameHeading), "NAME", 150},
            {th(info.thirdHeading), "STR(CSNO)", 60, Qt::AlignRight}};
  return {{th(info.codeHeading), "CODE", 60}, {th(info.nameHeading), "NAME", 226}};
}

std::string recordCountText() {
  WorkArea& a = areas().cur();
  const double n = a.used() ? static_cast<double>(a.recordCount()) : 0.0;
  return "Record = " + trim(formatPicture(Value(n), "999,999,999,999"));
}

// The Enter key, wherever the focus is in the dialog.
class EnterKeys : public QObject {
 public:
  explicit EnterKeys(std::function<bool()> onEnter) : onEnter_(std::move(onEnter)) {}

 protected:
  // Events other than key presses get the default handling; keys other than Enter and Return are
  // never consumed.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return QObject::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
    return onEnter_();
  }

 private:
  std::function<bool()> onEnter_;
};

// Assigns a code to the caller's variable. A caller whose field is wider
// than CODE keeps its width.
void assignCode(const std::string& variableName, const std::string& code) {
  if (variableName.empty()) return;
  const Value old = vars().get(variableName);
  std::string value = code;
  // Example: an old value "AB   " of five characters with the code "X1" gives "X1   "; a shorter
  // or non-text old value leaves the code as it is.
  if (old.isText() && old.text().size() > value.size()) value = padRight(value, old.text().size());
  vars().set(variableName, value);
}

std::string currentCode() {
  WorkArea& a = areas().cur();
  const int f = a.fieldIndex("CODE");
  return f < 0 ? std::string() : std::string(a.fieldBytes(f));
}

void selectReturnArea(const std::string& returnArea) {
  if (!returnArea.empty() && areas().find(returnArea)) areas().select(returnArea);
}

}  // namespace

// State of one browse dialog; its pointers are valid only while run's dialog exists, and the
// actions test them before refreshing.
class CodePicker {
 public:
  CodePicker(int mode, int tableNo, bool maintenance, int level)
      : mode(mode),
        tableNo(tableNo),
        maintenance(maintenance),
        level(level),
        source(codeTableDef(tableNo).alias, columnsOf(tableNo), kRowBackground) {}

  void run(const std::string& initialFilter);

  // Makes the table's area current (the picker's actions work on it).
  bool select() const { return source.select(); }
  // Leaves the entry the focus is in when it holds an edit, as the mouse
  // leaving it would: its value is taken and its rule runs.
  bool leaveFocusedEntry() {
    auto* e = dynamic_cast<ui::Entry*>(QApplication::focusWidget());
    // Focus outside this dialog, on a non-entry or on an unedited entry counts as left; otherwise
    // the entry's rule decides.
    if (!e || e->window() != dialog || !e->edited()) return true;
    return e->leave();
  }
  void finish(bool accept) {
    // closing is set first so the field rules that run as the dialog ends pass at once.
    closing = true;
    accepted = accept;
    dialog->end(accept ? 1 : 0);
  }
  void updateCount() {
    count->caption(recordCountText());
    count->adjustSize();
  }
  // The editor runs with the Enter key of this dialog switched off.
  template <class F>
  void withoutEnter(F&& fn) {
    // The earlier state is put back rather than forced to true, so nested calls keep the key off
    // until the outermost one returns.
    const bool was = enterActive;
    enterActive = false;
    fn();
    enterActive = was;
  }

  const int mode;
  const int tableNo;
  const bool maintenance;
  const int level;
  WorkAreaBrowse source;
  bool accepted = false;
  bool enterActive = true;
  bool closing = false;  // no field rule runs while the dialog closes
  int searches = 0;
  std::string appliedFilter;  // the filter text the browse was last positioned by
  std::string searchedText;   // the search text last searched for
  ui::Dialog* dialog = nullptr;
  ui::Browse* browse = nullptr;
  ui::Entry* filterEntry = nullptr;
  ui::Entry* searchEntry = nullptr;
  ui::Label* count = nullptr;
};

void CodePicker::run(const std::string& initialFilter) {
  // The two entry variables exist only for this run, and the blank search counts as already
  // searched.
  ScopedVars own({kVarCodeFilter, kVarCodeSearch});
  vars().set(kVarCodeFilter, padRight(initialFilter, kFilterWidth));
  vars().set(kVarCodeSearch, std::string(kFilterWidth, ' '));
  searchedText = vars().text(kVarCodeSearch);
  const std::string alias = codeTableDef(tableNo).alias;

  ui::Dialog d(th(codeTableInfo(tableNo).title), 606, 490);
  dialog = &d;
  d.canClose([this] { return closing = true; });

  d.label(5, 15, th(" รหัส"), 30, 12);
  // Leaving a field positions again only when its text changed: leaving it
  // unchanged must not move the browse away from what the operator chose.
  filterEntry = &d.entry(5, 40, 80, 12, kVarCodeFilter, "@!").valid([this, alias] {
    if (closing || vars().text(kVarCodeFilter) == appliedFilter) return true;
    return CFILTER(*this, vars().text(kVarCodeFilter), alias);
  });
  d.label(5, 125, th("ระบุ"), 30, 12);
  searchEntry = &d.entry(5, 150, 90, 12, kVarCodeSearch, "@!").valid([this, alias] {
    // Leaving the search field unchanged does not search again; the find button still searches for
    // the next match.
    if (closing || vars().text(kVarCodeSearch) == searchedText) return true;
    return CSEARCH(*this, vars().text(kVarCodeFilter), vars().text(kVarCodeSearch), alias);
  });
  // The button does not take the focus, so a search typed and then clicked
  // runs once: leaving the search field already searched.
  auto& find = d.button(5, 250, 35, 12, th("&ค้นหา"), [this, alias] {
    const int before = searches;
    // Example: text is typed in the search field and the button clicked. Leaving the field runs
    // CSEARCH, searches goes from 0 to 1, and the button does not search a second time.
    if (!leaveFocusedEntry() || searches != before) return;
    CSEARCH(*this, vars().text(kVarCodeFilter), vars().text(kVarCodeSearch), alias);
  });
  find.setFocusPolicy(Qt::NoFocus);

  browse = &d.browse(20, 2, 300, 200, source, columnsOf(tableNo)).name(kBrowseName);
  styleBrowse(*browse);
  browse->onActivate([this](int) { CSELECT(*this, tableNo, mode, 1); });

  d.button(225, 10, 30, 12, th("&ตกลง"), [this] { finish(true); });
  d.button(225, 45, 30, 12, th("เ&พิ่ม"), [this] {
     withoutEnter([this] { CEDIT(*browse, true, tableNo); });
     guardedAction([this] { updateCount(); });
   }).enable(mayAddCodes(level, maintenance));
  d.button(225, 80, 30, 12, th("แ&ก้ไข"), [this] {
     withoutEnter([this] { CEDIT(*browse, false, tableNo); });
   }).enable(mayEditCodes(level, maintenance));
  d.button(225, 115, 30, 12, th("&ลบ"), [this] {
     CDELETE(*browse, tableNo);
   }).enable(mayDeleteCodes(level, maintenance));
  d.button(225, 150, 30, 12, th("&บนสุด"), [this] { CGOTOP(*browse, 0); });
  d.button(225, 185, 30, 12, th("ล่าง&สุด"), [this] { CGOTOP(*browse, 1); });
  count = &d.label(225, 230, recordCountText()).name(kRecordCountName);

  EnterKeys enter([this] {
    if (!enterActive) return false;
    // The focused entry is left first so its rule runs, and Enter is consumed even when that rule
    // refuses.
    if (leaveFocusedEntry()) CSELECT(*this, tableNo, mode, 0);
    return true;
  });
  d.onInit([this, &d, &enter, alias] {
    d.installEventFilter(&enter);
    // The filter goes on the dialog and on every child that exists at init, so Enter is caught
    // wherever the focus is.
    for (QWidget* w : d.findChildren<QWidget*>()) w->installEventFilter(&enter);
    // The first positioning runs once the controls exist, so CFILTER can refresh them.
    CFILTER(*this, vars().text(kVarCodeFilter), alias);
  });
  d.exec();
  // d is destroyed when run returns, so the pointers are cleared to keep later calls from using
  // freed controls.
  dialog = nullptr;
  browse = nullptr;
  filterEntry = searchEntry = nullptr;
  count = nullptr;
}

// ---- the actions ------------------------------------------------------------

void CGOTOP(ui::Browse& browse, int where) {
  guardedAction([&] {
    // When the browse reads a work area, that area is made current first, and the action stops if
    // it cannot be.
    if (auto* s = dynamic_cast<WorkAreaBrowse*>(&browse.source()); s && !s->select()) return;
    WorkArea& a = areas().cur();
    if (!a.used()) return;
    if (where == 0)
      a.goTop();
    else
      a.goBottom();
  });
  browse.refresh();
}

bool CFILTER(CodePicker& picker, const std::string& codeText, const std::string& /*alias*/) {
  guardedAction([&] {
    if (!picker.select()) return;
    // Example: "ab" is stored as "AB" plus 18 blanks and written back, while the seek uses the
    // text as given.
    picker.appliedFilter = padRight(upper(codeText), kFilterWidth);
    vars().set(kVarCodeFilter, picker.appliedFilter);
    if (picker.filterEntry) picker.filterEntry->refresh();
    seekCodePrefix(codeText);
  });
  if (picker.browse) picker.browse->refresh();
  return true;
}

bool CSEARCH(CodePicker& picker, const std::string& codeText, const std::string& searchText,
             const std::string& /*alias*/) {
  ++picker.searches;
  picker.searchedText = searchText;
  guardedAction([&] {
    if (picker.select()) searchNextCode(codeText, searchText);
  });
  if (picker.browse) picker.browse->refresh();
  return true;
}

void CSELECT(CodePicker& picker, int tableNo, int mode, int /*how*/) {
  // atEnd starts as true, so a failed select counts as no record and lookup does not accept.
  bool atEnd = true;
  bool marked = false;
  guardedAction([&] {
    if (!picker.select()) return;
    WorkArea& a = areas().cur();
    atEnd = a.eof();
    marked = !atEnd && a.deleted();
  });
  if (marked) {
    prompter().info(th(kMsgMarkedRecord), th(kTitleCodeTables));
    return;
  }
  if (mode == kMaintenanceMode) {
    // In maintenance, Enter and double-click open the editor on the current record, and only with
    // edit rights.
    if (mayEditCodes(picker.level, picker.maintenance) && picker.browse)
      picker.withoutEnter([&] { CEDIT(*picker.browse, false, tableNo); });
    return;
  }
  // Lookup accepts the current record; at end of file the dialog stays open.
  if (!atEnd) picker.finish(true);
}

void CDELETE(ui::Browse& browse, int tableNo) {
  guardedAction([&] {
    if (auto* s = dynamic_cast<WorkAreaBrowse*>(&browse.source()); s && !s->select()) return;
    WorkArea& a = areas().cur();
    // Use is checked only when marking a record of a known table; clearing a mark is never
    // checked.
    const bool inUse =
        tableNo > 0 && a.used() && !a.eof() && !a.deleted() && codeInUse(tableNo, a.field("CODE").text());
    toggleDeletionMark(inUse);
  });
  browse.refresh();
}

void CEDIT(ui::Browse& browse, bool adding, int tableNo) {
  bool refused = false;
  guardedAction([&] {
    if (auto* s = dynamic_cast<WorkAreaBrowse*>(&browse.source()); s && !s->select()) return;
    WorkArea& a = areas().cur();
    // Adding is never refused; editing needs an open table and a current unmarked record.
    refused = !adding && (!a.used() || a.eof() || a.deleted());
  });
  if (refused)
    prompter().info(th(kMsgCannotEdit), th(kTitleCannotEdit));
  else
    codeEditor(tableNo, browse, adding);
  browse.refresh();
}

// ---- POPCODE ----------------------------------------------------------------

namespace {

bool popCode(int level, int mode, int tableNo, const std::string& code, ui::Control* entryControl,
             const std::string& variableName, const std::string& returnArea, bool allowMaintenance) {
  const TableDef& def = codeTableDef(tableNo);
  const bool lookup = mode == kLookupMode;

  // Opening. In lookup mode the caller's tables stay open whatever
  // happens; only what this call opened is closed again on failure.
  std::vector<std::string> openedHere;
  bool ok = guardedCheck(
      [&] {
        // A table that is already open is only selected and is not listed in openedHere, so a
        // failure never closes it.
        if (areas().find(def.alias)) {
          areas().select(def.alias);
          return true;
        }
        // Products also need the unit table for the editor's unit lookups, and it is opened only
        // when not yet open.
        if (tableNo == 3 && !areas().find(codeTableDef(6).alias)) {
          if (!openCatalogTable(codeTableDef(6))) return false;
          openedHere.push_back(codeTableDef(6).alias);
        }
        if (!openCatalogTable(def)) return false;
        openedHere.push_back(def.alias);
        return true;
      },
      false);
  if (!ok) {
    if (!lookup) {
      // Maintenance keeps no caller tables, so a failed open closes every area.
      areas().closeAll();
      return false;
    }
    // Only what this call opened is closed, and then the caller's area is selected again.
    for (const std::string& a : openedHere) areas().close(a);
    selectReturnArea(returnArea);
    return false;
  }

  // Starts as no match; if lookupCode fails, ok is false and the dialog never opens.
  CodeLookup start{LookupStart::None, {}};
  ok = guardedCheck(
      [&] {
        start = lookupCode(code);
        return true;
      },
      false);
  // An exact match in lookup accepts at once, and the record's CODE is stored, not the typed text.
  if (ok && lookup && start.start == LookupStart::Exact) {
    assignCode(variableName, currentCode());
    if (entryControl) entryControl->refresh();
    selectReturnArea(returnArea);
    return true;
  }

  CodePicker picker(mode, tableNo, allowMaintenance, level);
  // Without a successful lookup, picker.accepted stays false and the call ends as a cancel.
  if (ok) picker.run(start.filter);

  if (!lookup) {
    areas().closeAll();
    return false;
  }
  // The table must be selectable again, because currentCode reads the current area.
  bool accepted = picker.accepted && picker.select();
  if (accepted)
    assignCode(variableName, currentCode());
  else if (!variableName.empty())
    vars().set(variableName, code);
  if (entryControl) entryControl->refresh();
  selectReturnArea(returnArea);
  return accepted;
}

}  // namespace

bool popCodeWithLevel(int level, int mode, int tableNo, const std::string& code, ui::Control* entryControl,
                      const std::string& variableName, const std::string& returnArea, bool allowMaintenance) {
  if (tableNo < 1 || tableNo > kCodeTableCount) return false;
  return popCode(level, mode, tableNo, code, entryControl, variableName, returnArea, allowMaintenance);
}

bool POPCODE(int mode, int tableNo, const std::string& code, ui::Control* entryControl, const std::string& variableName,
             const std::string& returnArea, bool allowMaintenance) {
  if (tableNo < 1 || tableNo > kCodeTableCount) return false;
  // The level is read at the table's rights position by codeTableLevel.
  return popCode(codeTableLevel(tableNo), mode, tableNo, code, entryControl, variableName, returnArea,
                 allowMaintenance);
}

}  // namespace wb
