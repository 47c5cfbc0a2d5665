#pragma once
// Run-time errors of the table engine, with the general and subsystem codes
// the error report shows (subsystem "DBFNTX").

#include <string>

#include "storage/core/error.h"

namespace wb {

// General codes of the run-time error kinds used here.
enum TableGenCode {
  kGenCreate = 20,
  kGenOpen = 21,
  kGenRead = 23,
  kGenWrite = 24,
  kGenUnsupported = 30,
  kGenLimit = 31,
  kGenCorruption = 32,
  kGenDataType = 33,
  kGenDataWidth = 34,
  kGenNoTable = 35,
  kGenNoOrder = 36,
  kGenShared = 37,
  kGenUnlocked = 38,
  kGenReadOnly = 39,
  kGenAppendLock = 40,
};

[[noreturn]] void tableError(ErrorKind kind, int genCode, int subCode, std::string description,
                             std::string fileName, std::string operation = {}, int osCode = 0);

// An operating-system failure on `fileName`; errno is taken as it stands.
[[noreturn]] void ioError(int genCode, std::string what, std::string fileName);

}  // namespace wb
