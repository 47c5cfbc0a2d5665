/*
 * Padding, rounding, discount and bit-text helpers. XROUND takes its rule from CDECCOR through
 * settingIs unless the rule is passed in. DISC reads CDISCFIX straight from the variable store and
 * rounds each percentage with XROUND, and EQCHECK compares through XROUND and alerts through the
 * prompter.
 */
#include "number_helpers.h"

#include <cmath>
#include <cstdio>

#include "shell/core/settings.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"

namespace wb {

std::string ZERO(double n, int w) {
  if (w <= 0) return {};
  // Infinite or NaN input prints as 0. Truncation moves toward zero, so 7.9 gives the digits "7".
  double ip = std::isfinite(n) ? std::trunc(n) : 0.0;
  char buf[400];
  // The ip == 0 test turns -0.0 into 0.0, so "%.0f" never prints "-0".
  std::snprintf(buf, sizeof buf, "%.0f", ip == 0 ? 0.0 : ip);
  std::string digits = buf;
  if (static_cast<int>(digits.size()) >= w) return digits.substr(digits.size() - w);
  return std::string(w - digits.size(), '0') + digits;
}

double XROUND(double n, int d) { return XROUND(n, d, settingIs("CDECCOR", "Y")); }

double XROUND(double n, int d, bool decimalY) {
  if (!std::isfinite(n)) return n;
  const double s = n >= 0 ? 1.0 : -1.0;
  // A negative d divides instead, rounding to tens or hundreds: XROUND(1234, -2) gives m = 12.34,
  // r = 12 and a result of 1200.
  const double scale = std::pow(10.0, std::abs(d));
  const double m = d >= 0 ? std::fabs(n) * scale : std::fabs(n) / scale;
  // Beyond 2^52 a double has no fraction left to round.
  if (!std::isfinite(m) || m >= 4503599627370496.0) return n;
  double r = std::floor(m);
  const double frac = m - r;
  // For 2.345 at d = 2, m is 234.4999..., so under "Y" the fraction reaches 0.499999 and r becomes
  // 235. Under the other rule an exact 0.5 stays down.
  if (decimalY ? frac >= 0.499999 : frac > 0.5) r += 1;
  // Dividing the integer by the power of ten gives the double nearest the
  // decimal result, which is the ordinary rounding to d decimals.
  double result = d >= 0 ? r / scale : r * scale;
  return s * result;
}

double STANG(double n) {
  if (!std::isfinite(n)) return n;
  double i = std::trunc(n);
  double f = n - i;
  // Whole numbers and negative n (whose fraction is below zero) are returned unchanged.
  if (f <= 0) return n;
  if (f <= 0.125) {
    f = 0;
  } else if (f <= 0.375) {
    f = 0.25;
  } else if (f <= 0.625) {
    f = 0.5;
  } else if (f <= 0.875) {
    f = 0.75;
  } else {
    f = 0;
    i += 1;
  }
  return i + f;
}

double DISC(double a, std::string_view t) {
  const Value* fix = vars().find("CDISCFIX");
  const bool roundPercent = fix && fix->isText() && beginsWith(fix->text(), "Y");
  std::string text = trim(t);
  double v = a;
  std::string b;
  // Digits and dots collect into b. A '%' takes b percent of what is left in v, a '+' or '-'
  // subtracts b as a fixed amount, and other characters are skipped. For a = 1000 and "50+10", v
  // goes to 950 and then to 940, giving 60.
  for (char c : text) {
    if ((c >= '0' && c <= '9') || c == '.') {
      b += c;
    } else if (c == '%') {
      double dec = v * textToNumber(b) / 100;
      if (roundPercent) dec = XROUND(dec, 3);
      v -= dec;
      b.clear();
    } else if (c == '+' || c == '-') {
      v -= textToNumber(b);
      b.clear();
    }
  }
  v -= textToNumber(b);
  // The result is the total taken off, not the amount that remains.
  return a - v;
}

bool EQCHECK(const std::string& message, double a, double b, bool quiet) {
  // Both sides round under the CDECCOR rule, so 1.004 and 1.0049 both become 1.00 and compare
  // equal.
  if (quiet || XROUND(a, 2) == XROUND(b, 2)) return true;
  static const std::string title = th("  ส่วนตรวจสอบความถูกต้อง");
  prompter().alert(message, title);
  return false;
}

int BIN2DEC(std::string_view bits) {
  // Only the last 8 characters count, so "100000001" reads as 1.
  if (bits.size() > 8) bits = bits.substr(bits.size() - 8);
  int v = 0;
  for (char c : bits) v = (v << 1) | (c == '1' ? 1 : 0);
  return v;
}

std::string DEC2BIN(double n) {
  // Written as !(n >= 0) so that NaN also gives all zeros.
  if (!(n >= 0)) return "00000000";
  if (n >= 256) return "11111111";
  // Fractions are truncated, so 5.9 gives "00000101".
  int v = static_cast<int>(n);
  std::string s(8, '0');
  for (int i = 7; i >= 0; --i, v >>= 1) s[i] = (v & 1) ? '1' : '0';
  return s;
}

}  // namespace wb
