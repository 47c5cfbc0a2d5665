/*
 * Checks the date core: every day of seven years from 1900 to 2400 must turn into a Date and back
 * unchanged. The text forms CTOD, DTOC, DTOS and STOD must read and print dd/mm/yyyy and yyyymmdd,
 * and invalid text must give the empty date.
 */
#include <gtest/gtest.h>

#include "storage/core/date.h"

namespace wb {
namespace {

TEST(Date, RoundTripsOverCenturies) {
  // 1900 and 2100 are not leap years under the Gregorian rule, while 2000 and 2400 are. The round
  // trip therefore sees 29 February only where daysInMonth allows it.
  for (int y : {1900, 1970, 1999, 2000, 2024, 2100, 2400}) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= daysInMonth(y, m); ++d) {
        Date j = makeDate(y, m, d);
        ASSERT_NE(j, kEmptyDate);
        Ymd back = splitDate(j);
        ASSERT_EQ(back.year, y);
        ASSERT_EQ(back.month, m);
        ASSERT_EQ(back.day, d);
      }
    }
  }
  // Dates subtract as day counts. 2024 is a leap year, so 28 February to 1 March spans 29 February
  // and gives 2; in 2023 the same gives 1.
  EXPECT_EQ(makeDate(2024, 3, 1) - makeDate(2024, 2, 28), 2);
  EXPECT_EQ(makeDate(2023, 3, 1) - makeDate(2023, 2, 28), 1);
}

TEST(Date, TextForms) {
  struct Case {
    const char* text;
    const char* dtos;  // "" for the empty date
  } cases[] = {
      {"05/03/2024", "20240305"}, {"29/02/2024", "20240229"}, {"29/02/2023", ""}, {"31/04/2024", ""},
      {"01/01/70", "19700101"},   {"31/12/69", "20691231"},   {"  /  /    ", ""}, {"abc", ""},
      {"1/2/2024", "20240201"},   {"32/01/2024", ""},         {"05/13/2024", ""}, {"", ""},
  };
  for (const auto& c : cases) {
    Date d = CTOD(c.text);
    // An empty dtos stands for the empty date, which DTOS prints as eight spaces. Two-digit years
    // here read "70" as 1970 and "69" as 2069.
    std::string want = *c.dtos ? c.dtos : "        ";
    EXPECT_EQ(DTOS(d), want) << c.text;
  }
  EXPECT_EQ(DTOC(makeDate(2024, 3, 5)), "05/03/2024");
  EXPECT_EQ(DTOC(kEmptyDate), "  /  /    ");
  EXPECT_EQ(STOD("20240305"), makeDate(2024, 3, 5));
  EXPECT_EQ(STOD("        "), kEmptyDate);
  EXPECT_EQ(dayOfWeek(makeDate(2024, 3, 5)), 3);  // a Tuesday
}

}  // namespace
}  // namespace wb
