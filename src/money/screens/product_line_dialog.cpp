/*
 * Edits one product line of the production document in a small modal dialog whose entries are
 * bound to the CD* variables. SK1DTEDIT loads those variables from the current line, or from an
 * empty line when adding. It runs the dialog, reads the variables back trimmed and upper-cased,
 * and passes the line to addProductLine or editProductLine under the error handler. Code entries
 * are checked by POPCODE against code tables 3, 5 and 6 when left. The product's name is shown in
 * a disabled entry.
 */
#include "product_line_dialog.h"

#include "codes/screens/code_browser.h"
#include "ledger/balance_rows.h"
#include "money/production.h"
#include "shell/core/screen_guard.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/entry.h"

namespace wb {

namespace {

constexpr const char* kNameVar = "CDNAME";

// The product's name as the code table has it ("" for an unknown code).
void showProductName() {
  // The Product area is selected only for the seek, and the previous current area is restored. A
  // missing or unused area leaves the name empty.
  std::string name;
  if (WorkArea* p = areas().find("Product"); p && p->used()) {
    const int before = areas().current();
    areas().select(p->number());
    if (seekCode(*p, upper(vars().text("CDCODE")))) name = p->field("NAME").text();
    areas().select(before);
  }
  vars().set(kNameVar, Value(name));
}

void setEditor(const ProductLine& v) {
  VarStore& s = vars();
  s.set("CDCODE", Value(v.code));
  s.set("CDWHOUSE", Value(v.whouse));
  s.set("CDUNIT", Value(v.unit));
  s.set("CDQTY", Value(v.qty));
  showProductName();
}

ProductLine fromEditor() {
  const VarStore& s = vars();
  // Codes are right-trimmed and upper-cased, so "w01  " is stored as "W01"; the quantity is read
  // as a number.
  return {upper(trimRight(s.text("CDCODE"))), upper(trimRight(s.text("CDWHOUSE"))), upper(trimRight(s.text("CDUNIT"))),
          s.number("CDQTY")};
}

// A code entry checked against code table `table` when left.
ui::Entry& codeEntry(ui::Dialog& d, int row, const char* var, int table, const std::function<void()>& after) {
  ui::Entry& e = d.entry(row, 60, 100, 12, var, "@!");
  e.valid([&d, &e, var, table, after] {
    // No check runs while the dialog is ending, so closing never opens the picker.
    if (d.ending()) return true;
    const bool ok =
        guardedCheck([&] { return POPCODE(kLookupMode, table, vars().text(var), &e, var, "Detail"); }, false);
    // `after` runs only for an accepted code; a refused code keeps the focus in the entry.
    if (ok && after) after();
    return ok;
  });
  return e;
}

// One pass of the dialog; true when accepted.
bool runEditor(bool add) {
  ui::Dialog d(th(add ? kTitleAddLine : kTitleEditLine), 340, 230);
  bool accepted = false;
  d.label(10, 10, th("รหัสสินค้า"));
  d.label(25, 10, th("ชื่อสินค้า"));
  ui::Entry& name = d.entry(25, 60, 100, 12, kNameVar, "");
  name.keepColoursWhenDisabled().setEnabled(false);
  // Table 3 holds the products; once the code is accepted, the name is looked up again and the
  // disabled entry redrawn.
  ui::Entry& code = codeEntry(d, 10, "CDCODE", 3, [&name] {
    showProductName();
    name.refresh();
  });
  d.label(40, 10, th("คลังสินค้า"));
  codeEntry(d, 40, "CDWHOUSE", 5, {});
  d.label(55, 10, th("หน่วยนับ"));
  codeEntry(d, 55, "CDUNIT", 6, {});
  d.label(70, 10, th("จำนวน"));
  d.entry(70, 60, 100, 12, "CDQTY", "999,999,999.999").rightAligned();
  d.button(90, 45, 30, 12, th("&บันทึก"), [&] {
    accepted = true;
    d.end(1);
  });
  // Closing without accepting runs no field check: the button never takes
  // the focus from the field being edited (Escape does the same).
  d.button(90, 95, 30, 12, th("&ยกเลิก"), [&] { d.end(0); }).setFocusPolicy(Qt::NoFocus);
  d.initialFocus(&code);
  d.exec();
  return accepted;
}

}  // namespace

bool SK1DTEDIT(bool add) {
  bool wrote = false;
  // Adding loops until the dialog is cancelled or gives an incomplete line; editing leaves after
  // one pass.
  for (;;) {
    ProductLine seen;
    if (!add) {
      // Before each edit, the current line must be editable; if not, nothing opens.
      if (!guardedCheck([] { return productLineEditable(); }, false)) return wrote;
      seen = currentProductLine();
    }
    setEditor(seen);
    if (!runEditor(add)) break;
    const ProductLine v = fromEditor();
    // An incomplete line ends the loop without writing anything.
    if (!productLineComplete(v)) break;
    bool ok = false;
    guardedAction([&] { ok = add ? addProductLine(v) : editProductLine(seen, v); });
    // Once any pass has written, the result stays true.
    wrote = wrote || ok;
    if (!add) break;
  }
  return wrote;
}

}  // namespace wb
