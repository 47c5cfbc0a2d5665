/*
 * Builds fixture paths from WBSYS_SOURCE_DIR, a macro that must be defined when this file is
 * compiled.
 */
#include "support/fixture_paths.h"

namespace wb::test {

std::string sourceDir() { return WBSYS_SOURCE_DIR; }

std::string peerFixtureDir() { return sourceDir() + "/tests/data/peer-ntx"; }

std::string peerFixture(const std::string& name) { return peerFixtureDir() + "/" + name; }

std::string demoDir() { return sourceDir() + "/demo"; }

}  // namespace wb::test
