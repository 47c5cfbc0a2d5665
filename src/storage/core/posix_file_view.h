#pragma once
// The POSIX file views (FileSystem::view): shared read-only mappings of
// files on local disks. Internal to the POSIX file system.

#include <cstdint>
#include <memory>

#include "file_system.h"

namespace wb {

// nullptr when the file is not on a local disk or cannot be mapped. Bytes
// past the file's end within its last page read as zeros, as the system
// maps them.
std::unique_ptr<FileView> posixFileView(int fd, std::uint64_t n);

}  // namespace wb
