/*
 * Cuts delimited text into fields counted from 1 and reads one field as text or as a number; also
 * gives the colour of a browse row.
 */
#include "text_helpers.h"

#include <optional>
#include <string>

#include "storage/core/text.h"
#include "storage/core/var_store.h"

namespace wb {
namespace {

// Field k of text, or empty optional.
std::optional<std::string_view> field(std::string_view text, int k, std::string_view delim) {
  if (k < 1) return std::nullopt;
  // An empty delimiter cannot cut, so the whole text is field 1 and there is no other field.
  if (delim.empty()) return k == 1 ? std::optional(text) : std::nullopt;
  std::size_t start = 0;
  for (int i = 1;; ++i) {
    std::size_t end = text.find(delim, start);
    if (i == k) return text.substr(start, end == std::string_view::npos ? end : end - start);
    // Asking past the last field ends here with no field; for example, k 3 of "a,b".
    if (end == std::string_view::npos) return std::nullopt;
    start = end + delim.size();
  }
}

}  // namespace

Value SPLIT(std::string_view text, int k, std::string_view delimiter, std::string_view kind) {
  auto f = field(text, k, delimiter);
  if (!equalsNoCase(kind, "N")) return Value(f ? std::string(*f) : std::string());
  if (!f) return Value(0.0);
  std::string num;
  for (char c : trim(*f)) {
    // Other characters are dropped rather than ending the number, so the kept characters of "12
    // kg" are "12".
    if ((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-') num += c;
  }
  return Value(textToNumber(num));
}

Rgb SELCOLOR(bool deleted) { return deleted ? Rgb{255, 0, 0} : Rgb{0, 0, 0}; }

}  // namespace wb
