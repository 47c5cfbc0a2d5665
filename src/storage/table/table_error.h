#pragma once
// Operating-system failures of the table engine. The other errors of the
// engine are rows of storage/core/error_codes.h.

#include <string>

#include "storage/core/error_codes.h"

namespace wb {

// Raises row `id` of an operating-system failure on `fileName`, with the
// system's reason for errno as it stands; a missing file is NotFound and a
// refused one Permission.
[[noreturn]] void ioError(ErrorId id, std::string fileName);

}  // namespace wb
