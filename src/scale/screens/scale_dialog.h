#pragma once
// The scale dialog "  ค่าน้ำหนักจากเครื่องชั่ง": the live weight, the
// port-number field when "Default" names no port, the accept button and a
// cancel button. All the reading rules are ScaleSession's; this class only
// wires it to the controls and to one single-shot timer re-armed for
// session().nextWake(), so a poll never holds the event loop.
//
// Closing: by itself (a weight accepted automatically, or no signal), by
// the accept button once the weight is stable and accepted, by the close
// box or Escape only in the states 2 and 3 (or after the port failed to
// open), and by the cancel button always, which hands over nothing.
//
// READW1 (read_weight.h) runs it and hands the weight to the screen.

#include <QColor>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>

#include "scale/core/scale_session.h"

namespace ui {
class Dialog;
class Label;
class Entry;
class Button;
}  // namespace ui

namespace wb {

// The screen colour of a display colour of the session.
QColor scaleColour(ScaleColour c);

class ScaleDialog {
 public:
  // Dialog size in pixels; controls are placed on half of it.
  static constexpr int kWidth = 395;
  static constexpr int kHeight = 160;
  // The accept button's beep.
  static constexpr int kBeepHz = 900;
  static constexpr int kBeepMs = 100;

  // `port` must outlive the dialog. Builds the controls; nothing is opened
  // before exec().
  ScaleDialog(const ScaleSettings& settings, SerialPort& port, int which);
  ~ScaleDialog();
  ScaleDialog(const ScaleDialog&) = delete;
  ScaleDialog& operator=(const ScaleDialog&) = delete;

  // Shows the dialog modally (DISPLAYW runs as it opens) and returns when it
  // closed, with the timer stopped and the port closed.
  void exec();

  // Closes the dialog as the cancel button does (nothing is handed over).
  void cancel();

  // After exec(): closed by the cancel button; closed because the indicator
  // stayed silent (the caller shows noSignalMessage()).
  bool cancelled() const { return cancelled_; }
  bool noSignal() const { return noSignal_; }
  // The port could not be opened or configured (session().errorText()).
  bool openFailed() const { return openFailed_; }

  // A port that cannot be opened is reported in a message box unless this
  // is off (a screenshot run must not stop on a box).
  void setReportFailures(bool on) { reportFailures_ = on; }
  // Runs just before the dialog closes by itself or by a button.
  void onClosing(std::function<void()> fn) { closing_ = std::move(fn); }

  ScaleSession& session() { return session_; }
  const ScaleSession& session() const { return session_; }
  ui::Dialog& dialog() { return *dialog_; }

 private:
  enum Result { kClosedByBox = 0, kAccepted = 1, kByItself = 2, kCancelled = 3 };

  Millis now() const { return Millis(clock_.elapsed()); }
  void build();
  void start();
  bool portFieldLeft();
  void tick();
  void arm();
  void showWeight(bool recolour);
  void acceptPressed();
  void close(Result r);
  void reportOpenFailure();

  ScaleSession session_;
  std::unique_ptr<ui::Dialog> dialog_;
  ui::Label* display_ = nullptr;
  ui::Entry* portField_ = nullptr;
  QTimer timer_;
  QElapsedTimer clock_;
  std::function<void()> closing_;
  bool reportFailures_ = true;
  bool ending_ = false;
  bool cancelled_ = false;
  bool noSignal_ = false;
  bool openFailed_ = false;
};

}  // namespace wb
