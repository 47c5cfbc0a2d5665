#pragma once
// The dialogs a weighing screen opens around its record: the truck dialog
// that asks for the plate (the PlateAsker of GETTRUCK), the list of trucks
// waiting for weigh-out it offers, the search list of PROCMOVE and the
// purchase-order list of POPORDER.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace wb {

struct SearchList;
struct OrderRow;

// The truck dialog: the plate typed (CTRK, upper case), or nothing when
// cancelled. "..." opens the pending-truck list, whose choice fills in the
// plate.
std::optional<std::string> askPlate();

// GETTABLE's list; a choice sets CTRK. True when a row was chosen.
bool showPendingTrucks();

// A search list of PROCMOVE on the table open as "wdata": the record under
// the list's cursor is current when it closes.
void showSearchListDialog(const SearchList& list);

// The OrderPicker of POPORDER: the orders of one customer and product, the
// cursor on `start`; "เ&ลือก" or a double click chooses (chooseOrder), a
// marked order is refused with a beep and the list stays. True when an
// order was chosen.
bool showOrderList(const std::vector<OrderRow>& rows, std::size_t start);

}  // namespace wb
