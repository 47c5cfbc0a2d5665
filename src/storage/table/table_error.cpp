#include "table_error.h"

#include <cerrno>
#include <cstring>

namespace wb {

void tableError(ErrorKind kind, int genCode, int subCode, std::string description,
                std::string fileName, std::string operation, int osCode) {
  ErrorInfo e;
  e.kind = kind;
  e.genCode = genCode;
  e.subsystem = "DBFNTX";
  e.subCode = subCode;
  e.osCode = osCode;
  e.description = std::move(description);
  e.fileName = std::move(fileName);
  e.operation = std::move(operation);
  throw RuntimeError(std::move(e));
}

void ioError(int genCode, std::string what, std::string fileName) {
  int err = errno;
  ErrorKind kind = ErrorKind::Io;
  if (err == ENOENT) kind = ErrorKind::NotFound;
  if (err == EACCES || err == EPERM || err == EROFS) kind = ErrorKind::Permission;
  int sub = genCode == kGenCreate ? 1004 : genCode == kGenOpen ? 1001
          : genCode == kGenWrite ? 1011 : 1010;
  tableError(kind, genCode, sub, what + " (" + std::strerror(err) + ")", std::move(fileName), {},
             err);
}

}  // namespace wb
