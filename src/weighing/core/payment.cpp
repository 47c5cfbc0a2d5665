/*
 * Keeps the three payment parts CCASH, CDRCR and CCHEQUE in the variable store so that they add up
 * to CAMOUNT. PAYMENT rebalances after one part is typed, PAYBUTTON puts the whole amount into one
 * part, and defaultPaymentSplit applies the configured default only when the parts no longer add
 * up. paymentAddsUp is the save's test. Within each case the parts are read back through num after
 * the earlier writes, so the order of the put calls decides which part absorbs the difference.
 */
#include "payment.h"

#include <algorithm>
#include <cmath>

#include "ledger/money_compare.h"
#include "ledger/record_view.h"
#include "shell/core/number_helpers.h"
#include "shell/core/settings.h"
#include "storage/core/var_store.h"

namespace wb {

namespace {

double num(const char* name) { return vars().number(name); }
// Derived parts are rounded to cents, so that differences of typed amounts
// carry no binary noise into the stored record.
void put(const char* name, double v) { vars().set(name, Value(XROUND(v, 2))); }

// Layout 3 has no account entry and layouts 2 and 5 have no cheque entry, so those fields are not
// refreshed.
void redraw(int layout) {
  recordView().refreshField("CCASH");
  if (layout != 3) recordView().refreshField("CDRCR");
  if (layout != 2 && layout != 5) recordView().refreshField("CCHEQUE");
}

}  // namespace

// Example, layout 1, field 1, amount 100, cash typed 30, cheque 20: cash stays 30, account =
// 100-30-20 = 50, and cheque = max(100-30-50, 0) = 20. If 150 is typed as cash instead, cash is
// capped at 100 and both other parts become 0.
bool PAYMENT(int layout, int field) {
  // Cheque is zeroed before balancing so that it takes no share of the differences below.
  if (layout == 2) put("CCHEQUE", 0);
  const bool noAccount = layout == 3;
  if (noAccount) put("CDRCR", 0);
  const double amount = num("CAMOUNT");
  switch (field) {
    case 1:
      put("CCASH", std::min(num("CCASH"), amount));
      if (!noAccount) put("CDRCR", std::max(amount - num("CCASH") - num("CCHEQUE"), 0.0));
      put("CCHEQUE", std::max(amount - num("CCASH") - num("CDRCR"), 0.0));
      break;
    case 2:
      // Without an account entry there is nothing typed to balance against.
      if (noAccount) break;
      put("CDRCR", std::min(num("CDRCR"), amount));
      put("CCASH", std::max(amount - num("CDRCR") - num("CCHEQUE"), 0.0));
      put("CCHEQUE", std::max(amount - num("CCASH") - num("CDRCR"), 0.0));
      break;
    case 3:
      put("CCHEQUE", std::min(num("CCHEQUE"), amount));
      put("CCASH", std::max(amount - num("CCHEQUE") - num("CDRCR"), 0.0));
      if (!noAccount) put("CDRCR", std::max(amount - num("CCASH") - num("CCHEQUE"), 0.0));
      break;
    default: break;
  }
  redraw(layout);
  return true;
}

void PAYBUTTON(int layout, int method) {
  const double amount = num("CAMOUNT");
  put("CCASH", method == 1 ? amount : 0);
  put("CDRCR", method == 2 ? amount : 0);
  put("CCHEQUE", method == 3 ? amount : 0);
  redraw(layout);
}

void defaultPaymentSplit(int kind) {
  const double amount = num("CAMOUNT");
  // When the split already matches, it returns here, so a split the operator made survives the
  // recalculation.
  if (moneyEqual(num("CCASH") + num("CDRCR") + num("CCHEQUE"), amount)) return;
  int method = 1;
  if (settingIs("CPAYCASE", "2"))
    method = 2;
  else if (settingIs("CPAYCASE", "3") && kind != 5)
    method = 3;
  // These values are set directly rather than through put, so the amount is stored without the
  // cent rounding.
  vars().set("CCASH", Value(method == 1 ? amount : 0.0));
  vars().set("CDRCR", Value(method == 2 ? amount : 0.0));
  vars().set("CCHEQUE", Value(method == 3 ? amount : 0.0));
  recordView().refreshField("CCASH");
  recordView().refreshField("CDRCR");
  if (kind != 5) recordView().refreshField("CCHEQUE");
}

bool paymentAddsUp() {
  // The absolute values stop a negative part from offsetting another. With an amount of 100, cash
  // -10 and account 110 give 120, and the check fails.
  return moneyEqual(std::fabs(num("CCASH")) + std::fabs(num("CDRCR")) + std::fabs(num("CCHEQUE")), num("CAMOUNT"));
}

}  // namespace wb
