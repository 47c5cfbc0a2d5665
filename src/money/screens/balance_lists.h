#pragma once
// The balance and order lists (EDITPROC1 stock, EDITPROC2 sellers,
// EDITPROC3 customers, EDITPROC4 purchase orders) and their record editors
// (STATEDIT1 ... STATEDIT4), over money/balance_editors.h. A list shows
// the balance table in index order, marked records red; the level (the
// rights digit of the command) decides what it may change: 1-2 nothing,
// 3 add, 4 add and edit, 5-6 also mark and unmark.

namespace ui {
class Browse;
}

namespace wb {

// Opens the tables of list n (1-4), runs the list and closes every table.
void editBalances(int n, int level);

void EDITPROC1(int level);
void EDITPROC2(int level);
void EDITPROC3(int level);
void EDITPROC4(int level);

// The editor of list n on the list's current record, or on a new one when
// `add`. On return the list is redrawn: after an add it shows the new
// record, otherwise the record it stood on.
void balanceEditor(int n, ui::Browse& list, bool add = false);

void STATEDIT1(ui::Browse& list, bool add = false);
void STATEDIT2(ui::Browse& list, bool add = false);
void STATEDIT3(ui::Browse& list, bool add = false);
void STATEDIT4(ui::Browse& list, bool add = false);

// The list's object name (robot, tour).
inline constexpr const char* kBalanceListName = "balanceList";

}  // namespace wb
