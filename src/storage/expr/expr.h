#pragma once
// The expression evaluator: dBASE expression texts compiled once to a tree
// (cached by text) and evaluated against the open tables and the named
// variables. No function of the evaluator touches files, processes or the
// network: expression texts come from files an administrator edits, and
// must not become a way to run commands. There is no macro operator ("&")
// and no function that compiles text taken from data.
//
// Names: `alias->field`, `FIELD->name` (current area), `M->name` (a
// variable), and bare names, which are a field of the current area when
// that area has one of that name and a variable otherwise; all
// case-insensitive. `:=` assigns to a variable (creating it) or to a field
// (DataScope::writeField refuses it unless the record is locked).
// `name[n]` indexes arrays from 1.
//
// Errors (unknown name or function, wrong type, syntax) throw RuntimeError
// whose ErrorInfo carries the text (exprText) and the 1-based byte position
// of the fault (exprPos). Division and modulo by zero give 0 silently.
//
// Compiled expressions keep per-node caches (a field's FieldRef against
// DataScope::generation(), a variable's slot against
// VarStore::generation()), so one compiled expression must not be
// evaluated from two threads at once; the system evaluates on its UI
// thread.

#include <chrono>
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

// Deeper nesting (parentheses, calls, unary operators, assignments) is a
// syntax error, so a hostile text cannot overflow the stack.
inline constexpr int kMaxExprNesting = 64;
// The longest text an expression may build (REPLICATE, SPACE, joins ...).
inline constexpr std::size_t kMaxExprText = 1 << 20;

// Compiles (or finds in the cache) an expression text. Throws
// RuntimeError(Syntax) with the text and the position of the fault.
std::shared_ptr<const Expr> compile(std::string_view text);
// Compiles without looking at or filling the cache (tools, benchmarks).
std::shared_ptr<const Expr> compileUncached(std::string_view text);
void clearExprCache();

// compile + eval.
Value evaluate(std::string_view text, EvalContext& ctx);
Value evaluate(std::string_view text);  // in defaultContext()

// compile + eval under the error handler (runGuarded): a failure is shown
// to the handler, whose Default answer makes the result `def`.
Value evaluateOr(std::string_view text, EvalContext& ctx, Value def);

// The one registry of functions callable from expression texts. Standard
// functions may be called by any leading part of four or more letters of
// their name; the system's own functions by their full name (or the same
// abbreviation when `abbreviable`). Registering a name again replaces the
// function; compiled expressions pick up the new one. Argument counts
// outside [minArgs, maxArgs] are an argument error before `fn` runs.
// Register from an explicit start-up call: a static registration object
// in a static library is dropped by the linker when nothing else uses its
// file.
//
//   registerFunction("ZERO", 2, 2, [](EvalContext&, std::span<const Value> a) {
//     return Value(ZERO(a[0].number(), a[1].number()));
//   });
//
// Inside `fn`, the accessors of Value (text(), number() ...) throw a
// TypeMismatch for a wrong argument; the evaluator adds the function's
// name and position.
using Function = std::function<Value(EvalContext&, std::span<const Value> args)>;
void registerFunction(std::string_view name, int minArgs, int maxArgs, Function fn, bool abbreviable = false);
bool hasFunction(std::string_view name);

// The wall clock that DATE(), TIME() and SECONDS() read. An empty function
// restores the system clock; tests set a fixed time.
using EvalClock = std::function<std::chrono::system_clock::time_point()>;
void setEvalClock(EvalClock clock);

}  // namespace wb
