#include "regular_file.h"

#include <cerrno>

#include "file_system.h"

namespace wb {

int openRegularFile(const std::string& path, unsigned flags) {
  FileSystem& fs = fileSystem();
  FileStatus st;
  if (fs.status(path, st) != 0) return -1;
  if (!st.regular) return kNotRegularFile;
  // Replaced by something else between the check and the open: the open
  // does not wait, and the descriptor is checked again.
  int fd = fs.open(path, flags | kOpenNoWait);
  if (fd < 0) return errno == EISDIR ? kNotRegularFile : -1;
  if (fs.statusOf(fd, st) != 0) {
    int err = errno;
    fs.close(fd);
    errno = err;
    return -1;
  }
  if (!st.regular) {
    fs.close(fd);
    return kNotRegularFile;
  }
  return fd;
}

}  // namespace wb
