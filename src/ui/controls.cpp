/*
 * Implements the Container factories and the widget behaviour of each control. Each factory
 * creates the widget on the host. adopt then adds it to the root container's shared list, sets its
 * geometry, makes a pending "&" label the buddy of the next control that takes focus, and shows
 * it. Bound controls read their named variable through wb::vars() in refresh and write it back on
 * a user change (checkbox toggle, list row change, memo focus out). loading_ flags and the memo's
 * modified flag stop a refresh from writing back. After a user action, buttons, checkboxes and
 * lists re-run every "when" rule of the root, provided the root's host widget still exists.
 */
#include "controls.h"

#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>

#include "browse.h"
#include "entry.h"
#include "sound.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"

namespace ui {

// ---- Container --------------------------------------------------------------

Container::Container(QWidget* host, int scale, Container* root)
    : host_(host), scale_(scale), root_(root ? root : this) {}

Container::~Container() = default;

// The control goes into the root's list, so controls on tab pages join the dialog's list in the
// order placed, while owner_ stays the page container.
void Container::adopt(Control& c, const QRect& geometry, bool takesFocus) {
  c.owner_ = this;
  root_->controls_.push_back(&c);
  QWidget* w = c.widget();
  w->setGeometry(geometry);
  // Only controls that take focus use up the pending label. A bitmap, tab set or progress bar
  // placed in between leaves it waiting.
  if (takesFocus && pendingBuddy_) {
    pendingBuddy_->setBuddy(w);
    pendingBuddy_ = nullptr;
  }
  w->show();
}

Label& Container::label(int row, int col, const std::string& text, int w, int h) {
  auto* l = new Label(host_, text);
  QRect g;
  if (w > 0) {
    // The height defaults to 12 units: 24 px at scale 2.
    g = place(row, col, w, h > 0 ? h : 12);
  } else {
    l->adjustSize();
    // With w = 0 the width is the text's own pixel width, unscaled. A given h is still scaled.
    g = QRect(col * scale_, row * scale_, l->width(), h > 0 ? h * scale_ : l->height());
  }
  adopt(*l, g, false);
  // The pending label is per container. A later "&" label replaces one that no control took.
  if (l->text().contains(u'&')) pendingBuddy_ = l;
  return *l;
}

Entry& Container::entry(int row, int col, int w, int h, const std::string& var, const std::string& mask) {
  auto* e = new Entry(host_, var, mask);
  adopt(*e, place(row, col, w, h), true);
  return *e;
}

Memo& Container::memo(int row, int col, int w, int h, const std::string& var) {
  auto* m = new Memo(host_, var);
  adopt(*m, place(row, col, w, h), true);
  return *m;
}

Button& Container::button(int row, int col, int w, int h, const std::string& caption, std::function<void()> action) {
  auto* b = new Button(host_, caption, std::move(action));
  adopt(*b, place(row, col, w, h), true);
  return *b;
}

PictureButton& Container::pictureButton(int row, int col, int w, int h, const std::string& bitmapPath,
                                        const std::string& tip, std::function<void()> action) {
  auto* b = new PictureButton(host_, bitmapPath, std::move(action));
  adopt(*b, place(row, col, w, h), true);
  b->tooltip(tip);
  return *b;
}

Bitmap& Container::bitmap(int row, int col, int w, int h, const std::string& path) {
  auto* b = new Bitmap(host_, path, scale_);
  adopt(*b, place(row, col, w, h), false);
  return *b;
}

CheckBox& Container::checkBox(int row, int col, int w, int h, const std::string& caption, const std::string& var) {
  auto* c = new CheckBox(host_, caption, var);
  adopt(*c, place(row, col, w, h), true);
  return *c;
}

ListBox& Container::listBox(int row, int col, int w, int h, const std::vector<std::string>& items,
                            const std::string& var) {
  auto* l = new ListBox(host_, items, var);
  adopt(*l, place(row, col, w, h), true);
  return *l;
}

Tabs& Container::tabs(int row, int col, int w, int h, const std::vector<std::string>& pages) {
  auto* t = new Tabs(host_, pages, *this);
  adopt(*t, place(row, col, w, h), false);
  return *t;
}

Progress& Container::progress(int row, int col, int w, int h) {
  auto* p = new Progress(host_);
  adopt(*p, place(row, col, w, h), false);
  return *p;
}

Browse& Container::browse(int row, int col, int w, int h, BrowseSource& source, std::vector<BrowseColumn> columns) {
  auto* b = new Browse(host_, source, std::move(columns), scale_);
  adopt(*b, place(row, col, w, h), true);
  return *b;
}

void Container::refresh() {
  // controls() is the root's list, so calling this on a tab page still covers every control of the
  // dialog; applyWhens does the same.
  for (Control* c : controls()) c->refresh();
}

void Container::applyWhens() {
  for (Control* c : controls()) c->applyWhen();
}

// ---- Label ------------------------------------------------------------------

Label::Label(QWidget* parent, const std::string& text) : QLabel(qs(text), parent) {
  // Plain text, so a caption is never read as rich text.
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

Label& Label::caption(const std::string& cp874) {
  setText(qs(cp874));
  return *this;
}

Label& Label::centred() {
  setAlignment(Qt::AlignCenter);
  return *this;
}

Label& Label::rightAligned() {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return *this;
}

Label& Label::frame() {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return *this;
}

Label& Label::bind(const std::string& var) {
  var_ = var;
  refresh();
  return *this;
}

void Label::refresh() {
  if (var_.empty()) return;
  wb::Value v = wb::vars().get(var_);
  // Text values lose their trailing blanks; other values use their display form.
  setText(qs(v.isText() ? wb::trimRight(v.text()) : v.toDisplay()));
}

// ---- Button -----------------------------------------------------------------

Button::Button(QWidget* parent, const std::string& caption, std::function<void()> action)
    : QPushButton(qs(caption), parent), action_(std::move(action)) {
  // With autoDefault off, a focused button does not become the Enter default; only makeDefault
  // sets one.
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, [this] { trigger(); });
}

Button& Button::makeDefault() {
  setDefault(true);
  return *this;
}

namespace {

bool pressedByEnter(QPushButton& b, QKeyEvent* e) {
  // Return or Enter with no modifier other than keypad counts; Shift+Return falls through. The key
  // is accepted even on a disabled button, so it goes no further. click() emits clicked, which
  // runs the action.
  if ((e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) || e->modifiers() & ~Qt::KeypadModifier) return false;
  e->accept();
  if (b.isEnabled()) b.click();
  return true;
}

}  // namespace

void Button::keyPressEvent(QKeyEvent* e) {
  if (!pressedByEnter(*this, e)) QPushButton::keyPressEvent(e);
}

void PictureButton::keyPressEvent(QKeyEvent* e) {
  if (!pressedByEnter(*this, e)) QPushButton::keyPressEvent(e);
}

void Button::trigger() {
  // The root host is taken into a QPointer before the action, because the action may close and
  // delete the dialog. In that case applyWhens is skipped.
  QPointer<QWidget> root = owner_ ? owner_->root().host() : nullptr;
  if (action_) action_();
  if (root && owner_) owner_->root().applyWhens();
}

// ---- PictureButton ----------------------------------------------------------

PictureButton::PictureButton(QWidget* parent, const std::string& bitmapPath, std::function<void()> action)
    : QPushButton(parent), action_(std::move(action)) {
  setAutoDefault(false);
  setCursor(Qt::PointingHandCursor);
  setBitmap(bitmapPath);
  connect(this, &QPushButton::clicked, this, [this] {
    QPointer<QWidget> root = owner_ ? owner_->root().host() : nullptr;
    if (action_) action_();
    if (root && owner_) owner_->root().applyWhens();
  });
}

PictureButton& PictureButton::onRightClick(std::function<void()> action) {
  right_ = std::move(action);
  return *this;
}

void PictureButton::setBitmap(const std::string& path) {
  QImage img(QString::fromStdString(path));
  pixmap_ = img.isNull() ? QPixmap() : QPixmap::fromImage(img);
  setIcon(pixmap_.isNull() ? QIcon() : QIcon(pixmap_));
  // The icon is the button size less 6 px each way: a 40x40 button gets a 34x34 icon. resizeEvent
  // repeats this, since adopt sets the real size after construction.
  setIconSize(size() - QSize(6, 6));
}

void PictureButton::resizeEvent(QResizeEvent* e) {
  QPushButton::resizeEvent(e);
  setIconSize(size() - QSize(6, 6));
}

void PictureButton::mousePressEvent(QMouseEvent* e) {
  // A right press is taken only when there is a right-click action and the button is enabled. The
  // action runs only if the release is also inside the button.
  if (e->button() == Qt::RightButton && right_ && isEnabled()) {
    rightDown_ = true;
    e->accept();
    return;
  }
  QPushButton::mousePressEvent(e);
}

void PictureButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton && rightDown_) {
    rightDown_ = false;
    e->accept();
    if (rect().contains(e->position().toPoint()) && right_) {
      QPointer<QWidget> root = owner_ ? owner_->root().host() : nullptr;
      right_();
      if (root && owner_) owner_->root().applyWhens();
    }
    return;
  }
  QPushButton::mouseReleaseEvent(e);
}

