/*
 * Holds the fixed description of each of the five weighing kinds and hands out the one for a kind
 * number.
 */
#include "weighing_kinds.h"

#include <stdexcept>

namespace wb {

namespace {

// Indexed by kind minus one, so entries must stay in kind order. Kinds 1 and 2 take Farmer parties
// with APACC; kinds 3 to 5 take Company parties with ARACC. Only kind 5 has no weight rule and no
// goods.
const WeighingKind kKinds[5] = {
    {1, kWeighingCodes[0], "WDATA1", "  ส่วนบันทึกข้อมูลการชั่งรับซื้อเข้า", "CFARMER", "CFARNAME", "Farmer", 1, "APACC",
     WeightRule::InAtLeastOut, true, true, false},
    {2, kWeighingCodes[1], "WDATA2", "  ส่วนบันทึกข้อมูลการชั่งคืนสินค้า", "CFARMER", "CFARNAME", "Farmer", 1, "APACC",
     WeightRule::InAtMostOut, true, true, false},
    {3, kWeighingCodes[2], "WDATA3", "  ส่วนบันทึกข้อมูลการชั่งส่งสินค้า", "CCOMPANY", "CCOMNAME", "Company", 2, "ARACC",
     WeightRule::InAtMostOut, true, false, true},
    {4, kWeighingCodes[3], "WDATA4", "  ส่วนบันทึกข้อมูลการชั่งรับคืนสินค้า", "CCOMPANY", "CCOMNAME", "Company", 2, "ARACC",
     WeightRule::InAtLeastOut, true, false, true},
    {5, kWeighingCodes[4], "WDATA5", "  ส่วนบันทึกข้อมูลการรับจ้างชั่งรถ", "CCOMPANY", "CCOMNAME", "Company", 2, "ARACC",
     WeightRule::None, false, false, false},
};

}  // namespace

const WeighingKind& weighingKind(int kind) {
  // Any number outside 1-5 throws rather than reading past the table.
  if (kind < 1 || kind > 5) throw std::out_of_range("weighing kind");
  return kKinds[kind - 1];
}

}  // namespace wb
