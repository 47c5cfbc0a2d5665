/*
 * Turns the errno left by a failed system call into a RuntimeError that carries the row's message,
 * the system's reason, the code and the file name.
 */
#include "table_error.h"

#include <cerrno>
#include <cstring>

namespace wb {

void ioError(ErrorId id, std::string fileName) {
  int err = errno;
  ErrorInfo e = errorInfo(id, {std::strerror(err)});
  if (err == ENOENT) e.kind = ErrorKind::NotFound;
  if (err == EACCES || err == EPERM || err == EROFS) e.kind = ErrorKind::Permission;
  e.osCode = err;
  e.fileName = std::move(fileName);
  throw RuntimeError(std::move(e));
}

}  // namespace wb