// ---- Bitmap -----------------------------------------------------------------

Bitmap::Bitmap(QWidget* parent, const std::string& path, int scale) : QWidget(parent), scale_(scale < 1 ? 1 : scale) {
  load(path);
}

void Bitmap::load(const std::string& path) {
  image_ = path.empty() ? QImage() : QImage(QString::fromStdString(path));
  update();
}

Bitmap& Bitmap::onClick(std::function<void(int, int)> fn) {
  click_ = std::move(fn);
  setCursor(Qt::PointingHandCursor);
  return *this;
}

Bitmap& Bitmap::onPaint(std::function<void(QPainter&)> fn) {
  paint_ = std::move(fn);
  update();
  return *this;
}

Bitmap& Bitmap::border(bool on) {
  border_ = on;
  update();
  return *this;
}

void Bitmap::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The image is stretched over the whole widget. The paint callback then draws in stated units
  // under scale_, and the border is drawn on top in pixels.
  if (!image_.isNull()) p.drawImage(rect(), image_);
  if (paint_) {
    p.save();
    p.scale(scale_, scale_);
    paint_(p);
    p.restore();
  }
  if (border_) {
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void Bitmap::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !click_) return;
  QPointF pt = e->position();
  if (!rect().contains(pt.toPoint())) return;
  // Pixels become units: at scale 2, the point (15, 9) gives row 4, column 7.
  int row = static_cast<int>(std::floor(pt.y() / scale_));
  int col = static_cast<int>(std::floor(pt.x() / scale_));
  click_(row, col);
}

