#pragma once
// What is wrong with a table or index file, in the words wbsys-admin and the
// opening messages use: "missing", "not a regular file", "permission
// denied", "in use", "damaged: <what>".

#include <string>

#include "storage/core/error.h"

namespace wb {

// Looks at `path` without reading it (a FIFO or a device is never opened in a
// way that waits): "" when it is a regular file that can be opened for
// reading, and for writing as well when `write`; else the problem.
std::string probeFile(const std::string& path, bool write);

// The problem an engine error on a file stands for; other errors give their
// message line. Windows-874, as error texts are.
std::string fileProblem(const RuntimeError& e);

}  // namespace wb
