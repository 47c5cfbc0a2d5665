// Syntax errors with their positions, the nesting limit, and how an error
// reaches the error handler.

#include "expr_test_util.h"
#include "support/scopes.h"

namespace wb::testing {
namespace {

class Errors : public ExprTest {};

// Compiles without the cache, so every call parses afresh, and returns the error's info. A text
// that compiles records a test failure and returns empty info.
ErrorInfo compileError(const std::string& text) {
  try {
    compileUncached(text);
  } catch (const RuntimeError& e) {
    return e.info();
  }
  ADD_FAILURE() << "compiles: " << text;
  return {};
}

// Positions are 1-based byte offsets. An empty text gives 1 and three spaces give 4, just past the
// end. "(1+2" gives 5 because the missing ')' is reported one past the last byte.
TEST_F(Errors, SyntaxErrorsCarryTextAndPosition) {
  struct Case {
    const char* text;
    int pos;
  } cases[] = {
      {"", 1},       {"   ", 4},      {"1 +", 4},      {"(1+2", 5},    {"1+2)", 4},       {"'abc", 1}, {"x + \"abc", 5},
      {"a & b", 3},  {"&macro", 1},   {"1 2", 3},      {"f(1,,2)", 5}, {"x->(1)", 4},     {"x->", 4},  {"x->1", 4},
      {"1 := 2", 3}, {"a+b := 2", 5}, {"IIF(1,2)", 1}, {"@", 1},       {"a[1", 4},        {"a[]", 3},  {".X.", 1},
      {"1..2", 3},   {"=1", 1},       {"f(1", 4},      {"a ? b", 3},   {"\"ok\" + ;", 8},
  };
  for (const auto& c : cases) {
    ErrorInfo e = compileError(c.text);
    EXPECT_EQ(e.kind, ErrorKind::Syntax) << c.text;
    EXPECT_EQ(e.exprPos, c.pos) << c.text << ": " << e.description;
    EXPECT_EQ(e.exprText, c.text);
    EXPECT_EQ(e.subsystem, "BASE");
  }
  ErrorInfo e = compileError("(1+2");
  EXPECT_EQ(e.description, "Syntax error: ')' expected at the end of the text");
  EXPECT_EQ(errorMessageLine(e),
            "Error BASE/1449  Syntax error: ')' expected at the end of the text: (1+2  (position 5)");
  // A Thai byte outside a text is named by its code.
  EXPECT_EQ(compileError(th("ก")).description, "Syntax error: unexpected byte A1h");
}

TEST_F(Errors, RunTimeErrorsCarryTextAndPosition) {
  try {
    eval("1 + nosuch");
    ADD_FAILURE();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(std::string(e.what()), "Error BASE/1003  Variable does not exist: NOSUCH: 1 + nosuch  (position 5)");
    EXPECT_EQ(e.info().exprText, "1 + nosuch");
    EXPECT_EQ(e.info().exprPos, 5);
  }
}

TEST_F(Errors, NestingDeeperThanTheLimitIsASyntaxError) {
  // Builds open repeated depth times, then inner, then close repeated depth times. For example,
  // depth 2 with "(", "1" and ")" gives "((1))".
  auto nested = [](int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
  };
  // Well inside the limit: fine.
  EXPECT_EQ(eval(nested(kMaxExprNesting - 2, "(", "1", ")")), Value(1.0));
  EXPECT_EQ(eval(nested(20, "ABS(", "-1", ")")), Value(1.0));
  EXPECT_EQ(eval(nested(30, "-", "1", "")), Value(1.0));
  // Far beyond it: a syntax error, not a stack overflow.
  for (const std::string& deep :
       {nested(100000, "(", "1", ")"), nested(100000, "-", "1", ""), nested(100000, "!", ".T.", ""),
        nested(100000, "ABS(", "1", ")"), nested(100000, "arr[", "1", "]"), nested(100000, "x:=", "1", ""),
        nested(kMaxExprNesting + 1, "(", "1", ")")}) {
    ErrorInfo e = compileError(deep);
    EXPECT_EQ(e.kind, ErrorKind::Syntax);
    EXPECT_EQ(e.description, "Syntax error: expression nested too deeply");
  }
}

// Records every error it is asked about and returns the scripted answer. quit throws logic_error
// because it is declared noreturn and the test must still see that it was reached.
struct ScriptedHandler : ErrorHandler {
  ErrorAnswer answer = ErrorAnswer::Default;
  std::vector<ErrorInfo> seen;
  ErrorAnswer handle(const ErrorInfo& e) override {
    seen.push_back(e);
    return answer;
  }
  [[noreturn]] void quit(const ErrorInfo&) override { throw std::logic_error("quit"); }
};

// evaluateOr hands both run-time and syntax errors to the installed handler and, on Default,
// returns the given default. The unknown name allows a default but no retry. A successful
// evaluation never reaches the handler, so seen stays at 2.
TEST_F(Errors, TheHandlersDefaultAnswerGivesTheDefaultValue) {
  ScriptedHandler h;
  wb::test::ScopedErrorHandler scoped(&h);
  EXPECT_EQ(evaluateOr("wdata->nosuch + 1", ctx, Value("def")), Value("def"));
  ASSERT_EQ(h.seen.size(), 1u);
  EXPECT_EQ(h.seen[0].kind, ErrorKind::UnknownName);
  EXPECT_EQ(h.seen[0].exprText, "wdata->nosuch + 1");
  EXPECT_TRUE(h.seen[0].canDefault);
  EXPECT_FALSE(h.seen[0].canRetry);
  EXPECT_EQ(evaluateOr("(1", ctx, Value(0)), Value(0));
  EXPECT_EQ(h.seen.back().kind, ErrorKind::Syntax);
  EXPECT_EQ(evaluateOr("2*3", ctx, Value(0)), Value(6.0));
  EXPECT_EQ(h.seen.size(), 2u);
  h.answer = ErrorAnswer::Quit;
  // With Quit, the handler's quit runs and its exception passes out of evaluateOr.
  EXPECT_THROW(evaluateOr("nosuch", ctx, Value(0)), std::logic_error);
}

}  // namespace
}  // namespace wb::testing
