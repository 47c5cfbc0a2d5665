#include "storage_init.h"

#include "storage/table/engine_hooks.h"

namespace wb {

void initStorage() {
  // The engine's defaults are the NTX index files and the expression
  // evaluator; restoring them undoes whatever stand-in a test installed.
  setIndexBackend({});
  setTextCompiler({});
}

}  // namespace wb
