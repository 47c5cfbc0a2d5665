/*
 * Turns evaluated values into fixed-width NTX key bytes. One encoder serves both stored keys and
 * seek keys, which differ only for text and for numbers too wide for the key.
 */
#include "ntx_key.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "storage/core/error_codes.h"
#include "storage/core/number_text.h"
#include "storage/core/text.h"

namespace wb {

std::optional<std::string> strNumber(double value, int width, int decimals) {
  if (width <= 0) return std::nullopt;
  return numberText(value, width, decimals);
}

namespace {

std::string numberKey(double value, int keySize, int decimals, bool forSeek) {
  std::optional<std::string> s = strNumber(value, keySize, decimals);
  if (!s) {
    if (!forSeek) raise(ErrorId::KeyNumberTooWide, {std::to_string(keySize), numberToPlainText(value)});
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
  // Flipping the digits makes larger magnitudes sort lower. At width 3, -5 becomes "005" and then
  // ",,'", while -12 becomes "012" and then ",+*", which sorts first.
  if (negative)
    for (char& c : k)
      if (c >= '0' && c <= '9') c = static_cast<char>(44 - (c - '0'));
  return k;
}

std::string encode(const Value& v, int keySize, int decimals, bool forSeek) {
  if (keySize <= 0) raise(ErrorId::InvalidKeySize, {std::to_string(keySize)});
  switch (v.type()) {
    case ValueType::Text:
      // A seek key stays a prefix, shorter than keySize when the text is shorter.
      if (forSeek) return v.text().substr(0, keySize);
      return padRight(v.text(), keySize);
    case ValueType::Date: return padRight(DTOS(v.dateValue()), keySize);
    case ValueType::Number: return numberKey(v.number(), keySize, decimals, forSeek);
    case ValueType::Logical: return padRight(v.logical() ? "T" : "F", keySize);
    case ValueType::Nil:
    case ValueType::Array: break;
  }
  raise(ErrorId::KeyTypeInvalid, {std::string(1, v.typeLetter())});
}

}  // namespace

std::string ntxKey(const Value& v, int keySize, int decimals) { return encode(v, keySize, decimals, false); }

std::string ntxSeekKey(const Value& v, int keySize, int decimals) { return encode(v, keySize, decimals, true); }

}  // namespace wb
