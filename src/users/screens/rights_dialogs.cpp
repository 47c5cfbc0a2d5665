/*
 * TRUSTEE edits the current employee's rights one character per position. It copies each character
 * of the normalized rights string into a variable cRightNN and lays out 33 labelled one-digit
 * entries, 11 to a column. Each entry is checked with TRUSCHK, which shows the level legend on a
 * bad digit. Only OK writes back, and only positions holding a digit 0-6 replace the old
 * character, before saveRights runs under the error guard. The variables are erased on every exit.
 */
#include "rights_dialogs.h"

#include <array>
#include <cstdio>

#include "storage/core/error.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/entry.h"
#include "users/account_rules.h"

namespace wb {

namespace {

// Position p's label is element p - 1: 33 entries, grouped 5 to a source row.
const std::array<const char*, kRightsShown> kLabels = {
    "ชั่งซื้อ/ชั่งรับสินค้าเข้า", "ชั่งส่งคืนสินค้า",         "ชั่งขาย/ส่งออกสินค้า",  "ชั่งรับคืนสินค้า",       "การรับจ้างชั่งรถ",
    "บันทึกการจ่ายเงิน",    "บันทึกการรับเงิน",       "ให้กู้/เบิกเงินล่วงหน้า", "ขอกู้/ยืมเงินล่วงหน้า",  "บันทึกข้อมูลการผลิต",
    "สถานะของสินค้า",     "สถานะของผู้ขาย",       "สถานะของลูกค้า",     "ข้อมูลรายการใบสั่งซื้อ", "ส่วนจัดทำรายงาน",
    "ข้อมูลบันทึกการแก้ไข",  "ตารางรหัสผู้ขาย",       "ตารางรหัสลูกค้า",     "ตารางรหัสสินค้า",     "ตารางรหัสพนักงาน",
    "ตารางรหัสคลังสินค้า",  "ตารางรหัสหน่วยนับ",     "ตารางรหัสทะเบียนรถ", "ตารางรหัสความชื้น",   "ตารางรหัสสิ่งเจือปน",
    "ตารางรหัสคุณภาพ",    "ตารางรหัสเลขลำดับ",    "ตารางรหัสรายงาน",   "บำรุงรักษาแฟ้มข้อมูล",  "การทำสำเนาแฟ้มข้อมูล",
    "การสั่งลบข้อมูลต่างๆ",  "การอ่านข้อมูลจากสำเนา", "กำหนดค่าตัวแปรต่างๆ",
};

// One line per level digit 0-6, shown in this order by the legend.
const std::array<const char*, 7> kLegend = {
    "0 = ไม่มีอำนาจ",
    "1 = ดู/ค้นหา",
    "2 = ดู/ค้นหา/พิมพ์",
    "3 = ดู/ค้นหา/พิมพ์/บันทึก",
    "4 = ดู/ค้นหา/พิมพ์/บันทึก/แก้ไข",
    "5 = ดู/ค้นหา/พิมพ์/บันทึก/แก้ไข/ลบ",
    "6 = อำนาจเต็มที่",
};

}  // namespace

std::string rightsVariable(int position) {
  char name[16];
  // Two-digit zero padding: position 7 gives "cRight07", position 33 gives "cRight33".
  std::snprintf(name, sizeof name, "cRight%02d", position);
  return name;
}

const char* rightsLabel(int position) {
  // Positions outside 1..kRightsShown get an empty label instead of reading past the array.
  return position >= 1 && position <= kRightsShown ? kLabels[static_cast<std::size_t>(position - 1)] : "";
}

void showRightsLegend() {
  ui::Dialog d(th(kTitleRightsLegend), 260, 290);
  for (std::size_t i = 0; i < kLegend.size(); ++i)
    d.label(10 + 15 * static_cast<int>(i), 15, padRight(th(kLegend[i]), 36));
  d.button(120, 50, 30, 12, th("&ตกลง"), [&d] { d.end(1); });
  d.exec();
}

bool TRUSCHK(const std::string& digit) {
  if (isRightsDigit(digit)) return true;
  showRightsLegend();
  return false;
}

void TRUSTEE() {
  const EmployeeRecord e = currentEmployee();
  if (!e.present) return;
  std::string rights = normalizedRights(e.rights);
  for (int p = 1; p <= kRightsShown; ++p)
    vars().set(rightsVariable(p), rights.substr(static_cast<std::size_t>(p - 1), 1));

  // Closing without saving leaves a pending entry unchecked (no legend).
  bool leaving = false;
  bool save = false;
  {
    ui::Dialog d("  " + trim(e.code) + " : " + trim(e.name), 680, 410);
    d.canClose([&] { return leaving = true; });
    for (int p = 1; p <= kRightsShown; ++p) {
      // Position p goes to column (p-1)/11 and row 10 + 15*((p-1)%11). For p = 15 that is column
      // 1, row 55, so the label sits at 130 and the entry at 210.
      const int column = (p - 1) / 11;
      const int row = 10 + 15 * ((p - 1) % 11);
      d.label(row, 20 + 110 * column, th(rightsLabel(p)), 100, 12);
      const std::string var = rightsVariable(p);
      d.entry(row, 100 + 110 * column, 12, 12, var, "9").valid([&leaving, var] {
        return leaving || TRUSCHK(vars().text(var));
      });
    }
    d.button(180, 125, 30, 12, th("&ตกลง"), [&] {
      save = true;
      leaving = true;
      d.end(1);
    });
    auto& cancel = d.button(180, 185, 30, 12, th("&ยกเลิก"), [&] {
      leaving = true;
      d.end(0);
    });
    // Cancelling never has to pass the field the focus is in.
    cancel.setFocusPolicy(Qt::NoFocus);
    d.exec();
  }
  for (int p = 1; p <= kRightsShown; ++p) {
    const std::string v = vars().text(rightsVariable(p));
    // Blank or invalid values keep the original character; on Cancel every character is kept.
    if (save && isRightsDigit(v)) rights[static_cast<std::size_t>(p - 1)] = v[0];
    vars().erase(rightsVariable(p));
  }
  // false is the fallback of the guarded save.
  if (save) runGuarded([&] { return saveRights(rights); }, false, true, true);
}

}  // namespace wb
