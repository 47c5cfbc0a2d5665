#pragma once
// Places controls the way the screens state them: (row, column) and
// width x height on a grid, drawn at `scale` pixels per unit (2 in dialogs,
// so the controls fill a dialog whose size is given in pixels). A dialog is
// the root container; tab pages are containers inside it, with positions
// relative to the page. Texts are Windows-874 bytes; paths are file-system
// paths.

#include <QRect>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace ui {

class Control;
class Label;
class Entry;
class Memo;
class Button;
class PictureButton;
class Bitmap;
class CheckBox;
class ListBox;
class Tabs;
class Progress;
class Browse;
class BrowseSource;
struct BrowseColumn;

class Container {
 public:
  // `root` is the container whose control list this one shares (the dialog);
  // nullptr makes this container a root.
  Container(QWidget* host, int scale, Container* root = nullptr);
  virtual ~Container();
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  QWidget* host() const { return host_; }
  int scale() const { return scale_; }
  QRect place(int row, int col, int w, int h) const {
    return QRect(col * scale_, row * scale_, w * scale_, h * scale_);
  }

  // w = 0: the label takes its text's size. A caption with "&" gives the
  // next control placed in this container the mnemonic.
  Label& label(int row, int col, const std::string& text, int w = 0, int h = 0);
  Entry& entry(int row, int col, int w, int h, const std::string& var, const std::string& mask = {});
  Memo& memo(int row, int col, int w, int h, const std::string& var = {});
  Button& button(int row, int col, int w, int h, const std::string& caption, std::function<void()> action);
  PictureButton& pictureButton(int row, int col, int w, int h, const std::string& bitmapPath,
                               const std::string& tooltip, std::function<void()> action);
  Bitmap& bitmap(int row, int col, int w, int h, const std::string& path);
  CheckBox& checkBox(int row, int col, int w, int h, const std::string& caption, const std::string& var = {});
  ListBox& listBox(int row, int col, int w, int h, const std::vector<std::string>& items, const std::string& var = {});
  Tabs& tabs(int row, int col, int w, int h, const std::vector<std::string>& pages);
  Progress& progress(int row, int col, int w, int h);
  Browse& browse(int row, int col, int w, int h, BrowseSource& source, std::vector<BrowseColumn> columns);

  // Every bound control reloads from its variable.
  void refresh();
  // Every "when" rule is evaluated.
  void applyWhens();
  // All controls of the root, in the order placed.
  const std::vector<Control*>& controls() const { return root_->controls_; }
  Container& root() const { return *root_; }

 protected:
  void adopt(Control& c, const QRect& geometry, bool takesFocus);

 private:
  QWidget* host_;
  int scale_;
  Container* root_;
  std::vector<Control*> controls_;
  Label* pendingBuddy_ = nullptr;
};

}  // namespace ui
