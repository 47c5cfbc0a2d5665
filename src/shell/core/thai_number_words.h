#pragma once
// How a whole number is read aloud in Thai, as a sequence of words. Shared
// by BAHT (which writes the words) and NSOUND (which plays one recording per
// word), so both read numbers by the same rules.
//
// Word ids are the numbers of the spoken-word recordings:
//   1-9 the digits, 10 "สิบ" (ten), 11 "ร้อย" (hundred), 12 "พัน" (thousand),
//   13 "หมื่น" (ten thousand), 14 "แสน" (hundred thousand), 15 "ล้าน"
//   (million), 16 "เอ็ด" (the final one after a tens digit), 22 "ยี่"
//   (the two of twenty; followed by 10).

#include <string>
#include <string_view>
#include <vector>

namespace wb {

enum ThaiWord : int {
  kWordTen = 10,
  kWordHundred = 11,
  kWordThousand = 12,
  kWordTenThousand = 13,
  kWordHundredThousand = 14,
  kWordMillion = 15,
  kWordEt = 16,
  kWordYi = 22,
};

// The words of a whole number given as decimal digits (leading zeros
// allowed); nothing for zero. Above 999,999 the part above the millions is
// read by the same rules followed by "million", so 10^12 is "one million
// million".
std::vector<int> thaiNumberWords(std::string_view digits);

// An amount rounded to 2 decimals (a fraction of a satang of 0.499999 or
// more rounds up): whole units as decimal digits and hundredths 0-99.
// REQUIRES: amount >= 0 and finite.
struct SplitAmount {
  std::string whole;  // "0" for less than one
  int hundredths = 0;
};
SplitAmount splitAmount(double amount);

}  // namespace wb
