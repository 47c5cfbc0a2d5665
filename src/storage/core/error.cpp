/*
 * Builds the one-line message for an error record, throws RuntimeError from raise(), and keeps the
 * process-wide handler: an installed one, or a fallback that prints to stderr. runGuarded in the
 * header asks errorHandler() for each caught error.
 */
#include "error.h"

#include <cstdio>
#include <cstdlib>

#include "text.h"

namespace wb {

std::string errorMessageLine(const ErrorInfo& e) {
  std::string s;
  // A non-zero OS code replaces the "Error"/"Warning" word with "(DOS Error n) ". Severity above 1
  // counts as an error.
  if (e.osCode == 0)
    s = e.severity > 1 ? "Error " : "Warning ";
  else
    s = "(DOS Error " + std::to_string(e.osCode) + ") ";
  s += e.subsystem.empty() ? "???" : e.subsystem;
  s += e.subCode ? "/" + std::to_string(e.subCode) : "/???";
  if (!e.description.empty()) s += "  " + e.description;
  // When both a file name and an operation are set, only the file name is shown, with its control
  // characters escaped.
  if (!e.fileName.empty())
    s += ": " + escapeControls(e.fileName);
  else if (!e.operation.empty())
    s += ": " + e.operation;
  return s;
}

// The base is built first, from `info` before it is moved into info_, so what() carries the full
// line.
RuntimeError::RuntimeError(ErrorInfo info) : std::runtime_error(errorMessageLine(info)), info_(std::move(info)) {}

void raise(ErrorKind kind, std::string description, std::string fileName, std::string operation) {
  ErrorInfo e;
  e.kind = kind;
  e.description = std::move(description);
  e.fileName = std::move(fileName);
  e.operation = std::move(operation);
  // Evaluator kinds are labelled "BASE"; every other kind is labelled "DBFNTX".
  switch (kind) {
    case ErrorKind::Syntax:
    case ErrorKind::UnknownName:
    case ErrorKind::UnknownFunction:
    case ErrorKind::TypeMismatch:
    case ErrorKind::DivideByZero: e.subsystem = "BASE"; break;
    default: e.subsystem = "DBFNTX"; break;
  }
  throw RuntimeError(std::move(e));
}

namespace {

class StderrHandler : public ErrorHandler {
 public:
  ErrorAnswer handle(const ErrorInfo& e) override {
    std::fprintf(stderr, "wbsys: %s\n", errorMessageLine(e).c_str());
    // Never answers Retry: Default when the error allows it, else Quit.
    return e.canDefault ? ErrorAnswer::Default : ErrorAnswer::Quit;
  }
  [[noreturn]] void quit(const ErrorInfo&) override { std::exit(1); }
};

StderrHandler gDefaultHandler;
ErrorHandler* gHandler = nullptr;

}  // namespace

// An unset handler, or one reset to nullptr, falls back to the stderr handler.
ErrorHandler& errorHandler() { return gHandler ? *gHandler : gDefaultHandler; }

ErrorHandler* setErrorHandler(ErrorHandler* h) {
  ErrorHandler* old = gHandler;
  gHandler = h;
  return old;
}

}  // namespace wb
