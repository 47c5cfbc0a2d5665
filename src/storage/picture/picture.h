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
//
// Texts are laid over the template position by position (byte by byte, as
// field widths count): a literal of the template stands in place of the
// text's byte at that position ("99:99" over "12:30" is "12:30"), unless the
// mask has the function "@R", which inserts literals instead. Numbers fill
// the digit positions from the decimal point outwards.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "storage/core/value.h"

namespace wb {

// A mask split into its functions and its template. Functions are the
// letters after "@" up to the first blank; the template is what follows
// that blank (or the whole mask when it does not start with "@").
struct Picture {
  bool upper = false;           // @!  every letter in upper case
  bool digitsOnly = false;      // @9  entry takes digits only
  bool insertLiterals = false;  // @R  literals are inserted, not stored
  bool blankWhenZero = false;   // @Z  a zero number shows as blanks
  bool leftAlign = false;       // @B  numbers aligned to the left
  int window = 0;               // @S<n>: n characters shown; 0 without
  std::string templ;            // empty when the mask has functions only
};

Picture parsePicture(std::string_view mask);

// Formats a value with a picture mask (TRANSFORM). Never fails: a value a
// mask cannot hold shows as asterisks, nil and arrays as "".
std::string formatPicture(const Value& v, std::string_view mask);
std::string formatPicture(const Value& v, const Picture& p);

// Rounds half away from zero on the decimal value the number was meant to
// be: 2.345, held in binary slightly below the half, rounds to 2.35.
// Negative `decimals` round to tens, hundreds, ...
double roundHalfAway(double n, int decimals);

// STR(n, width, decimals): right-aligned in `width` bytes, asterisks when
// the number does not fit.
std::string numberStr(double n, int width, int decimals);
// STR(n) without a width: ten integer positions, decimals as the number
// needs them (none for a whole number, two for a repeating fraction).
std::string numberStrDefault(double n);

// ---- Entry side: what an entry field with this mask lets the operator
// type. Positions are 0-based byte positions of the edit buffer. For a
// number the decimal point is not typed into a position: the entry moves
// to the decimals when "." is typed.

// Width of the edit buffer: the template's length, or 0 when the mask has
// no template (free width, the field's own).
std::size_t pictureWidth(const Picture& p);
// False for a literal of the template, which the cursor steps over.
bool pictureEditable(const Picture& p, std::size_t pos, ValueType type);
// The byte stored when `c` is typed at `pos` (converted to upper case
// where the mask says so), or empty when the position refuses it.
std::optional<char> pictureAccept(const Picture& p, std::size_t pos, char c, ValueType type);

}  // namespace wb
