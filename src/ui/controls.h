#pragma once
// The controls a screen places through Container. Each is its Qt widget
// with the layer's extras; Entry (entry.h) and Browse (browse.h) live in
// their own files.

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <memory>
#include <vector>

#include "container.h"
#include "control.h"

class QPainter;

namespace ui {

class Label : public QLabel, public ControlBase<Label> {
 public:
  Label(QWidget* parent, const std::string& text);
  Label& caption(const std::string& cp874);
  Label& centred();
  Label& rightAligned();
  // A sunken frame (separators are bordered 2-unit strips).
  Label& frame();
  // Shows the text of a named variable; refresh() reloads it.
  Label& bind(const std::string& var);
  void refresh() override;
};

class Button : public QPushButton, public ControlBase<Button> {
 public:
  Button(QWidget* parent, const std::string& caption, std::function<void()> action);
  // The button Enter presses when no control takes Enter itself.
  Button& makeDefault();
  void setAction(std::function<void()> action) { action_ = std::move(action); }
  void trigger();

 protected:
  // Enter on the focused button presses it, as Space does.
  void keyPressEvent(QKeyEvent* e) override;

 private:
  std::function<void()> action_;
};

// A button showing a bitmap, with a tooltip and the hand cursor. A missing
// bitmap shows an empty button.
class PictureButton : public QPushButton, public ControlBase<PictureButton> {
 public:
  PictureButton(QWidget* parent, const std::string& bitmapPath, std::function<void()> action);
  PictureButton& onRightClick(std::function<void()> action);
  void setBitmap(const std::string& path);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  std::function<void()> action_;
  std::function<void()> right_;
  QPixmap pixmap_;
  bool rightDown_ = false;
};

// A picture drawn to the control's rectangle, with a click handler told the
// point in the container's stated units and a paint handler drawing over
// it in the same units. A missing file shows nothing.
class Bitmap : public QWidget, public ControlBase<Bitmap> {
 public:
  Bitmap(QWidget* parent, const std::string& path, int scale);
  // (row, col): the click point in stated units from the control's corner.
  Bitmap& onClick(std::function<void(int row, int col)> fn);
  Bitmap& onPaint(std::function<void(QPainter&)> fn);
  Bitmap& border(bool on = true);
  void load(const std::string& path);
  bool hasPicture() const { return !image_.isNull(); }
  int scale() const { return scale_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QImage image_;
  int scale_;
  bool border_ = false;
  std::function<void(int, int)> click_;
  std::function<void(QPainter&)> paint_;
};

// Bound to a logical variable, assigned at each change.
class CheckBox : public QCheckBox, public ControlBase<CheckBox> {
 public:
  CheckBox(QWidget* parent, const std::string& caption, const std::string& var);
  CheckBox& onChange(std::function<void(bool)> fn);
  void refresh() override;

 private:
  std::function<void(bool)> change_;
  bool loading_ = false;
};

// Items are Windows-874 texts. A bound text variable holds the chosen
// item's text; a bound number holds its position counted from 1.
class ListBox : public QListWidget, public ControlBase<ListBox> {
 public:
  ListBox(QWidget* parent, const std::vector<std::string>& items, const std::string& var);
  ListBox& onChange(std::function<void(int index)> fn);
  ListBox& onActivate(std::function<void(int index)> fn);
  void setItems(const std::vector<std::string>& items);
  void refresh() override;

 private:
  std::function<void(int)> change_;
  std::function<void(int)> activate_;
  bool loading_ = false;
};

// Multi-line text. Bound to a text variable (assigned when the focus leaves)
// or showing a text given with setContent(). Lines are CR LF in the
// variable. Characters outside the code page are refused with a beep.
class Memo : public QPlainTextEdit, public ControlBase<Memo> {
 public:
  Memo(QWidget* parent, const std::string& var);
  Memo& readOnly(bool on = true);
  Memo& setContent(const std::string& cp874);
  std::string content() const;
  void refresh() override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void insertFromMimeData(const QMimeData* source) override;
  void focusOutEvent(QFocusEvent* e) override;
};

class Tabs : public QTabWidget, public ControlBase<Tabs> {
 public:
  Tabs(QWidget* parent, const std::vector<std::string>& pages, Container& owner);
  ~Tabs() override;
  Container& page(int index);
  Tabs& background(const QColor& colour);

 private:
  std::vector<std::unique_ptr<Container>> pages_;
};

class Progress : public QProgressBar, public ControlBase<Progress> {
 public:
  explicit Progress(QWidget* parent);
};

}  // namespace ui
