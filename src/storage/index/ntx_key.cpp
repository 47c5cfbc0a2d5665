#include "ntx_key.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "storage/core/error.h"
#include "storage/core/text.h"

namespace wb {

namespace {

// The decimal digits of |value| rounded half away from zero to `decimals`
// places, as an integer text scaled by 10^decimals ("12345" for 123.45).
// Works on the 15-significant-digit form so that binary residue (1.005 is
// stored as 1.00499999...) rounds as the decimal text the user sees.
std::string scaledDigits(double a, int decimals) {
  if (a == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", a);  // d.dddddddddddddde+XX
  std::string digits;
  digits += buf[0];
  digits.append(buf + 2, 14);
  int exp = std::atoi(std::strchr(buf, 'e') + 1);
  // value = 0.<digits> * 10^(exp + 1); keep exp + 1 + decimals digits.
  int keep = exp + 1 + decimals;
  if (keep < 0) return "0";
  if (keep == 0) return digits[0] >= '5' ? "1" : "0";
  std::string out;
  if (keep >= static_cast<int>(digits.size())) {
    out = digits + std::string(keep - digits.size(), '0');
  } else {
    out = digits.substr(0, keep);
    if (digits[keep] >= '5') {
      int i = keep - 1;
      while (i >= 0 && out[i] == '9') out[i--] = '0';
      if (i >= 0)
        ++out[i];
      else
        out.insert(out.begin(), '1');
    }
  }
  std::size_t nz = out.find_first_not_of('0');
  return nz == std::string::npos ? "0" : out.substr(nz);
}

}  // namespace

std::optional<std::string> strNumber(double value, int width, int decimals) {
  if (!std::isfinite(value) || width <= 0 || decimals < 0) return std::nullopt;
  // More digits than a double carries only produce a too-wide text anyway.
  if (std::fabs(value) >= 1e300) return std::nullopt;
  std::string d = scaledDigits(std::fabs(value), decimals);
  std::string text;
  if (decimals > 0) {
    if (static_cast<int>(d.size()) <= decimals) d.insert(0, decimals + 1 - d.size(), '0');
    text = d.substr(0, d.size() - decimals) + "." + d.substr(d.size() - decimals);
  } else {
    text = d;
  }
  bool negative = value < 0 && d.find_first_not_of('0') != std::string::npos;
  if (negative) text.insert(text.begin(), '-');
  if (static_cast<int>(text.size()) > width) return std::nullopt;
  return std::string(width - text.size(), ' ') + text;
}

namespace {

std::string numberKey(double value, int keySize, int decimals, bool forSeek) {
  std::optional<std::string> s = strNumber(value, keySize, decimals);
  if (!s) {
    if (!forSeek)
      raise(ErrorKind::WidthOverflow,
            "Number too wide for a key of " + std::to_string(keySize) + " bytes: " +
                numberToPlainText(value));
    // Valid keys begin with "," (negative) or a digit: these sort beyond them.
    return std::string(keySize, value < 0 ? '!' : ':');
  }
  std::string k = std::move(*s);
  bool negative = false;
  for (char& c : k) {
    if (c == ' ') {
      c = '0';
    } else if (c == '-') {
      c = '0';
      negative = true;
    }
  }
  if (negative)
    for (char& c : k)
      if (c >= '0' && c <= '9') c = static_cast<char>(44 - (c - '0'));
  return k;
}

std::string encode(const Value& v, int keySize, int decimals, bool forSeek) {
  if (keySize <= 0) raise(ErrorKind::Generic, "Invalid key size " + std::to_string(keySize));
  switch (v.type()) {
    case ValueType::Text:
      if (forSeek) return v.text().substr(0, keySize);
      return padRight(v.text(), keySize);
    case ValueType::Date:
      return padRight(DTOS(v.dateValue()), keySize);
    case ValueType::Number:
      return numberKey(v.number(), keySize, decimals, forSeek);
    case ValueType::Logical:
      return padRight(v.logical() ? "T" : "F", keySize);
    case ValueType::Nil:
    case ValueType::Array:
      break;
  }
  raise(ErrorKind::TypeMismatch,
        std::string("Argument error: a key cannot be of type ") + v.typeLetter());
}

}  // namespace

std::string ntxKey(const Value& v, int keySize, int decimals) {
  return encode(v, keySize, decimals, false);
}

std::string ntxSeekKey(const Value& v, int keySize, int decimals) {
  return encode(v, keySize, decimals, true);
}

}  // namespace wb
