/*
 * Tests the CP874 text layer byte by byte against glibc's iconv, in both directions. Also covers
 * th() literals, refusal of text outside the code page, the trim, pad and case helpers, and the
 * escaping of control characters in names.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include "storage/core/text.h"

namespace wb {
namespace {

// glibc's CP874 table is the reference for every byte.
TEST(Text, AllBytesAgreeWithIconv) {
  iconv_t cd = iconv_open("UTF-8", "CP874");
  // iconv_open returns (iconv_t)-1 when the conversion pair is not available, and the whole check
  // would then be meaningless.
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int b = 0; b < 256; ++b) {
    char in[1] = {static_cast<char>(b)};
    char out[8] = {};
    char* pin = in;
    char* pout = out;
    size_t nin = 1, nout = sizeof out;
    // A call with all null arguments resets the conversion state, so each byte starts fresh.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t r = iconv(cd, &pin, &nin, &pout, &nout);
    std::string ours = toUtf8(std::string(1, static_cast<char>(b)));
    // A byte iconv cannot convert must give U+FFFD (EF BF BD in UTF-8) from toUtf8 and 0 from
    // cp874ToUnicode.
    if (r == static_cast<size_t>(-1)) {
      EXPECT_EQ(ours, "\xEF\xBF\xBD") << "byte " << b;
      EXPECT_EQ(cp874ToUnicode(static_cast<unsigned char>(b)), 0u) << "byte " << b;
    } else {
      std::string ref(out, pout);
      EXPECT_EQ(ours, ref) << "byte " << b;
      // Every byte iconv accepts must come back from UTF-8 to the same single byte, so the two
      // directions are inverses.
      auto back = fromUtf8(ref);
      ASSERT_TRUE(back.has_value()) << "byte " << b;
      EXPECT_EQ(*back, std::string(1, static_cast<char>(b)));
    }
  }
  iconv_close(cd);
}

TEST(Text, ThaiLiteralsAndNoneCode) {
  EXPECT_EQ(th("๙๙๙๙๙๙๙๙๙๙"), std::string(10, '\xF9'));
  EXPECT_EQ(th("กข"), "\xA1\xA2");
  EXPECT_EQ(toUtf8(th("ชื่อและรหัสผ่านไม่ถูกต้อง")), "ชื่อและรหัสผ่านไม่ถูกต้อง");
}

TEST(Text, RefusesTextOutsideTheCodePage) {
  EXPECT_FALSE(fromUtf8("日本").has_value());
  EXPECT_FALSE(fromUtf8("\xC3").has_value());      // truncated sequence
  EXPECT_FALSE(fromUtf8("\xE0\xB8").has_value());  // truncated Thai
  EXPECT_FALSE(fromUtf8("\xFF\xFE").has_value());  // not UTF-8
  EXPECT_EQ(fromUtf8("abc").value(), "abc");
}

TEST(Text, TrimPadAndCase) {
  EXPECT_EQ(trim("  a b  "), "a b");
  EXPECT_EQ(trimRight("ab  "), "ab");
  EXPECT_EQ(trimLeft("  ab "), "ab ");
  EXPECT_EQ(padRight("abc", 5), "abc  ");
  EXPECT_EQ(padRight("abcdef", 3), "abc");
  EXPECT_EQ(padLeft("7", 3), "  7");
  // upper changes only the ASCII letters; the byte A1h passes through unchanged.
  EXPECT_EQ(upper(th("ab") + "\xA1"), "AB\xA1");
  EXPECT_TRUE(equalsNoCase("Wdata", "WDATA"));
  EXPECT_FALSE(equalsNoCase("Wdata", "WDAT"));
}

TEST(Text, ControlCharactersOfNamesAreEscaped) {
  struct Case {
    std::string name, shown;
  };
  const Case cases[] = {
      {"/d/WDATA1.DBF", "/d/WDATA1.DBF"},
      {"a\nb\x1B[2Jc\x7F", "a\\x0Ab\\x1B[2Jc\\x7F"},
      {std::string("x\0y", 3), "x\\x00y"},
      {"\xC2\x9B"
       "31m",
       "\\xC2\\x9B31m"},                                                         // C1 CSI in UTF-8
      {"\xE0\xB8\x82\xE0\xB9\x89\xC2\xA0", "\xE0\xB8\x82\xE0\xB9\x89\xC2\xA0"},  // Thai and a no-break space kept
      {"\xC2", "\xC2"},                                                          // a lone lead byte at the end
  };
  // Bytes below 20h, 7Fh and the UTF-8 pair C2 9B are each shown as \xHH per byte. Other UTF-8,
  // including C2 A0, is kept as it is.
  for (const Case& c : cases) EXPECT_EQ(escapeControls(c.name), c.shown);
}

}  // namespace
}  // namespace wb
