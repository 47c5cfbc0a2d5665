#pragma once
// Evaluating a calculation formula of the settings file. Formulas are
// evaluated with the weighing table ("wdata") current, so that bare field
// names mean its fields, as in the screens that run them.
//
// A formula that cannot be evaluated, or whose result is not of the type
// its target needs, is a run-time error for the error handler; its Default
// answer keeps the target's current value.

#include <string>

#include "storage/core/value.h"

namespace wb {

// `want` Nil accepts a result of any type.
Value evalFormula(const std::string& text, const Value& current, ValueType want);

}  // namespace wb
