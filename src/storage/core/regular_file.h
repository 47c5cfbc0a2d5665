#pragma once
// Opening a file that must be a regular file (a table, an index file). A
// name that is a folder, a FIFO or a device is refused before anything is
// opened, and the open itself cannot block (a FIFO put in a table's place
// after the check would otherwise wait for a writer for ever).

#include <string>

namespace wb {

// What openRegularFile returns for a name that is not a regular file.
inline constexpr int kNotRegularFile = -2;

// Opens `path` through the file seam with `flags` (kOpenRead or
// kOpenReadWrite) when it names a regular file. Returns the descriptor,
// -1 with errno set when the system refuses, or kNotRegularFile.
int openRegularFile(const std::string& path, unsigned flags);

}  // namespace wb
