#pragma once
// The error handler of the program (see storage/core/error.h for how a
// failing operation reaches it through runGuarded).
//
// In this order:
//  1. Division by zero: Default (the evaluator's result is 0), no message.
//  2. An open refused for sharing or access, when the operation may
//     continue with a default: the network-error flag is set and the open
//     fails quietly (Default). NET_USE relies on it.
//  3. An append whose lock is refused, likewise.
//  4. An error raised while the error dialog is showing: the program ends
//     at once with exit code 1.
//  5. Anything else: "Error.log" is written (a failure to write it is
//     ignored) and the dialog asks Quit, Retry or Default. Retry is offered
//     only when the operation may be repeated (open, read, copy), Default
//     only when the caller has a meaningful default (an expression shown on
//     a screen); never after a failed write or commit. A failure of the
//     handler itself shows the message line + " from Errorsys, line:" and
//     the line, then ends the program.
//  6. Quit closes every table and ends the program with exit code 1. Retry
//     repeats the operation while the main window's event loop runs;
//     before that it ends the program too.

#include <functional>
#include <string>
#include <vector>

#include "storage/core/error.h"

namespace wb {

// What the dialog shows. Texts are Windows-874 bytes.
struct ErrorReport {
  std::string messageLine;             // errorMessageLine()
  std::vector<std::string> callLines;  // "   Called from: ...", innermost first
  bool canRetry = false;               // offer "&Retry"
  bool canDefault = false;             // offer "&Default"
  std::string logPath;                 // the Error.log written; "" when none
};

// The error dialog; the user interface implements it.
class ErrorDialog {
 public:
  virtual ~ErrorDialog() = default;
  // Modal. "&Quit" always; "&Retry" and "&Default" only as `r` allows.
  virtual ErrorAnswer ask(const ErrorReport& r) = 0;
};

// The title of the error dialog and of the handler's own failure message
// (UTF-8).
inline constexpr const char* kErrorDialogTitle = "  ข้อผิดพลาดขณะทำงาน";

class SystemErrorHandler : public ErrorHandler {
 public:
  // Ends the process with the code; must not return. Tests pass one that
  // throws.
  using Exit = std::function<void(int code)>;

  // Without a dialog the message line goes to stderr and the answer is
  // Default when allowed, otherwise Quit.
  explicit SystemErrorHandler(ErrorDialog* dialog = nullptr, Exit exit = {});

  ErrorAnswer handle(const ErrorInfo& e) override;
  [[noreturn]] void quit(const ErrorInfo& e) override;

  void setDialog(ErrorDialog* d) { dialog_ = d; }
  // Set while the main window's event loop runs.
  void setMainLoopRunning(bool running) { mainLoop_ = running; }
  // The Error.log of the last error shown ("" when none was written).
  const std::string& lastLogPath() const { return logPath_; }

 private:
  [[noreturn]] void end(int code);
  [[noreturn]] void fatal(const ErrorInfo& e, int line);

  ErrorDialog* dialog_;
  Exit exit_;
  bool mainLoop_ = false;
  bool inDialog_ = false;
  std::string logPath_;
};

// The handler of the process, installed with setErrorHandler(); the dialog
// may be set later (when the user interface exists).
SystemErrorHandler& installErrorHandling(ErrorDialog* dialog = nullptr);

}  // namespace wb
