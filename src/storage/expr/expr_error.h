#pragma once
// How the evaluator raises its errors: a RuntimeError whose exprPos says
// where in the text the fault lies. The compiled expression adds the text
// itself (and the position to the message line) on the way out.

#include <string>

#include "storage/core/error.h"

namespace wb::expr {

// Sub-codes of the BASE subsystem, as the error dialog shows them
// ("Error BASE/1003  Variable does not exist: ABC").
enum BaseCode {
  kNoFunction = 1001,
  kNoAlias = 1002,
  kNoVariable = 1003,
  kBound = 1132,
  kStringOverflow = 1234,
  kSyntax = 1449,
  kArgument = 1099,  // wrong arguments of a function
};

[[noreturn]] void fail(ErrorKind kind, int subCode, std::string description, int pos);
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
