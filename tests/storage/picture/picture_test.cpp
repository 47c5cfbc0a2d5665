/*
 * Checks the picture masks: parsing of the "@" function flags, the S window and the template;
 * formatting of numbers, texts, dates and logicals; half-away rounding and fixed-width number
 * text; per-keystroke acceptance; numeric slot layout and grouping; and how each value type is
 * edited. Every test is a table of cases, with the mask printed on failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "storage/core/text.h"
#include "storage/picture/picture.h"

namespace wb {
namespace {

TEST(Picture, ParsesFunctionsAndTemplate) {
  struct Case {
    const char* mask;
    const char* functions;  // the flags set: ! 9 R Z B
    int window;
    const char* templ;
  } cases[] = {
      {"@!S30", "!", 30, ""},
      {"@R 999-999", "R", 0, "999-999"},
      {"@9", "9", 0, ""},
      {"99,999.99", "", 0, "99,999.99"},
      {"@s5", "", 5, ""},
      {"@! 999", "!", 0, "999"},
      {"@rz 99.9", "RZ", 0, "99.9"},
      {"@B 9999", "B", 0, "9999"},
      {"@!9S12 XX", "!9", 12, "XX"},
      {"@", "", 0, ""},
      {"", "", 0, ""},
      {"@! ", "!", 0, ""},
      {"99 99", "", 0, "99 99"},  // a blank in a template is a literal
  };
  for (const auto& c : cases) {
    Picture p = parsePicture(c.mask);
    std::string f;
    // Flags are rebuilt in the fixed order ! 9 R Z B, so the expected strings list them in that
    // order. Lower-case letters count too, as "@rz" and "@s5" show. A blank ends the function
    // part, so "@! " has an empty template.
    if (p.upper) f += '!';
    if (p.digitsOnly) f += '9';
    if (p.insertLiterals) f += 'R';
    if (p.blankWhenZero) f += 'Z';
    if (p.leftAlign) f += 'B';
    EXPECT_EQ(f, c.functions) << c.mask;
    EXPECT_EQ(p.window, c.window) << c.mask;
    EXPECT_EQ(p.templ, c.templ) << c.mask;
  }
}

TEST(Picture, Numbers) {
  struct Case {
    double n;
    const char* mask;
    const char* want;
  } cases[] = {
      {1234567.891, "999,999,999.99", "  1,234,567.89"},
      {0, "999,999,999.99", "          0.00"},
      {0.5, "999,999.99", "      0.50"},
      {0.5, ".99", ".50"},
      {-0.5, "9.99", "-.50"},
      {-0.001, "99.99", " 0.00"},  // no sign on a zero
      {2.345, "9.99", "2.35"},
      {-2.345, "99.99", "-2.35"},
      {999999999.995, "999,999,999.99", "***********.**"},
      {-12345, "99,999", "******"},  // the sign needs a place too
      {-1234, "99,999", "-1,234"},
      {-234, "99,999", "  -234"},
      {123, "999,999", "    123"},
      {1234, "9,999", "1,234"},
      {0, "@Z 999", "   "},
      {12, "@Z 999", " 12"},
      {0, "@Z 999.99", "      "},
      {12, "@B 9999", "12  "},
      {42, "*****", "***42"},
      {1230, "99:99", "12:30"},
      {5, "99:99", "  : 5"},
      {1e300, "999", "***"},
      {1234.5, "99,999.99", " 1,234.50"},
      {0.5, "99,999.99", "     0.50"},
      {-123, "99,999", "  -123"},
      {123456, "99,999", "******"},
      {123456.7, "99,999.99", "******.**"},
      {7, "9999999", "      7"},
      {0, "99,999", "     0"},
  };
  // A result that rounds to zero carries no sign (-0.001 gives " 0.00"). A number that does not
  // fit, sign included, fills the whole width with '*' but keeps the point: -12345 in "99,999"
  // gives "******". Leading zero digits become blanks while other literals stay: 5 in "99:99"
  // gives "  : 5".
  for (const auto& c : cases) EXPECT_EQ(formatPicture(Value(c.n), c.mask), c.want) << c.n << " " << c.mask;
  // NaN formats like an overflow.
  EXPECT_EQ(formatPicture(Value(std::nan("")), "999.9"), "***.*");
}

TEST(Picture, Texts) {
  struct Case {
    const char* text;
    const char* mask;
    const char* want;
  } cases[] = {
      {"abc", "!", "A"},
      {"abcdefg", "!!!!!!", "ABCDEF"},
      {"ab", "!!!!", "AB  "},
      {"abc def", "@!", "ABC DEF"},
      {"abcdefghij", "@S4", "abcd"},
      {"abcdefghij", "@!S4", "ABCD"},
      {"abc", "@S4", "abc"},
      {"12:30", "99:99", "12:30"},
      {"09600,e,7,1,002,005,005", "99999,!,9,9,999,999,999", "09600,E,7,1,002,005,005"},
      {"5551234", "@R 999-9999", "555-1234"},
      {"555-1234", "999-9999", "555-1234"},
      {"abc", "@! XX9", "ABC"},
      {"0012345", "@9", "0012345"},
      {"", "", ""},
  };
  // Each "!" upper-cases one position. The template length caps the output and pads short text
  // with blanks ("ab" in "!!!!" gives "AB  "). With "@R", template literals are inserted
  // ("5551234" becomes "555-1234"); without it, the text's own '-' fills the literal position.
  for (const auto& c : cases) EXPECT_EQ(formatPicture(Value(c.text), c.mask), c.want) << c.text << " " << c.mask;
  // Thai letters have no case; positions count bytes.
  EXPECT_EQ(formatPicture(Value(th("กขa")), "@!"), th("กขA"));
  EXPECT_EQ(formatPicture(Value(th("กขคง")), "!!"), th("กข"));
}

TEST(Picture, DatesLogicalsAndOthers) {
  Value d = Value::date(makeDate(2024, 3, 5));
  // Dates show day first ("05/03/2024"), and an empty date keeps only the slashes. Nil and arrays
  // give empty text, and 12.5 with no mask is right-aligned in 12 characters.
  EXPECT_EQ(formatPicture(d, "99/99/9999"), "05/03/2024");
  EXPECT_EQ(formatPicture(d, ""), "05/03/2024");
  EXPECT_EQ(formatPicture(Value::date(kEmptyDate), "99/99/9999"), "  /  /    ");
  EXPECT_EQ(formatPicture(Value(true), ""), "T");
  EXPECT_EQ(formatPicture(Value(false), "Y"), "N");
  EXPECT_EQ(formatPicture(Value(), "999"), "");
  EXPECT_EQ(formatPicture(Value::array(2), "999"), "");
  EXPECT_EQ(formatPicture(Value(12.5), ""), std::string(8, ' ') + "12.5");
}

TEST(Picture, RoundingAndStr) {
  struct Round {
    double n;
    int d;
    double want;
  } rounds[] = {{2.345, 2, 2.35}, {-2.345, 2, -2.35}, {2.5, 0, 3},        {-2.5, 0, -3},
                {2.4999, 0, 2},   {1.005, 2, 1.01},   {1234.5, -2, 1200}, {1250, -2, 1300},
                {0.125, 2, 0.13}, {1e20, 2, 1e20},    {0, 3, 0},          {0.285, 2, 0.29}};
  // Halves round away from zero (2.5 gives 3, -2.5 gives -3). Negative decimals round to tens or
  // hundreds (1250 with -2 gives 1300). 1.005 gives 1.01 even though its binary value lies just
  // below 1.005.
  for (const auto& r : rounds) EXPECT_DOUBLE_EQ(roundHalfAway(r.n, r.d), r.want) << r.n << " " << r.d;
  EXPECT_EQ(numberStr(123.456, 8, 2), "  123.46");
  EXPECT_EQ(numberStr(-5, 4, 0), "  -5");
  EXPECT_EQ(numberStr(12345, 4, 0), "****");
  // 1.5 with two decimals needs four characters, so width 3 overflows to all '*'.
  EXPECT_EQ(numberStr(1.5, 3, 2), "***");
  EXPECT_EQ(numberStr(std::numeric_limits<double>::infinity(), 5, 0), "*****");
  // Ten integer positions, then the point and the decimals the number needs.
  EXPECT_EQ(numberStrDefault(7), std::string(9, ' ') + "7");
  EXPECT_EQ(numberStrDefault(-0.25), std::string(8, ' ') + "-0.25");
  // 0.1 + 0.2 shows as 0.3 and 2/3 as 0.67, each still ending in the tenth column.
  EXPECT_EQ(numberStrDefault(0.1 + 0.2), std::string(9, ' ') + "0.3");
  EXPECT_EQ(numberStrDefault(2.0 / 3), std::string(9, ' ') + "0.67");
}

TEST(Picture, EntryRules) {
  struct Case {
    const char* mask;
    ValueType type;
    std::size_t pos;
    char typed;
    int want;  // the stored byte, or -1 when refused
  } cases[] = {
      {"99:99", ValueType::Text, 0, '1', '1'},
      {"99:99", ValueType::Text, 0, 'a', -1},
      {"99:99", ValueType::Text, 2, '1', -1},  // the literal takes no input
      {"99:99", ValueType::Text, 5, '1', -1},  // beyond the template
      {"!!!", ValueType::Text, 1, 'b', 'B'},
      {"XXX", ValueType::Text, 1, 'b', 'b'},
      {"@! XXX", ValueType::Text, 1, 'b', 'B'},
      {"@!", ValueType::Text, 40, 'b', 'B'},
      {"@9", ValueType::Text, 3, '7', '7'},
      {"@9", ValueType::Text, 3, 'x', -1},
      {"", ValueType::Text, 3, 'x', 'x'},
      {"AAA", ValueType::Text, 0, '1', -1},
      {"AAA", ValueType::Text, 0, 'q', 'q'},
      {"NNN", ValueType::Text, 0, '1', '1'},
      {"NNN", ValueType::Text, 0, '-', -1},
      {"###", ValueType::Text, 0, '-', '-'},
      {"L", ValueType::Text, 0, 'y', 'Y'},
      {"L", ValueType::Text, 0, 'x', -1},
      {"Y", ValueType::Text, 0, 't', -1},
      {"999,999.99", ValueType::Number, 0, '5', '5'},
      {"999,999.99", ValueType::Number, 0, '-', '-'},
      {"999,999.99", ValueType::Number, 0, 'a', -1},
      {"999,999.99", ValueType::Number, 3, '5', -1},
      {"999,999.99", ValueType::Number, 7, '.', -1},
      {"99999,!,9,9,999,999,999", ValueType::Text, 6, 'e', 'E'},
      {"99999,!,9,9,999,999,999", ValueType::Text, 5, ',', -1},
      // "@9" holds at every position of a template too.
      {"@9 !!!", ValueType::Text, 0, 'a', -1},
      {"@9 XXX", ValueType::Text, 0, '4', '4'},
      {"@9 ###", ValueType::Text, 0, '-', -1},
      {"99/99/9999", ValueType::Date, 0, '3', '3'},
      {"99/99/9999", ValueType::Date, 2, '3', -1},
      {"L", ValueType::Logical, 0, 'n', 'N'},
      {"L", ValueType::Logical, 0, '1', -1},
  };
  for (const auto& c : cases) {
    auto got = pictureAccept(parsePicture(c.mask), c.pos, c.typed, c.type);
    // The returned byte is what gets stored, and -1 stands for a refusal. "!" upper-cases, "@!"
    // applies even at position 40 beyond any template, an empty mask takes anything, and number
    // separators take no input.
    int g = got ? static_cast<unsigned char>(*got) : -1;
    EXPECT_EQ(g, c.want) << c.mask << " @" << c.pos << " '" << c.typed << "'";
  }
  // A "9" never takes a Thai digit: it would not read back as a number.
  std::string thaiFive = th("๕");
  // The first byte of a Thai digit is refused by "9" for both text and numbers.
  EXPECT_FALSE(pictureAccept(parsePicture("999"), 0, thaiFive[0], ValueType::Text));
  EXPECT_FALSE(pictureAccept(parsePicture("999"), 0, thaiFive[0], ValueType::Number));
  // Thai letters are letters.
  EXPECT_TRUE(pictureAccept(parsePicture("AAA"), 0, th("ก")[0], ValueType::Text));
  // Width is the template length, so a function-only mask has width 0.
  EXPECT_EQ(pictureWidth(parsePicture("99:99")), 5u);
  EXPECT_EQ(pictureWidth(parsePicture("@!S30")), 0u);
  // Position 2 of "99/99/9999" is a slash and cannot be edited.
  EXPECT_FALSE(pictureEditable(parsePicture("99/99/9999"), 2, ValueType::Text));
  EXPECT_TRUE(pictureEditable(parsePicture("99/99/9999"), 3, ValueType::Text));
}

TEST(Picture, NumberSlotsAndGrouping) {
  struct Case {
    const char* mask;
    int integers;  // -1: no digit position
    int decimals;
    bool grouped;
    const char* digits;
    const char* laidOut;
  } cases[] = {
      {"999,999,999.99", 9, 2, true, "1234567", "1,234,567"},
      {"99,999", 5, 0, true, "123", "123"},
      {"99,999", 5, 0, true, "1234", "1,234"},
      {"99,999", 5, 0, true, "1234567", "1234,567"},  // beyond the template: ungrouped in front
      {"99,999.999", 5, 3, true, "", ""},
      {".99", 0, 2, false, "", ""},
      {"9999999", 7, 0, false, "1234", "1234"},
      {"99:99", 4, 0, false, "1234", "1234"},  // other literals are left out
      {"@Z 999,999", 6, 0, true, "4321", "4,321"},
      {"@!", -1, 0, false, "", ""},
      {"!!!", -1, 0, false, "", ""},
  };
  for (const auto& c : cases) {
    Picture p = parsePicture(c.mask);
    // Counts integer and decimal digit positions; grouped means a comma sits among the integer
    // positions, and masks without digit positions give no slots. groupDigits inserts commas from
    // the right and puts digits beyond the template ungrouped in front ("1234567" in "99,999"
    // gives "1234,567"), leaving out other literals such as ':'.
    auto slots = numberSlots(p);
    if (c.integers < 0) {
      EXPECT_FALSE(slots.has_value()) << c.mask;
      continue;
    }
    ASSERT_TRUE(slots.has_value()) << c.mask;
    EXPECT_EQ(slots->integers, c.integers) << c.mask;
    EXPECT_EQ(slots->decimals, c.decimals) << c.mask;
    EXPECT_EQ(slots->grouped, c.grouped) << c.mask;
    EXPECT_EQ(groupDigits(p, c.digits), c.laidOut) << c.mask << " " << c.digits;
  }
}

TEST(Picture, HowAFieldEdits) {
  struct Case {
    const char* mask;
    ValueType type;
    PictureEditing editing;
    const char* entryTempl;
  } cases[] = {
      {"99:99", ValueType::Text, PictureEditing::Fixed, "99:99"},
      {"@!", ValueType::Text, PictureEditing::Free, ""},
      {"@!S30", ValueType::Text, PictureEditing::Free, ""},
      {"", ValueType::Text, PictureEditing::Free, ""},
      {"99,999", ValueType::Number, PictureEditing::Number, "99,999"},
      {"", ValueType::Number, PictureEditing::Number, ""},
      {"", ValueType::Date, PictureEditing::Fixed, "99/99/9999"},
      {"99/99/99", ValueType::Date, PictureEditing::Fixed, "99/99/99"},
      {"", ValueType::Logical, PictureEditing::Fixed, "L"},
  };
  for (const auto& c : cases) {
    Picture p = parsePicture(c.mask);
    // Text with a template edits Fixed, while a function-only or empty mask edits Free. Numbers
    // always edit as Number. Dates and logicals edit Fixed and get "99/99/9999" or "L" as entry
    // template when the mask gives none.
    EXPECT_EQ(pictureEditing(p, c.type), c.editing) << c.mask;
    EXPECT_EQ(entryPicture(p, c.type).templ, c.entryTempl) << c.mask;
  }
}

}  // namespace
}  // namespace wb
