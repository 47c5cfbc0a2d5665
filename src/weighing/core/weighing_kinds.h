#pragma once
// The five weighing kinds. The kind number (1-5) selects the kind code (key
// of the running numbers, prefix of audit keys, selector of balance rules),
// the table, the party and its buffers, the account table and the weight
// rule of the second weighing.

#include "ledger/kind_codes.h"

namespace wb {

// What a second weighing requires of the two weights.
enum class WeightRule {
  None,          // weighing for hire
  InAtLeastOut,  // the truck leaves lighter: purchase, goods returned in
  InAtMostOut,   // the truck leaves heavier: goods returned out, sale
};

struct WeighingKind {
  int number;
  const char* code;             // "TRK01"
  const char* table;            // "WDATA1"
  const char* titleUtf8;        // dialog title
  const char* partyBuffer;      // "CFARMER" (kinds 1, 2) or "CCOMPANY"
  const char* partyNameBuffer;  // "CFARNAME" or "CCOMNAME"
  const char* partyAlias;       // code table of the party: "Farmer" or "Company"
  int partyCodeTable;           // 1 sellers, 2 customers
  const char* accountTable;     // opened as "Account": "APACC" or "ARACC"
  WeightRule rule;
  // Product, warehouse, unit, deductions, price and quantity: kinds 1-4.
  bool goods;
  // Moisture and impurity codes (kinds 1, 2).
  bool moisture;
  // Quality code and remark 4, the purchase-order number (kinds 3, 4).
  bool quality;
};

// REQUIRES: 1 <= kind <= 5 (std::out_of_range otherwise).
const WeighingKind& weighingKind(int kind);

}  // namespace wb
