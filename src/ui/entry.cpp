/*
 * Binds a line edit to a named variable and lets every change pass through EntryRules. At rest the
 * field shows the value's display text; on focus or the first key it switches to the edit text,
 * and each insertion or deletion works on an EditState copy that is written back only when the
 * rules accept it. leave() turns the text into a value, stores it and runs "valid", and the field
 * keeps the focus when this fails. FocusGuard is an application-wide filter that stops the click
 * or mnemonic that caused a refused leave from acting. commitOnClose() stores pending edits
 * silently when a dialog closes.
 */
#include "entry.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTimer>

#include "container.h"
#include "messages.h"
#include "qt_text.h"
#include "sound.h"
#include "storage/core/var_store.h"

namespace ui {

namespace {

// Sees presses and mnemonics before the widgets do, so that leaving an
// entry whose "valid" refuses cannot also press the control clicked.
//
// A click on a control that takes focus moves the focus before any event
// filter sees the press; the entry's focus-out runs "valid" and, when it
// refuses, marks itself here so the press and its release are dropped.
// A mnemonic or a click on a tab reaches the filter first, so "valid" runs
// here before the control acts.
class FocusGuard : public QObject {
 public:
  // Built once as a child of qApp and installed as the application's event filter, and built again
  // only if that object has been destroyed.
  static FocusGuard& instance() {
    static QPointer<FocusGuard> guard;
    if (!guard) {
      guard = new FocusGuard(qApp);
      qApp->installEventFilter(guard);
    }
    return *guard;
  }

  void refused(Entry* e) {
    refusedEntry_ = e;
    // The mark expires after 1.5 s, so a press whose release never arrives cannot swallow clicks
    // later on.
    deadline_ = QDeadlineTimer(1500);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* ev) override {
    switch (ev->type()) {
      case QEvent::Shortcut: {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) break;
        auto* e = dynamic_cast<Entry*>(QApplication::focusWidget());
        // A mnemonic aimed at another widget in the entry's window first runs leave(); if leave()
        // refuses, the shortcut is consumed and its control does nothing.
        if (e && e->editing() && w != e && w->window() == e->window() && !e->leave()) return true;
        break;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease: {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) break;
        // Presses aimed at the refusing entry itself still pass. The release ends the pair, so the
        // next click on another control works again.
        if (refusedEntry_ && !deadline_.hasExpired() && w != refusedEntry_ && w->window() == refusedEntry_->window()) {
          if (ev->type() == QEvent::MouseButtonRelease) refusedEntry_ = nullptr;
          return true;
        }
        // A tab bar press reaches this filter before the page changes, so "valid" runs here
        // instead of in focusOutEvent.
        if (ev->type() == QEvent::MouseButtonPress && qobject_cast<QTabBar*>(w)) {
          auto* e = dynamic_cast<Entry*>(QApplication::focusWidget());
          if (e && e->editing() && w->window() == e->window() && !e->leave()) return true;
        }
        break;
      }
      default: break;
    }
    return false;
  }

 private:
  using QObject::QObject;
  QPointer<Entry> refusedEntry_;
  QDeadlineTimer deadline_;
};

// Keys that move the cursor without changing the text; they go straight to QLineEdit.
bool isNavigation(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End;
}

}  // namespace

Entry::Entry(QWidget* parent, const std::string& var, const std::string& mask) : QLineEdit(parent), mask_(mask) {
  var_ = var;
  setContextMenuPolicy(Qt::NoContextMenu);
  // With no context menu and no drop, a menu paste or a drag cannot change the text outside the
  // rules.
  setDragEnabled(false);
  setAcceptDrops(false);
  // Installs the filter before any entry can take the focus.
  FocusGuard::instance();
  rebuildRules();
  showAtRest();
}

Entry::~Entry() = default;

void Entry::rebuildRules() {
  wb::Value v = wb::vars().get(var_);
  // An explicit width wins when it is 0 or more. Otherwise a text variable holding "ABCDE" gives
  // 5, and a number gives 0.
  int w = width_ >= 0 ? width_ : (v.isText() ? static_cast<int>(v.text().size()) : 0);
  rules_ = std::make_unique<EntryRules>(mask_, entryKindOf(v), w);
  // Numbers default to right alignment unless centred() or rightAligned() chose one.
  if (!alignSet_)
    setAlignment(rules_->kind() == EntryKind::Number ? (Qt::AlignRight | Qt::AlignVCenter)
                                                     : (Qt::AlignLeft | Qt::AlignVCenter));
}

Entry& Entry::valid(std::function<bool()> rule) {
  valid_ = std::move(rule);
  return *this;
}

Entry& Entry::password() {
  setEchoMode(QLineEdit::Password);
  return *this;
}

Entry& Entry::centred() {
  alignSet_ = true;
  setAlignment(Qt::AlignCenter);
  return *this;
}

Entry& Entry::rightAligned() {
  alignSet_ = true;
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return *this;
}

Entry& Entry::width(int bytes) {
  width_ = bytes;
  rebuildRules();
  return *this;
}

