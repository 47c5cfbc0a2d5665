#pragma once
// Start-up of the storage layer: installs the NTX index files and the
// expression evaluator as the plug-ins of the work areas, and makes the
// process's work areas the data of the evaluator's default context. Every
// program (the station, wbsys-admin, tests that open real tables) calls it
// once before opening a table; calling it again is harmless and undoes any
// stand-in a test installed.

namespace wb {

void initStorage();

// The two halves of initStorage(), for a program or test that wants one
// real plug-in beside a stand-in for the other.
void installNtxIndexes();
void installExprCompiler();

}  // namespace wb
