/*
 * A map keyed by the upper-cased name holds each variable's first spelling and its value, and
 * every lookup goes through key(). generation_ moves only when the set of names changes (a new
 * name, a successful erase, or clear); replacing a value leaves it unchanged, so cached pointers
 * from find stay valid across set. Secret marks live in a separate map by the same key and are
 * left alone by erase and clear. vars() hands out one function-local static store.
 */
#include "var_store.h"

#include <charconv>

#include "text.h"

namespace wb {

// Upper-casing makes "Total", "total" and "TOTAL" one variable.
std::string VarStore::key(std::string_view name) { return upper(name); }

bool VarStore::has(std::string_view name) const { return map_.count(key(name)) != 0; }

Value VarStore::get(std::string_view name) const {
  auto it = map_.find(key(name));
  return it == map_.end() ? Value() : it->second.value;
}

const Value* VarStore::find(std::string_view name) const {
  auto it = map_.find(key(name));
  return it == map_.end() ? nullptr : &it->second.value;
}

// Points into the map node, which unordered_map keeps in place across rehashing; the pointer stays
// valid until that name is erased or the store is cleared.
Value* VarStore::find(std::string_view name) {
  auto it = map_.find(key(name));
  return it == map_.end() ? nullptr : &it->second.value;
}

void VarStore::set(std::string_view name, Value v) {
  auto k = key(name);
  auto it = map_.find(k);
  // An existing name keeps its first spelling and the generation, so only the value changes.
  if (it != map_.end()) {
    it->second.value = std::move(v);
    return;
  }
  map_.emplace(std::move(k), Entry{std::string(name), std::move(v)});
  ++generation_;
}

void VarStore::erase(std::string_view name) {
  if (map_.erase(key(name))) ++generation_;
}

// Bumps the generation even when the store was already empty.
void VarStore::clear() {
  map_.clear();
  ++generation_;
}

std::vector<std::string> VarStore::names() const {
  std::vector<std::string> r;
  r.reserve(map_.size());
  for (auto& [k, e] : map_) r.push_back(e.name);
  return r;
}

std::string VarStore::text(std::string_view name) const {
  const Value* v = find(name);
  return v && v->isText() ? v->text() : std::string();
}

// Texts go through textToNumber, so "  -12.5kg" gives -12.5; nil, dates, logicals and arrays give
// 0.
double VarStore::number(std::string_view name) const {
  const Value* v = find(name);
  if (!v) return 0;
  if (v->isNumber()) return v->number();
  if (v->isText()) return textToNumber(v->text());
  return 0;
}

// A name can be marked before any variable of that name exists.
void VarStore::markSecret(std::string_view name) { secret_[key(name)] = true; }

bool VarStore::isSecret(std::string_view name) const { return secret_.count(key(name)) != 0; }

VarStore& vars() {
  static VarStore store;
  return store;
}

// The sign is consumed here and applied at the end, so from_chars sees only digits and at most one
// point; " +3.5.2" stops at the second point and gives 3.5.
double textToNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    neg = s[i] == '-';
    ++i;
  }
  std::size_t start = i;
  bool digits = false, point = false;
  while (i < s.size()) {
    if (s[i] >= '0' && s[i] <= '9') {
      digits = true;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
    ++i;
  }
  // No digit was seen, as in "", "abc", "-" or ".", so the result is 0.
  if (!digits) return 0;
  double v = 0;
  std::from_chars(s.data() + start, s.data() + i, v, std::chars_format::fixed);
  return neg ? -v : v;
}

}  // namespace wb
