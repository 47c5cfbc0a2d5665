/*
 * Drives the Qt screens from test code. A Robot queues numbered steps, and a 5 ms timer polls for
 * the window each step waits for: the active modal dialog, or a visible top-level window with the
 * given title. The step then runs on a Screen wrapping that window, inside whatever event loop is
 * running. Screen finds controls by variable, caption, tooltip or object name and acts through
 * spontaneous key and mouse events, so focus policy, shortcuts and validation behave as they do
 * for an operator. Failures and timeouts are collected and then close everything; report() lists
 * them.
 */
#include "robot.h"

#include <QtTest/qtestspontaneevent.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include "browse.h"
#include "control.h"
#include "controls.h"
#include "qt_text.h"
#include "screenshot.h"
#include "storage/core/text.h"

// Qt's own entry to its shortcut map (exported by Qt GUI): a key press
// goes there first, as a press from the window system does, so mnemonics
// and shortcuts work.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace ui {

namespace {

// The event is marked spontaneous, as if it came from the window system. A press goes to Qt's
// shortcut map first; when a shortcut or mnemonic takes it, the widget never sees the press.
// Releases go straight to the widget.
void sendKey(QWidget* w, QEvent::Type type, Qt::Key key, const QString& text, Qt::KeyboardModifiers mods) {
  QKeyEvent e(type, key, mods, text);
  QSpontaneKeyEvent::setSpontaneous(&e);
  if (type == QEvent::KeyPress && qt_sendShortcutOverrideEvent(w, e.timestamp(), key, mods, text, false, 1)) return;
  qApp->notify(w, &e);
}

// A key pressed and released, with the text it types: a printable ASCII
// key types its character (upper case with Shift) unless Ctrl is held.
void keyClick(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QString text;
  // The Qt::Key codes for letters are the upper-case ASCII values, so Key_S types "s", types "S"
  // with Shift, and types nothing with Ctrl.
  if (key >= 0x20 && key < 0x7F && !(mods & Qt::ControlModifier)) {
    QChar c(static_cast<char16_t>(key));
    text = (mods & Qt::ShiftModifier) ? c.toUpper() : c.toLower();
  } else if (key == Qt::Key_Tab) {
    text = QStringLiteral("\t");
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    text = QStringLiteral("\r");
  } else if (key == Qt::Key_Escape) {
    text = QString(QChar(0x1B));
  } else if (key == Qt::Key_Backspace) {
    text = QString(QChar(0x08));
  }
  // The press may close and delete the widget, as Enter does when it accepts a dialog, so the
  // release goes only to a widget that still exists.
  QPointer<QWidget> guard(w);
  sendKey(w, QEvent::KeyPress, key, text, mods);
  if (guard) sendKey(w, QEvent::KeyRelease, key, text, mods);
}

// Captions compare without mnemonic marks or outer spaces: " &OK " becomes "OK".
QString norm(const QString& s) { return stripMnemonic(s).trimmed(); }

QString captionOf(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return norm(b->text());
  if (auto* l = qobject_cast<QLabel*>(w)) return norm(l->text());
  return {};
}

// A mouse event as the window system delivers it (spontaneous: the focus
// moves by the focus policy), at exactly the point given.
void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton b, QPoint pos) {
  // A release reports no button held; a press or double-click reports the button given.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b);
  QMouseEvent me(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), b, held, Qt::NoModifier);
  QSpontaneKeyEvent::setSpontaneous(&me);
  qApp->notify(w, &me);
}

void click(QWidget* w, QPoint pos, Qt::MouseButton b = Qt::LeftButton) {
  QPointer<QWidget> guard(w);
  mouse(w, QEvent::MouseButtonPress, b, pos);
  if (guard) mouse(w, QEvent::MouseButtonRelease, b, pos);
}

// The same sequence as a real double-click: press, release, double-click, release, each skipped
// once the widget is gone.
void doubleClick(QWidget* w, QPoint pos) {
  QPointer<QWidget> guard(w);
  click(w, pos);
  if (guard) mouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton, pos);
  if (guard) mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, pos);
}

QPoint centre(QWidget* w) { return QPoint(w->width() / 2, w->height() / 2); }

// Delivers what a step's action posted (a refocus, a queued slot) without
// running timers, so the robot's own poll cannot start the next step early.
void settle() { QCoreApplication::sendPostedEvents(); }

}  // namespace

// ---- Screen -----------------------------------------------------------------

QString Screen::title() const { return w_->windowTitle().trimmed(); }

