/*
 * Turns a string of decimal digits into the ids of the Thai number words, six digits per group
 * with the million word between groups. Also rounds an amount to whole units and hundredths for
 * the callers that read it aloud.
 */
#include "thai_number_words.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace wb {
namespace {

// One group of up to six digits: hundred-thousands down to units.
void appendGroup(std::vector<int>& out, std::string_view g) {
  const int n = static_cast<int>(g.size());
  // The tens digit is needed while reading the units: a final 1 after a non-zero tens digit
  // becomes kWordEt, so 21 gives 22 10 16, while 101 ends in the plain digit 1.
  const int tens = n >= 2 ? g[n - 2] - '0' : 0;
  for (int i = 0; i < n; ++i) {
    const int d = g[i] - '0';
    if (d <= 0 || d > 9) continue;
    switch (n - 1 - i) {
      case 5: out.insert(out.end(), {d, kWordHundredThousand}); break;
      case 4: out.insert(out.end(), {d, kWordTenThousand}); break;
      case 3: out.insert(out.end(), {d, kWordThousand}); break;
      case 2: out.insert(out.end(), {d, kWordHundred}); break;
      case 1:
        if (d == 2) {
          out.insert(out.end(), {kWordYi, kWordTen});
        } else if (d == 1) {
          out.push_back(kWordTen);
        } else {
          out.insert(out.end(), {d, kWordTen});
        }
        break;
      case 0: out.push_back(d == 1 && tens != 0 ? kWordEt : d); break;
    }
  }
}

}  // namespace

std::vector<int> thaiNumberWords(std::string_view digits) {
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return {};
  digits = digits.substr(first);
  std::vector<int> out;
  // Everything above the last six digits is read recursively and followed by kWordMillion; for
  // 1000000 the head "1" gives 1 15, and the tail "000000" adds nothing.
  if (digits.size() > 6) {
    out = thaiNumberWords(digits.substr(0, digits.size() - 6));
    out.push_back(kWordMillion);
    digits = digits.substr(digits.size() - 6);
  }
  appendGroup(out, digits);
  return out;
}

SplitAmount splitAmount(double amount) {
  long double m = static_cast<long double>(amount) * 100;
  long double c = std::floor(m);
  // A remainder of 0.499999 or more rounds up, so 1.005, whose product with 100 can land just
  // under 100.5, still gives 1 and 1 hundredth.
  if (m - c >= 0.499999L) c += 1;
  long double whole = std::floor(c / 100);
  long double rest = c - whole * 100;
  SplitAmount r;
  r.hundredths = std::clamp(static_cast<int>(rest + 0.5L), 0, 99);
  std::vector<char> buf(512);
  int n = std::snprintf(buf.data(), buf.size(), "%.0Lf", whole);
  if (n >= static_cast<int>(buf.size())) {
    buf.resize(static_cast<std::size_t>(n) + 1);
    std::snprintf(buf.data(), buf.size(), "%.0Lf", whole);
  }
  r.whole = buf.data();
  return r;
}

}  // namespace wb
