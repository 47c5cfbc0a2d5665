// Names, fields, assignment, arrays, caching, and every key, relation and
// search text the system builds in, evaluated against a record.

#include "expr_test_util.h"

namespace wb::testing {
namespace {

class Names : public ExprTest {};

// Text fields keep their padding, so joined keys carry the blanks; each code table holds the first
// three letters of its alias plus "01", and aliases match in any letter case.
TEST_F(Names, EveryBuiltInKeyRelationAndSearchTextEvaluates) {
  struct Case {
    const char* text;
    std::string want;
  } cases[] = {
      // Index keys (on the current area, wdata).
      {"code", "K1    "},
      {"code+whouse", "K1    W1 "},
      {"company+product+code", "C001  P01   K1    "},
      {"dtos(date)+ticket", "2024020100012345"},
      {"dtos(date)+time", "2024020110:15:00"},
      {"DTOS(DAYIN)+TMIN+TICKET", "2024030508:3000012345"},
      {"STAT+TRUCK", "270-1234   "},
      {"COMPANY+ACCOUNT", "C001  A01   "},
      {"Indent+Record", "202403050123456202403050123499"},
      {"indent", "202403050123456"},
      // Relations.
      {"wdata->company", "C001  "},
      {"wdata->product", "P01   "},
      {"wdata->whouse", "W1 "},
      {"wdata->truck", "70-1234   "},
      {"wdata->quality", "Q1 "},
      {"wdata->moisture", "M1 "},
      {"wdata->mixture", "X1 "},
      {"wdata->remark4", "PO-2024-000123      "},
      {"left(wdata->remark4,10)", "PO-2024-00"},
      {"detail->company", "D-CO  "},
      {"detail->code", "D-CD  "},
      {"detail->product", "D-PR  "},
      {"detail->whouse", "W2 "},
      {"detail->farmer", "F9    "},
      {"detail->product+detail->whouse", "D-PR  W2 "},
      {"dtos(detail->doc_date)+detail->doc_no", "20240306DOC00077"},
      {"head->company", "H-CO  "},
      {"status->code", "S-CD  "},
      {"status->company", "S-CO  "},
      {"status->product", "S-PR  "},
      // Searches in browses.
      {"RepList->code+RepList->name", "Rep01 name" + std::string(16, ' ')},
      {"wdata->Ticket+dtoc(wdata->Date)+wdata->Remark1", "0001234501/02/2024" + th("หมายเหตุ") + std::string(12, ' ')},
      {"wdata->ticket+dtoc(wdata->dayin)+wdata->tmin+wdata->truck+tran(wdata->win,\"99,999\")",
       "0001234505/03/202408:3070-1234   12,345"},
      // Positioning in code browses.
      {"Farmer->code", "Far01 "},
      {"Company->code", "Com01 "},
      {"Product->code", "Pro01 "},
      {"Employee->code", "Emp01 "},
      {"WHouse->code", "WHo01 "},
      {"Unit->code", "Uni01 "},
      {"TruckDt->code", "Tru01 "},
      {"Moisture->code", "Moi01 "},
      {"Mixture->code", "Mix01 "},
      {"Quality->code", "Qua01 "},
      {"Consec->code", "Con01 "},
      {"RepList->code", "Rep01 "},
  };
  // A RuntimeError is caught for each case so that every text is tried and a failing one is
  // reported by name.
  for (const auto& c : cases) {
    try {
      // Twice: the second run goes through the resolved caches.
      EXPECT_EQ(eval(c.text), Value(c.want)) << c.text;
      EXPECT_EQ(eval(c.text), Value(c.want)) << c.text;
    } catch (const RuntimeError& e) {
      ADD_FAILURE() << c.text << ": " << e.what();
    }
  }
}

// A bare name is first a field of the current area, then a variable; FIELD-> forces the field and
// M-> or MEMVAR-> the variable.
TEST_F(Names, BareNameIsAFieldOfTheCurrentAreaElseAVariable) {
  store.set("CODE", "variable");
  store.set("CWin", 1230);
  auto code = compile("code");
  EXPECT_EQ(code->eval(ctx), Value("K1    "));
  EXPECT_EQ(eval("cwin + 1"), Value(1231.0));  // variables in any letter case
  EXPECT_EQ(eval("FIELD->Code"), Value("K1    "));
  EXPECT_EQ(eval("M->code"), Value("variable"));
  EXPECT_EQ(eval("MEMVAR->code"), Value("variable"));

  // Another current area without CODE: the same compiled text now reads the
  // variable; a field of that name in the new area is read instead.
  scope.select("head");
  EXPECT_EQ(code->eval(ctx), Value("variable"));
  EXPECT_EQ(eval("company"), Value("H-CO  "));
  EXPECT_EQ(eval("wdata->code"), Value("K1    "));
  scope.select("Farmer");
  EXPECT_EQ(code->eval(ctx), Value("Far01 "));

  // Without tables every bare name is a variable.
  EvalContext noTables{nullptr, &store};
  EXPECT_EQ(code->eval(noTables), Value("variable"));
}

// A cached variable lookup follows assignment in place, erase and re-creation; compile returns the
// cached e again, so errorOf here runs the same object.
TEST_F(Names, CachedResolutionsFollowTheirStoreAndScope) {
  store.set("v1", 7);
  auto e = compile("v1 * 2");
  EXPECT_EQ(e->eval(ctx), Value(14.0));
  store.set("v1", 8);  // assignment in place
  EXPECT_EQ(e->eval(ctx), Value(16.0));
  store.erase("v1");
  EXPECT_EQ(errorOf("v1 * 2").kind, ErrorKind::UnknownName);
  store.set("v1", 1);
  EXPECT_EQ(e->eval(ctx), Value(2.0));

  // The same compiled text over another variable store and another scope.
  VarStore other;
  other.set("v1", 50);
  // otherScope takes its generation from the shared counter, so it differs from scope's and the
  // cached field lookups are redone, as the width-3 "ZZ " shows.
  FakeScope otherScope;
  otherScope.addArea("wdata", {{"CODE", 'C', 3}});
  otherScope.append({Value("ZZ")});
  EvalContext ctx2{&otherScope, &other};
  EXPECT_EQ(e->eval(ctx2), Value(100.0));
  EXPECT_EQ(e->eval(ctx), Value(2.0));
  auto key = compile("wdata->code + code");
  EXPECT_EQ(key->eval(ctx2), Value("ZZ ZZ "));
  EXPECT_EQ(key->eval(ctx), Value("K1    K1    "));
}

TEST_F(Names, UnknownNamesAndAliases) {
  // Names are upper-cased in the message, and position 5 is where "nosuch" begins.
  ErrorInfo e = errorOf("1 + nosuch");
  EXPECT_EQ(e.kind, ErrorKind::UnknownName);
  EXPECT_EQ(e.exprPos, 5);
  EXPECT_EQ(e.description, "Variable does not exist: NOSUCH");
  e = errorOf("nosuch->code");
  EXPECT_EQ(e.kind, ErrorKind::UnknownName);
  EXPECT_EQ(e.exprPos, 1);
  e = errorOf("wdata->nosuch");
  EXPECT_EQ(e.kind, ErrorKind::UnknownName);
  EXPECT_EQ(e.description, "Field does not exist: WDATA->NOSUCH");
  EvalContext noTables{nullptr, &store};
  try {
    compile("wdata->code")->eval(noTables);
    ADD_FAILURE();
  } catch (const RuntimeError& err) {
    EXPECT_EQ(err.info().kind, ErrorKind::UnknownName);
  }
  // The fixture has no CODE variable, so M->code fails even though the current area has a CODE
  // field.
  EXPECT_EQ(errorOf("M->code").kind, ErrorKind::UnknownName);
}

TEST_F(Names, AssignmentToVariables) {
  // Assignment creates the variable, and the store finds it in any letter case: "x" is set and "X"
  // read.
  EXPECT_EQ(eval("x := 5"), Value(5.0));
  EXPECT_EQ(store.get("X"), Value(5.0));
  EXPECT_EQ(eval("x := x + 1"), Value(6.0));
  // ':=' groups from the right, so b is set first and its value goes to a.
  EXPECT_EQ(eval("a := b := 'z'"), Value("z"));
  EXPECT_EQ(store.get("a"), Value("z"));
  EXPECT_EQ(store.get("b"), Value("z"));
  // Inside parentheses a comma list runs in order and yields its last value; at the top level the
  // comma is a syntax error.
  EXPECT_EQ(eval("(CEJECT := 'Y', CEJECT + 'N')"), Value("YN"));
  EXPECT_EQ(errorOf("CEJECT := 'Y', CEJECT").kind, ErrorKind::Syntax);
}

TEST_F(Names, AssignmentToFieldsNeedsTheLock) {
  for (const char* text : {"code := 'Z'", "wdata->code := 'Z'", "FIELD->code := 'Z'"}) {
    // The error keeps both the position and the whole text whichever form names the field.
    ErrorInfo e = errorOf(text);
    EXPECT_EQ(e.kind, ErrorKind::Locked) << text;
    EXPECT_GT(e.exprPos, 0) << text;
    EXPECT_EQ(e.exprText, text);
  }
  EXPECT_EQ(eval("code"), Value("K1    "));
  scope.setLocked(true);
  // The assignment yields the value given, but the field stores it padded to its width of six.
  EXPECT_EQ(eval("code := 'Z'"), Value("Z"));
  EXPECT_EQ(eval("code"), Value("Z     "));
  eval("wdata->win := wdata->win + 5");
  // WIN held 12345, so adding 5 through the field gives 12350.
  EXPECT_EQ(eval("win"), Value(12350.0));
  eval("FIELD->company := 'NEW'");
  EXPECT_EQ(eval("company"), Value("NEW   "));
  // M-> reaches the variable even where a field has the name.
  eval("M->code := 'var'");
  EXPECT_EQ(store.get("code"), Value("var"));
  EXPECT_EQ(eval("code"), Value("Z     "));
}

TEST_F(Names, ArraysIndexFromOne) {
  EXPECT_EQ(eval("arr[1]"), Value("a"));
  // arr[2] holds 2, so arr[1+1]*2 is 4.
  EXPECT_EQ(eval("arr[1+1] * 2"), Value(4.0));
  EXPECT_EQ(eval("arr[3]"), Value::date(makeDate(2024, 1, 1)));
  EXPECT_EQ(eval("arr[2] := arr[2] + 40"), Value(42.0));
  EXPECT_EQ(eval("arr[2]"), Value(42.0));
  // Arrays are shared: the store sees the change.
  EXPECT_EQ((*store.get("arr").arrayPtr())[1], Value(42.0));

  auto grid = Value::array(2);
  (*grid.arrayPtr())[1] = Value::array(2);
  store.set("grid", grid);
  eval("grid[2][1] := 'x'");
  // grid[2][1] and grid[2,1] reach the same element.
  EXPECT_EQ(eval("grid[2,1]"), Value("x"));

  // Zero, a number past the length and a negative number are all out of bounds; position 5 is
  // where the index begins.
  for (const char* bad : {"arr[0]", "arr[4]", "arr[-1]"}) {
    ErrorInfo e = errorOf(bad);
    EXPECT_EQ(e.description, "Bound error: array access") << bad;
    EXPECT_EQ(e.exprPos, 5) << bad;
  }
  // A text index and indexing a number are both type errors.
  EXPECT_EQ(errorOf("arr['a']").kind, ErrorKind::TypeMismatch);
  EXPECT_EQ(errorOf("n[1]").kind, ErrorKind::TypeMismatch);
}

// compile returns one shared object per text, compileUncached a new one each time, and
// clearExprCache drops the cached objects while holders keep theirs; evaluate compiles and runs in
// one call.
TEST_F(Names, CompiledTextsAreSharedThroughTheCache) {
  auto a = compile("company+product+code");
  auto b = compile("company+product+code");
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->text(), "company+product+code");
  EXPECT_NE(compileUncached("company+product+code").get(), a.get());
  clearExprCache();
  auto c = compile("company+product+code");
  EXPECT_NE(c.get(), a.get());
  EXPECT_EQ(a->eval(ctx), c->eval(ctx));  // the old one still works for its holder
  EXPECT_EQ(evaluate("1+1", ctx), Value(2.0));
}

}  // namespace
}  // namespace wb::testing