// Tries kinds of match in order and stops at the first kind that finds anything. The order is a
// Control whose variable equals the trimmed key, ignoring case; then a button by caption; a button
// by tooltip; any widget by tooltip; a label by caption; and last the object name against the
// untrimmed key. Within a kind, the first enabled widget wins, else the first disabled one.
// visibleOnly false lets the readers see hidden controls.
QWidget* Screen::findIn(const QString& key, bool visibleOnly) const {
  const QString want = norm(key);
  const std::string wantVar = key.trimmed().toStdString();
  QList<QWidget*> all = w_->findChildren<QWidget*>();
  auto usable = [&](QWidget* w) { return !visibleOnly || w->isVisible(); };
  auto pick = [&](auto&& match) -> QWidget* {
    QWidget* first = nullptr;
    for (QWidget* w : all) {
      if (!usable(w) || !match(w)) continue;
      if (w->isEnabled()) return w;
      if (!first) first = w;
    }
    return first;
  };
  if (QWidget* w = pick([&](QWidget* w) {
        auto* c = dynamic_cast<Control*>(w);
        return c && !c->variable().empty() && wb::equalsNoCase(c->variable(), wantVar);
      }))
    return w;
  if (QWidget* w = pick([&](QWidget* w) { return qobject_cast<QAbstractButton*>(w) && captionOf(w) == want; }))
    return w;
  // A label may carry the tooltip of the button beside it: the button wins.
  auto tipIs = [&](QWidget* w) { return !w->toolTip().isEmpty() && norm(w->toolTip()) == want; };
  if (QWidget* w = pick([&](QWidget* w) { return qobject_cast<QAbstractButton*>(w) && tipIs(w); })) return w;
  if (QWidget* w = pick(tipIs)) return w;
  if (QWidget* w = pick([&](QWidget* w) { return qobject_cast<QLabel*>(w) && captionOf(w) == want; })) return w;
  if (QWidget* w = pick([&](QWidget* w) { return w->objectName() == key; })) return w;
  return nullptr;
}

QWidget* Screen::find(const QString& key) const {
  if (QWidget* w = findIn(key, true)) return w;
  throw RobotFailure(("no control '" + key + "' in '" + title() + "'").toStdString());
}

bool Screen::has(const QString& key) const { return findIn(key, true) != nullptr; }

QWidget* Screen::focusWidget() const { return QApplication::focusWidget(); }

// Keyboard focus belongs to the active window, so the window is made active first. The control is
// then clicked at its centre, so the focus moves by its own focus policy. If the focus ends
// anywhere else, the failure names the control that holds it.
void Screen::focusOn(QWidget* w) {
  if (!w->isEnabled())
    throw RobotFailure(("control '" + w->objectName() + captionOf(w) + "' is disabled").toStdString());
  if (QApplication::activeWindow() != w->window()) QApplication::setActiveWindow(w->window());
  if (QApplication::focusWidget() == w) return;
  click(w, centre(w));
  settle();
  if (QApplication::focusWidget() != w) {
    QWidget* f = QApplication::focusWidget();
    auto* c = f ? dynamic_cast<Control*>(f) : nullptr;
    throw RobotFailure(("the focus could not move to the control asked; it stays in '" +
                        (c ? qs(c->variable()) : (f ? f->objectName() : QStringLiteral("nothing"))) + "'")
                           .toStdString());
  }
}

void Screen::sendText(QWidget* target, const QString& text) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    Qt::Key code;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    // Letter keys use the upper-case code: "aB" sends Key_A with text "a", then Key_B with Shift
    // and text "B".
    if (u >= 'a' && u <= 'z') {
      code = static_cast<Qt::Key>(u - 32);
    } else if (u >= 'A' && u <= 'Z') {
      code = static_cast<Qt::Key>(u);
      mods = Qt::ShiftModifier;
    } else if (u >= 0x20 && u < 0x7F) {
      code = static_cast<Qt::Key>(u);
    } else {
      // Thai and other characters: a text key event, as an input method
      // delivers them.
      code = static_cast<Qt::Key>(u);
    }
    QPointer<QWidget> guard(target);
    sendKey(target, QEvent::KeyPress, code, QString(c), mods);
    if (guard) sendKey(target, QEvent::KeyRelease, code, QString(c), mods);
  }
  // Posted events are delivered once, after the whole text.
  settle();
}

void Screen::type(const QString& key, const QString& text) {
  QWidget* w = find(key);
  focusOn(w);
  // Selecting all first makes the typed text replace the old content.
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->selectAll();
  sendText(w, text);
}

