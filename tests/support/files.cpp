/*
 * Reads and writes whole files as raw bytes in binary mode; a missing file reads as empty, and
 * writing first creates any missing parent folders, throwing if that fails.
 */
#include "support/files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace wb::test {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace wb::test
