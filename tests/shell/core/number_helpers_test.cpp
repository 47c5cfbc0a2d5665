/*
 * Checks the shell's number helpers: XROUND under the "Decimal" setting kept in CDECCOR, STANG
 * quarter rounding, DISC discount chains, ZERO padding, binary text conversion and EQCHECK's
 * message. ShellTest cases read settings from vars(), while plain TEST cases need no settings.
 */
#include "shell/core/number_helpers.h"

#include <gtest/gtest.h>

#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "support/scopes.h"
#include "test_support.h"

namespace wb {
namespace {

using test_support::ShellTest;

// Each case holds the result expected with the third XROUND argument true and false.
struct XroundCase {
  double n;
  int d;
  double withY;  // "Decimal" = Y
  double withN;  // any other "Decimal"
};

// With true, halves round away from zero (2.5 to 3, -2.5 to -3), and so does 2.4999995, which is
// within the tolerance. With false, 2.5, -2.5, 0.125 and 1250 at -2 go toward zero. A negative d
// rounds to hundreds, so 1251 gives 1300 either way.
TEST_F(ShellTest, XroundUnderBothDecimalSettings) {
  const XroundCase cases[] = {
      {2.5, 0, 3, 2},
      {-2.5, 0, -3, -2},
      {2.345, 2, 2.35, 2.35},
      {1.005, 2, 1.01, 1.0},  // 100.4999... once scaled: only "Y" lifts it
      {2.6, 0, 3, 3},
      {-2.6, 0, -3, -3},
      {2.4999995, 0, 3, 2},  // within the tolerance of "Y"
      {2.4999, 0, 2, 2},
      {1234.5678, 2, 1234.57, 1234.57},
      {0.125, 2, 0.13, 0.12},
      {1250, -2, 1300, 1200},
      {1251, -2, 1300, 1300},
      {0, 2, 0, 0},
      {123456789.125, 2, 123456789.13, 123456789.12},
  };
  for (const XroundCase& c : cases) {
    EXPECT_EQ(XROUND(c.n, c.d, true), c.withY) << c.n << " to " << c.d;
    EXPECT_EQ(XROUND(c.n, c.d, false), c.withN) << c.n << " to " << c.d;
  }
}

TEST_F(ShellTest, XroundReadsTheDecimalSetting) {
  EXPECT_EQ(XROUND(2.5, 0), 3);  // not loaded yet: the default "Y"
  vars().set("CDECCOR", "N");
  EXPECT_EQ(XROUND(2.5, 0), 2);
  // "Yes" selects the same rounding as "Y".
  vars().set("CDECCOR", "Yes");
  EXPECT_EQ(XROUND(2.5, 0), 3);
  vars().set("CDECCOR", "y");  // the comparison is exact
  EXPECT_EQ(XROUND(2.5, 0), 2);
}

TEST(NumberHelpers, Stang) {
  // Results are multiples of a quarter: a remainder of exactly .125 or .375 goes down and anything
  // above it goes up (10.125 to 10, 10.126 to 10.25, 10.88 to 11). The negative -3.3 comes back
  // unchanged.
  const std::pair<double, double> cases[] = {
      {10.125, 10},  {10.126, 10.25}, {10.9, 11},  {-3.3, -3.3}, {10.375, 10.25}, {10.376, 10.5}, {10.625, 10.5},
      {10.7, 10.75}, {10.875, 10.75}, {10.88, 11}, {10, 10},     {0.3, 0.25},     {0.05, 0},
  };
  for (auto [n, want] : cases) EXPECT_EQ(STANG(n), want) << n;
}

TEST_F(ShellTest, DiscountChains) {
  const struct {
    double a;
    const char* t;
    double want;
  } cases[] = {
      {1000, "10%+5%", 145}, {1000, "10%+50", 150}, {1000, "  10% - 5% ", 145}, {1000, "50", 50},     {1000, "", 0},
      {1000, "abc", 0},      {1000, "5%x", 50},     {200, "50+50", 100},        {1000, "12.5%", 125},
  };
  // Percentages apply in turn to what remains: 10% of 1000 is 100, then 5% of 900 is 45, giving
  // 145. Plain numbers are amounts, "-" joins terms like "+", unreadable text gives 0 and "5%x"
  // still yields 50.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(DISC(c.a, c.t), c.want) << c.t;

  // CDISCFIX rounds each percentage discount to 3 decimals.
  EXPECT_NEAR(DISC(10, "33.3333%"), 3.33333, 1e-9);
  vars().set("CDISCFIX", "Y");
  // With CDISCFIX "Y", the 3.33333 discount becomes 3.333.
  EXPECT_NEAR(DISC(10, "33.3333%"), 3.333, 1e-9);
  vars().set("CDISCFIX", "N");
  EXPECT_NEAR(DISC(10, "33.3333%"), 3.33333, 1e-9);
}

TEST(NumberHelpers, Zero) {
  // ZERO keeps the last digits (1234567 at width 6 gives "234567"), drops fractions (7.9 gives
  // "007") and gives "000" for -0.5.
  EXPECT_EQ(ZERO(7, 6), "000007");
  EXPECT_EQ(ZERO(1234567, 6), "234567");
  EXPECT_EQ(ZERO(7.9, 3), "007");
  EXPECT_EQ(ZERO(0, 2), "00");
  EXPECT_EQ(ZERO(12, 2), "12");
  EXPECT_EQ(ZERO(5, 0), "");
  EXPECT_EQ(ZERO(-0.5, 3), "000");
}

TEST(NumberHelpers, BinaryText) {
  // Only the last eight characters count ("111111110" gives 254), and a character other than "1"
  // counts as a zero bit ("1x1" gives 5).
  const std::pair<const char*, int> bins[] = {
      {"101", 5}, {"11111111", 255}, {"111111110", 254}, {"1x1", 5}, {"", 0}, {"10000000", 128},
  };
  for (auto [text, value] : bins) EXPECT_EQ(BIN2DEC(text), value) << text;
  EXPECT_EQ(DEC2BIN(5), "00000101");
  // DEC2BIN always gives eight digits, clamped to 0..255, so 256 and 1e9 give all ones and -1 all
  // zeros.
  EXPECT_EQ(DEC2BIN(256), "11111111");
  EXPECT_EQ(DEC2BIN(1e9), "11111111");
  EXPECT_EQ(DEC2BIN(-1), "00000000");
  for (int v = 0; v < 256; ++v) EXPECT_EQ(BIN2DEC(DEC2BIN(v)), v);
}

TEST(NumberHelpers, EqcheckSpeaksOnlyWhenAmountsDiffer) {
  RecordingPrompter rec;
  {
    test::ScopedPrompter scoped(&rec);
    // 1.004 against 1.0 is within tolerance, and 1.01 passes only when the fourth argument is
    // true; neither case shows a message.
    EXPECT_TRUE(EQCHECK("m", 1.004, 1.0));
    EXPECT_TRUE(EQCHECK("m", 1.01, 1.0, true));
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_FALSE(EQCHECK("sums differ", 1.01, 1.0));
  }
  // The recorder outlives the scoped prompter, so its one message can be checked after the scope
  // ends.
  ASSERT_EQ(rec.messages.size(), 1u);
  EXPECT_EQ(rec.messages[0].text, "sums differ");
  EXPECT_EQ(rec.messages[0].title, th("  ส่วนตรวจสอบความถูกต้อง"));
}

}  // namespace
}  // namespace wb