void Screen::clickInto(const QString& key, QPoint at) {
  QWidget* w = find(key);
  // Unlike type(), this has no focus check. The point is in the control's own coordinates, and the
  // click goes there as given.
  if (!w->isEnabled()) throw RobotFailure(("control '" + key + "' is disabled").toStdString());
  if (QApplication::activeWindow() != w->window()) QApplication::setActiveWindow(w->window());
  click(w, at);
  settle();
}

// Types into whatever holds the focus, without selecting its content.
void Screen::typeMore(const QString& text) {
  QWidget* w = QApplication::focusWidget();
  if (!w) throw RobotFailure("no control has the focus");
  sendText(w, text);
}

void Screen::key(const QString& k, int qtKey, Qt::KeyboardModifiers mods) {
  QWidget* w = find(k);
  focusOn(w);
  const auto code = static_cast<Qt::Key>(qtKey);
  // Qt's named keys start at 0x01000000, so codes from 0x80 up to that are characters. They are
  // sent with their own text, because keyClick() gives text only to ASCII keys.
  if (qtKey >= 0x80 && qtKey < 0x01000000) {
    // A character key beyond ASCII (Alt+ต) types its own character.
    const QString t = QString(QChar(static_cast<char16_t>(qtKey)));
    QPointer<QWidget> guard(w);
    sendKey(w, QEvent::KeyPress, code, t, mods);
    if (guard) sendKey(w, QEvent::KeyRelease, code, t, mods);
  } else {
    keyClick(w, code, mods);
  }
  settle();
}

