/*
 * Shows an error report in a dialog and turns the chosen button into an ErrorAnswer. It also makes
 * event delivery catch exceptions: notify asks the installed error handler through
 * handleEscapedError, delivers the event again on an allowed Retry, and drops it on Default. Any
 * other answer lets the handler's quit end the program.
 */
#include "error_dialog.h"

#include <QPointer>
#include <exception>

#include "programs.h"
#include "storage/core/text.h"
#include "ui/controls.h"
#include "ui/dialog.h"

namespace wb {

namespace {

constexpr int kQuit = 1, kRetry = 2, kDefault = 3;

}  // namespace

ErrorAnswer QtErrorDialog::ask(const ErrorReport& r) {
  ui::Dialog d(th(kErrorDialogTitle), 300, 250);
  ui::Label& description = d.label(3, 3, "   Error description: " + r.messageLine, 144, 25);
  description.frame().name(QStringLiteral("description"));
  description.setWordWrap(true);
  description.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  d.label(31, 3, "&Stack List");
  auto& list = d.listBox(42, 3, 145, 60, r.callLines).name(QStringLiteral("stack"));
  if (list.count() > 0) list.setCurrentRow(0);
  const std::string log = r.logPath;
  d.button(30, 95, 52, 10, "See Error.log file", [log] {
    if (!log.empty()) startEditor(log);
  });

  struct Choice {
    const char* caption;
    int result;
  };
  std::vector<Choice> choices = {{"&Quit", kQuit}};
  if (r.canRetry) choices.push_back({"&Retry", kRetry});
  if (r.canDefault) choices.push_back({"&Default", kDefault});
  // Spread over the dialog's 150 columns; a lone Quit sits in the middle.
  const int n = static_cast<int>(choices.size());
  // With one button the gap is (150-30)/2 = 60, which centres Quit; with all three buttons it is
  // (150-90)/4 = 15, which places them at 15, 60 and 105.
  const int gap = (150 - 30 * n) / (n + 1);
  for (int i = 0; i < n; ++i) {
    const int result = choices[static_cast<std::size_t>(i)].result;
    d.button(108, gap + i * (30 + gap), 30, 12, choices[static_cast<std::size_t>(i)].caption,
             [&d, result] { d.end(result); });
  }
  // Any result other than Retry or Default, including the close box's, answers Quit.
  switch (d.exec()) {
    case kRetry: return ErrorAnswer::Retry;
    case kDefault: return ErrorAnswer::Default;
    default: return ErrorAnswer::Quit;
  }
}

QtErrorDialog& errorDialog() {
  static QtErrorDialog d;
  return d;
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

ErrorAnswer handleEscapedError(ErrorInfo info) {
  ErrorAnswer a = errorHandler().handle(info);
  // An answer the error does not allow is treated as Quit.
  if (a == ErrorAnswer::Retry && info.canRetry) return a;
  if (a == ErrorAnswer::Default && info.canDefault) return a;
  errorHandler().quit(info);
  return ErrorAnswer::Quit;  // not reached: quit() ends the program
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  // QPointer turns null if handling the event destroyed the receiver, and that stops a retry from
  // delivering to a deleted object.
  QPointer<QObject> guard(receiver);
  for (;;) {
    ErrorInfo info;
    try {
      return QApplication::notify(receiver, event);
    } catch (const RuntimeError& err) {
      info = err.info();
    } catch (const std::exception& ex) {
      info.description = ex.what();
      info.subsystem = "BASE";
      info.operation = "event";
    }
    // Default drops the event by reporting it handled; Retry loops to deliver it again for as long
    // as the receiver still exists.
    if (handleEscapedError(info) == ErrorAnswer::Default || !guard) return true;
  }
}

}  // namespace wb
