#pragma once
// What every control of the layer shares: a widget, an optional bound
// named variable, an optional "when" rule that enables it, and the fluent
// setters screens chain when they place it.

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "qt_text.h"

namespace ui {

class Container;

class Control {
 public:
  virtual ~Control() = default;
  virtual QWidget* widget() = 0;
  // Reloads what the control shows from its bound variable.
  virtual void refresh() {}
  // The named variable the control shows or edits; "" when none.
  const std::string& variable() const { return var_; }
  bool hasWhen() const { return static_cast<bool>(when_); }
  // Enables the control by its "when" rule (no rule: unchanged).
  void applyWhen() {
    if (when_) widget()->setEnabled(when_());
  }
  Container* owner() const { return owner_; }

 protected:
  std::string var_;
  std::function<bool()> when_;
  Container* owner_ = nullptr;
  friend class Container;
};

template <class Self>
class ControlBase : public Control {
 public:
  QWidget* widget() override { return static_cast<Self*>(this); }

  // The rule is evaluated when the dialog shows, after a field is left and
  // after a button's action.
  Self& when(std::function<bool()> rule) {
    when_ = std::move(rule);
    return self();
  }
  // The tooltip is also the control's message-bar text unless it has one.
  Self& tooltip(const std::string& cp874) {
    widget()->setToolTip(qs(cp874));
    if (widget()->statusTip().isEmpty()) widget()->setStatusTip(qs(cp874));
    return self();
  }
  // A name for the robot and for style rules.
  Self& name(const QString& objectName) {
    widget()->setObjectName(objectName);
    return self();
  }
  Self& enable(bool on) {
    widget()->setEnabled(on);
    return self();
  }
  // Text and background colours; an invalid colour keeps the default.
  Self& colours(const QColor& text, const QColor& background = QColor()) {
    QWidget* w = widget();
    QPalette p = w->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      if (text.isValid()) {
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::ButtonText, text);
      }
      if (background.isValid()) {
        p.setColor(group, QPalette::Window, background);
        p.setColor(group, QPalette::Base, background);
        p.setColor(group, QPalette::Button, background);
      }
    }
    w->setPalette(p);
    if (background.isValid()) w->setAutoFillBackground(true);
    return self();
  }

 protected:
  Self& self() { return static_cast<Self&>(*this); }
};

}  // namespace ui
