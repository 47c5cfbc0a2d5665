#pragma once
// An entry field bound to a named variable of wb::vars(), typed through a
// picture mask (entry_rules.h). Leaving it (Tab, Enter, the arrows, a click
// on another control, a mnemonic) assigns the typed value to the variable
// and runs the "valid" rule; when the rule answers false the focus stays.
// Only an edited text is assigned, so passing through a field never
// reformats its value. Enter moves on like Tab; in a dialog's last field it
// goes to the dialog's OK (its default button, else the first button
// placed after the field).

#include <QLineEdit>
#include <functional>
#include <memory>

#include "control.h"
#include "entry_rules.h"

namespace ui {

class Entry : public QLineEdit, public ControlBase<Entry> {
 public:
  Entry(QWidget* parent, const std::string& var, const std::string& mask);
  ~Entry() override;

  // Runs when the field is left, after the variable is assigned; false
  // keeps the focus in the field. It may change the variable (the field
  // shows the variable afterwards) and speak to the operator.
  Entry& valid(std::function<bool()> rule);
  Entry& password();
  Entry& centred();
  Entry& rightAligned();
  // The text's width in bytes when the variable does not give it.
  Entry& width(int bytes);
  // A disabled field shows its normal colours instead of grey.
  Entry& keepColoursWhenDisabled();
  // While `blank` holds, a value of 0 shows as an empty field at rest (a
  // figure not yet known); the variable keeps its value and editing shows it.
  Entry& blankZeroWhile(std::function<bool()> blank);

  void refresh() override;
  const EntryRules& rules() const { return *rules_; }
  // Between entering the field and leaving it.
  bool editing() const { return editing_; }
  bool edited() const { return dirty_; }

  // Leaves the field: assigns an edited value and runs "valid". false: the
  // value could not be taken or the rule refused; the focus should stay.
  bool leave();
  // When the dialog closes: an edited value is kept if it passes the rules
  // and "valid", otherwise the variable keeps its previous value.
  void commitOnClose();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  bool focusNextPrevChild(bool next) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void rebuildRules();
  EditState state() const;
  void apply(const EditState& s);
  void typeText(const QString& text);
  void refuse();
  void showAtRest();
  void beginEditing();
  void enter();
  QWidget* okAfterLastField() const;

  std::unique_ptr<EntryRules> rules_;
  std::string mask_;
  int width_ = -1;  // -1: from the variable
  std::function<bool()> valid_;
  std::function<bool()> blankZero_;
  bool editing_ = false;
  bool dirty_ = false;
  bool inLeave_ = false;
  bool alignSet_ = false;
};

}  // namespace ui
