/*
 * Creates a uniquely named temporary folder with mkdtemp and removes it recursively when
 * destroyed.
 */
#include "support/scratch_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

namespace wb::test {

ScratchDir::ScratchDir(const std::string& prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
  // mkdtemp replaces the XXXXXX in place, so tmpl holds the real folder name afterwards.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a scratch folder from " + tmpl);
  path_ = tmpl;
}

ScratchDir::~ScratchDir() {
  namespace fs = std::filesystem;
  // The error_code overloads keep the destructor from throwing; on any failure the folder is just
  // left behind.
  std::error_code ec;
  // A test may have made a folder read-only to provoke a write error.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

}  // namespace wb::test
