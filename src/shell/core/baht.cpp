/*
 * Spells an amount in Thai words: splitAmount yields the whole-baht digits and the hundredths,
 * thaiNumberWords turns each digit string into word ids, and wordText maps those ids onto a table
 * built on first use.
 */
#include "baht.h"

#include <array>
#include <cmath>

#include "shell/core/thai_number_words.h"
#include "storage/core/text.h"

namespace wb {
namespace {

const std::string& wordText(int id) {
  static const std::array<std::string, 23> words = [] {
    std::array<std::string, 23> w;
    const char* digits[] = {"หนึ่ง", "สอง", "สาม", "สี่", "ห้า", "หก", "เจ็ด", "แปด", "เก้า"};
    for (int d = 1; d <= 9; ++d) w[d] = th(digits[d - 1]);
    w[kWordTen] = th("สิบ");
    w[kWordHundred] = th("ร้อย");
    w[kWordThousand] = th("พัน");
    w[kWordTenThousand] = th("หมื่น");
    w[kWordHundredThousand] = th("แสน");
    w[kWordMillion] = th("ล้าน");
    w[kWordEt] = th("เอ็ด");
    w[kWordYi] = th("ยี่");
    return w;
  }();
  return words[static_cast<std::size_t>(id)];
}

void appendWords(std::string& out, std::string_view digits) {
  for (int id : thaiNumberWords(digits)) out += wordText(id);
}

}  // namespace

std::string BAHT(double amount) {
  if (!std::isfinite(amount)) return {};
  SplitAmount a = splitAmount(std::fabs(amount));
  const bool hasBaht = a.whole != "0";
  // When the whole part is "0" and no hundredths remain, the result is empty rather than a pair of
  // bare brackets.
  if (!hasBaht && a.hundredths == 0) return {};

  // Both closing words carry the ")" that ends the text opened with "(" below.
  static const std::string baht = th("บาท"), satang = th("สตางค์)"), even = th("ถ้วน)");
  std::string out = "(";
  appendWords(out, a.whole);
  if (hasBaht) out += baht;
  if (a.hundredths > 0) {
    // The hundredths are spelled as two digit characters, so 5 is spelled from "05" and 45 from
    // "45".
    const char cents[2] = {static_cast<char>('0' + a.hundredths / 10), static_cast<char>('0' + a.hundredths % 10)};
    appendWords(out, std::string_view(cents, 2));
    out += satang;
  } else {
    out += even;
  }
  return out;
}

}  // namespace wb
