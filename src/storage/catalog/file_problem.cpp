/*
 * Turns a failed or refused file access into the short problem words. probeFile tests a path by
 * opening it in the wanted mode and closing it again at once. fileProblem reads an engine error's
 * kind first, then its OS code, then its text.
 */
#include "file_problem.h"

#include <cerrno>
#include <cstring>

#include "storage/core/error_codes.h"
#include "storage/core/file_system.h"
#include "storage/core/regular_file.h"

namespace wb {

std::string probeFile(const std::string& path, bool write) {
  int fd = openRegularFile(path, write ? kOpenReadWrite : kOpenRead);
  // The not-regular sentinel is checked before the general fd < 0 test, so it is never read
  // through errno.
  if (fd == kNotRegularFile) return "not a regular file";
  if (fd < 0) {
    // ENOTDIR also counts as missing, for a path whose folder part is a file.
    if (errno == ENOENT || errno == ENOTDIR) return "missing";
    if (errno == EACCES || errno == EPERM || errno == EROFS) return "permission denied";
    return std::strerror(errno);
  }
  fileSystem().close(fd);
  return {};
}

std::string fileProblem(const RuntimeError& e) {
  const ErrorInfo& i = e.info();
  switch (i.kind) {
    case ErrorKind::NotFound: return "missing";
    case ErrorKind::Permission: return "permission denied";
    case ErrorKind::SharingConflict: return "in use";
    // Strips the prefix before the first ": ", so "Corrupt table: bad header" becomes "damaged:
    // bad header"; a description without ": " is kept whole.
    case ErrorKind::Corrupt: {
      // "Corrupt table: what" -> "damaged: what"
      std::size_t colon = i.description.find(": ");
      return "damaged: " + (colon == std::string::npos ? i.description : i.description.substr(colon + 2));
    }
    default: break;
  }
  // When the kind decides nothing, the OS code decides; unlike probeFile, ENOTDIR does not count
  // as missing here.
  if (i.osCode == EACCES || i.osCode == EPERM || i.osCode == EROFS) return "permission denied";
  if (i.osCode == ENOENT) return "missing";
  if (i.description == errorText(ErrorId::NotRegularFile)) return "not a regular file";
  return errorMessageLine(i);
}

}  // namespace wb
