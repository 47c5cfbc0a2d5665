/*
 * Tests that registerShellFunctions makes the shell's helpers callable by name from formulas,
 * evaluating sample calls through evaluate with a fresh EvalContext each time. Registration runs
 * once for the whole suite, while each test still starts with the empty variable store that
 * ShellTest provides. DECRYPT must stay unregistered, and bad arguments must raise RuntimeError
 * rather than return a value.
 */
#include "shell/core/shell_functions.h"

#include <gtest/gtest.h>

#include "storage/core/error.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/expr/expr.h"
#include "test_support.h"

namespace wb {
namespace {

class ShellFunctions : public test_support::ShellTest {
 protected:
  // Runs once before the first test of the suite, so the functions are registered for every test
  // in it.
  static void SetUpTestSuite() { registerShellFunctions(); }
  Value eval(std::string_view text) {
    EvalContext ctx;
    return evaluate(text, ctx);
  }
};

TEST_F(ShellFunctions, CallableByNameFromExpressions) {
  for (const char* name : {"ZERO", "XROUND", "STANG", "DISC", "EQCHECK", "MONTHNAME", "BCYEAR", "FIRSTDAY", "LASTDAY",
                           "SPLIT", "BIN2DEC", "DEC2BIN", "BAHT"}) {
    EXPECT_TRUE(hasFunction(name)) << name;
  }
  // Passwords stay out of reach of formulas.
  EXPECT_FALSE(hasFunction("DECRYPT"));

  // The cases run with CDECCOR set to "N"; with it XROUND(2.5, 0) gives 2 and XROUND(-2.5) gives
  // -2.
  vars().set("CDECCOR", "N");
  // DISC chains its discounts: 10% of 1000 is 100, then 5% of the remaining 900 is 45, for 145.
  // STANG lifts 10.126 to the next quarter, 10.25. SPLIT gives a number unless the fourth argument
  // is 'C', and DEC2BIN pads to eight digits.
  const std::pair<const char*, Value> cases[] = {
      {"ZERO(7, 6)", Value("000007")},
      {"XROUND(2.5, 0)", Value(2.0)},
      {"XROUND(-2.5)", Value(-2.0)},
      {"STANG(10.126)", Value(10.25)},
      {"DISC(1000, '10%+5%')", Value(145.0)},
      {"SPLIT('09600,E,7,1', 1)", Value(9600.0)},
      {"SPLIT('09600,E,7,1', 2, ',', 'C')", Value("E")},
      {"BIN2DEC('101')", Value(5.0)},
      {"DEC2BIN(5)", Value("00000101")},
      {"MONTHNAME(3)", Value(th("มีนาคม"))},
      {"BAHT(21)", Value(th("(ยี่สิบเอ็ดบาทถ้วน)"))},
      {"EQCHECK('x', 1.001, 1.0)", Value(true)},
      {"EQCHECK('x', 1.1, 1.0, .T.)", Value(true)},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(eval(text), want) << text;

  // 2024 is a leap year, so LASTDAY must give 29 February; BCYEAR writes the Buddhist-era year,
  // 2024 + 543 = 2567.
  vars().set("D", Value::date(makeDate(2024, 2, 15)));
  EXPECT_EQ(eval("LASTDAY(D)"), Value::date(makeDate(2024, 2, 29)));
  EXPECT_EQ(eval("FIRSTDAY(D)"), Value::date(makeDate(2024, 2, 1)));
  EXPECT_EQ(eval("BCYEAR(D)"), Value(th("วันที่  15  กุมภาพันธ์  พ.ศ.2567")));
}

// Wrong type, too few arguments and a number where a date is needed all raise RuntimeError.
TEST_F(ShellFunctions, WrongArgumentsAreRunTimeErrors) {
  EXPECT_THROW(eval("BAHT('abc')"), RuntimeError);
  EXPECT_THROW(eval("ZERO(1)"), RuntimeError);
  EXPECT_THROW(eval("LASTDAY(5)"), RuntimeError);
}

}  // namespace
}  // namespace wb
