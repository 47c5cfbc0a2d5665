#pragma once
// The value of a field, a variable or an expression: nil, text (Windows-874
// bytes), number, date, logical or array. Arrays are shared by reference, as
// report accumulators are.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "date.h"

namespace wb {

class Value;
using Array = std::vector<Value>;
using ArrayPtr = std::shared_ptr<Array>;

enum class ValueType { Nil, Text, Number, Date, Logical, Array };

class Value {
 public:
  Value() = default;
  Value(std::string text) : v_(std::move(text)) {}
  Value(const char* text) : v_(std::string(text)) {}
  Value(double number) : v_(number) {}
  Value(int number) : v_(static_cast<double>(number)) {}
  Value(long number) : v_(static_cast<double>(number)) {}
  Value(long long number) : v_(static_cast<double>(number)) {}
  Value(unsigned number) : v_(static_cast<double>(number)) {}
  Value(bool logical) : v_(logical) {}
  Value(ArrayPtr array) : v_(std::move(array)) {}
  static Value date(Date d) {
    Value v;
    v.v_ = DateBox{d};
    return v;
  }
  static Value array(std::size_t n) { return Value(std::make_shared<Array>(n)); }

  ValueType type() const { return static_cast<ValueType>(v_.index()); }
  bool isNil() const { return type() == ValueType::Nil; }
  bool isText() const { return type() == ValueType::Text; }
  bool isNumber() const { return type() == ValueType::Number; }
  bool isDate() const { return type() == ValueType::Date; }
  bool isLogical() const { return type() == ValueType::Logical; }
  bool isArray() const { return type() == ValueType::Array; }

  // REQUIRES: the value has that type (checked; a mismatch throws
  // RuntimeError of kind TypeMismatch).
  const std::string& text() const;
  std::string& text();
  double number() const;
  Date dateValue() const;
  bool logical() const;
  const ArrayPtr& arrayPtr() const;

  // The one-letter type code of xBase: U C N D L A.
  char typeLetter() const;

  // Readable form for logs and the admin tool (Windows-874 bytes):
  // texts as they are, numbers without padding, dates dd/mm/yyyy,
  // logicals .T./.F., arrays "{...}", nil "NIL".
  std::string toDisplay() const;

  friend bool operator==(const Value& a, const Value& b);

 private:
  struct DateBox {
    Date d;
    bool operator==(const DateBox&) const = default;
  };
  std::variant<std::monostate, std::string, double, DateBox, bool, ArrayPtr> v_;
};

// Shortest decimal text of a number, as the admin tool and logs print it:
// 12 -> "12", 0.1 -> "0.1", -3.25 -> "-3.25".
std::string numberToPlainText(double n);

}  // namespace wb
