#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wb {

namespace {

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The digits of round(|v| * 10^decimals) on the 15-digit form, no leading
// zeros ("0" for zero).
std::string scaledDigits(double a, int decimals) {
  // Most values are whole numbers of hundredths and the like: when |v| *
  // 10^decimals is a whole number below 10^15, it has at most 15 digits
  // and the 15-digit form of v is exactly it / 10^decimals, so it is the
  // rounded result as it stands.
  if (decimals < 16) {
    double s = a * kPow10[decimals];
    if (s < 1e15 && s == std::floor(s)) {
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned long long>(s));
      return std::string(buf, r.ptr);
    }
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", a);  // d.dddddddddddddde+XX
  std::string digits;
  digits += buf[0];
  digits.append(buf + 2, 14);
  int exp = std::atoi(std::strchr(buf, 'e') + 1);
  // a = 0.<digits> * 10^(exp + 1); keep exp + 1 + decimals digits.
  int keep = exp + 1 + decimals;
  if (keep < 0) return "0";
  std::string out;
  if (keep >= static_cast<int>(digits.size())) {
    out = digits + std::string(static_cast<std::size_t>(keep) - digits.size(), '0');
  } else {
    out = digits.substr(0, static_cast<std::size_t>(keep));
    if (digits[static_cast<std::size_t>(keep)] >= '5') {
      int i = keep - 1;
      while (i >= 0 && out[static_cast<std::size_t>(i)] == '9') out[static_cast<std::size_t>(i--)] = '0';
      if (i >= 0)
        ++out[static_cast<std::size_t>(i)];
      else
        out.insert(out.begin(), '1');
    }
  }
  std::size_t nz = out.find_first_not_of('0');
  return nz == std::string::npos ? "0" : out.substr(nz);
}

}  // namespace

std::optional<std::string> numberText(double value, int width, int decimals) {
  if (!std::isfinite(value) || width < 0 || decimals < 0 || decimals > 30) return std::nullopt;
  std::string d = scaledDigits(std::fabs(value), decimals);
  const bool negative = value < 0 && d != "0";
  std::string text;
  if (negative) text += '-';
  if (decimals > 0) {
    if (d.size() <= static_cast<std::size_t>(decimals))
      d.insert(0, static_cast<std::size_t>(decimals) + 1 - d.size(), '0');
    text.append(d, 0, d.size() - static_cast<std::size_t>(decimals));
    text += '.';
    text.append(d, d.size() - static_cast<std::size_t>(decimals), std::string::npos);
  } else {
    text += d;
  }
  if (width == 0) return text;
  if (text.size() > static_cast<std::size_t>(width)) return std::nullopt;
  text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

}  // namespace wb