// Tabs out of the control and returns whether the focus left it; false means the control kept the
// focus. The window is watched with a QPointer because the Tab may close it.
bool Screen::leave(const QString& k) {
  QWidget* w = find(k);
  focusOn(w);
  QPointer<QWidget> window = w->window();
  keyClick(w, Qt::Key_Tab);
  settle();
  // A box shown by "valid" took the activation; the window gets it back (and
  // its focus widget the focus) as it would once the box is gone.
  if (window && window->isVisible() && QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
  return QApplication::focusWidget() != w;
}

bool Screen::press(const QString& k, Qt::MouseButton button) {
  auto* b = qobject_cast<QAbstractButton*>(find(k));
  if (!b) throw RobotFailure(("'" + k + "' is not a button").toStdString());
  if (!b->isEnabled()) throw RobotFailure(("button '" + k + "' is disabled").toStdString());
  if (QApplication::activeWindow() != b->window()) QApplication::setActiveWindow(b->window());
  // True means the click produced the button's pressed signal. A non-left button counts as reached
  // from the start, since QAbstractButton emits pressed only for the left one.
  auto reached = std::make_shared<bool>(button != Qt::LeftButton);
  QPointer<QAbstractButton> guard(b);
  auto conn = QObject::connect(b, &QAbstractButton::pressed, [reached] { *reached = true; });
  click(b, centre(b), button);
  if (guard) QObject::disconnect(conn);
  settle();
  return *reached;
}

void Screen::clickAt(const QString& k, int row, int col) {
  auto* b = find<Bitmap>(k);
  // row and col are in the bitmap's own units, scaled to pixels: at scale 2, row 10 and col 5 give
  // the point (10, 20).
  QPoint p(col * b->scale(), row * b->scale());
  if (!b->rect().contains(p)) throw RobotFailure(("point outside the bitmap '" + k + "'").toStdString());
  click(b, p);
  settle();
}

void Screen::pickRow(const QString& k, int row) {
  auto* b = find<Browse>(k);
  // The row is checked against the model before scrolling, and after the click the browse's
  // current row must really have moved.
  if (row < 0 || row >= b->model()->rowCount())
    throw RobotFailure(("no row " + QString::number(row) + " in '" + k + "'").toStdString());
  QModelIndex idx = b->model()->index(row, 0);
  b->scrollTo(idx);
  QRect r = b->visualRect(idx);
  click(b->viewport(), r.center());
  settle();
  if (b->currentRowIndex() != row)
    throw RobotFailure(("row " + QString::number(row) + " of '" + k + "' could not be picked").toStdString());
}

void Screen::activateRow(const QString& k, int row) {
  pickRow(k, row);
  auto* b = find<Browse>(k);
  // The double-click hits the same first-column cell that pickRow() clicked.
  QRect r = b->visualRect(b->model()->index(row, 0));
  doubleClick(b->viewport(), r.center());
  settle();
}

void Screen::check(const QString& k, bool on) {
  auto* c = find<QAbstractButton>(k);
  // Presses only when the state differs, then checks again, because a handler may refuse the
  // change.
  if (c->isChecked() != on) press(k);
  if (c->isChecked() != on) throw RobotFailure(("check box '" + k + "' did not change").toStdString());
}

void Screen::choose(const QString& k, const QString& item) {
  auto* l = find<QListWidget>(k);
  for (int i = 0; i < l->count(); ++i) {
    // Item texts compare trimmed, with no mnemonic handling; the first match is clicked.
    if (l->item(i)->text().trimmed() == item.trimmed()) {
      l->scrollToItem(l->item(i));
      click(l->viewport(), l->visualItemRect(l->item(i)).center());
      settle();
      return;
    }
  }
  throw RobotFailure(("no item '" + item + "' in '" + k + "'").toStdString());
}

void Screen::tab(const QString& caption) {
  const QString want = norm(caption);
  // Searches every visible tab bar; a tab that is already current needs no click.
  for (QTabBar* bar : w_->findChildren<QTabBar*>()) {
    if (!bar->isVisible()) continue;
    for (int i = 0; i < bar->count(); ++i) {
      if (norm(bar->tabText(i)) != want) continue;
      if (bar->currentIndex() == i) return;
      click(bar, bar->tabRect(i).center());
      settle();
      if (bar->currentIndex() != i) throw RobotFailure(("tab '" + caption + "' could not be selected").toStdString());
      return;
    }
  }
  throw RobotFailure(("no tab '" + caption + "' in '" + title() + "'").toStdString());
}

void Screen::pickDate(const QDate& day) {
  auto* cal = w_->findChild<QCalendarWidget*>();
  if (!cal) throw RobotFailure(("no calendar in '" + title() + "'").toStdString());
  // The day is set directly, not clicked, and then OK is pressed by the caption that thaiButtons()
  // gave it.
  cal->setSelectedDate(day);
  if (cal->selectedDate() != day) throw RobotFailure("the calendar refused the day");
  press(qs(captionOk()));
}

void Screen::chooseFont(const QString& family, int size) {
  auto* fd = qobject_cast<QFontDialog*>(w_);
  if (!fd) throw RobotFailure(("'" + title() + "' is not the font dialog").toStdString());
  QFont f(family);
  f.setPointSize(size);
  fd->setCurrentFont(f);
  press(qs(captionOk()));
}

void Screen::close() {
  // Goes through the window's close event, unlike closeAll(), which rejects dialogs directly.
  w_->close();
  settle();
}

QString Screen::text(const QString& k) const {
  // Looks among hidden controls too. A list gives its current item's text or empty, and any other
  // kind of control gives empty.
  QWidget* w = findIn(k, false);
  if (!w) throw RobotFailure(("no control '" + k + "' in '" + title() + "'").toStdString());
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
  if (auto* l = qobject_cast<QListWidget*>(w)) return l->currentItem() ? l->currentItem()->text() : QString();
  return {};
}

bool Screen::enabled(const QString& k) const {
  QWidget* w = findIn(k, false);
  if (!w) throw RobotFailure(("no control '" + k + "' in '" + title() + "'").toStdString());
  return w->isEnabled();
}

bool Screen::focused(const QString& k) const { return QApplication::focusWidget() == findIn(k, false); }

bool Screen::screenshot(const QString& path) const { return saveScreenshot(w_, path); }

// ---- Robot ------------------------------------------------------------------

Robot::Robot(int timeoutMs) : timeoutMs_(timeoutMs) {
  // The robot takes over the sound sink and the box listener, and every box shown is appended to
  // boxes_. The old ones are put back in the destructor.
  oldSound_ = setSound(&sound_);
  oldListener_ = setBoxListener([this](const BoxRecord& r) { boxes_.push_back(r); });
  startPoller();
}

void Robot::startPoller() {
  // A timer never fires again while its own slot runs, and a step runs in
  // that slot: each step hands polling to a fresh timer so that the next
  // step can run inside the event loop the step may have opened.
  auto* t = new QTimer;
  t->setInterval(5);
  QObject::connect(t, &QTimer::timeout, [this] { poll(); });
  // The previous timer is stopped but kept in timers_, because the running step may be inside its
  // slot. All of them are stopped in the destructor.
  if (poller_) poller_->stop();
  poller_ = t;
  timers_.emplace_back(t);
  t->start();
}

Robot::~Robot() {
  for (auto& t : timers_) t->stop();
  setSound(oldSound_);
  setBoxListener(std::move(oldListener_));
}

Robot& Robot::step(Step fn) { return step(QString(), std::move(fn)); }

Robot& Robot::step(const QString& title, Step fn) {
  // Steps and answers share one counter, so the numbers in the report follow registration order
  // from 1.
  steps_.push_back(Pending{++registered_, title.trimmed(), false, std::move(fn)});
  return *this;
}

Robot& Robot::answer(const QString& buttonCaption) {
  // An answer is a step flagged as a box: it runs only on an open QMessageBox and presses the
  // caption there.
  steps_.push_back(Pending{++registered_, QString(), true, [buttonCaption](Screen& s) { s.press(buttonCaption); }});
  return *this;
}

// With a visible modal dialog, a step can run only on that dialog, and only if the dialog is a
// message box when the step wants one and its trimmed title matches when the step names one. With
// no modal dialog, box steps and untitled steps wait, and a titled step takes the first visible
// top-level window with that title.
QWidget* Robot::target(const Pending& p) const {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal->isVisible()) {
    if (p.box && !qobject_cast<QMessageBox*>(modal)) return nullptr;
    if (!p.title.isEmpty() && modal->windowTitle().trimmed() != p.title) return nullptr;
    return modal;
  }
  if (p.title.isEmpty() || p.box) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle().trimmed() == p.title) return w;
  return nullptr;
}

