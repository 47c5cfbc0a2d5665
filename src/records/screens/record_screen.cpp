/*
 * Implements the record screen shared by the transaction screens: a ui::Dialog holding bound
 * entries, buttons and picture-button tools. Each entry and button is stored with its group, so
 * browseMode and stepMode can switch them together. Field checks act only while a step is open and
 * the screen is not closing. The close guard decides whether the dialog may end, and once closing_
 * is set the checks fall silent. run() makes the screen the current record view for the modal
 * loop, and the Enter shortcut's application-wide filter is removed when the screen stops.
 */
#include "record_screen.h"

#include <QApplication>
#include <QKeyEvent>

#include "codes/screens/code_browser.h"
#include "shell/core/paths.h"
#include "shell/core/screen_guard.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "ui/browse.h"
#include "ui/messages.h"

namespace wb {

void runWithTables(const std::function<bool()>& open, const std::function<void()>& run,
                   const std::function<void()>& close) {
  // opened stays false unless open returns true, so close runs only after a successful open.
  bool opened = false;
  guardedAction([&] { opened = open(); });
  if (!opened) return;
  run();
  guardedAction(close);
}

// The Enter key of the screen while it is bound: taken before the focused
// control sees it, unless an entry is being edited (Enter leaves it) or a
// button has the focus (Enter presses it).
class RecordScreen::EnterFilter : public QObject {
 public:
  EnterFilter(QWidget* dialog, QWidget* standsFor, std::function<void()> action)
      : dialog_(dialog), standsFor_(standsFor), action_(std::move(action)) {}

 protected:
  // The filter is installed on qApp, so it sees key presses for every widget; the window check
  // confines it to this dialog.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != dialog_) return false;
    // Buttons keep Enter so it presses them.
    if (qobject_cast<QAbstractButton*>(w)) return false;
    // An enabled entry keeps Enter so it can leave the field; disabled entries and other controls,
    // such as a list, fall through.
    if (auto* entry = dynamic_cast<ui::Entry*>(w); entry && entry->isEnabled()) return false;
    // The key is swallowed even while the bound button is off, so it never reaches the focused
    // control.
    if (!standsFor_->isEnabled()) return true;
    action_();
    return true;
  }

 private:
  QWidget* dialog_;
  QWidget* standsFor_;
  std::function<void()> action_;
};

RecordScreen::RecordScreen(const std::string& title, int width, int height) : dialog_(title, width, height) {
  dialog_.canClose([this] {
    if (mayClose_ && !mayClose_()) {
      // The finish-step alert appears only when a step is open; any other refusal is silent.
      if (stepOpen()) ui::alert(th(kMsgFinishStepFirst), th(kTitleFinishStepFirst));
      return false;
    }
    // closing_ is set before the dialog ends, so checks fired by the focus loss of closing do
    // nothing.
    closing_ = true;
    return true;
  });
}

// Unbinding removes the application filter, which holds pointers into this screen's dialog.
RecordScreen::~RecordScreen() { bindEnter(nullptr, {}); }

ui::Label& RecordScreen::label(int row, int col, const std::string& text, int width, int height) {
  return dialog_.label(row, col, text, width, height).centred();
}

ui::Entry& RecordScreen::field(int row, int col, const char* buffer, const char* mask, int group, int width) {
  ui::Entry& e = dialog_.entry(row, col, width, 12, buffer, mask).keepColoursWhenDisabled();
  // A second field on the same buffer replaces the first in entries_, so refreshField redraws only
  // the later one; both stay in groups_.
  entries_[buffer] = &e;
  groups_.emplace_back(&e, group);
  return e;
}

ui::Entry& RecordScreen::field(int row, int col, const char* buffer, const char* mask, int group, int width,
                               std::function<void()> onLeave) {
  ui::Entry& e = field(row, col, buffer, mask, group, width);
  e.valid([this, onLeave = std::move(onLeave)] {
    // Leaving is never refused here; a fault in onLeave is only reported.
    if (!closing_ && stepOpen()) guardedAction(onLeave);
    return true;
  });
  return e;
}

ui::Entry& RecordScreen::codeField(int row, int col, const char* buffer, const CodeFieldSpec& code, int group,
                                   std::string_view tableAlias, std::function<void()> afterCheck) {
  ui::Entry& e = field(row, col, buffer, "@!", group);
  const std::string var = buffer;
  const std::string alias(tableAlias);
  e.valid([this, &e, var, code, alias, afterCheck = std::move(afterCheck)] {
    if (closing_ || !stepOpen()) return true;
    // An optional field left blank skips the picker and runs afterCheck at once.
    if (code.optional && trim(vars().text(var)).empty()) {
      guardedAction(afterCheck);
      return true;
    }
    const bool accepted =
        guardedCheck([&] { return POPCODE(kLookupMode, code.table, vars().text(var), &e, var, alias); }, false);
    // A refused or failed check keeps the focus in the field.
    if (!accepted) return false;
    guardedAction([&] {
      if (code.nameBuffer) {
        // The code table stands on the accepted code.
        if (WorkArea* a = areas().find(code.nameAlias); a && a->used()) vars().set(code.nameBuffer, a->field("NAME"));
        refreshField(code.nameBuffer);
      }
      // The record's alias is selected again, so afterCheck runs with the record's table current,
      // whatever area the lookup left selected.
      areas().select(alias);
      afterCheck();
    });
    return true;
  });
  return e;
}

