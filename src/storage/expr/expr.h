#pragma once
// The expression evaluator: dBASE expression texts compiled once to a tree
// (cached by text) and evaluated against the open tables and the named
// variables. No function of the evaluator touches files, processes or the
// network.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "storage/core/data_scope.h"
#include "storage/core/value.h"
#include "storage/core/var_store.h"

namespace wb {

struct EvalContext {
  DataScope* data = nullptr;  // nullptr: no tables, every bare name is a variable
  VarStore* vars = nullptr;   // nullptr: the process store, vars()
};

// The context screens and tools use: the process's work areas (set by the
// table engine when it starts) and the process's variables.
EvalContext& defaultContext();

class Expr {
 public:
  virtual ~Expr() = default;
  virtual const std::string& text() const = 0;
  // Throws RuntimeError for names that do not exist, wrong types, etc.
  virtual Value eval(EvalContext& ctx) const = 0;
};

// Compiles (or finds in the cache) an expression text. Throws
// RuntimeError(Syntax) with the text and the position of the fault.
std::shared_ptr<const Expr> compile(std::string_view text);

// compile + eval.
Value evaluate(std::string_view text, EvalContext& ctx);
Value evaluate(std::string_view text);  // in defaultContext()

// The one registry of functions callable from expression texts. Standard
// functions may be called by any leading part of four or more letters of
// their name; the system's own functions by their full name (or the same
// abbreviation when `abbreviable`).
using Function = std::function<Value(EvalContext&, std::span<const Value> args)>;
void registerFunction(std::string_view name, int minArgs, int maxArgs, Function fn,
                      bool abbreviable = false);
bool hasFunction(std::string_view name);

}  // namespace wb
