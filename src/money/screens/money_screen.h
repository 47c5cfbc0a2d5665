#pragma once
// The payment (MNPROC1) and receipt (MNPROC2) screens: open the tables, run
// the document screen modally, close everything again. `level` is the
// user's rights digit for the screen, 1-6.

namespace wb {

void MNPROC1(int level);
void MNPROC2(int level);
void runMoneyScreen(int kind, int level);

}  // namespace wb