// ---- CheckBox ---------------------------------------------------------------

CheckBox::CheckBox(QWidget* parent, const std::string& caption, const std::string& var)
    : QCheckBox(qs(caption), parent) {
  var_ = var;
  refresh();
  connect(this, &QCheckBox::toggled, this, [this](bool on) {
    // refresh sets loading_, so a programmatic setChecked neither writes the variable nor fires
    // onChange or the "when" rules.
    if (loading_) return;
    if (!var_.empty()) wb::vars().set(var_, wb::Value(on));
    QPointer<QWidget> root = owner_ ? owner_->root().host() : nullptr;
    if (change_) change_(on);
    if (root && owner_) owner_->root().applyWhens();
  });
}

CheckBox& CheckBox::onChange(std::function<void(bool)> fn) {
  change_ = std::move(fn);
  return *this;
}

void CheckBox::refresh() {
  if (var_.empty()) return;
  wb::Value v = wb::vars().get(var_);
  loading_ = true;
  // Any value other than logical true shows unchecked.
  setChecked(v.isLogical() && v.logical());
  loading_ = false;
}

// ---- ListBox ----------------------------------------------------------------

ListBox::ListBox(QWidget* parent, const std::vector<std::string>& items, const std::string& var) : QListWidget(parent) {
  var_ = var;
  setItems(items);
  connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
    // A row of -1 (list cleared or no match) writes nothing.
    if (loading_ || row < 0) return;
    if (!var_.empty()) {
      // The variable's current type decides what is stored. A number variable gets the 1-based row
      // (row 2 stores 3). Otherwise it gets the item's Windows-874 text, and nothing is stored if
      // the text cannot be encoded.
      if (wb::vars().get(var_).isNumber()) {
        wb::vars().set(var_, wb::Value(row + 1));
      } else if (auto t = cp874(item(row)->text())) {
        wb::vars().set(var_, wb::Value(*t));
      }
    }
    QPointer<QWidget> root = owner_ ? owner_->root().host() : nullptr;
    if (change_) change_(row);
    if (root && owner_) owner_->root().applyWhens();
  });
  connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* it) {
    if (activate_) activate_(row(it));
  });
}

void ListBox::setItems(const std::vector<std::string>& items) {
  // Rows changing during clear and add write nothing. refresh then selects from the variable.
  loading_ = true;
  clear();
  for (const auto& s : items) addItem(qs(s));
  loading_ = false;
  refresh();
}

ListBox& ListBox::onChange(std::function<void(int)> fn) {
  change_ = std::move(fn);
  return *this;
}

