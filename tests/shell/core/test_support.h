#pragma once
// A scratch folder per test and a clean variable store.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "storage/core/var_store.h"

namespace wb::test_support {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "wbshell.XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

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
 protected:
  void SetUp() override { vars().clear(); }
  void TearDown() override { vars().clear(); }
};

}  // namespace wb::test_support
