/*
 * Holds the fixed description of the two money kinds and answers which line types a kind accepts
 * and which weighing table a type settles, always judged on the type's first three characters.
 */
#include "money_kinds.h"

#include <stdexcept>

#include "storage/core/text.h"

namespace wb {

namespace {

// Entries are positional in MoneyKind's field order; index 0 is kind 1.
const MoneyKind kKinds[2] = {
    {1,
     "MON01",
     "MON_1",
     "MONEY1",
     "DETAIL1",
     "APACC",
     "FARMER",
     "Farmer",
     "Farmer",
     "ApAcc",
     "APACC",
     "WDATA1",
     "WDATA2",
     "CFARMER",
     "CFARNAME",
     "REC",
     "CAN",
     1,
     6,
     "Money1",
     "Remark21",
     "ข้อมูลการจ่ายเงิน",
     "รายการบันทึกการจ่ายเงิน"},
    {2,         "MON02", "MON_2", "MONEY2", "DETAIL2",  "ARACC",        "COMPANY",           "Company",
     "Company", "ArAcc", "ARACC", "WDATA3", "WDATA4",   "CCOMPANY",     "CCOMNAME",          "INV",
     "RET",     2,       7,       "Money2", "Remark22", "ข้อมูลการรับเงิน", "รายการบันทึกการรับเงิน"},
};

}  // namespace

const MoneyKind& moneyKind(int kind) {
  if (kind < 1 || kind > 2) throw std::out_of_range("money kind");
  return kKinds[kind - 1];
}

// Example: "REC123" is accepted for kind 1, while "INV" is refused for kind 1 but accepted for
// kind 2.
bool lineTypeAccepted(int kind, std::string_view type) {
  const std::string t(type.substr(0, 3));
  const MoneyKind& k = moneyKind(kind);
  return t == k.firstType || t == k.secondType || t == kOtherType;
}

bool settlesWeighing(std::string_view type) { return weighingAliasOf(type) != nullptr; }

// The mapping ignores the kind: REC and INV both settle Data1, CAN and RET both settle Data2.
const char* weighingAliasOf(std::string_view type) {
  const std::string t(type.substr(0, 3));
  if (t == "REC" || t == "INV") return "Data1";
  if (t == "CAN" || t == "RET") return "Data2";
  return nullptr;
}

}  // namespace wb