Entry& Entry::keepColoursWhenDisabled() {
  QPalette p = palette();
  // Copies the active colours into the disabled group, so a disabled entry looks like an enabled
  // one.
  for (auto role : {QPalette::Text, QPalette::Base, QPalette::Window, QPalette::WindowText})
    p.setColor(QPalette::Disabled, role, p.color(QPalette::Active, role));
  setPalette(p);
  return *this;
}

Entry& Entry::blankZeroWhile(std::function<bool()> blank) {
  blankZero_ = std::move(blank);
  // Applies at once. The blank shows only at rest and only while the variable is the number 0 and
  // the predicate holds.
  showAtRest();
  return *this;
}

void Entry::refresh() {
  rebuildRules();
  // Reloading from the variable drops any pending edit. A focused field goes back into editing, so
  // it shows the edit text again.
  editing_ = false;
  dirty_ = false;
  showAtRest();
  if (hasFocus()) beginEditing();
}

void Entry::showAtRest() {
  const wb::Value v = wb::vars().get(var_);
  const bool blank = blankZero_ && v.isNumber() && v.number() == 0 && blankZero_();
  setText(blank ? QString() : rules_->displayText(v));
  // Puts the cursor at 0 so that the start of a long text stays visible.
  setCursorPosition(0);
}

void Entry::beginEditing() {
  // The variable may have changed between text and number since the rules were built; the rules
  // must match its kind.
  if (entryKindOf(wb::vars().get(var_)) != rules_->kind()) rebuildRules();
  editing_ = true;
  dirty_ = false;
  setText(rules_->editText(wb::vars().get(var_)));
  setCursorPosition(rules_->firstPosition());
}

EditState Entry::state() const {
  EditState s;
  s.text = text();
  s.cursor = cursorPosition();
  s.anchor = s.cursor;
  if (hasSelectedText()) {
    int start = selectionStart();
    int len = static_cast<int>(selectedText().size());
    // QLineEdit gives only the start and the length, so the anchor is the far end from the cursor:
    // a selection of 2..5 with the cursor at 2 gives anchor 5, and with the cursor at 5 it gives
    // anchor 2.
    s.anchor = (s.cursor == start) ? start + len : start;
  }
  return s;
}

void Entry::apply(const EditState& s) {
  setText(s.text);
  if (s.hasSelection())
    setSelection(s.anchor, s.cursor - s.anchor);
  else
    setCursorPosition(s.cursor);
  // Any write-back marks the field dirty, even when the text did not change.
  dirty_ = true;
}

void Entry::refuse() { sound().beep(); }

void Entry::typeText(const QString& t) {
  if (!editing_) beginEditing();
  EditState s = state();
  // Typed, pasted and composed text all arrive here. The rules edit a copy, and a refusal leaves
  // the field untouched.
  if (rules_->insert(s, t))
    apply(s);
  else
    refuse();
}

bool Entry::leave() {
  // "valid" may open a message box that moves the focus. That nested focus-out or shortcut sees
  // false instead of running a second leave.
  if (inLeave_) return false;
  QScopedValueRollback<bool> guard(inLeave_, true);
  if (editing_ && dirty_) {
    auto v = rules_->value(text());
    if (!v) {
      refuse();
      return false;
    }
    // The value is stored before "valid" runs, so the rule reads the new value. A refusal keeps it
    // stored, and editing starts again from it.
    wb::vars().set(var_, *v);
    dirty_ = false;
  }
  QPointer<Entry> self(this);
  bool ok = !valid_ || valid_();
  // "valid" may destroy the entry, for example by closing its dialog; then nothing more may touch
  // this object.
  if (!self) return ok;
  if (!ok) {
    beginEditing();
    return false;
  }
  editing_ = false;
  showAtRest();
  // Controls whose state depends on variables are updated across the whole root container.
  if (owner_) owner_->root().applyWhens();
  return true;
}

void Entry::commitOnClose() {
  // Runs from Dialog::done while ending() is true. It never beeps and never keeps the focus:
  // unconvertible text is dropped, and a refused value is replaced by the old one.
  if (!editing_ || !dirty_) return;
  auto v = rules_->value(text());
  dirty_ = false;
  editing_ = false;
  if (!v) return;
  wb::Value old = wb::vars().get(var_);
  wb::vars().set(var_, *v);
  if (valid_ && !valid_()) wb::vars().set(var_, old);
}

bool Entry::focusNextPrevChild(bool next) {
  // Tab, Backtab, Up and Down all come here. Returning true on a refused leave keeps the focus in
  // the field.
  if (editing_ && !leave()) return true;
  return QLineEdit::focusNextPrevChild(next);
}

void Entry::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  if (!editing_) beginEditing();
  switch (e->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    // Arriving by keyboard selects the whole text, so typing replaces it. A mouse click keeps the
    // position that was clicked.
    case Qt::ShortcutFocusReason: setSelection(0, static_cast<int>(text().size())); break;
    default: break;
  }
}

