/*
 * compile returns a shared CompiledExpr per text: it looks in a mutex-guarded cache, parses
 * outside the lock on a miss, then inserts. A CompiledExpr keeps the text and the parsed tree, and
 * attaches its text to any RuntimeError raised during evaluation that lacks one. evaluate,
 * evaluateOr and defaultContext are thin layers over compile. A separate mutex guards the
 * replaceable clock read by evalNow.
 */
#include "expr.h"

#include <mutex>
#include <unordered_map>

#include "ast.h"
#include "expr_error.h"
#include "functions.h"

namespace wb {

namespace {

class CompiledExpr final : public Expr {
 public:
  CompiledExpr(std::string text, expr::NodePtr root) : text_(std::move(text)), root_(std::move(root)) {}
  const std::string& text() const override { return text_; }
  Value eval(EvalContext& ctx) const override {
    try {
      return root_->eval(ctx);
    } catch (const RuntimeError& e) {
      // An error that already carries a text is rethrown as is.
      if (!e.info().exprText.empty()) throw;
      throw expr::withText(e, text_);
    }
  }

 private:
  std::string text_;
  expr::NodePtr root_;
};

// The transparent hash, together with std::equal_to<>, lets find take a string_view without
// building a std::string.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// Texts come from index headers, relations, report definitions and the
// settings file: a few hundred at most. The bound only guards against a
// caller that compiles generated texts; clearing is safe because holders
// keep their shared pointers.
constexpr std::size_t kCacheLimit = 4096;

struct Cache {
  std::mutex mu;
  std::unordered_map<std::string, std::shared_ptr<const Expr>, TextHash, std::equal_to<>> map;
};

Cache& cache() {
  static Cache c;
  return c;
}

std::mutex gClockMu;
EvalClock gClock;

}  // namespace

namespace expr {

std::chrono::system_clock::time_point evalNow() {
  std::lock_guard lock(gClockMu);
  // An empty function means the system clock.
  return gClock ? gClock() : std::chrono::system_clock::now();
}

}  // namespace expr

EvalContext& defaultContext() {
  static EvalContext ctx;
  return ctx;
}

std::shared_ptr<const Expr> compileUncached(std::string_view text) {
  try {
    return std::make_shared<CompiledExpr>(std::string(text), expr::parse(text));
  } catch (const RuntimeError& e) {
    throw expr::withText(e, std::string(text));
  }
}

std::shared_ptr<const Expr> compile(std::string_view text) {
  Cache& c = cache();
  {
    std::lock_guard lock(c.mu);
    auto it = c.map.find(text);
    if (it != c.map.end()) return it->second;
  }
  // Parsing runs outside the lock so other lookups are not held up. Two threads racing on one text
  // both compile, but emplace keeps the entry inserted first, and both get that one object.
  auto e = compileUncached(text);
  std::lock_guard lock(c.mu);
  // When the limit is reached the whole cache is dropped before the insert; expressions already
  // handed out stay alive through their shared pointers.
  if (c.map.size() >= kCacheLimit) c.map.clear();
  return c.map.emplace(std::string(text), std::move(e)).first->second;
}

void clearExprCache() {
  Cache& c = cache();
  std::lock_guard lock(c.mu);
  c.map.clear();
}

Value evaluate(std::string_view text, EvalContext& ctx) { return compile(text)->eval(ctx); }

Value evaluate(std::string_view text) { return evaluate(text, defaultContext()); }

Value evaluateOr(std::string_view text, EvalContext& ctx, Value def) {
  return runGuarded<Value>([&] { return evaluate(text, ctx); }, std::move(def), false, true);
}

void setEvalClock(EvalClock clock) {
  std::lock_guard lock(gClockMu);
  gClock = std::move(clock);
}

}  // namespace wb
