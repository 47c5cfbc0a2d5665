#pragma once
// STR's text of a number, in one place: table fields, index keys and the
// evaluator's STR() all print numbers through it, so that a key built from
// a field, the field's stored text and STR() of its value always agree.

#include <optional>
#include <string>

namespace wb {

// `value` with exactly `decimals` decimals (0..30), rounded half away from
// zero on its 15-significant-digit decimal form (so 1.005, held in binary
// just below, gives 1.01 as the number a person typed), "-" for a negative
// value and never "-0"; right-aligned in `width` bytes, or unpadded when
// `width` is 0. Empty when the text needs more than `width` bytes, the
// value is not finite, or an argument is out of range.
std::optional<std::string> numberText(double value, int width, int decimals);

}  // namespace wb