void Robot::poll() {
  // Once the run is aborted, each tick closes another layer, so nested dialog loops unwind one
  // poll at a time.
  if (aborted_) {
    closeAll();
    return;
  }
  // With no steps left, a modal dialog that stays open past the timeout is a failure, since
  // nothing will ever answer it.
  if (steps_.empty()) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) {
      idleTarget_ = nullptr;
      return;
    }
    if (modal != idleTarget_) {
      idleTarget_ = modal;
      idleClock_.start();
    } else if (idleClock_.elapsed() > timeoutMs_) {
      fail("no step left for the open dialog '" + modal->windowTitle().trimmed() + "'");
      abort();
    }
    return;
  }
  // The head step's wait is timed from the first poll that sees it.
  if (!headClock_.isValid()) headClock_.start();
  Pending& head = steps_.front();
  QWidget* t = target(head);
  if (!t) {
    if (headClock_.elapsed() > timeoutMs_) {
      QWidget* modal = QApplication::activeModalWidget();
      fail(QStringLiteral("step %1 (%2) timed out; open: '%3'")
               .arg(head.number)
               .arg(head.box ? QStringLiteral("message box")
                             : (head.title.isEmpty() ? QStringLiteral("any dialog") : head.title))
               .arg(modal ? modal->windowTitle().trimmed() : QStringLiteral("none")));
      abort();
    }
    return;
  }
  // A dialog that just closed hides before its event loop returns, and
  // timers due in the same pass still run inside that loop: the window
  // below looks ready while the code that opened the dialog has not gone
  // on yet. A step runs only once its window was found on two polls in a
  // row at the same loop depth.
  const int depth = QThread::currentThread()->loopLevel();
  if (candidate_ != t || candidateDepth_ != depth) {
    candidate_ = t;
    candidateDepth_ = depth;
    return;
  }
  candidate_ = nullptr;
  Pending p = std::move(head);
  steps_.pop_front();
  headClock_.invalidate();
  // The next step's wait counts from now.
  if (!steps_.empty()) headClock_.start();
  // Activating the window makes the step's focus changes and keys go to it.
  if (QApplication::activeWindow() != t) QApplication::setActiveWindow(t);
  startPoller();
  Screen screen(t);
  // Any exception from a step, RobotFailure included, is recorded with the step's number and
  // window title and stops the run.
  try {
    p.fn(screen);
  } catch (const std::exception& e) {
    fail(QStringLiteral("step %1 on '%2': %3")
             .arg(p.number)
             .arg(t ? t->windowTitle().trimmed() : QString())
             .arg(QString::fromStdString(e.what())));
    abort();
  }
}

void Robot::fail(const QString& why) { failures_.append(why); }

void Robot::abort() {
  aborted_ = true;
  closeAll();
}

void Robot::closeAll() {
  // Popups close first. Visible dialogs are rejected and the call returns, so the main windows
  // wait until the dialogs' loops have returned. Only when no dialog is left are the other windows
  // hidden and the event loop made to exit with code 1.
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  bool dialogs = false;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
      // Straight to QDialog: no close guard, no pending edit kept.
      d->QDialog::done(QDialog::Rejected);
      dialogs = true;
    }
  }
  if (dialogs) return;
  bool windows = false;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && !w->isHidden() && w->isWindow() && !qobject_cast<QDialog*>(w)) {
      w->hide();
      windows = true;
    }
  }
  if (windows) QCoreApplication::exit(1);
}

QString Robot::report() const {
  QStringList lines = failures_;
  // Collected failures come first, then every step still queued, as never run.
  for (const auto& p : steps_) lines.append(QStringLiteral("step %1 (%2) never ran").arg(p.number).arg(p.title));
  return lines.join(u'\n');
}

}  // namespace ui
