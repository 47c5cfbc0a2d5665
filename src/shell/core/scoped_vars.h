#pragma once
// Named variables a dialog binds for its own use, put back as they were
// when it ends: a dialog opened from another screen (a picker inside an
// editor inside a browse, an editor opened from a weighing screen's
// picker) must not change what its caller's variables hold.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "storage/core/var_store.h"

namespace wb {

class ScopedVars {
 public:
  explicit ScopedVars(std::vector<std::string> names) {
    for (std::string& n : names) {
      std::optional<Value> old;
      if (vars().has(n)) old = vars().get(n);
      saved_.emplace_back(std::move(n), std::move(old));
    }
  }
  ~ScopedVars() {
    for (auto& [name, old] : saved_) {
      if (old)
        vars().set(name, std::move(*old));
      else
        vars().erase(name);
    }
  }
  ScopedVars(const ScopedVars&) = delete;
  ScopedVars& operator=(const ScopedVars&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<Value>>> saved_;
};

}  // namespace wb
