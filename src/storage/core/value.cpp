/*
 * Each typed accessor returns its alternative of the variant when the value holds that type and
 * otherwise raises ValueTypeMismatch, naming the wanted type and the one-letter code of the actual
 * type. typeLetter derives that code from the variant index. toDisplay picks a readable form per
 * type: it recurses into array elements and formats numbers through numberToPlainText, which tries
 * 15 significant digits first and falls back to fixed notation. Equality compares the variants
 * directly.
 */
#include "value.h"

#include <charconv>
#include <cmath>

#include "error_codes.h"

namespace wb {

namespace {
// Never returns, which is why the accessors below can end without a return statement; number() on
// a text value raises with {"number", "C"}.
[[noreturn]] void mismatch(const char* wanted, char got) {
  raise(ErrorId::ValueTypeMismatch, {wanted, std::string(1, got)});
}
}  // namespace

const std::string& Value::text() const {
  if (auto p = std::get_if<std::string>(&v_)) return *p;
  mismatch("text", typeLetter());
}

std::string& Value::text() {
  if (auto p = std::get_if<std::string>(&v_)) return *p;
  mismatch("text", typeLetter());
}

double Value::number() const {
  if (auto p = std::get_if<double>(&v_)) return *p;
  mismatch("number", typeLetter());
}

Date Value::dateValue() const {
  if (auto p = std::get_if<DateBox>(&v_)) return p->d;
  mismatch("date", typeLetter());
}

bool Value::logical() const {
  if (auto p = std::get_if<bool>(&v_)) return *p;
  mismatch("logical", typeLetter());
}

const ArrayPtr& Value::arrayPtr() const {
  if (auto p = std::get_if<ArrayPtr>(&v_)) return *p;
  mismatch("array", typeLetter());
}

// type() is the variant index, so this switch covers all six alternatives; the trailing 'U' is
// only reached for a value outside the enum.
char Value::typeLetter() const {
  switch (type()) {
    case ValueType::Nil: return 'U';
    case ValueType::Text: return 'C';
    case ValueType::Number: return 'N';
    case ValueType::Date: return 'D';
    case ValueType::Logical: return 'L';
    case ValueType::Array: return 'A';
  }
  return 'U';
}

std::string numberToPlainText(double n) {
  // Negative zero compares equal to 0 here, so it prints "0" rather than "-0".
  if (n == 0) return "0";
  // 15 significant digits drop binary residue (0.1 + 0.2); to_chars does
  // not follow the locale's decimal point, which Qt may have set.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::general, 15);
  std::string s(buf, r.ptr);
  // General format chose an exponent, for example "1e+20"; redo it as fixed with 6 decimals
  // ("100000000000000000000.000000"), then strip the trailing zeros and the point, giving
  // "100000000000000000000".
  if (s.find('e') != std::string::npos) {
    r = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed, 6);
    s.assign(buf, r.ptr);
    // Zeros are stripped only after a point, so an integer part such as "100" keeps its zeros.
    if (s.find('.') != std::string::npos) {
      while (!s.empty() && s.back() == '0') s.pop_back();
      if (!s.empty() && s.back() == '.') s.pop_back();
    }
  }
  return s;
}

std::string Value::toDisplay() const {
  switch (type()) {
    case ValueType::Nil: return "NIL";
    case ValueType::Text: return text();
    case ValueType::Number: return numberToPlainText(number());
    case ValueType::Date: return DTOC(dateValue());
    case ValueType::Logical: return logical() ? ".T." : ".F.";
    // Elements are joined with ", " and texts appear without quotes, so an array of 1 and "a"
    // shows as "{1, a}".
    case ValueType::Array: {
      std::string s = "{";
      const Array& a = *arrayPtr();
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (i) s += ", ";
        s += a[i].toDisplay();
      }
      return s + "}";
    }
  }
  return {};
}

// Equal only when both hold the same alternative with equal contents; arrays compare by shared_ptr
// identity, so two separate arrays with equal elements are unequal, and a NaN number never equals
// itself.
bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

}  // namespace wb
