/*
 * Formats values through picture masks and checks keystrokes for entry into them. parsePicture
 * splits a mask into "@" function flags and a template. formatPicture then dispatches on the
 * value's type, and windowed finally cuts the result to an @S width. A number whose template has
 * digit slots is rounded half away from zero and laid right to left over the template; otherwise
 * its default STR text is used. pictureEditable and pictureAccept decide, position by position,
 * which characters a template admits.
 */
#include "picture.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

#include "storage/core/date.h"
#include "storage/core/number_text.h"
#include "storage/core/text.h"

namespace wb {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Thai consonants, vowels and marks of Windows-874 count as letters; the
// Thai digits F0h-F9h do not count as digits (a "9" position must not take
// them: they would not read back as a number).
bool isLetter(char c) {
  auto b = static_cast<unsigned char>(c);
  if (isAsciiLetter(c)) return true;
  // Bytes A1h through EEh count as letters, except DBh through DEh. Every other byte above 7Fh is
  // rejected, the Thai digits included.
  return b >= 0xA1 && b <= 0xEE && !(b >= 0xDB && b <= 0xDE);
}

char toUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Digit positions of a number template.
bool isNumberSlot(char t) { return t == '9' || t == '#' || t == '*' || t == '$'; }
// Positions of a text template that take a byte of the value.
bool isTextSlot(char t) {
  switch (t) {
    case '9':
    case '#':
    case 'A':
    case 'N':
    case 'X':
    case '!':
    case 'L':
    // 'L' and 'Y' are included so that a logical template's single position takes a byte.
    case 'Y': return true;
    default: return false;
  }
}

// Fixed-point text of a non-negative number, locale-independent.
std::string fixedText(double a, int decimals) {
  // If the text does not fit in 400 bytes, the function returns empty, and formatNumberTemplate
  // turns that into overflow stars.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return {};
  return std::string(buf, r.ptr);
}

int clampDecimals(int d) { return d < 0 ? 0 : (d > 30 ? 30 : d); }

// The decimals STR() gives a number when no width is asked for.
int defaultDecimals(double n) {
  // Examples: 2.5 gives "2.5" and so 1 decimal. 1.0/3 gives fifteen digits after the point, which
  // is more than 8, and so 2. 1e-20 prints with an exponent and so also gives 2.
  if (std::trunc(n) == n) return 0;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::general, 15);
  std::string_view s(buf, r.ptr - buf);
  if (s.find('e') != std::string_view::npos) return 2;  // too small to show
  auto dot = s.find('.');
  int d = dot == std::string_view::npos ? 0 : static_cast<int>(s.size() - dot - 1);
  return d > 8 ? 2 : d;  // a repeating fraction shows as two decimals
}

std::string applyTextTemplate(std::string_view s, const Picture& p) {
  std::string out;
  out.reserve(p.templ.size());
  std::size_t vi = 0;
  for (char t : p.templ) {
    if (isTextSlot(t)) {
      // Once the value runs out, text slots take spaces. Without @R each literal also uses up a
      // value byte: "AB" under "A-A" gives "A- ", while with @R it gives "A-B".
      char c = vi < s.size() ? s[vi] : ' ';
      ++vi;
      if (t == '!' || p.upper) c = toUpper(c);
      out += c;
    } else {
      out += t;
      if (!p.insertLiterals) ++vi;
    }
  }
  return out;
}

std::string windowed(std::string s, const Picture& p) {
  // A window of 0 means @S was not given, and the text is left whole.
  if (p.window > 0 && s.size() > static_cast<std::size_t>(p.window)) s.resize(p.window);
  return s;
}

std::string formatText(std::string_view s, const Picture& p) {
  std::string out;
  if (p.templ.empty()) {
    out = p.upper ? upper(s) : std::string(s);
  } else {
    out = applyTextTemplate(s, p);
  }
  return windowed(std::move(out), p);
}

std::string leftAligned(std::string s) {
  std::size_t n = s.size();
  // Leading blanks move to the right while the width stays the same: "   42" becomes "42   ".
  s = trimLeft(s);
  s.resize(n, ' ');
  return s;
}