ListBox& ListBox::onActivate(std::function<void(int)> fn) {
  activate_ = std::move(fn);
  return *this;
}

void ListBox::refresh() {
  if (var_.empty()) return;
  wb::Value v = wb::vars().get(var_);
  int row = -1;
  if (v.isNumber()) {
    row = static_cast<int>(v.number()) - 1;
  } else if (v.isText()) {
    const QString want = qs(wb::trimRight(v.text()));
    for (int i = 0; i < count(); ++i)
      if (item(i)->text().trimmed() == want.trimmed()) row = i;
  }
  loading_ = true;
  setCurrentRow(row);
  loading_ = false;
}

// ---- Memo -------------------------------------------------------------------

namespace {
QString fromStored(const std::string& cp) {
  QString s = qs(cp);
  // Stored memos use CRLF and the editor uses LF; content() converts back, so "A\r\nB" edits as
  // "A\nB".
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return s;
}
bool acceptableText(const QString& s) {
  for (QChar c : s)
    if (c != u'\n' && c != u'\t' && (c.unicode() < 0x20 || !encodable(QString(c)))) return false;
  return true;
}
}  // namespace

Memo::Memo(QWidget* parent, const std::string& var) : QPlainTextEdit(parent) {
  var_ = var;
  // Tab moves focus instead of inserting a tab character.
  setTabChangesFocus(true);
  refresh();
}

Memo& Memo::readOnly(bool on) {
  setReadOnly(on);
  return *this;
}

Memo& Memo::setContent(const std::string& cp874Text) {
  setPlainText(fromStored(cp874Text));
  // Clearing the modified flag keeps a loaded value from counting as a user edit in focusOutEvent.
  document()->setModified(false);
  return *this;
}

std::string Memo::content() const {
  QString s = toPlainText();
  s.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  // Text that cannot be encoded yields an empty string.
  return cp874(s).value_or(std::string());
}

void Memo::refresh() {
  if (var_.empty()) return;
  wb::Value v = wb::vars().get(var_);
  setContent(v.isText() ? v.text() : std::string());
}

void Memo::keyPressEvent(QKeyEvent* e) {
  const QString t = e->text();
  // Only keys that produce printable text are checked, so Backspace and the arrow keys pass.
  if (!isReadOnly() && !t.isEmpty() && t[0].unicode() >= 0x20 && !acceptableText(t)) {
    sound().beep();
    e->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(e);
}

void Memo::inputMethodEvent(QInputMethodEvent* e) {
  if (!acceptableText(e->commitString())) {
    sound().beep();
    e->accept();
    return;
  }
  QPlainTextEdit::inputMethodEvent(e);
}

void Memo::insertFromMimeData(const QMimeData* source) {
  // CRs are stripped before the check, so pasted CRLF text is not rejected for them.
  if (source->hasText() && !acceptableText(source->text().replace(u'\r', QString()))) {
    sound().beep();
    return;
  }
  QPlainTextEdit::insertFromMimeData(source);
}

void Memo::focusOutEvent(QFocusEvent* e) {
  QPlainTextEdit::focusOutEvent(e);
  // The variable is written only after a user edit, and the flag is then cleared so the next focus
  // out does not write again.
  if (!var_.empty() && document()->isModified()) {
    wb::vars().set(var_, wb::Value(content()));
    document()->setModified(false);
  }
}

// ---- Tabs -------------------------------------------------------------------

Tabs::Tabs(QWidget* parent, const std::vector<std::string>& pages, Container& owner) : QTabWidget(parent) {
  for (const auto& title : pages) {
    auto* page = new QWidget;
    addTab(page, qs(title));
    // Each page is a Container on a bare QWidget with the dialog's scale and root, so its controls
    // use page-relative positions but join the dialog's list.
    pages_.push_back(std::make_unique<Container>(page, owner.scale(), &owner.root()));
  }
}

Tabs::~Tabs() = default;

// A bad index throws std::out_of_range.
Container& Tabs::page(int index) { return *pages_.at(static_cast<std::size_t>(index)); }

Tabs& Tabs::background(const QColor& colour) {
  for (int i = 0; i < count(); ++i) {
    QWidget* p = QTabWidget::widget(i);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, colour);
    // Without auto-fill the page would not paint its Window colour.
    p->setPalette(pal);
    p->setAutoFillBackground(true);
  }
  return *this;
}

// ---- Progress ---------------------------------------------------------------

Progress::Progress(QWidget* parent) : QProgressBar(parent) { setTextVisible(false); }

}  // namespace ui
