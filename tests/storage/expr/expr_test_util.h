#pragma once
// Shared set-up of the evaluator tests: a station's work areas with one
// record each, a private variable store, and a compact way to show results.

#include <gtest/gtest.h>

#include <string>

#include "fake_scope.h"
#include "storage/core/text.h"
#include "storage/expr/expr.h"

namespace wb::testing {

// The tables whose key, relation and search texts the system evaluates,
// with the fields those texts use. "wdata" is current at the end.
inline void buildStation(FakeScope& s) {
  using F = FakeScope::FieldDef;
  auto codeTable = [&](const char* alias) {
    s.addArea(alias, {F{"CODE", 'C', 6}, F{"NAME", 'C', 20}});
    s.append({Value(std::string(alias).substr(0, 3) + "01"), Value("name")});
  };
  for (const char* a : {"Farmer", "Company", "Product", "Employee", "WHouse", "Unit", "TruckDt", "Moisture", "Mixture",
                        "Quality", "Consec", "RepList"})
    codeTable(a);
  s.addArea("detail", {F{"COMPANY", 'C', 6}, F{"CODE", 'C', 6}, F{"PRODUCT", 'C', 6}, F{"WHOUSE", 'C', 3},
                       F{"FARMER", 'C', 6}, F{"DOC_DATE", 'D', 8}, F{"DOC_NO", 'C', 8}, F{"AMOUNT", 'N', 12, 2}});
  s.append({Value("D-CO"), Value("D-CD"), Value("D-PR"), Value("W2"), Value("F9"), Value::date(makeDate(2024, 3, 6)),
            Value("DOC00077"), Value(1500.25)});
  s.addArea("head", {F{"COMPANY", 'C', 6}});
  s.append({Value("H-CO")});
  s.addArea("status", {F{"CODE", 'C', 6}, F{"COMPANY", 'C', 6}, F{"PRODUCT", 'C', 6}});
  s.append({Value("S-CD"), Value("S-CO"), Value("S-PR")});
  s.addArea("wdata", {F{"TICKET", 'C', 8},  F{"DAYIN", 'D', 8},    F{"TMIN", 'C', 5},     F{"TRUCK", 'C', 10},
                      F{"COMPANY", 'C', 6}, F{"PRODUCT", 'C', 6},  F{"CODE", 'C', 6},     F{"WHOUSE", 'C', 3},
                      F{"DATE", 'D', 8},    F{"TIME", 'C', 8},     F{"STAT", 'C', 1},     F{"ACCOUNT", 'C', 6},
                      F{"INDENT", 'C', 15}, F{"RECORD", 'C', 15},  F{"QUALITY", 'C', 3},  F{"MOISTURE", 'C', 3},
                      F{"MIXTURE", 'C', 3}, F{"REMARK4", 'C', 20}, F{"REMARK1", 'C', 20}, F{"WIN", 'N', 8},
                      F{"PAID", 'L', 1}});
  s.append({Value("00012345"),
            Value::date(makeDate(2024, 3, 5)),
            Value("08:30"),
            Value("70-1234"),
            Value("C001"),
            Value("P01"),
            Value("K1"),
            Value("W1"),
            Value::date(makeDate(2024, 2, 1)),
            Value("10:15:00"),
            Value("2"),
            Value("A01"),
            Value("202403050123456"),
            Value("202403050123499"),
            Value("Q1"),
            Value("M1"),
            Value("X1"),
            Value("PO-2024-000123"),
            Value(th("หมายเหตุ")),
            Value(12345),
            Value(true)});
}

class ExprTest : public ::testing::Test {
 protected:
  ExprTest() {
    buildStation(scope);
    ctx.data = &scope;
    ctx.vars = &store;
    store.set("d", Value::date(makeDate(2024, 3, 5)));
    store.set("d0", Value::date(makeDate(2024, 3, 1)));
    store.set("e", Value::date(kEmptyDate));
    store.set("n", 5);
    store.set("zero", 0);
    store.set("t", th("กขคงจ"));
    auto arr = Value::array(3);
    (*arr.arrayPtr())[0] = "a";
    (*arr.arrayPtr())[1] = 2;
    (*arr.arrayPtr())[2] = Value::date(makeDate(2024, 1, 1));
    store.set("arr", arr);
  }

  Value eval(const std::string& text) { return compile(text)->eval(ctx); }

  // "N:14", "C:abc", "D:05/03/2024", "L:.T.": type and value in one string,
  // so a table can state both.
  std::string show(const std::string& text) {
    Value v = eval(text);
    return std::string(1, v.typeLetter()) + ":" + v.toDisplay();
  }

  // The error an evaluation raises; fails the test when there is none.
  ErrorInfo errorOf(const std::string& text) {
    try {
      eval(text);
    } catch (const RuntimeError& e) {
      return e.info();
    }
    ADD_FAILURE() << "no error for: " << text;
    return {};
  }

  FakeScope scope;
  VarStore store;
  EvalContext ctx;
};

}  // namespace wb::testing
