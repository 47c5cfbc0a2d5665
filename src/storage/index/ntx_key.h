#pragma once
// Key bytes of values, in the order-preserving encoding of NTX files
// (docs/formats/ntx.md, "Keys"). The index header does not store the key
// type; it is the type of the key expression's result, so callers hand in
// the evaluated Value.

#include <optional>
#include <string>

#include "storage/core/value.h"

namespace wb {

// STR(value, width, decimals): right-aligned, rounded half away from zero
// on the value's 15-significant-digit decimal form (so 1.005 gives 1.01);
// negative zero prints as zero. Empty when the text needs more than `width`
// bytes (where STR would print asterisks).
std::optional<std::string> strNumber(double value, int width, int decimals);

// The key of `v` for a key of `keySize` bytes:
//   text    padded with blanks or cut to keySize;
//   date    YYYYMMDD, the empty date eight blanks;
//   number  STR(v, keySize, decimals), leading blanks as "0"; a negative
//           number has its "-" made "0" and then every digit d made the
//           byte 44 - d (-0.01 in 12.2 is ",,,,,,,,,.,+");
//   logical "T" or "F".
// Throws RuntimeError(TypeMismatch) for nil and arrays, and
// RuntimeError(WidthOverflow) for a number too wide for the key.
std::string ntxKey(const Value& v, int keySize, int decimals);

// What a seek compares: as ntxKey, except that text is a prefix (cut to
// keySize, never padded), and a number too wide for the key becomes bytes
// that sort beyond every key of its sign instead of an error, so the seek
// fails and a soft seek lands past the keys of that sign.
std::string ntxSeekKey(const Value& v, int keySize, int decimals);

}  // namespace wb
