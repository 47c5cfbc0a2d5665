#pragma once
// Run-time errors of the engine and the evaluator, and the one handler that
// decides what happens to the failing operation.
//
// Engine and evaluator code throws RuntimeError. The code that starts an
// operation on behalf of a screen or a tool catches it with runGuarded(),
// which asks the installed ErrorHandler: Retry runs the operation again,
// Default gives the operation's default result, Quit ends the program. No
// exception is allowed to reach the Qt event loop.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "value.h"

namespace wb {

enum class ErrorKind {
  Generic,
  TypeMismatch,  // wrong argument or operand type
  Syntax,        // expression text that does not parse
  UnknownName,   // variable, field or alias that does not exist
  UnknownFunction,
  DivideByZero,     // quiet: the result is 0
  SharingConflict,  // quiet: open refused, network-error flag set
  AppendLocked,     // quiet: append lock refused, network-error flag set
  Locked,           // a write without the needed lock
  Corrupt,          // a damaged table or index (offer a rebuild)
  Io,               // the operating system refused a read or write
  Permission,
  NotFound,       // missing file
  WidthOverflow,  // a number too wide for its field
};

// The error record handed to the handler.
struct ErrorInfo {
  ErrorKind kind = ErrorKind::Generic;
  int genCode = 0;        // general code of the run-time error kind
  int osCode = 0;         // errno, 0 when none
  std::string subsystem;  // "DBFNTX", "BASE", "TERM", ...
  int subCode = 0;
  std::string description;  // Windows-874 bytes
  std::string fileName;
  std::string operation;
  int severity = 2;
  std::vector<Value> args;
  bool canRetry = false;
  bool canDefault = false;
  // For expression errors: the text and the 1-based position of the fault.
  std::string exprText;
  int exprPos = 0;
};

// "Error BASE/1003  Variable does not exist: ABC" and so on.
std::string errorMessageLine(const ErrorInfo& e);

class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(ErrorInfo info);
  const ErrorInfo& info() const { return info_; }
  ErrorInfo& info() { return info_; }

 private:
  ErrorInfo info_;
};

[[noreturn]] void raise(ErrorKind kind, std::string description, std::string fileName = {}, std::string operation = {});

enum class ErrorAnswer { Quit, Retry, Default };

class ErrorHandler {
 public:
  virtual ~ErrorHandler() = default;
  // Called for every error that is not quiet. The answer is honoured only
  // when the error allows it (canRetry, canDefault); otherwise Quit.
  virtual ErrorAnswer handle(const ErrorInfo& e) = 0;
  // Called for Quit: ends the program (the real handler exits with code 1;
  // tests install one that throws instead).
  [[noreturn]] virtual void quit(const ErrorInfo& e) = 0;
};

// The handler in force; a default one that prints to stderr and exits
// when nothing else was installed.
ErrorHandler& errorHandler();
// Installs `h` (not owned); nullptr restores the default. Returns the old.
ErrorHandler* setErrorHandler(ErrorHandler* h);

// Runs `op`; on a RuntimeError asks the handler. `canRetry` and `canDefault`
// say what the caller allows (never Retry after a failed write). Returns
// op's result, or `def` for Default.
template <class T, class F>
T runGuarded(F&& op, T def, bool canRetry, bool canDefault) {
  for (;;) {
    try {
      return op();
    } catch (RuntimeError& err) {
      err.info().canRetry = canRetry;
      err.info().canDefault = canDefault;
      ErrorAnswer a = errorHandler().handle(err.info());
      if (a == ErrorAnswer::Retry && canRetry) continue;
      if (a == ErrorAnswer::Default && canDefault) return def;
      errorHandler().quit(err.info());
    }
  }
}

}  // namespace wb
