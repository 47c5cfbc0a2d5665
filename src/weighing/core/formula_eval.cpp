/*
 * Evaluates a settings formula with "wdata" selected when it is open, under the error guard. A
 * result of the wrong type becomes a TypeMismatch run-time error carrying the formula text.
 * `current` is the guard's fallback value.
 */
#include "formula_eval.h"

#include "storage/core/error.h"
#include "storage/expr/expr.h"
#include "storage/table/work_areas.h"
#include "weighing_kinds.h"

namespace wb {

namespace {

// Only used to name the wanted type in the mismatch message; unnamed types read "value".
const char* typeName(ValueType t) {
  switch (t) {
    case ValueType::Text: return "text";
    case ValueType::Number: return "number";
    case ValueType::Date: return "date";
    case ValueType::Logical: return "logical";
    default: return "value";
  }
}

}  // namespace

Value evalFormula(const std::string& text, const Value& current, ValueType want) {
  return runGuarded(
      [&] {
        // Area number 0 is treated as "wdata" not being open, and then the current selection is
        // left as it is.
        if (areas().areaNumber(kWdata) != 0) areas().select(kWdata);
        Value v = evaluate(text);
        if (want != ValueType::Nil && v.type() != want) {
          ErrorInfo e;
          e.kind = ErrorKind::TypeMismatch;
          e.subsystem = "BASE";
          e.description = std::string("Formula result is not a ") + typeName(want);
          e.operation = "formula";
          e.exprText = text;
          throw RuntimeError(std::move(e));
        }
        return v;
      },
      current, true, true);
}

}  // namespace wb
