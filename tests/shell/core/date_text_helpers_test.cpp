/*
 * Checks the shell's Thai date helpers and two text helpers against fixed expectations: month
 * names by number, Buddhist-era date lines, first and last days of a month under the leap-year
 * rules, a delay, field splitting and row colours. The empty date and out-of-range inputs give
 * empty results rather than failing.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "shell/core/date_helpers.h"
#include "shell/core/text_helpers.h"
#include "storage/core/text.h"

namespace wb {
namespace {

TEST(DateHelpers, MonthNamesAndBuddhistEra) {
  const char* names[] = {"มกราคม",  "กุมภาพันธ์", "มีนาคม",  "เมษายน", "พฤษภาคม",  "มิถุนายน",
                         "กรกฎาคม", "สิงหาคม",  "กันยายน", "ตุลาคม",  "พฤศจิกายน", "ธันวาคม"};
  // Months are 1-based, so month m is names[m - 1]; 0 and 13 fall outside the table and give an
  // empty string.
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(MONTHNAME(m), th(names[m - 1])) << m;
  EXPECT_EQ(MONTHNAME(0), "");
  EXPECT_EQ(MONTHNAME(13), "");

  // BCYEAR adds 543 to the year (2024 gives 2567, 1999 gives 2542), pads the day to two digits and
  // puts two blanks between the parts.
  EXPECT_EQ(BCYEAR(makeDate(2024, 3, 5)), th("วันที่  05  มีนาคม  พ.ศ.2567"));
  EXPECT_EQ(BCYEAR(makeDate(1999, 12, 31)), th("วันที่  31  ธันวาคม  พ.ศ.2542"));
  EXPECT_EQ(BCYEAR(kEmptyDate), "");
}

TEST(DateHelpers, FirstAndLastDayOfTheMonth) {
  struct Case {
    Ymd date, first, last;
  };
  // February is covered in a plain leap year (2024, 29 days), a year divisible by 400 (2000, 29)
  // and years divisible by 100 only (1900 and 2100, 28). Months of 30 and 31 days and the top year
  // 9999 are also covered.
  const Case cases[] = {
      {{2024, 2, 15}, {2024, 2, 1}, {2024, 2, 29}}, {{2023, 12, 10}, {2023, 12, 1}, {2023, 12, 31}},
      {{2023, 2, 1}, {2023, 2, 1}, {2023, 2, 28}},  {{2000, 2, 29}, {2000, 2, 1}, {2000, 2, 29}},  // divisible by 400
      {{1900, 2, 10}, {1900, 2, 1}, {1900, 2, 28}},                                                // by 100 only
      {{2100, 2, 10}, {2100, 2, 1}, {2100, 2, 28}}, {{2024, 4, 30}, {2024, 4, 1}, {2024, 4, 30}},
      {{2024, 1, 31}, {2024, 1, 1}, {2024, 1, 31}}, {{9999, 12, 5}, {9999, 12, 1}, {9999, 12, 31}},
  };
  for (const Case& c : cases) {
    Date d = makeDate(c.date.year, c.date.month, c.date.day);
    EXPECT_EQ(FIRSTDAY(d), makeDate(c.first.year, c.first.month, c.first.day)) << DTOC(d);
    EXPECT_EQ(LASTDAY(d), makeDate(c.last.year, c.last.month, c.last.day)) << DTOC(d);
  }
  EXPECT_EQ(FIRSTDAY(kEmptyDate), kEmptyDate);
  EXPECT_EQ(LASTDAY(kEmptyDate), kEmptyDate);
}

TEST(DateHelpers, TdelayWaitsAtLeastTheTimeAsked) {
  auto start = std::chrono::steady_clock::now();
  TDELAY(0.03);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  // A negative delay is accepted and does not wait.
  TDELAY(-1);  // returns at once
}

TEST(TextHelpers, Split) {
  struct Case {
    const char* text;
    int k;
    const char* delim;
    const char* kind;
    Value want;
  };
  // Fields are 1-based, and kind "N" or "n" gives a number while "C" gives text. Index 0 or a
  // field past the end gives 0 or an empty string by kind, and so does an empty field between
  // delimiters. Delimiters may be several characters. Text fields keep their blanks, while " -1.5
  // kg " still reads as -1.5.
  const Case cases[] = {
      {"09600,E,7,1", 1, ",", "N", Value(9600.0)},
      {"09600,E,7,1", 2, ",", "C", Value("E")},
      {"09600,E,7,1", 4, ",", "n", Value(1.0)},
      {"a,b", 3, ",", "N", Value(0.0)},
      {"a,b", 3, ",", "C", Value("")},
      {"a,b", 0, ",", "C", Value("")},
      {" -1.5 kg ", 1, ",", "N", Value(-1.5)},
      {"x;y;z", 2, ";", "C", Value("y")},
      {"1,,3", 2, ",", "C", Value("")},
      {"1,,3", 3, ",", "N", Value(3.0)},
      {"a::b::c", 3, "::", "C", Value("c")},
      {" pad ,x", 1, ",", "C", Value(" pad ")},
      {"", 1, ",", "C", Value("")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SPLIT(c.text, c.k, c.delim, c.kind), c.want) << c.text << " #" << c.k;
  }
  EXPECT_EQ(SPLIT("09600,E,7,1", 1), Value(9600.0));  // "," and "N" by default
}

TEST(TextHelpers, RowColour) {
  // Selected rows are red, all others black.
  EXPECT_EQ(SELCOLOR(true), (Rgb{255, 0, 0}));
  EXPECT_EQ(SELCOLOR(false), (Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace wb
