/*
 * Converts between Windows-874 bytes and Unicode and supplies the byte-wise string helpers used on
 * such text. cp874ToUnicode and unicodeToCp874 map single characters. toUtf8 and fromUtf8 run
 * whole strings through them, using appendUtf8 and a hand-written UTF-8 decoder. The case, trim
 * and pad helpers touch only ASCII letters and blanks, so Thai bytes pass through unchanged.
 */
#include "text.h"

#include <cstdio>
#include <cstdlib>

namespace wb {

namespace {

// Windows-874 bytes 80h-9Fh that have a character; the rest of that block
// has none.
char32_t highPunctuation(unsigned char b) {
  switch (b) {
    case 0x80: return 0x20AC;
    case 0x85: return 0x2026;
    case 0x91: return 0x2018;
    case 0x92: return 0x2019;
    case 0x93: return 0x201C;
    case 0x94: return 0x201D;
    case 0x95: return 0x2022;
    case 0x96: return 0x2013;
    case 0x97: return 0x2014;
    // Zero means the byte has no character; the reverse scan in unicodeToCp874 never matches it,
    // since code point 0 returns earlier as ASCII.
    default: return 0;
  }
}

// Encodes one code point in one to four bytes; 0E01h is below 10000h, so it gives E0h, 80h | 38h =
// B8h and 80h | 01h = 81h.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

char32_t cp874ToUnicode(unsigned char b) {
  if (b < 0x80) return b;
  if (b < 0xA0) return highPunctuation(b);
  if (b == 0xA0) return 0x00A0;
  // The Thai letters keep the same order in both sets: A1h maps to 0E01h and DAh to 0E3Ah; DFh-FBh
  // likewise map to 0E3Fh-0E5Bh.
  if (b <= 0xDA) return 0x0E01 + (b - 0xA1);
  if (b <= 0xDE) return 0;
  if (b <= 0xFB) return 0x0E3F + (b - 0xDF);
  return 0;
}

std::optional<unsigned char> unicodeToCp874(char32_t cp) {
  if (cp < 0x80) return static_cast<unsigned char>(cp);
  if (cp == 0x00A0) return 0xA0;
  if (cp >= 0x0E01 && cp <= 0x0E3A) return static_cast<unsigned char>(0xA1 + (cp - 0x0E01));
  if (cp >= 0x0E3F && cp <= 0x0E5B) return static_cast<unsigned char>(0xDF + (cp - 0x0E3F));
  // The punctuation bytes follow no arithmetic rule, so the 32 bytes 80h-9Fh are searched one by
  // one.
  for (unsigned b = 0x80; b < 0xA0; ++b)
    if (highPunctuation(static_cast<unsigned char>(b)) == cp) return static_cast<unsigned char>(b);
  return std::nullopt;
}

std::string toUtf8(std::string_view cp874) {
  std::string out;
  // Each byte grows to at most three UTF-8 bytes, since every mapped point and U+FFFD lie below
  // 10000h.
  out.reserve(cp874.size() * 3);
  for (char c : cp874) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
      continue;
    }
    char32_t cp = cp874ToUnicode(b);
    appendUtf8(out, cp ? cp : 0xFFFD);
  }
  return out;
}

std::optional<std::string> fromUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto b0 = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int extra;
    if (b0 < 0x80) {
      out += static_cast<char>(b0);
      ++i;
      continue;
    } else if ((b0 & 0xE0) == 0xC0) {
      cp = b0 & 0x1F;
      extra = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
      cp = b0 & 0x0F;
      extra = 2;
    } else if ((b0 & 0xF8) == 0xF0) {
      cp = b0 & 0x07;
      extra = 3;
    } else {
      return std::nullopt;
    }
    // i + extra is the index of the last continuation byte, so a sequence cut off by the end of
    // the input is refused rather than read past the end.
    if (i + static_cast<std::size_t>(extra) >= s.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return std::nullopt;
      // Each continuation byte adds six bits: E0h B8h 81h gives 0, then 38h, then 38h << 6 | 1 =
      // 0E01h, which becomes byte A1h.
      cp = (cp << 6) | (b & 0x3F);
    }
    auto byte = unicodeToCp874(cp);
    if (!byte) return std::nullopt;
    out += static_cast<char>(*byte);
    i += extra + 1;
  }
  return out;
}

std::string th(std::string_view utf8Literal) {
  auto r = fromUtf8(utf8Literal);
  if (!r) {
    std::fprintf(stderr, "wbsys: literal outside Windows-874: %.*s\n", static_cast<int>(utf8Literal.size()),
                 utf8Literal.data());
    std::abort();
  }
  return *r;
}

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::string trimRight(std::string_view s) {
  // Only the space byte counts as blank; tabs and other white space are kept.
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

std::string trimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}

std::string trim(std::string_view s) { return trimLeft(trimRight(s)); }

std::string padRight(std::string_view s, std::size_t width) {
  std::string r(s.substr(0, width));
  r.resize(width, ' ');
  return r;
}

std::string padLeft(std::string_view s, std::size_t width) {
  // A longer string keeps its first width bytes, so "abcdef" at width 4 gives "abcd", while "ab"
  // gives "  ab".
  if (s.size() >= width) return std::string(s.substr(0, width));
  return std::string(width - s.size(), ' ') + std::string(s);
}

std::string escapeControls(std::string_view name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size());
  auto escape = [&](unsigned char c) {
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 15];
  };
  for (std::size_t i = 0; i < name.size(); ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) {
      escape(c);
    } else if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
      escape(c);
      escape(static_cast<unsigned char>(name[++i]));
    } else {
      out += name[i];
    }
  }
  return out;
}

}  // namespace wb
