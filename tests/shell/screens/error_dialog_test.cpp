// The error dialog and the errors that escape to the event loop.

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif
#include <QListWidget>
#include <QPushButton>
#include <filesystem>

#include "shell/screens/error_dialog.h"
#include "station_fixture.h"
#include "storage/core/error.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/robot.h"

namespace wb::test_screens {
namespace {

// The dialog's title constant with its surrounding spaces trimmed off.
const QString kTitle = QString::fromUtf8(kErrorDialogTitle).trimmed();

// What look() collects from a shown error dialog.
struct Buttons {
  QStringList captions;
  int quitCentre = -1;
  QString description, firstCall;
};

// Captions are sorted, so the comparisons do not depend on the order of the child buttons.
// quitCentre stays -1 if no button reads "&Quit", and firstCall is the stack list's current item,
// if it has one.
Buttons look(ui::Screen& s) {
  Buttons b;
  for (QPushButton* p : s.window()->findChildren<QPushButton*>()) {
    b.captions << p->text();
    if (p->text() == QStringLiteral("&Quit")) b.quitCentre = p->geometry().center().x();
  }
  b.captions.sort();
  b.description = s.text(QStringLiteral("description"));
  auto* list = s.find<QListWidget>(QStringLiteral("stack"));
  if (list->currentItem()) b.firstCall = list->currentItem()->text();
  return b;
}

using ErrorDialogTest = Station;

// Asks four times about one report. With neither retry nor default allowed, Quit is the only
// choice. Once both are allowed, Default and Retry are answered as pressed, and closing the window
// answers Quit.
TEST_F(ErrorDialogTest, ButtonsFollowWhatTheOperationAllows) {
  ErrorReport r;
  r.messageLine = "Error DBFNTX/1001  Open error: WDATA1.DBF";
  r.callLines = {"   Called from: weighing => TRPROC1(120)", "   Called from: shell => MAIN(40)"};
  ui::Robot robot;
  Buttons alone, all;
  robot.step(kTitle, [&](ui::Screen& s) {
    alone = look(s);
    s.press(QStringLiteral("Quit"));
  });
  EXPECT_EQ(errorDialog().ask(r), ErrorAnswer::Quit);
  r.canRetry = r.canDefault = true;
  robot.step(kTitle, [&](ui::Screen& s) {
    all = look(s);
    s.press(QStringLiteral("Default"));
  });
  EXPECT_EQ(errorDialog().ask(r), ErrorAnswer::Default);
  robot.step(kTitle, [](ui::Screen& s) { s.press(QStringLiteral("Retry")); });
  EXPECT_EQ(errorDialog().ask(r), ErrorAnswer::Retry);
  robot.step(kTitle, [](ui::Screen& s) { s.close(); });
  EXPECT_EQ(errorDialog().ask(r), ErrorAnswer::Quit);
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();

  EXPECT_EQ(alone.captions, (QStringList{"&Quit", "See Error.log file"}));
  // A lone Quit button is centred in the 300-pixel dialog, at 150 within one pixel.
  EXPECT_NEAR(alone.quitCentre, 150, 1);  // alone in the middle of the 300 pixels
  EXPECT_EQ(all.captions, (QStringList{"&Default", "&Quit", "&Retry", "See Error.log file"}));
  // The message line is shown after the prefix "   Error description: ".
  EXPECT_EQ(alone.description, QStringLiteral("   Error description: Error DBFNTX/1001  Open error: WDATA1.DBF"));
  EXPECT_EQ(alone.firstCall, QStringLiteral("   Called from: weighing => TRPROC1(120)"));
}

// The program's handler with an exit that the test sees instead of ending.
class EscapedErrors : public Station {
 protected:
  // Moves into the tables folder so that Error.log is written there. The handler's exit function
  // throws, so the test sees an exit instead of the process ending. The previous handler is kept
  // for TearDown.
  void SetUp() override {
    Station::SetUp();
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(tables());
    handler_ = std::make_unique<SystemErrorHandler>(&errorDialog(), [](int) { throw std::runtime_error("exit"); });
    handler_->setMainLoopRunning(true);
    old_ = setErrorHandler(handler_.get());
  }
  // Undoes SetUp in reverse order.
  void TearDown() override {
    setErrorHandler(old_);
    std::filesystem::current_path(cwd_);
    Station::TearDown();
  }
  std::unique_ptr<SystemErrorHandler> handler_;
  ErrorHandler* old_ = nullptr;
  std::filesystem::path cwd_;
};

// Receives one posted event and fails on its first delivery.
class FailsOnce : public QObject {
 public:
  // The event type is registered once, on the first call, and the same value is returned after
  // that.
  static QEvent::Type type() {
    static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
    return t;
  }
  int deliveries = 0;