std::string overflow(const std::string& templ) {
  std::string out = templ;
  // Every character except the point becomes '*', so the width and the position of the point are
  // kept.
  for (char& c : out)
    if (c != '.') c = '*';
  return out;
}

std::string formatNumberTemplate(double n, const Picture& p) {
  const std::string& t = p.templ;
  std::size_t dot = t.find('.');
  std::size_t intEnd = dot == std::string::npos ? t.size() : dot;
  // The dereference is sound only because formatNumberValue calls this function just when
  // numberSlots has a value.
  const NumberSlots slots = *numberSlots(p);
  const int decimals = slots.decimals;
  if (!std::isfinite(n)) return overflow(t);
  if (p.blankWhenZero && n == 0) return std::string(t.size(), ' ');

  double r = roundHalfAway(n, decimals);
  std::string digits = fixedText(std::fabs(r), decimals);
  if (digits.empty()) return overflow(t);
  std::string intDigits = digits.substr(0, digits.find('.'));
  std::string fracDigits = decimals > 0 ? digits.substr(digits.find('.') + 1) : std::string();
  // The sign counts only when a nonzero digit survives rounding, so -0.001 under "9.99" prints as
  // zero with no minus.
  bool neg = r < 0 && digits.find_first_not_of("0.") != std::string::npos;
  // ".99" shows 0.5 as ".50": the units zero has no place and is dropped.
  if (slots.integers == 0 && intDigits == "0") intDigits.clear();

  std::string out;
  // Lays the digits over the template; false when they do not fit.
  auto fill = [&](const std::string& whole) {
    out = t;
    std::size_t k = 0;
    // fixedText gave exactly `decimals` fraction digits, one for each number slot after the point.
    // Literals after the point are copied from the template unchanged.
    for (std::size_t i = intEnd + 1; i < t.size() && dot != std::string::npos; ++i)
      if (isNumberSlot(t[i])) out[i] = fracDigits[k++];
    std::size_t di = whole.size();
    bool signPending = neg;
    // Going right to left, digits fill the slots leftwards from the point. After the digits run
    // out, the first free slot or comma takes the minus sign. Slots left over become blanks, or
    // keep '*' or '$' as fill characters.
    for (std::size_t i = intEnd; i-- > 0;) {
      char c = t[i];
      if (isNumberSlot(c)) {
        if (di > 0) {
          out[i] = whole[--di];
        } else if (signPending) {
          out[i] = '-';
          signPending = false;
        } else {
          out[i] = (c == '*' || c == '$') ? c : ' ';
        }
      } else if (c == ',') {
        // A comma that still has digits to place on its left stays a comma.
        if (di > 0) continue;  // a digit stands before it
        if (signPending) {
          out[i] = '-';
          signPending = false;
        } else {
          out[i] = ' ';
        }
      }
    }
    // The fill fails when digits remain unplaced or the minus sign found no slot.
    return di == 0 && !signPending;
  };
  // -0.5 in "9.99" gives up its units zero to the sign: "-.50".
  if (!fill(intDigits) && !(intDigits == "0" && fill(std::string()))) return overflow(t);
  return p.leftAlign ? leftAligned(std::move(out)) : out;
}

std::string formatNumberValue(double n, const Picture& p) {
  if (!numberSlots(p)) {
    // With no digit slots, the default STR text is used. @Z blanks it but keeps its width. A
    // template made only of literals is then applied to the trimmed text as a text template.
    std::string s = numberStrDefault(n);
    if (p.blankWhenZero && n == 0) s.assign(s.size(), ' ');
    if (p.templ.empty()) return windowed(p.leftAlign ? leftAligned(std::move(s)) : s, p);
    return windowed(applyTextTemplate(trim(s), p), p);
  }
  return windowed(formatNumberTemplate(n, p), p);
}

std::string formatLogical(bool b, const Picture& p) {
  bool yesNo = !p.templ.empty() && (p.templ[0] == 'Y' || p.templ[0] == 'y');
  // Only a first template character of Y or y gives Y/N; the @ flags have no effect on logicals.
  if (yesNo) return b ? "Y" : "N";
  return b ? "T" : "F";
}

}  // namespace

