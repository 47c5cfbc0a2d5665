#pragma once
// Text as the system stores and compares it: bytes of the Thai code page
// Windows-874 held in std::string. Only the user interface converts to and
// from Unicode, through the functions below.

#include <optional>
#include <string>
#include <string_view>

namespace wb {

// Windows-874 bytes to UTF-8. Bytes that have no character in the code page
// (DBh-DEh, FCh-FFh and a few in 80h-9Fh) become U+FFFD; never fails.
std::string toUtf8(std::string_view cp874);

// UTF-8 to Windows-874. Empty optional when a character has no byte in the
// code page (or the input is not valid UTF-8): callers refuse such text.
std::optional<std::string> fromUtf8(std::string_view utf8);

// The Unicode code point of one Windows-874 byte, or 0 when it has none.
char32_t cp874ToUnicode(unsigned char byte);
// The byte of one code point, or empty when the code page has none.
std::optional<unsigned char> unicodeToCp874(char32_t cp);

// A Thai literal written in UTF-8 in the source, as Windows-874 bytes.
// Aborts on a literal that does not fit the code page: that is a
// programming error caught by the first test that touches it.
std::string th(std::string_view utf8Literal);

// ASCII-only case mapping (Thai letters have no case); other bytes unchanged.
std::string upper(std::string_view s);
std::string lower(std::string_view s);
bool equalsNoCase(std::string_view a, std::string_view b);

std::string trimRight(std::string_view s);  // blanks only, as RTRIM
std::string trimLeft(std::string_view s);   // blanks only, as LTRIM
std::string trim(std::string_view s);       // ALLTRIM

// Pads with blanks on the right, or cuts, to exactly `width` bytes.
std::string padRight(std::string_view s, std::size_t width);
std::string padLeft(std::string_view s, std::size_t width);

// A file name as messages show it: control characters (bytes 00h-1Fh and
// 7Fh, and the C1 controls U+0080-U+009F in UTF-8) become \xHH, so a name
// can neither break a message's lines nor drive the terminal. Other bytes
// are kept as they are.
std::string escapeControls(std::string_view name);

}  // namespace wb