 protected:
  bool event(QEvent* e) override {
    if (e->type() != type()) return QObject::event(e);
    // The first delivery throws a retryable I/O error and later deliveries are accepted.
    // `deliveries` counts both.
    if (++deliveries == 1) {
      ErrorInfo info;
      info.kind = ErrorKind::Io;
      info.subsystem = "DBFNTX";
      info.description = "Read error";
      info.canRetry = true;
      throw RuntimeError(info);
    }
    return true;
  }
};

// Post leads to the error dialog, and Retry delivers the event again, so there are two deliveries.
// The default button throws an error that allows only Default, and after Default the dialog
// carries on until close ends it with 1.
TEST_F(EscapedErrors, RetryDeliversTheEventAgainAndDefaultDropsIt) {
  FailsOnce target;
  bool defaulted = false;
  ui::Dialog d(th("  ทดสอบ"), 200, 100);
  d.button(10, 10, 40, 12, "post", [&] { QCoreApplication::postEvent(&target, new QEvent(FailsOnce::type())); });
  d.button(30, 10, 40, 12, "default", [&] {
    ErrorInfo e;
    e.kind = ErrorKind::UnknownName;
    e.subsystem = "BASE";
    e.description = "Variable does not exist";
    e.canDefault = true;
    defaulted = true;
    throw RuntimeError(e);
  });
  d.button(50, 10, 40, 12, "close", [&] { d.end(1); });
  ui::Robot robot;
  robot.step(u8("ทดสอบ"), [](ui::Screen& s) { s.press(QStringLiteral("post")); });
  robot.step(kTitle, [](ui::Screen& s) { s.press(QStringLiteral("Retry")); });
  robot.step(u8("ทดสอบ"), [](ui::Screen& s) { s.press(QStringLiteral("default")); });
  robot.step(kTitle, [](ui::Screen& s) {
    // The second error does not set canRetry, so its dialog has no Retry button.
    EXPECT_FALSE(s.has(QStringLiteral("Retry")));
    s.press(QStringLiteral("Default"));
  });
  robot.step(u8("ทดสอบ"), [](ui::Screen& s) { s.press(QStringLiteral("close")); });
  {
#ifdef __SANITIZE_ADDRESS__
    // An error unwinding through Qt's event handlers loses the event data
    // Qt held (that is why screens catch their errors themselves); this
    // last line of defence is what is tested here, not Qt's bookkeeping.
    __lsan::ScopedDisabler qtLosesEventData;
#endif
    // exec only returns 1 from the close button, which shows that the loop survived both errors.
    EXPECT_EQ(d.exec(), 1);  // the program went on after both errors
  }
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(target.deliveries, 2);
  EXPECT_TRUE(defaulted);
  // The errors left their log in the current folder.
  EXPECT_TRUE(std::filesystem::exists(tables() + "/Error.log"));
}

// A divide-by-zero that allows a default is answered Default with no dialog. The robot has no
// steps, so any dialog would fail it.
TEST_F(EscapedErrors, QuietErrorsShowNoDialog) {
  ErrorInfo e;
  e.kind = ErrorKind::DivideByZero;
  e.canDefault = true;
  ui::Robot robot;
  EXPECT_EQ(handleEscapedError(e), ErrorAnswer::Default);
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
}

}  // namespace
}  // namespace wb::test_screens
