#pragma once
// The payment split of a weighing or a money document: cash CCASH, on
// account CDRCR and cheque CCHEQUE, which must add up to CAMOUNT.
//
// Layouts (first argument): 1 cash, account and cheque; 2 cash and account
// (cheque forced to 0; balancing on the hire screen); 3 cash and cheque
// (account forced to 0; loans); 5 cash and account (the hire screen's
// payment buttons).

namespace wb {

// Balancing after the cash (field 1), account (2) or cheque (3) entry: the
// typed part stays, capped at the amount; cash typed moves the difference
// into the account part, account or cheque typed into the cash part; the
// remaining part takes only what is still missing. Always true.
bool PAYMENT(int layout, int field);

// The buttons beside the entries: the whole amount into cash (method 1),
// account (2) or cheque (3), the other parts 0.
void PAYBUTTON(int layout, int method);

// The recalculation chain's last step: when cash + account + cheque no
// longer make the amount, the whole amount goes to the default method of
// the setting Payment (CPAYCASE): "2" account, "3" cheque, otherwise cash.
// The hire screen (kind 5) has no cheque: there "3" means cash.
void defaultPaymentSplit(int kind);

// The save's check: |cash| + |account| + |cheque| equals the amount.
bool paymentAddsUp();

}  // namespace wb
