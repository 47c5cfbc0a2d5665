/*
 * Decides what a failing operation does next: handle() answers some errors quietly with Default,
 * otherwise writes the error log and asks the dialog (or prints to stderr), then narrows the
 * answer to the buttons allowed; quit() closes the tables and ends the process. The inDialog_ flag
 * is set only around the dialog call, so an error raised meanwhile ends the program. Every ending
 * goes through end(), which calls the injected exit before std::exit. installErrorHandling keeps
 * one static handler for the process and registers it.
 */
#include "error_handling.h"

#include <cstdio>
#include <cstdlib>

#include "shell/core/error_log.h"
#include "shell/core/screen_guard.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/table/table_error.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

// An error counts as an open when its generic code says so or its operation text is "open" or
// "order list add", compared without case.
bool isOpen(const ErrorInfo& e) {
  return e.genCode == kGenOpen || equalsNoCase(e.operation, "open") || equalsNoCase(e.operation, "order list add");
}

}  // namespace

SystemErrorHandler::SystemErrorHandler(ErrorDialog* dialog, Exit exit) : dialog_(dialog), exit_(std::move(exit)) {}

void SystemErrorHandler::end(int code) {
  if (exit_) exit_(code);
  std::exit(code);
}

// If the prompter throws, the same text goes to stderr instead; either way the process ends with
// code 1.
void SystemErrorHandler::fatal(const ErrorInfo& e, int line) {
  inDialog_ = false;
  std::string text = errorMessageLine(e) + " from Errorsys, line:" + std::to_string(line);
  try {
    prompter().stop(text, th(kErrorDialogTitle));
  } catch (...) {
    std::fprintf(stderr, "wbsys: %s\n", toUtf8(text).c_str());
  }
  end(1);
}

ErrorAnswer SystemErrorHandler::handle(const ErrorInfo& e) {
  // An error while the operator looks at the dialog of another one: the
  // program's state is beyond repair.
  if (inDialog_) end(1);

  if (e.kind == ErrorKind::DivideByZero) return ErrorAnswer::Default;
  if (e.canDefault && isOpen(e) && (e.kind == ErrorKind::SharingConflict || e.kind == ErrorKind::Permission)) {
    areas().setNetErr(true);
    return ErrorAnswer::Default;
  }
  if (e.canDefault && e.kind == ErrorKind::AppendLocked) {
    areas().setNetErr(true);
    return ErrorAnswer::Default;
  }

  // Writing the log may fail in any way; the operator still gets the dialog.
  try {
    logPath_ = writeErrorLog(e);
  } catch (...) {
    logPath_.clear();
  }

  ErrorAnswer answer = ErrorAnswer::Quit;
  // line is moved forward at each stage of building the report, so fatal() names the stage that
  // threw.
  int line = __LINE__;
  try {
    ErrorReport r;
    r.messageLine = errorMessageLine(e);
    line = __LINE__;
    r.callLines = callLines(e);
    r.canRetry = e.canRetry;
    r.canDefault = e.canDefault;
    r.logPath = logPath_;
    line = __LINE__;
    if (dialog_) {
      inDialog_ = true;
      answer = dialog_->ask(r);
      inDialog_ = false;
    } else {
      std::fprintf(stderr, "wbsys: %s\n", toUtf8(r.messageLine).c_str());
      answer = e.canDefault ? ErrorAnswer::Default : ErrorAnswer::Quit;
    }
  } catch (...) {
    fatal(e, line);
  }

  // Only the buttons that were offered count; Retry needs the event loop.
  if (answer == ErrorAnswer::Retry && (!e.canRetry || !mainLoop_)) answer = ErrorAnswer::Quit;
  if (answer == ErrorAnswer::Default && !e.canDefault) answer = ErrorAnswer::Quit;
  return answer;
}

void SystemErrorHandler::quit(const ErrorInfo&) {
  try {
    areas().closeAll();
  } catch (...) {}
  end(1);
}

SystemErrorHandler& installErrorHandling(ErrorDialog* dialog) {
  static SystemErrorHandler handler;
  handler.setDialog(dialog);
  setErrorHandler(&handler);
  return handler;
}

void tellInUseElsewhere() { prompter().alert(th(kMsgInUseElsewhere), th(kTitleSave)); }

}  // namespace wb
