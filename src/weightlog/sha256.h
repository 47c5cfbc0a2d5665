#pragma once
// SHA-256 of a byte string, or of several taken one after the other, as 64
// lower-case hex digits.

#include <initializer_list>
#include <string>
#include <string_view>

namespace wb {

std::string sha256Hex(std::initializer_list<std::string_view> parts);
inline std::string sha256Hex(std::string_view data) { return sha256Hex({data}); }

}  // namespace wb
