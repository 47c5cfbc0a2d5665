#pragma once
// A scratch folder per test and a clean variable store.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "storage/core/var_store.h"
#include "support/files.h"
#include "support/scopes.h"
#include "support/scratch_dir.h"

namespace wb::test_support {

using test::readFile;
using test::writeFile;

// True when every line of `original` (split at LF) appears in `text`, in
// the same order: a rewrite may add lines but loses none.
inline bool containsLinesInOrder(const std::string& text, const std::string& original) {
  std::size_t at = 0, pos = 0;
  while (pos < original.size()) {
    std::size_t nl = original.find('\n', pos);
    std::size_t end = nl == std::string::npos ? original.size() : nl + 1;
    std::string line = original.substr(pos, end - pos);
    std::size_t found = text.find(line, at);
    if (found == std::string::npos) return false;
    at = found + line.size();
    pos = end;
  }
  return true;
}

// Each test starts with an empty variable store.
class ShellTest : public ::testing::Test {
 private:
  test::ScopedProcessState state_;
};

}  // namespace wb::test_support
