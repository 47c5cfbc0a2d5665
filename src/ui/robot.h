#pragma once
// Drives real dialogs in tests and in the tour, on the offscreen platform.
//
// Register the steps, then make the call that blocks (exec() of a dialog,
// a screen function, the event loop). Every few milliseconds the robot
// looks for the active modal dialog (or, for a step naming a title, a
// window with that title); when the next step's dialog is there it runs
// the step on it. A step runs inside whatever event loop is active, so a
// button it presses may open a nested dialog that the next step then
// answers. A step that waits longer than the timeout, fails to find a
// control, or finds a dialog with no step left for it, is recorded as a
// failure and every open dialog is closed, so a broken test fails instead
// of hanging (a window that is not a dialog is hidden and the application's
// event loop, QApplication::exec(), is ended). Assert after the blocking call returns: EXPECT_TRUE(r.ok())
// << r.report().
//
// While it lives the robot records every message box (kind, title, text)
// and every sound (it installs a RecordingSound: nothing plays).
//
// Keys and captions are UTF-8 (Qt's QString); a control is found by its
// bound variable name, its caption ("&" marks ignored), its tooltip or its
// object name.

#include <QDate>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "messages.h"
#include "sound.h"

class QTimer;

namespace ui {

class RobotFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The window a step runs on. Methods that cannot do what they are asked
// throw RobotFailure, which fails the step.
class Screen {
 public:
  explicit Screen(QWidget* window) : w_(window) {}

  QWidget* window() const { return w_; }
  QString title() const;

  QWidget* find(const QString& key) const;
  template <class T>
  T* find(const QString& key) const {
    QWidget* w = find(key);
    T* t = dynamic_cast<T*>(w);
    if (!t) throw RobotFailure(("control '" + key + "' is not of the kind asked").toStdString());
    return t;
  }
  bool has(const QString& key) const;

  // Clicks into the control (leaving the focused field as a click does),
  // selects all and types `text` key by key (Thai as text key events).
  void type(const QString& key, const QString& text);
  // Clicks into the control at a point in its own pixels (an entry: where
  // the cursor lands), as the operator's mouse does.
  void clickInto(const QString& key, QPoint at);
  // Types at the cursor of the focused control without selecting.
  void typeMore(const QString& text);
  // A key (Tab, Enter, Backspace, F2 ...) on the control, focused first.
  void key(const QString& key, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier);
  // Moves the focus on with Tab; true when the focus left the control
  // (false: its "valid" kept it).
  bool leave(const QString& key);
  // Clicks a button; true when the press reached it (a "valid" refusing to
  // let the focused field go swallows it).
  bool press(const QString& key, Qt::MouseButton button = Qt::LeftButton);
  // Clicks a bitmap at a point in its container's stated units.
  void clickAt(const QString& key, int row, int col);
  void pickRow(const QString& key, int row);
  void activateRow(const QString& key, int row);
  void check(const QString& key, bool on);
  void choose(const QString& key, const QString& item);
  // Selects the tab page with this caption.
  void tab(const QString& caption);
  // On the calendar picker: chooses the day and confirms.
  void pickDate(const QDate& day);
  // On the font dialog: chooses the family and size and confirms.
  void chooseFont(const QString& family, int size);
  // The window's close box.
  void close();

  QString text(const QString& key) const;
  bool enabled(const QString& key) const;
  bool focused(const QString& key) const;
  QWidget* focusWidget() const;
  bool screenshot(const QString& path) const;

 private:
  QWidget* findIn(const QString& key, bool visibleOnly) const;
  void focusOn(QWidget* w);
  void sendText(QWidget* target, const QString& text);

  QWidget* w_;
};

class Robot {
 public:
  using Step = std::function<void(Screen&)>;

  explicit Robot(int timeoutMs = 5000);
  ~Robot();
  Robot(const Robot&) = delete;
  Robot& operator=(const Robot&) = delete;

  // A step on the active modal dialog, whichever it is.
  Robot& step(Step fn);
  // A step on the window whose title (blanks trimmed) is `title`.
  Robot& step(const QString& title, Step fn);
  // A step on a message box: presses the button with this caption.
  Robot& answer(const QString& buttonCaption);

  void setTimeout(int ms) { timeoutMs_ = ms; }

  // Every step ran and none failed.
  bool ok() const { return failures_.isEmpty() && steps_.empty(); }
  bool finished() const { return steps_.empty(); }
  QStringList failures() const { return failures_; }
  QString report() const;

  const std::vector<BoxRecord>& boxes() const { return boxes_; }
  RecordingSound& sounds() { return sound_; }

 private:
  struct Pending {
    int number;
    QString title;
    bool box = false;
    Step fn;
  };
  void poll();
  QWidget* target(const Pending& p) const;
  void fail(const QString& why);
  void abort();
  void closeAll();
  void startPoller();

  std::deque<Pending> steps_;
  int registered_ = 0;
  int timeoutMs_;
  QStringList failures_;
  std::vector<BoxRecord> boxes_;
  RecordingSound sound_;
  Sound* oldSound_;
  BoxListener oldListener_;
  std::vector<std::unique_ptr<QTimer>> timers_;
  QTimer* poller_ = nullptr;
  QElapsedTimer headClock_;
  QPointer<QWidget> idleTarget_;
  QPointer<QWidget> candidate_;  // the head step's window as the last poll saw it
  int candidateDepth_ = -1;
  QElapsedTimer idleClock_;
  bool aborted_ = false;
};

}  // namespace ui
