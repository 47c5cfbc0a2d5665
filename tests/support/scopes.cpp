#include "support/scopes.h"

#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"

namespace wb::test {

ScopedClock::ScopedClock(std::chrono::system_clock::time_point at) {
  setEvalClock([at] { return at; });
}

void ScopedProcessState::reset() {
  areas().closeAll();
  vars().clear();
}

}  // namespace wb::test
