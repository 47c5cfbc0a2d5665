/*
 * Shows modal message boxes for the info, alert, stop and question prompts, all through one show
 * function. Each box uses the screen font and plain text, with Windows line breaks converted. The
 * caller's buttons appear in the given order, with a default index and an escape index. The result
 * is the index of the clicked button. A listener, when set, receives a record of each box before
 * it opens, and BoxPrompter forwards its calls to these functions.
 */
#include "messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

#include "fonts.h"
#include "qt_text.h"
#include "sound.h"
#include "storage/core/text.h"

namespace ui {

namespace {

// Empty until setBoxListener is called; show then reports each box to it.
BoxListener gListener;

// The title bar's own buttons and margins beside the title.
constexpr int kTitleBarExtra = 120;

QMessageBox::Icon iconOf(wb::MessageKind k) {
  switch (k) {
    case wb::MessageKind::Info: return QMessageBox::Information;
    case wb::MessageKind::Alert: return QMessageBox::Warning;
    case wb::MessageKind::Stop: return QMessageBox::Critical;
    default: return QMessageBox::Question;
  }
}

// Windows texts break lines with CR LF.
QString boxText(const std::string& text) {
  QString s = qs(text);
  // CR LF is replaced first, then any lone CR, so a CR LF pair never becomes two line breaks.
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(u'\r', u'\n');
  return s;
}

int show(wb::MessageKind kind, const std::string& text, const std::string& title,
         const std::vector<std::string>& buttons, int defaultButton, int escapeButton) {
  if (gListener) gListener(BoxRecord{kind, title, text});
  // Parented to the active modal dialog when there is one, otherwise to the active window.
  QMessageBox box(defaultParent());
  box.setIcon(iconOf(kind));
  box.setWindowTitle(qs(title));
  box.setText(boxText(text));
  box.setFont(screenFont());
  box.setTextFormat(Qt::PlainText);
  // Wide enough for its title: a title cut short by the window frame may
  // end in the middle of a Thai letter cluster.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    // The title is measured with the application font, not the box's screen font.
    const int titleWidth = QFontMetrics(QApplication::font()).horizontalAdvance(box.windowTitle().trimmed());
    // A zero-height spacer spanning every column in a new bottom row sets the box's minimum width.
    grid->addItem(new QSpacerItem(titleWidth + kTitleBarExtra, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  std::vector<QAbstractButton*> made;
  for (const auto& caption : buttons) {
    // Every button gets the same role; the result comes from each button's place in made, not from
    // its role.
    auto* b = box.addButton(qs(caption), QMessageBox::ActionRole);
    made.push_back(b);
  }
  // An index out of range leaves that choice to Qt.
  if (defaultButton >= 0 && defaultButton < static_cast<int>(made.size())) {
    box.setDefaultButton(static_cast<QPushButton*>(made[static_cast<std::size_t>(defaultButton)]));
    made[static_cast<std::size_t>(defaultButton)]->setFocus();
  }
  if (escapeButton >= 0 && escapeButton < static_cast<int>(made.size()))
    box.setEscapeButton(made[static_cast<std::size_t>(escapeButton)]);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (std::size_t i = 0; i < made.size(); ++i)
    if (made[i] == clicked) return static_cast<int>(i);
  // When none of the made buttons was clicked, the result is escapeButton as given, even if it is
  // out of range.
  return escapeButton;
}

}  // namespace

const std::string& captionOk() {
  // Each caption is built once, on first use.
  static const std::string s = wb::th("ตกลง");
  return s;
}
const std::string& captionYes() {
  static const std::string s = wb::th("ใช่");
  return s;
}
const std::string& captionNo() {
  static const std::string s = wb::th("ไม่ใช่");
  return s;
}
const std::string& captionCancel() {
  static const std::string s = wb::th("ยกเลิก");
  return s;
}

QWidget* defaultParent() {
  // The active modal widget first, else the active window; the result may be null when no window
  // is active.
  if (QWidget* m = QApplication::activeModalWidget()) return m;
  return QApplication::activeWindow();
}

void info(const std::string& text, const std::string& title) {
  show(wb::MessageKind::Info, text, title, {captionOk()}, 0, 0);
}
void alert(const std::string& text, const std::string& title) {
  show(wb::MessageKind::Alert, text, title, {captionOk()}, 0, 0);
}
void stop(const std::string& text, const std::string& title) {
  show(wb::MessageKind::Stop, text, title, {captionOk()}, 0, 0);
}
bool yesNo(const std::string& text, const std::string& title) {
  // Yes is the default and No the escape; the result is true only when Yes is clicked.
  return show(wb::MessageKind::YesNo, text, title, {captionYes(), captionNo()}, 0, 1) == 0;
}
bool noYes(const std::string& text, const std::string& title) {
  // The same buttons, but No is both the default and the escape.
  return show(wb::MessageKind::NoYes, text, title, {captionYes(), captionNo()}, 1, 1) == 0;
}

int ask(wb::MessageKind icon, const std::string& text, const std::string& title,
        const std::vector<std::string>& buttons, int defaultButton, int escapeButton) {
  return show(icon, text, title, buttons, defaultButton, escapeButton);
}

BoxListener setBoxListener(BoxListener listener) {
  // The previous listener is returned so a caller can restore it; passing an empty listener turns
  // reporting off.
  BoxListener old = std::move(gListener);
  gListener = std::move(listener);
  return old;
}

void BoxPrompter::info(const std::string& t, const std::string& title) { ui::info(t, title); }
void BoxPrompter::alert(const std::string& t, const std::string& title) { ui::alert(t, title); }
void BoxPrompter::stop(const std::string& t, const std::string& title) { ui::stop(t, title); }
bool BoxPrompter::yesNo(const std::string& t, const std::string& title) { return ui::yesNo(t, title); }
bool BoxPrompter::noYes(const std::string& t, const std::string& title) { return ui::noYes(t, title); }
void BoxPrompter::beep() { sound().beep(); }

}  // namespace ui
