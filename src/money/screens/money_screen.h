#pragma once
// The payment (MNPROC1) and receipt (MNPROC2) screens: open the tables, run
// the document screen modally, close everything again. `level` is the
// user's rights digit for the screen, 1-6.

namespace wb {

void MNPROC1(int level);
void MNPROC2(int level);
void runMoneyScreen(int kind, int level);

// The view-mode tools and line buttons a rights level leaves on (before
// the record's own state is applied).
struct MoneyRights {
  bool addLine, editLine, deleteLine, add, edit, del, print;
};
MoneyRights moneyRights(int level);

}  // namespace wb
