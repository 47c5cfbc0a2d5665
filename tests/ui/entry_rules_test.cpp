// Typing rules of picture masks, without a window.

#include <gtest/gtest.h>

#include "storage/core/date.h"
#include "storage/core/text.h"
#include "ui/entry_rules.h"
#include "ui/qt_text.h"

using ui::EditState;
using ui::EntryKind;
using ui::EntryRules;

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// Types `keys` one character at a time from the field's first position;
// returns the text and how many characters were refused.
struct Typed {
  QString text;
  int refused = 0;
};

Typed typeInto(const EntryRules& r, const wb::Value& initial, const QString& keys, bool selectAll = false) {
  EditState s;
  s.text = r.editText(initial);
  s.cursor = s.anchor = r.firstPosition();
  if (selectAll) {
    s.anchor = 0;
    s.cursor = static_cast<int>(s.text.size());
  }
  Typed t;
  for (QChar c : keys)
    if (!r.insert(s, QString(c))) ++t.refused;
  t.text = s.text;
  return t;
}

struct TypingCase {
  const char* mask;
  EntryKind kind;
  int width;
  const char* keys;  // UTF-8
  const char* want;  // UTF-8 text after typing
  int refused;
};

class TypingTable : public ::testing::TestWithParam<TypingCase> {};

TEST_P(TypingTable, TypesAsTheMaskSays) {
  const auto& c = GetParam();
  EntryRules r(c.mask, c.kind, c.width);
  wb::Value initial = c.kind == EntryKind::Number ? wb::Value(0.0)
                      : c.kind == EntryKind::Date ? wb::Value::date(0)
                                                  : wb::Value(std::string(static_cast<std::size_t>(c.width), ' '));
  // Numbers start from an empty field (all selected, as on entering).
  Typed t = typeInto(r, initial, u8(c.keys), c.kind == EntryKind::Number);
  EXPECT_EQ(t.text, u8(c.want)) << c.mask << " keys " << c.keys;
  EXPECT_EQ(t.refused, c.refused) << c.mask << " keys " << c.keys;
}

INSTANTIATE_TEST_SUITE_P(
    Masks, TypingTable,
    ::testing::Values(
        // "9": ASCII digits only; Thai digits and letters refused, nothing shifts.
        TypingCase{"9", EntryKind::Text, 1, "a๑5", "5", 2},
        TypingCase{"99:99", EntryKind::Text, 5, "12x30", "12:30", 1},
        TypingCase{"99:99", EntryKind::Text, 5, "123456", "12:34", 2},
        // "!": upper case, Thai kept.
        // Shown without the blanks after it; padded when read (ValuesOfEditedTexts).
        TypingCase{"!!!!!!", EntryKind::Text, 6, "abกc", "ABกC", 0}, TypingCase{"!", EntryKind::Text, 1, "y", "Y", 0},
        TypingCase{"99999,!,9,9,999,999,999", EntryKind::Text, 23, "09600e71", "09600,E,7,1,   ,   ,   ", 0},
        // "@!" free text: upper case, insert editing, never past the width.
        TypingCase{"@!", EntryKind::Text, 5, "abcdef", "ABCDE", 1},
        TypingCase{"@!S30", EntryKind::Text, 60, "c:\\data\\", "C:\\DATA\\", 0},
        TypingCase{"@9", EntryKind::Text, 8, "12a3", "123", 1},
        // No byte in Windows-874: refused, never stored as "?".
        TypingCase{"", EntryKind::Text, 10, "a中b€", "ab€", 1},
        // Numbers: separators appear as one types, limits refuse.
        TypingCase{"99,999", EntryKind::Number, 0, "123456", "12,345", 1},
        TypingCase{"99,999", EntryKind::Number, 0, "12.5", "125", 1},
        TypingCase{"999,999,999.99", EntryKind::Number, 0, "1234567.891", "1,234,567.89", 1},
        TypingCase{"99,999.999", EntryKind::Number, 0, "๑2.5", "2.5", 1},
        TypingCase{"99,999", EntryKind::Number, 0, "-12345", "-1,234", 1},
        // Dates: the template's slashes stay put.
        TypingCase{"", EntryKind::Date, 0, "0103x2024", "01/03/2024", 1}));

