#pragma once
// How the evaluator raises its errors: a RuntimeError whose exprPos says
// where in the text the fault lies. The compiled expression adds the text
// itself (and the position to the message line) on the way out.

#include <string>

#include "storage/core/error_codes.h"

namespace wb::expr {

// Raises row `id` with its values, at 1-based position `pos` of the text
// (0: the position is set further up).
[[noreturn]] void fail(ErrorId id, int pos, ErrorValues values = {});
[[noreturn]] void syntaxError(const std::string& reason, int pos);

// Sets the position of an error raised below a node that has none yet
// (a table read, a registered function). With `function`, a wrong
// argument's message names the function.
[[noreturn]] void rethrowAt(const RuntimeError& e, int pos, const std::string& function = {});

// Adds the expression text and, in the message line, the position.
RuntimeError withText(const RuntimeError& e, const std::string& text);

// Refuses a text longer than kMaxExprText.
void checkLength(std::size_t n, int pos);

}  // namespace wb::expr
