/*
 * Keeps one process-wide table of callable functions, keyed by upper-case name. It starts with the
 * standard functions, marked abbreviable, and registerFunction adds more. A lookup first tries the
 * exact name, then the single abbreviable name that the call begins, when the call is at least
 * four letters. Every add bumps a generation counter, and call nodes compare it to decide when to
 * look their function up again. A mutex guards the deque and the map.
 */
#include "functions.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>

#include "expr_error.h"
#include "storage/core/text.h"

namespace wb::expr {

namespace {

constexpr std::size_t kMinAbbreviation = 4;

class Registry {
 public:
  // Runs once, on the first registry() call, through the function-local static. The standard set
  // is therefore in place before any lookup or registration.
  Registry() {
    for (auto& f : standardFunctions()) {
      f.abbreviable = true;
      add(std::move(f));
    }
  }

  void add(FunctionEntry f) {
    std::lock_guard lock(mu_);
    f.name = upper(f.name);
    entries_.push_back(std::move(f));
    // Registering a name that already exists points the map at the new entry. The old entry stays
    // in the deque, so pointers already cached to it still work.
    byName_[entries_.back().name] = &entries_.back();
    // The counter only signals that something changed, so relaxed ordering is enough; the entries
    // themselves are read under the mutex.
    gen_.fetch_add(1, std::memory_order_relaxed);
  }

  const FunctionEntry* find(std::string_view called, int pos) const {
    std::string key = upper(called);
    std::lock_guard lock(mu_);
    auto it = byName_.find(key);
    if (it != byName_.end()) return it->second;
    // A key shorter than four letters with no exact match gives nullptr, which findFunction
    // reports as NoFunction.
    if (key.size() < kMinAbbreviation) return nullptr;
    const FunctionEntry* hit = nullptr;
    // The map is sorted, so every name starting with key follows lower_bound in one run. "SUBS"
    // reaches "SUBSTR" this way. A second abbreviable hit throws AmbiguousFunction naming the key
    // and both names. Names that are not abbreviable are skipped here, but they still match
    // exactly above.
    for (auto i = byName_.lower_bound(key); i != byName_.end() && i->first.rfind(key, 0) == 0; ++i) {
      if (!i->second->abbreviable) continue;
      if (hit) fail(ErrorId::AmbiguousFunction, pos, {key, hit->name, i->second->name});
      hit = i->second;
    }
    return hit;
  }

  std::uint64_t generation() const { return gen_.load(std::memory_order_relaxed); }

 private:
  mutable std::mutex mu_;
  std::deque<FunctionEntry> entries_;  // stable addresses: calls cache them
  std::map<std::string, const FunctionEntry*, std::less<>> byName_;
  std::atomic<std::uint64_t> gen_{1};
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

const FunctionEntry& findFunction(std::string_view name, int pos) {
  const FunctionEntry* f = registry().find(name, pos);
  if (!f) fail(ErrorId::NoFunction, pos, {upper(name)});
  return *f;
}

std::uint64_t registryGeneration() { return registry().generation(); }

}  // namespace wb::expr

namespace wb {

void registerFunction(std::string_view name, int minArgs, int maxArgs, Function fn, bool abbreviable) {
  expr::FunctionEntry e;
  e.name = std::string(name);
  e.minArgs = minArgs;
  e.maxArgs = maxArgs;
  e.fn = std::move(fn);
  e.abbreviable = abbreviable;
  expr::registry().add(std::move(e));
}

bool hasFunction(std::string_view name) {
  try {
    // Position 0 because there is no expression. An ambiguous abbreviation throws inside find and
    // is reported as absent.
    return expr::registry().find(name, 0) != nullptr;
  } catch (const RuntimeError&) {
    return false;  // ambiguous
  }
}

}  // namespace wb
