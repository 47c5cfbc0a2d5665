/*
 * Wraps QDialog as a fixed-size modal Container whose timers run only while it is shown. Its first
 * showing loads the controls, sets the focus and runs the init callbacks. Closing runs through
 * reject() and done(): the close box and Escape ask the canClose guard, only Escape marks the
 * dialog cancelled, and done() commits edits pending in entries unless it is cancelling.
 */
#include "dialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>

#include "controls.h"
#include "entry.h"
#include "fonts.h"
#include "qt_text.h"

namespace ui {

Dialog::Dialog(const std::string& title, int width, int height, QWidget* parent)
    : QDialog(parent), Container(this, 2), title_(title) {
  setWindowTitle(qs(title));
  setFont(screenFont());
  setFixedSize(width, height);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(true);
}

Dialog::~Dialog() = default;

int Dialog::exec() { return QDialog::exec(); }

void Dialog::end(int result) { done(result); }

Dialog& Dialog::canClose(std::function<bool()> guard) {
  canClose_ = std::move(guard);
  return *this;
}

Dialog& Dialog::onInit(std::function<void()> fn) {
  init_.push_back(std::move(fn));
  return *this;
}

QTimer& Dialog::timer(int milliseconds, std::function<void()> fn) {
  auto* t = new QTimer(this);
  t->setInterval(milliseconds);
  connect(t, &QTimer::timeout, this, std::move(fn));
  timers_.push_back(t);
  // A timer added while the dialog is open starts now. Otherwise showEvent starts it, and
  // hideEvent stops them all.
  if (isVisible()) t->start();
  return *t;
}

Dialog& Dialog::initialFocus(QWidget* w) {
  initialFocus_ = w;
  return *this;
}

void Dialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  for (QTimer* t : timers_) t->start();
  if (shown_) return;
  shown_ = true;
  // A "&" caption that found no control to go to shows without the mark.
  for (Control* c : controls()) {
    if (auto* l = dynamic_cast<QLabel*>(c->widget()); l && !l->buddy() && l->text().contains(u'&'))
      l->setText(stripMnemonic(l->text()));
  }
  refresh();
  applyWhens();
  if (initialFocus_ && initialFocus_->isEnabled()) {
    initialFocus_->setFocus(Qt::OtherFocusReason);
  } else {
    for (Control* c : controls()) {
      QWidget* w = c->widget();
      if (w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus)) {
        w->setFocus(Qt::TabFocusReason);
        break;
      }
    }
  }
  // An init callback may destroy the dialog, and the loop must stop before it reads the freed
  // list.
  QPointer<Dialog> self(this);
  for (auto& fn : init_) {
    if (!self) return;
    fn();
  }
}

void Dialog::hideEvent(QHideEvent* e) {
  for (QTimer* t : timers_) t->stop();
  QDialog::hideEvent(e);
}

void Dialog::closeEvent(QCloseEvent* e) {
  if (canClose_ && !canClose_()) {
    e->ignore();
    return;
  }
  // QDialog::closeEvent calls reject(). closing_ tells reject() that the guard was already asked
  // and that this is not a cancel, so pending edits are kept.
  closing_ = true;
  QDialog::closeEvent(e);
  closing_ = false;
}

void Dialog::reject() {
  if (!closing_ && canClose_ && !canClose_()) return;
  // Only Escape, a reject without closeEvent, cancels. done() then skips commitPending, and
  // pending edits are dropped.
  cancelling_ = !closing_;
  cancelled_ = cancelling_;
  QDialog::reject();
  cancelling_ = false;
}

void Dialog::commitPending() {
  for (Control* c : controls())
    if (auto* entry = dynamic_cast<Entry*>(c)) entry->commitOnClose();
}

void Dialog::done(int result) {
  // ending_ stays raised while entries commit, so a "valid" rule can check ending() and stay
  // silent.
  ending_ = true;
  if (!cancelling_) commitPending();
  ending_ = false;
  QDialog::done(result);
}

}  // namespace ui