TEST(EntryRules, FixedPositionsBlankInsteadOfShifting) {
  EntryRules r("99:99", EntryKind::Text, 5);
  EditState s{QStringLiteral("12:30"), 4, 4};
  ASSERT_TRUE(r.backspace(s));
  EXPECT_EQ(s.text, QStringLiteral("12: 0"));
  EXPECT_EQ(s.cursor, 3);
  ASSERT_TRUE(r.backspace(s));  // skips the colon
  EXPECT_EQ(s.text, QStringLiteral("1 : 0"));
  // Typing over a selection clears its positions first.
  EditState all{QStringLiteral("12:30"), 5, 0};
  ASSERT_TRUE(r.insert(all, QStringLiteral("9")));
  EXPECT_EQ(all.text, QStringLiteral("9 :  "));
}

TEST(EntryRules, NumberEditingKeepsSeparatorsAndCursor) {
  EntryRules r("999,999,999.99", EntryKind::Number, 0);
  EditState s{QStringLiteral("1,234"), 2, 2};  // just after the separator
  ASSERT_TRUE(r.backspace(s));                 // removes the 1, not the comma
  EXPECT_EQ(s.text, QStringLiteral("234"));
  EXPECT_EQ(s.cursor, 0);
  EditState t{QStringLiteral("123"), 3, 3};
  ASSERT_TRUE(r.insert(t, QStringLiteral("4")));
  EXPECT_EQ(t.text, QStringLiteral("1,234"));
  EXPECT_EQ(t.cursor, 5);
  ASSERT_TRUE(r.insert(t, QStringLiteral(".")));
  ASSERT_TRUE(r.insert(t, QStringLiteral(".")));  // a second point moves, adds nothing
  EXPECT_EQ(t.text, QStringLiteral("1,234."));
  EditState mid{QStringLiteral("1,234"), 1, 1};
  ASSERT_TRUE(r.insert(mid, QStringLiteral("9")));
  EXPECT_EQ(mid.text, QStringLiteral("19,234"));
  EXPECT_EQ(mid.cursor, 2);
  EXPECT_EQ(r.value(QStringLiteral("1,234.5"))->number(), 1234.5);
  EXPECT_EQ(r.value(QStringLiteral(""))->number(), 0.0);
}

// A click after the blanks of a fixed field (the cursor past what is
// filled in) types right after the filled part, and the value read is
// padded to the template again.
struct ClickCase {
  const char* mask;
  EntryKind kind;
  const char* shown;  // the field's text when clicked
  int click;
  const char* keys;
  const char* want;  // the value's text (dates as DTOC)
};

class ClickAfterBlanks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickAfterBlanks, TypesAfterTheFilledPart) {
  const auto& c = GetParam();
  EntryRules r(c.mask, c.kind, 6);
  EditState s{QString::fromUtf8(c.shown), c.click, c.click};
  ASSERT_TRUE(r.insert(s, QString::fromUtf8(c.keys))) << c.mask << " " << c.shown;
  auto v = r.value(s.text);
  ASSERT_TRUE(v.has_value());
  std::string got = c.kind == EntryKind::Date ? wb::DTOC(v->dateValue()) : v->text();
  EXPECT_EQ(got, c.want) << c.mask << " '" << c.shown << "' click " << c.click;
}

INSTANTIATE_TEST_SUITE_P(EntryRules, ClickAfterBlanks,
                         ::testing::Values(ClickCase{"!!!!!!", EntryKind::Text, "AB", 6, "c", "ABC   "},
                                           ClickCase{"!!!!!!", EntryKind::Text, "", 0, "ab", "AB    "},
                                           ClickCase{"99:99", EntryKind::Text, "1 :  ", 5, "2", "12:  "},
                                           ClickCase{"!!!!!!", EntryKind::Text, "A B", 3, "c", "A BC  "},
                                           ClickCase{"99:99", EntryKind::Text, "12:  ", 5, "3", "12:3 "},
                                           ClickCase{"", EntryKind::Date, "  /  /    ", 10, "01032024", "01/03/2024"}));