Picture parsePicture(std::string_view mask) {
  Picture p;
  // A mask that does not start with '@' is a template as a whole.
  if (mask.empty() || mask[0] != '@') {
    p.templ = std::string(mask);
    return p;
  }
  std::size_t i = 1;
  // Flags run up to the first space, and the template is the text after that space: "@!S10 XXX"
  // sets upper case and a window of 10, with template "XXX".
  while (i < mask.size() && mask[i] != ' ') {
    char f = toUpper(mask[i]);
    ++i;
    switch (f) {
      case '!': p.upper = true; break;
      case '9': p.digitsOnly = true; break;
      case 'R': p.insertLiterals = true; break;
      case 'Z': p.blankWhenZero = true; break;
      case 'B': p.leftAlign = true; break;
      case 'S': {
        int n = 0;
        while (i < mask.size() && isDigit(mask[i])) {
          // The cap keeps n from overflowing, while further digits are still consumed.
          if (n < 100000) n = n * 10 + (mask[i] - '0');
          ++i;
        }
        p.window = n;
        break;
      }
      default: break;  // functions of the family that no screen uses
    }
  }
  // i + 1 skips the separating space. A mask made only of flags leaves the template empty.
  if (i < mask.size()) p.templ = std::string(mask.substr(i + 1));
  return p;
}

std::string formatPicture(const Value& v, std::string_view mask) { return formatPicture(v, parsePicture(mask)); }

std::string formatPicture(const Value& v, const Picture& p) {
  switch (v.type()) {
    case ValueType::Text: return formatText(v.text(), p);
    case ValueType::Number: return formatNumberValue(v.number(), p);
    // A date is turned into DTOC text and then formatted as text.
    case ValueType::Date: return formatText(DTOC(v.dateValue()), p);
    case ValueType::Logical: return formatLogical(v.logical(), p);
    case ValueType::Nil:
    case ValueType::Array: return {};
  }
  return {};
}

double roundHalfAway(double n, int decimals) {
  if (!std::isfinite(n) || n == 0) return n;
  if (decimals > 15) return n;  // beyond a double's precision already
  if (decimals < -300) return 0;
  double p = std::pow(10.0, std::abs(decimals));
  double y = decimals >= 0 ? n * p : n / p;
  double a = std::fabs(y);
  double whole = std::floor(a);
  double frac = a - whole;
  // A few units of the last place: the product n * p carries the binary
  // error of n, which puts 2.345 * 100 at 234.49999999999997.
  double tol = a * 4 * DBL_EPSILON;
  // For 2.345 at 2 decimals, y is 234.49999999999997 and tol is about 2.1e-13. frac is therefore
  // at least 0.5 - tol, the result rounds up to 235, and the value returned is 2.35.
  double r = frac >= 0.5 - tol ? whole + 1 : whole;
  // Rounding works on the magnitude and then restores the sign, so halves move away from zero:
  // -2.5 at 0 decimals gives -3.
  r = std::copysign(r, y);
  return decimals >= 0 ? r / p : r * p;
}

// STR's digits come from the one function that table fields and index keys
// use too, so that STR() of a value, its field text and its key agree.
std::string numberStr(double n, int width, int decimals) {
  if (width < 1) width = 1;
  decimals = clampDecimals(decimals);
  // When numberText has no text, for example because the number does not fit, the result is width
  // stars.
  return numberText(n, width, decimals).value_or(std::string(width, '*'));
}

std::string numberStrDefault(double n) {
  if (!std::isfinite(n)) return std::string(10, '*');
  int d = defaultDecimals(n);
  std::string s = numberText(n, 0, d).value_or(std::string());
  // The text is padded on the left to 10 columns plus the point and decimals when there are any:
  // 2.5 is padded to 12. Longer text is kept whole.
  std::size_t width = 10 + (d ? d + 1 : 0);
  return s.size() >= width ? s : padLeft(s, width);
}

