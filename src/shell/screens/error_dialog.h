#pragma once
// The error dialog of the program's error handler (shell/core/
// error_handling.h), and the application object that hands every run-time
// error escaping an event handler to that handler, so no error crosses the
// Qt event loop unseen.

#include <QApplication>

#include "shell/core/error_handling.h"

namespace wb {

// "   Error description: " + the message line at the top, the call lines
// under "&Stack List", and the buttons "&Quit" (alone in the middle when it
// is the only answer), "&Retry" and "&Default" as the report allows, and
// "See Error.log file", which opens the log in the text editor. The close
// box answers Quit.
class QtErrorDialog : public ErrorDialog {
 public:
  ErrorAnswer ask(const ErrorReport& r) override;
};

// The dialog every process of the program uses (one instance).
QtErrorDialog& errorDialog();

// A QApplication whose event delivery catches RuntimeError (and any other
// exception) and asks the installed error handler: Retry delivers the event
// again, Default drops it, Quit ends the program. Only the answers the
// error allows count.
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The answer for an error that escaped to the event loop; what notify does.
ErrorAnswer handleEscapedError(ErrorInfo info);

}  // namespace wb
