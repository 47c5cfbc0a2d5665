// Precedence and every operator on every type pair the dialect allows.

#include "expr_test_util.h"
#include "support/scopes.h"

namespace wb::testing {
namespace {

struct Case {
  const char* text;
  const char* want;  // type letter ":" display form
};

class Operators : public ExprTest {
 protected:
  void check(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      try {
        EXPECT_EQ(show(c.text), c.want) << c.text;
      } catch (const RuntimeError& e) {
        ADD_FAILURE() << c.text << ": " << e.what();
      }
    }
  }
};

// The power groups from the left, 2**3**2 = 8**2 = 64; -2**2 is (-2)**2 = 4; % sits with * and /,
// so 7%3*2 = 1*2 = 2; .AND. binds tighter than .OR.
TEST_F(Operators, Precedence) {
  check({
      {"2+3*4", "N:14"},
      {"(2+3)*4", "N:20"},
      {"2*3**2", "N:18"},
      {"2**3**2", "N:64"},  // left to right
      {"-2**2", "N:4"},     // unary minus binds tighter than the power
      {"2**-1", "N:0.5"},
      {"2^3", "N:8"},
      {"-3*-2", "N:6"},
      {"- - 3", "N:3"},
      {"+3", "N:3"},
      {"10-4-3", "N:3"},
      {"100/10/5", "N:2"},
      {"7%3*2", "N:2"},
      {"2+7%3", "N:3"},
      {"1.5+.5", "N:2"},
      {"1+2=3", "L:.T."},
      {"1+2*3=7 .AND. 2>1", "L:.T."},
      {".T. .OR. .F. .AND. .F.", "L:.T."},
      {"(.T. .OR. .F.) .AND. .F.", "L:.F."},
      {"!.T. .OR. .T.", "L:.T."},
      {".NOT. 1=2", "L:.T."},  // .NOT. binds looser than a comparison
      {"!1>2 .AND. 3>2", "L:.T."},
      {".t. .and. .F.", "L:.F."},
      {"1=1.AND.2=2", "L:.T."},
      {"'a'+'b' $ 'xaby'", "L:.T."},  // the join happens before "$"
      {"1<2 = .T.", "L:.T."},
      {"(1, 2, 3)", "N:3"},
      {".F. = !.T.", "L:.T."},
  });
}

// A date plus a number adds whole days, so +0.9 leaves the date unchanged; a date minus a date
// gives days; % takes the sign of the left operand, -7%2 = -1; division and modulo by zero give 0.
TEST_F(Operators, ArithmeticOnEachTypePair) {
  check({
      {"1+2", "N:3"},
      {"'ab'+'cd'", "C:abcd"},
      {"d+1", "D:06/03/2024"},
      {"1+d", "D:06/03/2024"},
      {"d+0.9", "D:05/03/2024"},
      {"d-1", "D:04/03/2024"},
      {"d-d0", "N:4"},
      {"d0-d", "N:-4"},
      {"e+1", "D:  /  /    "},  // an empty date stays empty
      {"5-7", "N:-2"},
      {"'ab  '-'cd'", "C:abcd  "},  // the trailing blanks move to the end
      {"'  '-'cd'", "C:cd  "},
      {"2*3", "N:6"},
      {"7/2", "N:3.5"},
      {"7%2", "N:1"},
      {"-7%2", "N:-1"},
      {"2**10", "N:1024"},
      {"1/0", "N:0"},
      {"-1/0", "N:0"},
      {"5%0", "N:0"},
      {"n/zero", "N:0"},
      {"n%zero", "N:0"},
  });
}

// .T. sorts after .F., and the empty date before any real date.
TEST_F(Operators, ComparisonsOnEachType) {
  check({
      {"1<2", "L:.T."},     {"2<=2", "L:.T."},     {"3>2", "L:.T."},     {"2>=3", "L:.F."},    {"2=2", "L:.T."},
      {"2==2", "L:.T."},    {"2!=2", "L:.F."},     {"2<>3", "L:.T."},    {"2#3", "L:.T."},     {"d>d0", "L:.T."},
      {"d=d", "L:.T."},     {"d0<d", "L:.T."},     {"e<d0", "L:.T."},    {"d<>d0", "L:.T."},   {".T.>.F.", "L:.T."},
      {".F.=.F.", "L:.T."}, {".T.==.T.", "L:.T."}, {".F.<.T.", "L:.T."}, {".T.#.F.", "L:.T."},
  });
}

// A single '=' and the ordering operators compare only as many bytes as the right side has, so
// 'ABC'='AB' and 'ABC'='' hold; '==' also needs equal lengths.
TEST_F(Operators, TextComparisonIsNonExactUnlessDoubled) {
  check({
      {"'ABC'='AB'", "L:.T."},
      {"'AB'='ABC'", "L:.F."},
      {"'ABC'=='AB'", "L:.F."},
      {"'ABC'=''", "L:.T."},
      {"''=''", "L:.T."},
      {"''='ABC'", "L:.F."},
      {"'AB'=='AB'", "L:.T."},
      {"'AB '=='AB'", "L:.F."},
      {"'AB '='AB'", "L:.T."},
      {"'AB'='AB '", "L:.F."},
      {"'ABC'!='AB'", "L:.F."},
      {"'ABC'<>'ABD'", "L:.T."},
      {"'ABC'#'AB'", "L:.F."},
      {"'ABC'>'AB'", "L:.F."},
      {"'ABC'>='AB'", "L:.T."},
      {"'AB'<'ABC'", "L:.T."},
      {"'ABD'>'ABC'", "L:.T."},
      {"'abc'='ABC'", "L:.F."},  // bytes, case counts
  });
  // Bytes compare unsigned: Thai letters sort after every ASCII character,
  // and the none code of ten F9h bytes after every real code.
  store.set("thai", th("ก"));
  store.set("none", th("๙๙๙๙๙๙๙๙๙๙"));
  check({{"thai>'z'", "L:.T."}, {"none>'ZZZZZZZZZZ'", "L:.T."}, {"none>thai", "L:.T."}});
}

// An empty left side is never contained.
TEST_F(Operators, Contains) {
  check({
      {"'B'$'ABC'", "L:.T."},
      {"'X'$'ABC'", "L:.F."},
      {"'ABC'$'B'", "L:.F."},
      {"''$'ABC'", "L:.F."},
      {"'BC'$'ABC'", "L:.T."},
  });
}

// The unevaluated operand is never resolved or type-checked, so nosuch and the number 1 raise
// nothing there.
TEST_F(Operators, LogicalOperatorsStopWhenTheResultIsKnown) {
  check({
      {".F. .AND. nosuch", "L:.F."},
      {".T. .OR. nosuch", "L:.T."},
      {"IIF(.T., 1, nosuch)", "N:1"},
      {"IIF(.F., nosuch, 2)", "N:2"},
      {".F. .AND. 1", "L:.F."},
  });
  EXPECT_EQ(errorOf(".T. .AND. nosuch").kind, ErrorKind::UnknownName);
}

// pos is where the operator stands: the second '+' in "1+2+'x'", the '.' opening .OR., the start
// of IIF, and 1 for a leading unary operator.
TEST_F(Operators, WrongOperandTypesNameTheOperator) {
  struct Bad {
    const char* text;
    int pos;
  } cases[] = {
      {"1+'a'", 2}, {"'a'+1", 4},       {"d+d", 2},        {".T.+1", 4},      {"'a'-1", 4},   {"1-d", 2},
      {"'a'*2", 4}, {"d*2", 2},         {"'a'/2", 4},      {"'a'%2", 4},      {"'a'**2", 4},  {"1='1'", 2},
      {"d=1", 2},   {".T.=1", 4},       {"1$'a'", 2},      {"'a'$1", 4},      {"1<.T.", 2},   {"-'a'", 1},
      {"!1", 1},    {"1 .AND. .T.", 3}, {".F. .OR. 1", 5}, {"IIF(1,2,3)", 1}, {"1+2+'x'", 4}, {"arr[1]+1", 7},
  };
  for (const auto& c : cases) {
    ErrorInfo e = errorOf(c.text);
    EXPECT_EQ(e.kind, ErrorKind::TypeMismatch) << c.text;
    EXPECT_EQ(e.exprPos, c.pos) << c.text;
    EXPECT_EQ(e.exprText, c.text);
  }
  EXPECT_EQ(errorOf("1+'a'").description, "Argument error: + on N and C");
}

TEST_F(Operators, DivisionByZeroReachesNoHandler) {
  // The handler counts every call it gets, and quit throws so that any quit fails the test.
  struct Recorder : ErrorHandler {
    int calls = 0;
    ErrorAnswer handle(const ErrorInfo&) override {
      ++calls;
      return ErrorAnswer::Default;
    }
    [[noreturn]] void quit(const ErrorInfo&) override { throw std::logic_error("quit"); }
  } h;
  wb::test::ScopedErrorHandler scoped(&h);
  store.set("qty", 1200);
  store.set("rate", 0);
  // evaluateOr would give the fallback -1 on an error; 0 shows that division by zero raised none,
  // and calls stays 0.
  EXPECT_EQ(evaluateOr("qty / rate * 10", ctx, Value(-1)), Value(0.0));
  EXPECT_EQ(evaluateOr("qty % rate", ctx, Value(-1)), Value(0.0));
  EXPECT_EQ(h.calls, 0);
}

TEST_F(Operators, LongFlatChainsAreWideNotDeep) {
  std::string sum = "1";
  // 50,001 terms of one operator must evaluate; the sum counts them.
  for (int i = 0; i < 50000; ++i) sum += "+1";
  EXPECT_EQ(eval(sum), Value(50001.0));
  std::string ands = ".T.";
  for (int i = 0; i < 50000; ++i) ands += " .AND. .T.";
  EXPECT_EQ(eval(ands), Value(true));
}

}  // namespace
}  // namespace wb::testing
