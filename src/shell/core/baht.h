#pragma once
// An amount of money in Thai words, as printed on documents.

#include <string>

namespace wb {

// "(หนึ่งล้านสองแสน...บาทแปดสิบเก้าสตางค์)" in Windows-874: the absolute
// value rounded to 2 decimals, baht then satang, closed with "ถ้วน)" when
// there are no satang. "" when the rounded amount is 0 (or not finite).
// Amounts from one thousand million up continue by the same rules
// ("หนึ่งพันล้าน").
std::string BAHT(double amount);

}  // namespace wb
