#pragma once
// The code-table browse and picker. POPCODE serves all twelve code tables
// in two modes: maintenance (1: the whole table to search, add, edit and
// mark for deletion) and lookup (2: the validation of another screen's
// entry field: an existing code is accepted at once, otherwise the same
// browse opens as a picker near what was typed and the chosen code is
// written back into the field). Texts are Windows-874 bytes.

#include <memory>
#include <string>

namespace ui {
class Browse;
class Control;
class Dialog;
class Entry;
}  // namespace ui

namespace wb {

inline constexpr int kMaintenanceMode = 1;
inline constexpr int kLookupMode = 2;

// mode 1 or 2; tableNo 1-12; code: the caller's field text (maintenance:
// empty). Lookup mode only: entryControl is refreshed after the field's
// variable `variableName` changed, and the area `returnArea` is current on
// return. allowMaintenance false disables add, edit and delete whatever the
// rights. Lookup result: true when the variable now holds a code from the
// table; false when the picker was closed without one (the variable then
// holds `code` again) or the table could not be opened. Maintenance mode
// closes all tables at the end and returns false.
bool POPCODE(int mode, int tableNo, const std::string& code = {}, ui::Control* entryControl = nullptr,
             const std::string& variableName = {}, const std::string& returnArea = {}, bool allowMaintenance = true);

// POPCODE with the rights level given instead of read from CTRUSTEE (the
// menu passes the level it checked).
bool popCodeWithLevel(int level, int mode, int tableNo, const std::string& code = {},
                      ui::Control* entryControl = nullptr, const std::string& variableName = {},
                      const std::string& returnArea = {}, bool allowMaintenance = true);

// The state of one open browse dialog; a picker opened from an editor of
// another browse has its own.
class CodePicker;

// Moves the browse to its first (where 0) or last (1) record and redraws.
void CGOTOP(ui::Browse& browse, int where);
// Positions on the first code that begins with codeText (which becomes the
// filter text). Always true.
bool CFILTER(CodePicker& picker, const std::string& codeText, const std::string& alias);
// Find-next among the codes that begin with codeText. Always true.
bool CSEARCH(CodePicker& picker, const std::string& codeText, const std::string& searchText, const std::string& alias);
// The Enter-key and double-click action; `how` makes no difference.
void CSELECT(CodePicker& picker, int tableNo, int mode, int how);
// Asks, then sets or clears the deletion mark of the browse's current
// record, and redraws. Marking a code of table `tableNo` that is still in
// use (code_usage.h) asks whether to mark it all the same.
void CDELETE(ui::Browse& browse, int tableNo = 0);
// Opens the editor of tableNo for a new record or the current one.
void CEDIT(ui::Browse& browse, bool adding, int tableNo);

// Names the robot and the tour find the browse dialog's controls by.
inline constexpr const char* kVarCodeFilter = "cCodeFilter";
inline constexpr const char* kVarCodeSearch = "cCodeSearch";
inline constexpr const char* kBrowseName = "codeBrowse";
inline constexpr const char* kRecordCountName = "recordCount";

}  // namespace wb
