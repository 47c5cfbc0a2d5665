// The binary operators with their dBASE meanings: "+" joins texts and adds
// days to dates, "-" joins texts moving the left side's trailing blanks to
// the end and gives the days between two dates, "=" compares texts
// non-exactly, division and modulo by zero give 0.

#include <cmath>
#include <cstring>

#include "ast.h"
#include "expr_error.h"
#include "storage/core/text.h"

namespace wb::expr {

namespace {

Date lastDate() {
  static const Date d = makeDate(9999, 12, 31);
  return d;
}

// An empty date stays empty; a result outside the calendar is empty too.
Value addDays(Date d, double n) {
  if (d == kEmptyDate || !std::isfinite(n)) return Value::date(kEmptyDate);
  double r = static_cast<double>(d) + std::trunc(n);
  if (r < 1 || r > lastDate()) return Value::date(kEmptyDate);
  return Value::date(static_cast<Date>(r));
}

// Non-exact comparison: only the right side's length counts, so "ABC" =
// "AB" and anything = "". A left side shorter than the right sorts first
// when it is a prefix of it.
int compareNonExact(const std::string& a, const std::string& b) {
  if (b.empty()) return 0;
  std::size_t n = std::min(a.size(), b.size());
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c < 0 ? -1 : 1;
  return a.size() < b.size() ? -1 : 0;
}

bool isComparison(Op op) {
  return op == Op::Eq || op == Op::Exact || op == Op::Ne || op == Op::Lt || op == Op::Le || op == Op::Gt ||
         op == Op::Ge;
}

bool fromOrder(Op op, int c) {
  switch (op) {
    case Op::Eq:
    case Op::Exact: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Le: return c <= 0;
    case Op::Gt: return c > 0;
    case Op::Ge: return c >= 0;
    default: return false;
  }
}

template <class T>
int order(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

Value compare(Op op, const Value& a, const Value& b, int pos) {
  if (a.isText() && b.isText()) {
    if (op == Op::Exact) return a.text() == b.text();
    return fromOrder(op, compareNonExact(a.text(), b.text()));
  }
  if (a.isNumber() && b.isNumber()) {
    double x = a.number(), y = b.number();
    if (std::isnan(x) || std::isnan(y)) return op == Op::Ne;
    return fromOrder(op, order(x, y));
  }
  if (a.isDate() && b.isDate()) return fromOrder(op, order(a.dateValue(), b.dateValue()));
  if (a.isLogical() && b.isLogical()) return fromOrder(op, order(a.logical(), b.logical()));
  bool equality = op == Op::Eq || op == Op::Exact || op == Op::Ne;
  if (equality && (a.isNil() || b.isNil())) {
    bool eq = a.isNil() && b.isNil();
    return op == Op::Ne ? !eq : eq;
  }
  if (equality && a.isArray() && b.isArray()) {
    bool eq = a.arrayPtr() == b.arrayPtr();
    return op == Op::Ne ? !eq : eq;
  }
  operandError(op, a, b, pos);
}

}  // namespace

const char* opSymbol(Op op) {
  switch (op) {
    case Op::Add: return "+";
    case Op::Sub: return "-";
    case Op::Mul: return "*";
    case Op::Div: return "/";
    case Op::Mod: return "%";
    case Op::Pow: return "**";
    case Op::Eq: return "=";
    case Op::Exact: return "==";
    case Op::Ne: return "<>";
    case Op::Lt: return "<";
    case Op::Le: return "<=";
    case Op::Gt: return ">";
    case Op::Ge: return ">=";
    case Op::Contains: return "$";
  }
  return "?";
}

void operandError(Op op, const Value& a, const Value& b, int pos) {
  fail(ErrorId::OperandTypes, pos, {opSymbol(op), std::string(1, a.typeLetter()), std::string(1, b.typeLetter())});
}

Value binary(Op op, Value a, const Value& b, int pos) {
  if (isComparison(op)) return compare(op, a, b, pos);
  bool nn = a.isNumber() && b.isNumber();
  switch (op) {
    case Op::Add:
      if (nn) return a.number() + b.number();
      if (a.isText() && b.isText()) {
        std::string s = std::move(a.text());
        checkLength(s.size() + b.text().size(), pos);
        s += b.text();
        return s;
      }
      if (a.isDate() && b.isNumber()) return addDays(a.dateValue(), b.number());
      if (a.isNumber() && b.isDate()) return addDays(b.dateValue(), a.number());
      break;
    case Op::Sub:
      if (nn) return a.number() - b.number();
      if (a.isText() && b.isText()) {
        // "AB  " - "CD" is "ABCD  ": the blanks move to the end.
        const std::string& l = a.text();
        std::size_t keep = l.find_last_not_of(' ');
        keep = keep == std::string::npos ? 0 : keep + 1;
        checkLength(l.size() + b.text().size(), pos);
        std::string s = l.substr(0, keep);
        s += b.text();
        s.append(l.size() - keep, ' ');
        return s;
      }
      if (a.isDate() && b.isDate()) return static_cast<double>(a.dateValue()) - static_cast<double>(b.dateValue());
      if (a.isDate() && b.isNumber()) return addDays(a.dateValue(), -b.number());
      break;
    case Op::Mul:
      if (nn) return a.number() * b.number();
      break;
    case Op::Div:
      if (nn) return b.number() == 0 ? 0.0 : a.number() / b.number();
      break;
    case Op::Mod:
      if (nn) return b.number() == 0 ? 0.0 : std::fmod(a.number(), b.number());
      break;
    case Op::Pow:
      if (nn) return std::pow(a.number(), b.number());
      break;
    case Op::Contains:
      if (a.isText() && b.isText()) return !a.text().empty() && b.text().find(a.text()) != std::string::npos;
      break;
    default: break;
  }
  operandError(op, a, b, pos);
}

}  // namespace wb::expr
