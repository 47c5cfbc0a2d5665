/*
 * Keeps the FileSystem in force as a function-local static pointer that starts at the POSIX one;
 * ScopedFileSystem swaps it and restores the previous one, so scopes must end in reverse order of
 * their start. readFully and writeFully repeat positioned calls through whichever FileSystem is
 * current.
 */
#include "file_system.h"

#include <cerrno>

namespace wb {

namespace {

FileSystem*& current() {
  static FileSystem* fs = &posixFileSystem();
  return fs;
}

}  // namespace

FileSystem& fileSystem() { return *current(); }

ScopedFileSystem::ScopedFileSystem(FileSystem& fs) : previous_(current()) { current() = &fs; }

ScopedFileSystem::~ScopedFileSystem() { current() = previous_; }

// "/a/b" gives "/a", "/x" gives "/", and "x" gives ".".
std::string folderOfPath(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool readFully(int fd, void* data, std::size_t n, std::uint64_t at) {
  auto* p = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < n) {
    std::int64_t r = fileSystem().read(fd, p + done, n - done, at + done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    // A zero-byte read is the end of the file; errno 0 tells the caller this from a system
    // failure.
    if (r == 0) {
      errno = 0;
      return false;
    }
    done += static_cast<std::size_t>(r);
  }
  return true;
}

bool writeFully(int fd, const void* data, std::size_t n, std::uint64_t at) {
  const auto* p = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < n) {
    std::int64_t r = fileSystem().write(fd, p + done, n - done, at + done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    // A write that moves nothing would loop for ever, so it is reported as EIO.
    if (r == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(r);
  }
  return true;
}

}  // namespace wb
