#pragma once
// Where the tests find what the source tree ships: the tables and indexes
// written by another engine of the format family (tests/data/peer-ntx, see
// its README.md) and the demo installation's files (demo/).

#include <string>

namespace wb::test {

std::string sourceDir();
std::string peerFixtureDir();
std::string peerFixture(const std::string& name);  // e.g. "STOCK.NTX", "STOCK.NTX.manifest.txt"
std::string demoDir();

}  // namespace wb::test
