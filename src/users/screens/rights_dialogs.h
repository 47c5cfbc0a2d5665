#pragma once
// The rights dialogs of the employee editor: TRUSTEE edits the rights
// string of the current employee record position by position, TRUSCHK
// validates one position's digit and shows the legend of the levels when
// it is not 0-6. Both are modal; writing goes through account_rules.h.

#include <string>

namespace wb {

// The rights dialog for the current record of the employee area. Writes
// only on "&ตกลง".
void TRUSTEE();

// True for one of "0123456"; otherwise shows the legend and returns false,
// which keeps the focus in the entry.
bool TRUSCHK(const std::string& digit);

// The legend of the levels, "  การกำหนดระดับอำนาจ".
void showRightsLegend();

// The variable bound to the entry of rights position `position` (1-33):
// "cRight01" ... "cRight33".
std::string rightsVariable(int position);

// The label beside each position (UTF-8), positions 1-33.
const char* rightsLabel(int position);

inline constexpr const char* kTitleRightsLegend = "  การกำหนดระดับอำนาจ";

}  // namespace wb
