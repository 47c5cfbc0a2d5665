/*
 * Builds the add and edit dialog of each code table from a fixed layout per table: code and name
 * at the top, table-specific rows below, and the buttons at the layout's button row. codeEditor
 * selects the table, marks the position and copies each field into a variable named C plus the
 * field name, keeping each field's definition. The dialog edits those variables under per-field
 * rules. When it closes, a save writes them through writeCodeRecord; otherwise the position is
 * restored. editorFields and editBuffer give names in one order, which the index pairing of
 * fields, buffers and fieldDefs depends on.
 */
#include "code_editors.h"

#include <algorithm>
#include <optional>

#include "code_browser.h"
#include "codes/code_records.h"
#include "codes/code_rules.h"
#include "codes/code_tables.h"
#include "shell/core/scoped_vars.h"
#include "shell/core/screen_guard.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/picture/picture.h"
#include "storage/table/work_areas.h"
#include "ui/browse.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/entry.h"
#include "users/rights.h"
#include "users/screens/password_dialog.h"
#include "users/screens/rights_dialogs.h"

namespace wb {

namespace {

// One row of an editor below the code and the name.
struct FieldRow {
  // row is the first coordinate of the label and the entry, col the second, and width the entry's
  // size.
  int row;
  const char* label;  // nullptr: the row continues the group above
  const char* field;
  const char* mask = "";
  int col = 70;
  int width = 120;
};

// codeWidth sizes the code entry, and buttonRow places the buttons below the last row.
struct EditorLayout {
  int height;
  const char* addTitle;
  const char* editTitle;
  const char* codeLabel;
  const char* nameLabel;
  int codeWidth;
  std::vector<FieldRow> rows;
  int buttonRow;
};

std::vector<FieldRow> partyRows() {
  return {{40, "&ที่อยู่", "ADDR1"},       {55, nullptr, "ADDR2"},    {70, nullptr, "ADDR3"},
          {85, "&หมายเหตุ", "REMARK1"}, {100, nullptr, "REMARK2"}, {115, nullptr, "REMARK3"}};
}

std::vector<FieldRow> gradeRows() {
  return {{40, "หัก&ราคา/ตัน", "PRICE", "99,999.999"},
          {55, "หัก&น้ำหนัก/ตัน", "WEIGHT", "99,999.99"},
          {70, "&หมายเหตุ", "REMARKS"}};
}

// Ordered by table number, so layout n is at index n-1; .at throws for a number outside the list.
const EditorLayout& layoutOf(int tableNo) {
  static const std::vector<EditorLayout> kLayouts = {
      {320, "  เพิ่มข้อมูลรหัสผู้ขาย", "  แก้ไขข้อมูลรหัสผู้ขายเดิม", "&รหัสผู้ขาย", "&ชื่อผู้ขาย", 120, partyRows(), 135},
      {320, "  เพิ่มข้อมูลรหัสลูกค้า", "  แก้ไขข้อมูลรหัสลูกค้าเดิม", "&รหัสลูกค้า", "&ชื่อลูกค้า", 120, partyRows(), 135},
      {260,
       "  เพิ่มข้อมูลรหัสสินค้า",
       "  แก้ไขข้อมูลรหัสสินค้าเดิม",
       "&รหัสสินค้า",
       "&ชื่อสินค้า",
       120,
       {{40, "ราคา", "PRICE1", "99,999.999", 70, 58},
        {40, nullptr, "UNIT1", "@!", 130, 58},
        {55, nullptr, "PRICE2", "99,999.999", 70, 58},
        {55, nullptr, "UNIT2", "@!", 130, 58},
        {70, nullptr, "PRICE3", "99,999.999", 70, 58},
        {70, nullptr, "UNIT3", "@!", 130, 58},
        {85, "&หมายเหตุ", "REMARKS"}},
       105},
      {140, "  เพิ่มข้อมูลรหัสพนักงานใหม่", "  แก้ไขข้อมูลรหัสพนักงานเดิม", "&รหัสพนักงาน", "&ชื่อพนักงาน", 120, {}, 45},
      {170,
       "  เพิ่มข้อมูลรหัสคลังสินค้า",
       "  แก้ไขข้อมูลรหัสคลังสินค้าเดิม",
       "&รหัสคลังสินค้า",
       "&ชื่อคลังสินค้า",
       120,
       {{40, "&หมายเหตุ", "REMARKS"}},
       60},
      {200,
       "  เพิ่มข้อมูลรหัสหน่วยนับ",
       "  แก้ไขข้อมูลรหัสหน่วยนับเดิม",
       "&รหัสหน่วยนับ",
       "&ชื่อหน่วยนับ",
       120,
       {{40, "&อัตราส่วน", "RATE"}, {55, "&หมายเหตุ", "REMARKS"}},
       75},
      {230,
       "  เพิ่มข้อมูลรหัสทะเบียนรถ",
       "  แก้ไขข้อมูลรหัสทะเบียนรถเดิม",
       "&รหัสทะเบียนรถ",
       "&ชื่อทะเบียนรถ",
       120,
       {{40, "&คนขับรถ", "DRIVER"}, {55, "&น้ำหนักรถ", "WEIGHT", "99,999"}, {70, "&หมายเหตุ", "REMARKS"}},
       90},
      {230, "  เพิ่มข้อมูลรหัสความชื้น", "  แก้ไขข้อมูลรหัสความชื้นเดิม", "&รหัสความชื้น", "ราย&ละเอียด", 120, gradeRows(), 90},
      {230, "  เพิ่มข้อมูลรหัสสิ่งเจือปน", "  แก้ไขข้อมูลรหัสสิ่งเจือปนเดิม", "&รหัสสิ่งเจือปน", "ราย&ละเอียด", 120, gradeRows(), 90},
      {230, "  เพิ่มข้อมูลรหัสคุณภาพ", "  แก้ไขข้อมูลรหัสคุณภาพเดิม", "&รหัสคุณภาพ", "ราย&ละเอียด", 120, gradeRows(), 90},
      {200,
       "  เพิ่มข้อมูลรหัสเลขลำดับ",
       "  แก้ไขข้อมูลรหัสเลขลำดับเดิม",
       "&รหัสเลขลำดับ",
       "ราย&ละเอียด",
       120,
       {{40, "เลข&ที่", "CSNO", "@9"}, {55, "&หมายเหตุ", "REMARKS"}},
       75},
      {140, "  เพิ่มข้อมูลรหัสรายงานใหม่", "  แก้ไขข้อมูลรหัสรายงานเดิม", "&รหัสรายงาน", "&ชื่อรายงาน", 60, {}, 45},
  };
  return kLayouts.at(static_cast<std::size_t>(tableNo - 1));
}

// Shows the current record with as many records above it as the browse
// has rows (BROWADJ with the empty value, which every key matches).
void showWithRowsAbove(ui::Browse& browse) {
  browse.refresh();
  const int row = browse.currentRowIndex();
  // Example: a current record on row 15 of a browse with 10 visible rows is placed at row 9; a row
  // of -1 leaves the browse as refreshed.
  if (row >= 0) browse.placeCurrentAt(std::min(row, browse.visibleRows() - 1));
}

// A number entry without a template would take more digits than the field
// holds; the field's own width is the limit.
bool fitsField(const DbfField& f, const Value& v) {
  if (!v.isNumber()) return true;
  // The number is formatted at the field's width and decimals, and a result containing '*' is
  // refused.
  return numberStr(v.number(), f.width, f.decimals).find('*') == std::string::npos;
}

// Matches UNIT1, UNIT2 and UNIT3 by their first four letters.
bool isUnitField(const char* field) { return std::string_view(field).substr(0, 4) == "UNIT"; }

}  // namespace

// Example: the field PRICE1 is edited in the variable CPRICE1.
std::string editBuffer(const std::string& field) { return "C" + field; }

// CODE and NAME come first, then the layout rows in order; fieldDefs and buffers follow the same
// order.
std::vector<std::string> editorFields(int tableNo) {
  std::vector<std::string> f = {"CODE", "NAME"};
  for (const FieldRow& r : layoutOf(tableNo).rows) f.push_back(r.field);
  return f;
}

void codeEditor(int tableNo, ui::Browse& browse, bool adding) {
  if (tableNo < 1 || tableNo > kCodeTableCount) return;
  const TableDef& def = codeTableDef(tableNo);
  const EditorLayout& lay = layoutOf(tableNo);
  const std::vector<std::string> fields = editorFields(tableNo);
  std::vector<std::string> buffers;
  for (const std::string& f : fields) buffers.push_back(editBuffer(f));

  // Fails when the table is not open; otherwise it makes the table current.
  auto selectTable = [&def] {
    WorkArea* a = areas().find(def.alias);
    if (!a || !a->used()) return false;
    areas().select(a->number());
    return true;
  };

  // Set once the table is current; restore() returns there after a cancel and before an edit is
  // written.
  std::optional<RecordMark> mark;
  std::string oldCode;
  std::vector<DbfField> fieldDefs;
  ScopedVars own(buffers);
  bool ready = guardedCheck(
      [&] {
        if (!selectTable()) return false;
        WorkArea& a = areas().cur();
        // Taken before any move, so restore() leads back to the browse's record.
        mark.emplace();
        if (adding) {
          // Adding moves past the last record, so the buffers are filled from the values read
          // there.
          a.goBottom();
          a.skip(1);
        } else if (a.eof()) {
          prompter().info(th(kMsgNoCodeData), th(kTitleEditCodes));
          return false;
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
          vars().set(buffers[i], a.field(fields[i]));
          // Each field's definition is kept so number entries can be checked against its width.
          fieldDefs.push_back(a.fields().at(static_cast<std::size_t>(a.fieldIndex(fields[i]))));
        }
        // The code as it was on opening, which is given to CODCHK with the new text.
        oldCode = vars().text("CCODE");
        return true;
      },
      false);
  if (!ready) {
    // If the table was selected before the failure, its position is put back.
    if (mark)
      guardedAction([&] {
        if (selectTable()) mark->restore();
      });
    browse.refresh();
    return;
  }

  bool saved = false;
  bool leaving = false;  // closing: no field rule runs any more
  {
    ui::Dialog d(th(adding ? lay.addTitle : lay.editTitle), 400, lay.height);
    // Sets leaving and always allows the close, so no field rule blocks closing the window.
    d.canClose([&] { return leaving = true; });

    d.label(10, 20, th(lay.codeLabel));
    const std::string title = th(adding ? lay.addTitle : lay.editTitle);
    // Blank or all-space text is refused with an alert titled like the dialog.
    auto required = [&title](const char* var, const char* message) {
      if (!trim(vars().text(var)).empty()) return true;
      prompter().alert(th(message), title);
      return false;
    };
    auto& codeEntry = d.entry(10, 70, lay.codeWidth, 12, "CCODE", "@!").valid([&] {
      if (leaving) return true;
      // The code must be non-blank and pass CODCHK while the table is current.
      return required("CCODE", kMsgCodeRequired) &&
             guardedCheck([&] { return selectTable() && CODCHK(oldCode, vars().text("CCODE")); }, false);
    });
    d.label(25, 20, th(lay.nameLabel));
    auto& nameEntry =
        d.entry(25, 70, 120, 12, "CNAME").valid([&] { return leaving || required("CNAME", kMsgNameRequired); });
    for (std::size_t i = 0; i < lay.rows.size(); ++i) {
      const FieldRow& r = lay.rows[i];
      // The first two definitions are CODE and NAME, so row i pairs with fieldDefs[i + 2]; for
      // example, table 6's RATE row uses index 2.
      const DbfField fieldDef = fieldDefs[i + 2];
      const std::string var = editBuffer(r.field);
      if (r.label) d.label(r.row, 20, th(r.label));
      ui::Entry& e = d.entry(r.row, r.col, r.width, 12, var, r.mask);
      if (tableNo == 3 && isUnitField(r.field)) {
        // The first unit is required; the second and third may stay empty.
        const bool optional = std::string_view(r.field) != "UNIT1";
        e.valid([&leaving, &e, var, optional] {
          if (leaving) return true;
          if (optional && trim(vars().text(var)).empty()) return true;
          // A unit is checked by a lookup in table 6 with maintenance off. The product table is
          // current again afterwards, and the chosen code is written into the row's variable.
          return POPCODE(kLookupMode, 6, vars().text(var), &e, var, codeTableDef(3).alias, false);
        });
      } else if (fieldDef.type == 'N') {
        // Other number fields are only checked against their width.
        e.valid([&leaving, var, fieldDef] { return leaving || fitsField(fieldDef, vars().get(var)); });
      }
    }

    auto save = [&] {
      // A field the operator never entered has not been checked yet.
      if (!required("CCODE", kMsgCodeRequired)) {
        // Focus goes back to the failing entry and the dialog stays open.
        codeEntry.setFocus(Qt::OtherFocusReason);
        return;
      }
      if (!required("CNAME", kMsgNameRequired)) {
        nameEntry.setFocus(Qt::OtherFocusReason);
        return;
      }
      // leaving is set before end, so closing runs no rule.
      saved = true;
      leaving = true;
      d.end(1);
    };
    auto cancel = [&] {
      leaving = true;
      d.end(0);
    };
    // Password and rights buttons appear only when editing an employee, and only when the user has
    // full rights at the employee rights position.
    const bool accountButtons = tableNo == 4 && !adding && userLevel(kEmployeeRightsPosition) >= kFullRights;
    ui::Button* cancelButton = nullptr;
    if (accountButtons) {
      // The password and rights dialogs write to the record being edited at once.
      auto onRecord = [&](void (*dialog)()) {
        // The table is selected and the mark restored first, so the dialog acts on the edited
        // record; a failure skips the dialog.
        bool here = guardedCheck([&] { return selectTable() && (mark->restore(), true); }, false);
        if (here) dialog();
      };
      d.button(lay.buttonRow, 20, 30, 12, th("&บันทึก"), save);
      d.button(lay.buttonRow, 60, 30, 12, th("ร&หัสผ่าน"), [onRecord] { onRecord(&PASSUSER); });
      d.button(lay.buttonRow, 100, 30, 12, th("&อำนาจ"), [onRecord] { onRecord(&TRUSTEE); });
      cancelButton = &d.button(lay.buttonRow, 140, 30, 12, th("&ยกเลิก"), cancel);
    } else {
      d.button(lay.buttonRow, 50, 30, 12, th("&บันทึก"), save);
      cancelButton = &d.button(lay.buttonRow, 110, 30, 12, th("&ยกเลิก"), cancel);
    }
    // Cancelling never has to pass the field the focus is in.
    cancelButton->setFocusPolicy(Qt::NoFocus);
    d.exec();
  }

  bool added = false;
  guardedAction([&] {
    if (!selectTable()) return;
    // Only a save with a non-blank code writes; an edit returns to its record first, so the write
    // is made on it.
    if (saved && !trim(vars().text("CCODE")).empty()) {
      if (!adding) mark->restore();
      FieldValues values;
      for (std::size_t i = 0; i < fields.size(); ++i) values.emplace_back(fields[i], vars().get(buffers[i]));
      // added is true only for a successful add.
      added = writeCodeRecord(adding, values) && adding;
    } else {
      // On a cancel or a blank code the position goes back to the mark, which after an add undoes
      // the move past the end.
      mark->restore();
    }
  });
  // A new record is shown with rows above it; otherwise the browse is only redrawn.
  if (added)
    showWithRowsAbove(browse);
  else
    browse.refresh();
}

// Fixed-number forms of codeEditor, one per table.
void CEDIT01(ui::Browse& b, bool adding) { codeEditor(1, b, adding); }
void CEDIT02(ui::Browse& b, bool adding) { codeEditor(2, b, adding); }
void CEDIT03(ui::Browse& b, bool adding) { codeEditor(3, b, adding); }
void CEDIT04(ui::Browse& b, bool adding) { codeEditor(4, b, adding); }
void CEDIT05(ui::Browse& b, bool adding) { codeEditor(5, b, adding); }
void CEDIT06(ui::Browse& b, bool adding) { codeEditor(6, b, adding); }
void CEDIT07(ui::Browse& b, bool adding) { codeEditor(7, b, adding); }
void CEDIT08(ui::Browse& b, bool adding) { codeEditor(8, b, adding); }
void CEDIT09(ui::Browse& b, bool adding) { codeEditor(9, b, adding); }
void CEDIT10(ui::Browse& b, bool adding) { codeEditor(10, b, adding); }
void CEDIT11(ui::Browse& b, bool adding) { codeEditor(11, b, adding); }
void CEDIT12(ui::Browse& b, bool adding) { codeEditor(12, b, adding); }

}  // namespace wb
