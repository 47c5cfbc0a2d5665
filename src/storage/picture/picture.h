#pragma once
// Picture masks of the dBASE family, as the screens show values and as
// TRANSFORM formats them. Masks are Windows-874 bytes.
//
// Template characters: "9" a digit position, "!" a character in upper case,
// "," a thousands separator (shown only when a digit stands before it),
// "." the decimal point; any other character stands as it is. Functions
// start with "@": "@!" upper case, "@S<n>" a scrolling window of n
// characters, "@9" digits only. A number too wide for its mask shows as
// asterisks.

#include <string>
#include <string_view>

#include "storage/core/value.h"

namespace wb {

// Formats a value with a picture mask (TRANSFORM).
std::string formatPicture(const Value& v, std::string_view mask);

}  // namespace wb
