/*
 * Binds the shell's helper functions into the expression evaluator by name. Each registration
 * gives a name, the least and most argument counts, and a lambda that turns the argument Values
 * into the helper's parameter types and wraps the result back in a Value. given and intArg let
 * optional trailing arguments fall back to defaults.
 */
#include "shell_functions.h"

#include "shell/core/baht.h"
#include "shell/core/date_helpers.h"
#include "shell/core/number_helpers.h"
#include "shell/core/text_helpers.h"
#include "storage/core/error.h"
#include "storage/expr/expr.h"

namespace wb {
namespace {

using Args = std::span<const Value>;

// An argument counts as given only when it is present and not nil, so a nil passed on purpose
// takes the same default as an omitted one.
bool given(Args a, std::size_t i) { return a.size() > i && !a[i].isNil(); }

int intArg(Args a, std::size_t i, int def) {
  if (!given(a, i)) return def;
  double n = a[i].number();
  // The test is written negated so that NaN fails it too; a value within ±1e9 fits an int, and the
  // cast then drops any fraction toward zero, so 2.7 gives 2 and -2.7 gives -2.
  if (!(n > -1e9 && n < 1e9)) raise(ErrorKind::TypeMismatch, "argument out of range");
  return static_cast<int>(n);
}

Date dateArg(Args a, std::size_t i) { return a[i].dateValue(); }

}  // namespace

void registerShellFunctions() {
  registerFunction("ZERO", 2, 2, [](EvalContext&, Args a) { return Value(ZERO(a[0].number(), intArg(a, 1, 0))); });
  registerFunction("XROUND", 1, 2, [](EvalContext&, Args a) { return Value(XROUND(a[0].number(), intArg(a, 1, 0))); });
  registerFunction("STANG", 1, 1, [](EvalContext&, Args a) { return Value(STANG(a[0].number())); });
  registerFunction("DISC", 2, 2, [](EvalContext&, Args a) { return Value(DISC(a[0].number(), a[1].text())); });
  registerFunction("EQCHECK", 3, 4, [](EvalContext&, Args a) {
    bool quiet = given(a, 3) && a[3].logical();
    return Value(EQCHECK(a[0].text(), a[1].number(), a[2].number(), quiet));
  });
  registerFunction("MONTHNAME", 1, 1, [](EvalContext&, Args a) { return Value(MONTHNAME(intArg(a, 0, 0))); });
  registerFunction("BCYEAR", 1, 1, [](EvalContext&, Args a) { return Value(BCYEAR(dateArg(a, 0))); });
  registerFunction("FIRSTDAY", 1, 1, [](EvalContext&, Args a) { return Value::date(FIRSTDAY(dateArg(a, 0))); });
  registerFunction("LASTDAY", 1, 1, [](EvalContext&, Args a) { return Value::date(LASTDAY(dateArg(a, 0))); });
  // The defaults are a comma delimiter and kind "N", as in the C++ SPLIT; its Value is returned as
  // it is, because it is already a number or a text.
  registerFunction("SPLIT", 2, 4, [](EvalContext&, Args a) {
    std::string delim = given(a, 2) ? a[2].text() : std::string(",");
    std::string kind = given(a, 3) ? a[3].text() : std::string("N");
    return SPLIT(a[0].text(), intArg(a, 1, 0), delim, kind);
  });
  registerFunction("BIN2DEC", 1, 1, [](EvalContext&, Args a) { return Value(BIN2DEC(a[0].text())); });
  registerFunction("DEC2BIN", 1, 1, [](EvalContext&, Args a) { return Value(DEC2BIN(a[0].number())); });
  registerFunction("BAHT", 1, 1, [](EvalContext&, Args a) { return Value(BAHT(a[0].number())); });
}

}  // namespace wb
