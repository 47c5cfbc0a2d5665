#pragma once
// A fresh, empty folder for one test (or one fixture), removed with all it
// holds when the object goes, even where a test took away its permissions.

#include <string>

namespace wb::test {

class ScratchDir {
 public:
  // `prefix` names the folder under the system's temporary folder, to tell
  // whose leftovers a killed run left behind.
  explicit ScratchDir(const std::string& prefix = "wbtest");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` inside the folder.
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  std::string operator/(const std::string& name) const { return file(name); }

 private:
  std::string path_;
};

}  // namespace wb::test
