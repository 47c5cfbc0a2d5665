#pragma once
// The dialogs a weighing screen opens around its record: the truck dialog
// that asks for the plate (the PlateAsker of GETTRUCK), the list of trucks
// waiting for weigh-out it offers, and the search list of PROCMOVE.

#include <optional>
#include <string>

namespace wb {

struct SearchList;

// The truck dialog: the plate typed (CTRK, upper case), or nothing when
// cancelled. "..." opens the pending-truck list, whose choice fills in the
// plate.
std::optional<std::string> askPlate();

// GETTABLE's list; a choice sets CTRK. True when a row was chosen.
bool showPendingTrucks();

// A search list of PROCMOVE on the table open as "wdata": the record under
// the list's cursor is current when it closes.
void showSearchListDialog(const SearchList& list);

}  // namespace wb
