#pragma once
// Picture masks of the dBASE family: the one reading of a mask, the one
// formatter (TRANSFORM, and entry fields at rest) and the rules an entry
// field types by. Masks are Windows-874 bytes; no Qt here.
//
// Template characters: "9" a digit position, "#" a digit, sign or blank,
// "!" any character in upper case, "A" a letter, "N" a letter or digit,
// "X" any character, "L" T/F/Y/N, "Y" Y/N; for numbers "*" and "$" are
// digit positions that show their own character instead of a leading
// blank, "," a thousands separator (shown only when a digit stands before
// it), "." the decimal point; any other character stands as it is.
// Functions start with "@": "@!" upper case, "@9" digits only, "@R"
// literals inserted, "@Z" zero as blanks, "@B" numbers to the left,
// "@S<n>" a scrolling window of n characters. A number too wide for its
// mask shows as asterisks.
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
  bool digitsOnly = false;      // @9  entry takes digits only, at every position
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

// The digit positions of a number template: "999,999.99" has six integer
// and two decimal positions, grouped by thousands.
struct NumberSlots {
  int integers = 0;
  int decimals = 0;
  bool grouped = false;  // a "," among the integer positions
};
// Empty when the template has no digit position (no template, "@!").
std::optional<NumberSlots> numberSlots(const Picture& p);
// Integer digits as the template's integer part groups them: "1234" in
// "999,999" is "1,234". Other literals are left out; digits beyond the
// template's positions stand ungrouped in front.
std::string groupDigits(const Picture& p, std::string_view digits);

// ---- Entry side: what an entry field with this mask lets the operator
// type. Positions are 0-based byte positions of the edit buffer.

// How a field edits: numbers by their digits, with the point and sign where
// the number template allows them (never position by position); texts with
// a template, dates and logicals position by position, literals fixed;
// other texts by insertion up to the field's width.
enum class PictureEditing { Number, Fixed, Free };
PictureEditing pictureEditing(const Picture& p, ValueType type);
// The picture a field of `type` is typed through: a date without a
// template takes "99/99/9999", a logical one "L" position.
Picture entryPicture(const Picture& p, ValueType type);

// Width of the edit buffer: the template's length, or 0 when the mask has
// no template (free width, the field's own).
std::size_t pictureWidth(const Picture& p);
// False for a literal of the template, which the cursor steps over.
bool pictureEditable(const Picture& p, std::size_t pos, ValueType type);
// The byte stored when `c` is typed at `pos` (converted to upper case
// where the mask says so), or empty when the position refuses it. A number
// position takes digits and signs; the point is not typed into a position.
std::optional<char> pictureAccept(const Picture& p, std::size_t pos, char c, ValueType type);

}  // namespace wb
