#pragma once
// The record editors of the twelve code tables, CEDIT01 (sellers) ...
// CEDIT12 (report codes): one modal dialog each, on the current record of
// the table's work area (or a new record when adding), that copies the
// fields into edit buffers and writes them back, under the record lock,
// only on "&บันทึก". The code must be given and not be another record's
// (CODCHK), the name must be given; an empty one says so. The product editor picks its units
// from the unit table; the employee editor gives a user with full rights
// on the employee table the password and rights dialogs.

#include <string>
#include <vector>

namespace ui {
class Browse;
}

namespace wb {

// The editor of code table tableNo (1-12). On return the browse has been
// redrawn and, after an add, shows the new record.
void codeEditor(int tableNo, ui::Browse& browse, bool adding = false);

void CEDIT01(ui::Browse& browse, bool adding = false);
void CEDIT02(ui::Browse& browse, bool adding = false);
void CEDIT03(ui::Browse& browse, bool adding = false);
void CEDIT04(ui::Browse& browse, bool adding = false);
void CEDIT05(ui::Browse& browse, bool adding = false);
void CEDIT06(ui::Browse& browse, bool adding = false);
void CEDIT07(ui::Browse& browse, bool adding = false);
void CEDIT08(ui::Browse& browse, bool adding = false);
void CEDIT09(ui::Browse& browse, bool adding = false);
void CEDIT10(ui::Browse& browse, bool adding = false);
void CEDIT11(ui::Browse& browse, bool adding = false);
void CEDIT12(ui::Browse& browse, bool adding = false);

// The fields an editor shows, in dialog order.
std::vector<std::string> editorFields(int tableNo);
// The edit buffer of a field: "C" + the field name ("CCODE", "CUNIT1").
std::string editBuffer(const std::string& field);

// Messages (UTF-8); the title is the editor's.
inline constexpr const char* kMsgCodeRequired = "กรุณาระบุรหัส";
inline constexpr const char* kMsgNameRequired = "กรุณาระบุชื่อ";

}  // namespace wb