std::optional<NumberSlots> numberSlots(const Picture& p) {
  NumberSlots slots;
  bool afterPoint = false;
  for (char c : p.templ) {
    if (c == '.') {
      afterPoint = true;
    } else if (isNumberSlot(c)) {
      // Slots before the first '.' count as integers and slots after it as decimals. Commas after
      // the point do not mark grouping.
      ++(afterPoint ? slots.decimals : slots.integers);
    } else if (c == ',' && !afterPoint) {
      slots.grouped = true;
    }
  }
  // A template without digit slots yields nullopt, which sends the number to its default STR text.
  if (slots.integers + slots.decimals == 0) return std::nullopt;
  return slots;
}

std::string groupDigits(const Picture& p, std::string_view digits) {
  const std::string& t = p.templ;
  std::size_t intEnd = std::min(t.find('.'), t.size());
  std::string out;
  std::size_t di = digits.size();
  // Digits and commas are placed right to left only while digits remain. Digits beyond the slots
  // are prepended ungrouped: "12345" under "9,999" gives "12,345", and "123" under "99,999" gives
  // "123", dropping the unreached comma.
  for (std::size_t i = intEnd; i-- > 0 && di > 0;) {
    if (isNumberSlot(t[i])) {
      out.insert(out.begin(), digits[--di]);
    } else if (t[i] == ',') {
      out.insert(out.begin(), ',');
    }
  }
  return std::string(digits.substr(0, di)) + out;
}

PictureEditing pictureEditing(const Picture& p, ValueType type) {
  switch (type) {
    // Numbers always get number editing whatever their template. Dates and logicals are fixed;
    // text is free only when it has no template.
    case ValueType::Number: return PictureEditing::Number;
    case ValueType::Date:
    case ValueType::Logical: return PictureEditing::Fixed;
    default: return p.templ.empty() ? PictureEditing::Free : PictureEditing::Fixed;
  }
}

Picture entryPicture(const Picture& p, ValueType type) {
  Picture e = p;
  if (type == ValueType::Date && e.templ.empty()) e.templ = "99/99/9999";
  // A logical's template is always replaced by "L", so its entry is one checked character.
  if (type == ValueType::Logical) e.templ = "L";
  return e;
}

std::size_t pictureWidth(const Picture& p) { return p.templ.size(); }

bool pictureEditable(const Picture& p, std::size_t pos, ValueType type) {
  // With no template every position is editable, even past the end of the value.
  if (p.templ.empty()) return true;
  if (pos >= p.templ.size()) return false;
  char t = p.templ[pos];
  return type == ValueType::Number ? isNumberSlot(t) : isTextSlot(t);
}

std::optional<char> pictureAccept(const Picture& p, std::size_t pos, char c, ValueType type) {
  if (!pictureEditable(p, pos, type)) return std::nullopt;
  bool sign = c == '-' || c == '+' || c == ' ';
  if (type == ValueType::Number) {
    // Number positions take only digits and the sign characters '-', '+' and space. @! and @9 are
    // not applied to them.
    if (isDigit(c) || sign) return c;
    return std::nullopt;
  }
  // @9 rejects non-digits before any slot rule applies, 'X' slots included.
  if (p.digitsOnly && !isDigit(c)) return std::nullopt;
  char up = p.upper ? toUpper(c) : c;
  if (p.templ.empty()) return up;
  switch (p.templ[pos]) {
    case '9': return isDigit(c) ? std::optional<char>(c) : std::nullopt;
    case '#': return isDigit(c) || sign ? std::optional<char>(c) : std::nullopt;
    case 'A': return isLetter(c) ? std::optional<char>(up) : std::nullopt;
    case 'N': return isLetter(c) || isDigit(c) ? std::optional<char>(up) : std::nullopt;
    // A '!' slot upper-cases the character whether or not @! is set.
    case '!': return toUpper(c);
    case 'L': {
      char u = toUpper(c);
      return u == 'T' || u == 'F' || u == 'Y' || u == 'N' ? std::optional<char>(u) : std::nullopt;
    }
    case 'Y': {
      char u = toUpper(c);
      return u == 'Y' || u == 'N' ? std::optional<char>(u) : std::nullopt;
    }
    // pictureEditable lets only text slots reach here, so this branch serves 'X'. It takes any
    // character, upper-cased under @!.
    default:  // 'X'
      return up;
  }
}

}  // namespace wb
