#pragma once
// A modal dialog as the screens state it: a title, a client area of
// width x height pixels, centred, in the screen font, with controls placed
// on a grid of half that size (container.h). Closing by the close box or
// Escape asks the close guard; closing by the program (end()) does not.
// Escape cancels: an edit still pending in an entry is dropped. Closed any
// other way, a pending edit is kept when it passes that entry's rules and
// "valid".

#include <QDialog>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "container.h"
#include "messages.h"

namespace ui {

class Dialog : public QDialog, public Container {
 public:
  // title: Windows-874, shown as given (leading blanks included).
  Dialog(const std::string& title, int width, int height, QWidget* parent = defaultParent());
  ~Dialog() override;

  // Shows the dialog modally, centred; returns the result given to end()
  // (0 when closed by the close box or Escape).
  int exec() override;
  // Closes the dialog from the program.
  void end(int result = 0);

  // Asked when the operator closes the dialog (close box, Escape); false
  // keeps it open.
  Dialog& canClose(std::function<bool()> guard);
  // Runs once when the dialog first shows, after the controls were loaded.
  Dialog& onInit(std::function<void()> fn);
  // A timer running while the dialog is open.
  QTimer& timer(int milliseconds, std::function<void()> fn);
  // The control that has the focus when the dialog opens.
  Dialog& initialFocus(QWidget* w);

  std::string titleText() const { return title_; }
  // Closed by Escape (not by the close box or the program).
  bool cancelled() const { return cancelled_; }
  // The dialog is closing: pending edits are being kept or dropped. A
  // field's rule that runs now should not speak to the operator.
  bool ending() const { return ending_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  void done(int result) override;

 private:
  void commitPending();

  std::string title_;
  std::function<bool()> canClose_;
  std::vector<std::function<void()>> init_;
  std::vector<QTimer*> timers_;
  QWidget* initialFocus_ = nullptr;
  bool shown_ = false;
  bool closing_ = false;
  bool cancelling_ = false;
  bool cancelled_ = false;
  bool ending_ = false;
};

}  // namespace ui
