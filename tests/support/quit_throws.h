#pragma once
// An error handler for tests: Quit throws the error instead of ending the
// test program, so the test fails and the next one runs.

#include "storage/core/error.h"

namespace wb::test {

class QuitThrows : public ErrorHandler {
 public:
  ErrorAnswer handle(const ErrorInfo&) override { return ErrorAnswer::Quit; }
  [[noreturn]] void quit(const ErrorInfo& e) override { throw RuntimeError(e); }
};

}  // namespace wb::test