void Entry::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  switch (e->reason()) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
      // The inLeave_ check skips focus-outs caused while "valid" runs. On refusal the guard drops
      // the click that moved the focus, and the focus comes back from the event loop once the
      // current change has finished.
      if (editing_ && !inLeave_ && !leave()) {
        FocusGuard::instance().refused(this);
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
      }
      break;
    default:
      // Another window, a popup or the program moving the focus: the edit
      // stays pending until the field is left or the dialog closes.
      break;
  }
}

void Entry::keyPressEvent(QKeyEvent* e) {
  if (!editing_) beginEditing();
  const int key = e->key();
  const auto mods = e->modifiers();
  // The keypad modifier is allowed so that the keypad Enter acts like Return. Any other modifier
  // passes the key on.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(mods & ~Qt::KeypadModifier)) {
    enter();
    e->accept();
    return;
  }
  if (key == Qt::Key_Down && !mods) {
    focusNextPrevChild(true);
    e->accept();
    return;
  }
  if (key == Qt::Key_Up && !mods) {
    focusNextPrevChild(false);
    e->accept();
    return;
  }
  if (key == Qt::Key_Escape) {
    // Ignored so that Escape reaches the dialog, which cancels it and drops the pending edit.
    e->ignore();
    return;
  }
  if (e->matches(QKeySequence::Paste)) {
    typeText(QGuiApplication::clipboard()->text());
    e->accept();
    return;
  }
  if (e->matches(QKeySequence::Cut)) {
    // Only Normal echo mode copies, so password text never reaches the clipboard. A refused
    // deletion does not beep.
    if (hasSelectedText() && echoMode() == QLineEdit::Normal) QGuiApplication::clipboard()->setText(selectedText());
    EditState s = state();
    if (s.hasSelection() && rules_->del(s)) apply(s);
    e->accept();
    return;
  }
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    EditState s = state();
    bool ok = key == Qt::Key_Backspace ? rules_->backspace(s) : rules_->del(s);
    if (ok)
      apply(s);
    else
      refuse();
    e->accept();
    return;
  }
  if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::SelectAll) || isNavigation(key)) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  if ((mods & Qt::ControlModifier) &&
      (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
    // Switching tab pages leaves the field.
    if (!leave()) {
      e->accept();
      return;
    }
    // After a successful leave, the key is left for the tab widget to switch pages. A refusal
    // consumes it.
    e->ignore();
    return;
  }
  if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    // Other modified keys, undo among them, never reach QLineEdit's own handling, which would
    // bypass the rules.
    e->ignore();
    return;
  }
  const QString t = e->text();
  // Only printable characters are typed: code 0x20 and above, except 0x7F.
  if (!t.isEmpty() && t[0].unicode() >= 0x20 && t[0].unicode() != 0x7F) {
    typeText(t);
    e->accept();
    return;
  }
  e->ignore();
}

void Entry::enter() {
  QWidget* ok = okAfterLastField();
  if (!ok) {
    focusNextPrevChild(true);
    return;
  }
  QPointer<Entry> self(this);
  // leave() may destroy the entry, so the button is focused only if the entry still exists.
  if (editing_ && !leave()) return;
  if (self) ok->setFocus(Qt::TabFocusReason);
}

// Controls are scanned in root order. With [A, B, OK, Cancel], Enter in A finds field B and
// returns null, so the focus just moves on. Enter in B finds only buttons and picks the window's
// default button, then a button captioned like captionOk(), then the first button following.
QWidget* Entry::okAfterLastField() const {
  if (!owner_ || !qobject_cast<QDialog*>(window())) return nullptr;
  const auto& list = owner_->root().controls();
  auto here = std::find(list.begin(), list.end(), static_cast<const Control*>(this));
  if (here == list.end()) return nullptr;
  auto usable = [this](QWidget* w) { return w->isEnabled() && w->isVisibleTo(window()); };
  QPushButton* firstButton = nullptr;
  for (auto it = here + 1; it != list.end(); ++it) {
    QWidget* w = (*it)->widget();
    if (!usable(w) || !(w->focusPolicy() & Qt::TabFocus)) continue;
    auto* b = qobject_cast<QPushButton*>(w);
    if (!b) return nullptr;  // another field follows
    if (!firstButton) firstButton = b;
  }
  const auto buttons = window()->findChildren<QPushButton*>();
  for (auto* b : buttons)
    if (b->isDefault() && usable(b)) return b;
  const QString ok = qs(captionOk());
  for (auto* b : buttons)
    if (usable(b) && stripMnemonic(b->text()).trimmed() == ok) return b;
  return firstButton;
}

void Entry::inputMethodEvent(QInputMethodEvent* e) {
  // Composed text arrives whole; preedit is not shown.
  if (!e->commitString().isEmpty()) typeText(e->commitString());
  e->accept();
}

void Entry::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::MiddleButton) {
    // The X11 selection paste goes through the rules like any paste.
    if (QGuiApplication::clipboard()->supportsSelection())
      typeText(QGuiApplication::clipboard()->text(QClipboard::Selection));
    // The event is accepted even when no selection exists, so QLineEdit's own middle-button paste
    // never runs.
    e->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(e);
}

}  // namespace ui
