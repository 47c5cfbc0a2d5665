#pragma once
// The process-wide named variables: settings globals, the login identity,
// screen edit buffers, print-time and report values. Names are
// case-insensitive (ASCII); formulas, templates and report definitions read
// and assign them by name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "value.h"

namespace wb {

class VarStore {
 public:
  bool has(std::string_view name) const;
  // Nil when the name is not defined.
  Value get(std::string_view name) const;
  const Value* find(std::string_view name) const;
  Value* find(std::string_view name);
  void set(std::string_view name, Value v);
  void erase(std::string_view name);
  void clear();
  // Names as first defined, in no particular order.
  std::vector<std::string> names() const;

  // Convenience for the settings globals: the text of a variable, "" when
  // it is absent or not text.
  std::string text(std::string_view name) const;
  // Number of a variable: a number as is, a text through VALUE rules
  // (leading blanks, sign, digits, one point; 0 without digits).
  double number(std::string_view name) const;

  // Changes whenever a name is added or removed, so compiled expressions can
  // cache a slot pointer and recheck it cheaply.
  std::uint64_t generation() const { return generation_; }

  // Names whose values are secrets (password buffers); logs show them masked.
  void markSecret(std::string_view name);
  bool isSecret(std::string_view name) const;

 private:
  struct Entry {
    std::string name;
    Value value;
  };
  static std::string key(std::string_view name);
  std::unordered_map<std::string, Entry> map_;
  std::unordered_map<std::string, bool> secret_;
  std::uint64_t generation_ = 0;
};

// The one store of the process.
VarStore& vars();

// The decimal-text to number conversion of the settings and of VAL: leading
// blanks, an optional sign, digits and one decimal point; stops at the
// first other character; 0 when there are no digits.
double textToNumber(std::string_view text);

}  // namespace wb
