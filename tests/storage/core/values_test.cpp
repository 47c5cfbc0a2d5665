/*
 * Tests Value's type letters, the TypeMismatch error raised when a value is read as the wrong
 * type, and how numbers, dates and logicals display. Also tests VarStore's case-insensitive names
 * and its generation, and the textToNumber rule.
 */
#include <gtest/gtest.h>

#include "storage/core/error.h"
#include "storage/core/value.h"
#include "storage/core/var_store.h"

namespace wb {
namespace {

TEST(Value, TypesAndMismatch) {
  EXPECT_EQ(Value().typeLetter(), 'U');
  EXPECT_EQ(Value("a").typeLetter(), 'C');
  EXPECT_EQ(Value(1.5).typeLetter(), 'N');
  EXPECT_EQ(Value::date(makeDate(2024, 1, 1)).typeLetter(), 'D');
  EXPECT_EQ(Value(true).typeLetter(), 'L');
  EXPECT_EQ(Value::array(3).typeLetter(), 'A');
  EXPECT_THROW(Value("a").number(), RuntimeError);
  try {
    Value(1).text();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.info().kind, ErrorKind::TypeMismatch);
  }
  EXPECT_EQ(Value(12.0).toDisplay(), "12");
  EXPECT_EQ(Value(-3.25).toDisplay(), "-3.25");
  // 0.1 + 0.2 is not exactly 0.3 in binary floating point, so toDisplay must round before it
  // prints.
  EXPECT_EQ(Value(0.1 + 0.2).toDisplay(), "0.3");
  EXPECT_EQ(Value::date(makeDate(2024, 3, 5)).toDisplay(), "05/03/2024");
  EXPECT_EQ(Value(false).toDisplay(), ".F.");
}

TEST(VarStore, CaseInsensitiveNames) {
  VarStore s;
  s.set("CWin", 1230.0);
  EXPECT_TRUE(s.has("cwin"));
  EXPECT_EQ(s.get("CWIN").number(), 1230);
  auto g = s.generation();
  s.set("cwin", 5.0);
  EXPECT_EQ(s.generation(), g);  // assignment does not re-shape the store
  EXPECT_EQ(s.get("CWin").number(), 5);
  s.erase("CWIN");
  EXPECT_FALSE(s.has("cwin"));
  EXPECT_NE(s.generation(), g);
  // Reading an unknown name gives NIL rather than raising an error.
  EXPECT_TRUE(s.get("nothing").isNil());
}

TEST(VarStore, TextToNumberRule) {
  struct Case {
    const char* text;
    double want;
  } cases[] = {{"  12.5", 12.5}, {"-3", -3},  {"+7", 7},      {"abc", 0},      {"", 0},    {"1.5x", 1.5},
               {"2.0", 2},       {".5", 0.5}, {"1.2.3", 1.2}, {"09600", 9600}, {"- 1", 0}, {"2.345", 2.345}};
  // A number is read from leading spaces, an optional sign, digits and at most one point, stopping
  // at the first other byte. So "1.2.3" gives 1.2 and "1.5x" gives 1.5, while "- 1" and "abc" give
  // 0.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(textToNumber(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace wb
