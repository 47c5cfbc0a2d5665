#include "screen_step.h"

#include "storage/core/var_store.h"

namespace wb {

int screenStep() { return static_cast<int>(vars().number(kStepVar)); }

}  // namespace wb