ui::Button& RecordScreen::button(int row, int col, int width, int height, const std::string& caption, int group,
                                 std::function<void()> action) {
  ui::Button& b = dialog_.button(row, col, width, height, caption, std::move(action));
  groups_.emplace_back(&b, group);
  return b;
}

ui::Label& RecordScreen::statusText(int row, int col, int width, const char* var, const QColor& background) {
  ui::Label& l = label(row, col, "", width).bind(var).colours(QColor(255, 255, 255), background);
  l.name(QString::fromLatin1(var));
  labels_[var] = &l;
  return l;
}

void RecordScreen::tools(int row, int firstCol, int step, const std::vector<ToolSpec>& specs) {
  int col = firstCol;
  for (const ToolSpec& t : specs) {
    ui::PictureButton& b = dialog_.pictureButton(row, col, 14, 14, libraryFile(t.bitmap), th(t.tooltipUtf8), t.action);
    b.setFocusPolicy(Qt::TabFocus);  // reachable from the keyboard, never taken by a click
    tools_.push_back(&b);
    // Columns step evenly: firstCol 10 with step 16 places the tools at 10, 26, 42.
    col += step;
  }
}

void RecordScreen::bindEnter(QWidget* standsFor, std::function<void()> action) {
  // Any earlier filter is removed and deleted first, so a screen has at most one Enter binding.
  if (enter_) {
    qApp->removeEventFilter(enter_);
    delete enter_;
    enter_ = nullptr;
  }
  // A null widget or an empty action leaves the key unbound.
  if (!standsFor || !action) return;
  enter_ = new EnterFilter(&dialog_, standsFor, std::move(action));
  qApp->installEventFilter(enter_);
}

void RecordScreen::bindDoubleClick(ui::Browse& list, QWidget* standsFor, std::function<void()> action) {
  list.onActivate([standsFor, action = std::move(action)](int) {
    // The button's state is checked at each double click, not when the action is bound.
    if (standsFor->isEnabled()) action();
  });
}

void RecordScreen::browseMode(const std::vector<bool>& toolOn) {
  // Browse disables every grouped widget, whatever its group.
  for (auto& [w, group] : groups_) w->setEnabled(false);
  // Tools beyond toolOn's length are off: with toolOn of size 3 and five tools, tools 3 and 4 are
  // disabled.
  for (std::size_t i = 0; i < tools_.size(); ++i) tools_[i]->setEnabled(i < toolOn.size() && toolOn[i]);
  dialog_.refresh();
}

void RecordScreen::stepMode(const std::function<bool(int group)>& groupOn, const std::vector<bool>& toolOn,
                            QWidget* focus) {
  for (auto& [w, group] : groups_) w->setEnabled(groupOn(group));
  for (std::size_t i = 0; i < tools_.size(); ++i) tools_[i]->setEnabled(i < toolOn.size() && toolOn[i]);
  dialog_.refresh();
  // The focus is set after the refresh, so it lands on a control that is already enabled.
  if (focus) focus->setFocus(Qt::OtherFocusReason);
}

void RecordScreen::refreshField(std::string_view buffer) {
  if (auto it = entries_.find(buffer); it != entries_.end()) it->second->refresh();
  if (auto it = labels_.find(buffer); it != labels_.end()) it->second->refresh();
}

ui::Entry* RecordScreen::entry(std::string_view buffer) const {
  auto it = entries_.find(buffer);
  return it == entries_.end() ? nullptr : it->second;
}

bool RecordScreen::leaveEditedField() {
  // No event loop runs here: the check is done when leave() returns.
  auto* e = dynamic_cast<ui::Entry*>(QApplication::focusWidget());
  // Returns false only when an entry is being edited and its leave check refuses.
  return !(e && e->editing() && !e->leave());
}

void RecordScreen::leave() {
  // A refusal here closes nothing and, unlike the close box, shows no alert.
  if (mayClose_ && !mayClose_()) return;
  closing_ = true;
  dialog_.end(0);
}

void RecordScreen::run(std::function<void()> onShow, QWidget* initialFocus) {
  if (onShow) dialog_.onInit(std::move(onShow));
  if (initialFocus) dialog_.initialFocus(initialFocus);
  // The previous view is restored after exec, so a screen run from inside another gives the outer
  // one back.
  RecordView* old = setRecordView(this);
  dialog_.exec();
  setRecordView(old);
  // The filter is removed as soon as the loop ends, not at destruction.
  bindEnter(nullptr, {});
}

}  // namespace wb
