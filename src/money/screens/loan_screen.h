#pragma once
// The loan screens: money lent or advanced to a seller (MNPROC3) and money
// borrowed from a customer (MNPROC4). `level` is the user's rights digit
// for the screen, 1-6.

namespace wb {

void MNPROC3(int level);
void MNPROC4(int level);
void runLoanScreen(int kind, int level);

}  // namespace wb