TEST(EntryRules, FixedTextWithoutLiteralsShowsNoTrailingBlanks) {
  EntryRules pass("!!!!!!", EntryKind::Text, 6);
  EXPECT_EQ(pass.editText(wb::Value(std::string(6, ' '))), QString());
  EXPECT_EQ(pass.displayText(wb::Value(std::string(6, ' '))), QString());
  EXPECT_EQ(pass.editText(wb::Value(std::string("AB    "))), QStringLiteral("AB"));
  // A blank typed at the end is kept while editing: the next key follows it.
  EditState s{QStringLiteral("A"), 1, 1};
  ASSERT_TRUE(pass.insert(s, QStringLiteral(" ")));
  ASSERT_TRUE(pass.insert(s, QStringLiteral("b")));
  EXPECT_EQ(s.text, QStringLiteral("A B"));
  // Delete past the shown text changes nothing.
  EditState d{QStringLiteral("AB"), 2, 2};
  ASSERT_TRUE(pass.del(d));
  EXPECT_EQ(d.text, QStringLiteral("AB"));
  // Literals keep their places.
  EntryRules time("99:99", EntryKind::Text, 5);
  EXPECT_EQ(time.editText(wb::Value(std::string("     "))), QStringLiteral("  :  "));
}

TEST(EntryRules, ValuesOfEditedTexts) {
  EntryRules date("", EntryKind::Date, 0);
  EXPECT_EQ(date.value(QStringLiteral("01/03/2024"))->dateValue(), wb::makeDate(2024, 3, 1));
  EXPECT_FALSE(date.value(QStringLiteral("31/02/2024")).has_value());
  EXPECT_FALSE(date.value(QStringLiteral("12/  /2024")).has_value());
  EXPECT_EQ(date.value(QStringLiteral("  /  /    "))->dateValue(), wb::kEmptyDate);

  // Free text is padded to its width in bytes, as the field stores it.
  EntryRules name("@!", EntryKind::Text, 15);
  auto v = name.value(u8("สมชาย"));
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->text(), wb::padRight(wb::th("สมชาย"), 15));
  EXPECT_EQ(name.editText(wb::Value(wb::padRight("AB", 15))), QStringLiteral("AB"));

  EntryRules logical("", EntryKind::Logical, 0);
  EXPECT_TRUE(logical.value(QStringLiteral("Y"))->logical());
  EXPECT_FALSE(logical.value(QStringLiteral("N"))->logical());
}

// Numbers at rest show as TRANSFORM shows them, trimmed; editing starts
// from the same digits without the functions meant for display.
TEST(EntryRules, NumbersAtRestAndWhenEditingStarts) {
  struct Case {
    double n;
    const char* mask;
    const char* atRest;
    const char* editing;
  } cases[] = {
      {1234.5, "99,999.99", "1,234.50", "1,234.50"},
      {-1234, "99,999", "-1,234", "-1,234"},
      {2.345, "9.99", "2.35", "2.35"},
      {0, "@Z 99,999", "", "0"},
      {123456, "99,999", "******", "123456"},  // too wide: edited as plain digits
      {12.5, "@!", "12.5", "12.5"},            // no number template
  };
  for (const auto& c : cases) {
    EntryRules r(c.mask, EntryKind::Number, 0);
    EXPECT_EQ(r.displayText(wb::Value(c.n)), QString::fromLatin1(c.atRest)) << c.n << " " << c.mask;
    EXPECT_EQ(r.editText(wb::Value(c.n)), QString::fromLatin1(c.editing)) << c.n << " " << c.mask;
  }
}

// Letters of a text template other than "9" and "!" are positions too.
TEST(EntryRules, TemplatePositionsFollowTheMask) {
  EntryRules r("@9 XX-AA", EntryKind::Text, 5);
  EXPECT_EQ(typeInto(r, wb::Value(std::string(5, ' ')), QStringLiteral("1a2")).text, QStringLiteral("12-  "));
  EntryRules letters("AA-NN", EntryKind::Text, 5);
  Typed t = typeInto(letters, wb::Value(std::string(5, ' ')), u8("ก1bc9"));
  EXPECT_EQ(t.text, u8("กb-c9"));
  EXPECT_EQ(t.refused, 1);
  EntryRules flag("", EntryKind::Logical, 0);
  EXPECT_EQ(typeInto(flag, wb::Value(false), QStringLiteral("xt")).text, QStringLiteral("T"));
}

}  // namespace
