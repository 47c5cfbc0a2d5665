// BAHT and the spoken weight share one reading of numbers; both are checked
// against the written examples and against a plain transcription of the
// twelve-character positional rules over many amounts below one thousand
// million, where those rules are defined.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "shell/core/baht.h"
#include "shell/core/sound.h"
#include "storage/core/text.h"

namespace wb {
namespace {

TEST(Baht, WrittenExamples) {
  const std::pair<double, const char*> cases[] = {
      {1, "(หนึ่งบาทถ้วน)"},
      {11, "(สิบเอ็ดบาทถ้วน)"},
      {20, "(ยี่สิบบาทถ้วน)"},
      {21, "(ยี่สิบเอ็ดบาทถ้วน)"},
      {101, "(หนึ่งร้อยหนึ่งบาทถ้วน)"},
      {1000000, "(หนึ่งล้านบาทถ้วน)"},
      {11000000, "(สิบเอ็ดล้านบาทถ้วน)"},
      {1234567.89, "(หนึ่งล้านสองแสนสามหมื่นสี่พันห้าร้อยหกสิบเจ็ดบาทแปดสิบเก้าสตางค์)"},
      {0.25, "(ยี่สิบห้าสตางค์)"},
      {1.01, "(หนึ่งบาทหนึ่งสตางค์)"},
      {0.11, "(สิบเอ็ดสตางค์)"},
      {-50, "(ห้าสิบบาทถ้วน)"},
      {0, ""},
      // Rounded to satang first: never an unclosed "(หนึ่ง".
      {0.999, "(หนึ่งบาทถ้วน)"},
      {0.004, ""},
      {0.005, "(หนึ่งสตางค์)"},
      {2.345, "(สองบาทสามสิบห้าสตางค์)"},
      {100000000, "(หนึ่งร้อยล้านบาทถ้วน)"},
      {101000000, "(หนึ่งร้อยหนึ่งล้านบาทถ้วน)"},
      {121000021, "(หนึ่งร้อยยี่สิบเอ็ดล้านยี่สิบเอ็ดบาทถ้วน)"},
      {999999999.99, "(เก้าร้อยเก้าสิบเก้าล้านเก้าแสนเก้าหมื่นเก้าพันเก้าร้อยเก้าสิบเก้าบาทเก้าสิบเก้าสตางค์)"},
      // From one thousand million up the same rules continue.
      {1000000000, "(หนึ่งพันล้านบาทถ้วน)"},
      {1234567890.12, "(หนึ่งพันสองร้อยสามสิบสี่ล้านห้าแสนหกหมื่นเจ็ดพันแปดร้อยเก้าสิบบาทสิบสองสตางค์)"},
      {1001000000, "(หนึ่งพันหนึ่งล้านบาทถ้วน)"},
      {1e12, "(หนึ่งล้านล้านบาทถ้วน)"},
      {21e12, "(ยี่สิบเอ็ดล้านล้านบาทถ้วน)"},
  };
  for (auto [amount, want] : cases) EXPECT_EQ(toUtf8(BAHT(amount)), want) << amount;
  // NaN and infinity give an empty text.
  EXPECT_EQ(BAHT(NAN), "");
  EXPECT_EQ(BAHT(INFINITY), "");
}

// Word codes, as the reference below uses them: 0 to 9 digits, 10 the tens word, 11 hundred, 12
// thousand, 13 ten thousand, 14 hundred thousand, 15 million, 16 the "one" after a tens digit, 21
// the closing word and 22 the "two" of twenty. For example, 12,340 gives 1 13, 2 12, 3 11, 4 10,
// and its units 0 adds nothing. Fractions are dropped, and nothing whole gives 0 21.
TEST(Nsound, WrittenSequences) {
  using W = std::vector<int>;
  const std::pair<double, W> cases[] = {
      {12340, {1, 13, 2, 12, 3, 11, 4, 10, 21}},
      {21, {22, 10, 16, 21}},
      {11, {10, 16, 21}},
      {1, {1, 21}},
      {0, {0, 21}},
      {-5, {0, 21}},
      {3000000, {3, 15, 21}},
      {11000000, {10, 16, 15, 21}},
      {101, {1, 11, 1, 21}},
      {25000.4, {2, 13, 5, 12, 21}},
      {0.4, {0, 21}},  // nothing whole to speak: "zero"
  };
  for (const auto& [x, words] : cases) EXPECT_EQ(nsoundWords(x), words) << x;
  // A second argument of 1 leaves off the closing 21.
  EXPECT_EQ(nsoundWords(21, 1), (W{22, 10, 16}));
}

// ---- the twelve-character rules, written out position by position ----

const char* digitWord(char c) {
  static const char* w[] = {"", "หนึ่ง", "สอง", "สาม", "สี่", "ห้า", "หก", "เจ็ด", "แปด", "เก้า"};
  // Index 0 gives "", so a zero digit adds no word.
  return w[c - '0'];
}

// Reads two digit characters as a number, a padding space counting as 0; the callers use it to see
// whether a units 1 follows a non-zero tens digit.
int two(const char* p) { return (p[0] == ' ' ? 0 : p[0] - '0') * 10 + (p[1] - '0'); }

// Twenty and ten take their own words instead of digit plus "สิบ".
std::string tensWord(char c) { return c == '2' ? "ยี่สิบ" : c == '1' ? "สิบ" : std::string(digitWord(c)) + "สิบ"; }

std::string referenceBaht(long long cents) {
  if (cents == 0) return "";
  char p[16];
  // "%12.2f" puts nine whole digits at positions 0 to 8, the point at 9 and satang at 10 and 11;
  // 12,340.00 becomes four spaces then "12340.00". More than nine whole digits would shift every
  // position, which is why these rules stop below one thousand million.
  std::snprintf(p, sizeof p, "%12.2f", cents / 100.0);
  std::string out = "(";
  const char* unit[] = {"ร้อย", "", "", "แสน", "หมื่น", "พัน", "ร้อย"};
  for (int i = 0; i < 9; ++i) {
    char c = p[i];
    // Position 2 holds the millions digit; once higher digits exist it is not a space, so even a 0
    // there still writes ล้าน, as 100,000,000 needs.
    if (i == 2 && c != ' ') {
      out += c == '0' ? "ล้าน" : c == '1' && two(p + 1) >= 10 ? "เอ็ดล้าน" : std::string(digitWord(c)) + "ล้าน";
      continue;
    }
    if (c == ' ' || c == '0') continue;
    if (i == 1 || i == 7) {
      out += tensWord(c);
    } else if (i == 8) {
      out += c == '1' && two(p + 7) >= 10 ? "เอ็ด" : digitWord(c);
    } else {
      out += std::string(digitWord(c)) + unit[i];
    }
  }
  // บาท appears only when there is at least one whole baht.
  if (cents >= 100) out += "บาท";
  if (p[10] != '0') out += tensWord(p[10]);
  // A satang 1 reads เอ็ด only after a non-zero tens digit: 0.11 gives สิบเอ็ด, 1.01 gives หนึ่ง.
  if (p[11] != '0') out += p[11] == '1' && p[10] != '0' ? "เอ็ด" : digitWord(p[11]);
  out += cents % 100 ? "สตางค์)" : "ถ้วน)";
  return out;
}

std::vector<int> referenceNsound(long long n) {
  if (n <= 0) return {0, 21};
  char p[16];
  // The same twelve-character layout as BAHT, with the fraction always ".00".
  std::snprintf(p, sizeof p, "%12.2f", static_cast<double>(n));
  std::vector<int> w;
  auto tens = [&](char c) {
    if (c == '2') w.insert(w.end(), {22, 10});
    if (c == '1') w.push_back(10);
    if (c >= '3') w.insert(w.end(), {c - '0', 10});
  };
  if (p[0] != ' ' && p[0] != '0') w.insert(w.end(), {p[0] - '0', 11});
  tens(p[1]);
  if (p[2] != ' ') {
    if (p[2] == '0') {
      w.push_back(15);
    } else if (p[2] == '1' && two(p + 1) >= 10) {
      w.insert(w.end(), {16, 15});
    } else {
      w.insert(w.end(), {p[2] - '0', 15});
    }
  }
  // Codes for positions 3 to 6: hundred thousand, ten thousand, thousand, hundred.
  const int unit[] = {14, 13, 12, 11};
  for (int i = 3; i < 7; ++i) {
    if (p[i] != ' ' && p[i] != '0') w.insert(w.end(), {p[i] - '0', unit[i - 3]});
  }
  tens(p[7]);
  if (p[8] != ' ' && p[8] != '0') w.push_back(p[8] == '1' && two(p + 7) >= 10 ? 16 : p[8] - '0');
  w.push_back(21);
  return w;
}

// Amounts whose digits are often 0 and 1, where the rules have their turns.
long long randomAmount(std::mt19937_64& rng, int maxDigits) {
  std::uniform_int_distribution<int> len(1, maxDigits), digit(0, 9), pick(0, 2);
  long long v = 0;
  for (int i = len(rng); i > 0; --i) {
    int k = pick(rng);
    v = v * 10 + (k == 0 ? 0 : k == 1 ? 1 : digit(rng));
  }
  return v;
}

TEST(Baht, AgreesWithThePositionalRulesBelowOneThousandMillion) {
  std::mt19937_64 rng(874);
  for (int i = 0; i < 20000; ++i) {
    // At most eleven digits of satang keeps the amount below one thousand million baht.
    long long cents = randomAmount(rng, 11);
    ASSERT_EQ(toUtf8(BAHT(cents / 100.0)), referenceBaht(cents)) << cents;
  }
}

TEST(Nsound, AgreesWithThePositionalRulesBelowOneThousandMillion) {
  std::mt19937_64 rng(7261);
  for (int i = 0; i < 20000; ++i) {
    long long n = randomAmount(rng, 9);
    ASSERT_EQ(nsoundWords(static_cast<double>(n)), referenceNsound(n)) << n;
  }
}

}  // namespace
}  // namespace wb
