#pragma once
// Splitting delimited text, and the row colour of browses.

#include <string_view>

#include "storage/core/colour.h"
#include "storage/core/value.h"

namespace wb {

// Field k (from 1) of `text` cut at every `delimiter`. With kind "N" (either
// case) the number made of the trimmed field's digits, ".", "+" and "-"
// (0 when there is no such field); with any other kind the field's text,
// or "" when there is none. SPLIT("09600,E,7,1", 1) is 9600.
Value SPLIT(std::string_view text, int k, std::string_view delimiter = ",", std::string_view kind = "N");

// Text colour of a browse row: red for a record carrying the deletion mark,
// black otherwise.
Rgb SELCOLOR(bool deleted);

}  // namespace wb
