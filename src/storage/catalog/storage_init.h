#pragma once
// Start-up of the storage layer: puts the NTX index files and the
// expression evaluator back as the plug-ins of the work areas. Every program
// (the station, wbsys-admin, tests that open real tables) calls it once
// before opening a table; calling it again is harmless.

namespace wb {

void initStorage();

}  // namespace wb
