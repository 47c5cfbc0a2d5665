/*
 * Builds the main window and keeps it as the one global main window while it exists. The
 * constructor assembles the menu bar, a toolbar from toolbarButtons, a central picture whose
 * clicks are mapped to commands through pictureAreas, and a message bar whose clock and date
 * refresh every second. Toolbar buttons and picture areas both end in runCommand with a command
 * name. Closing goes through closeEvent: it asks FINISH and, when the close is accepted, stops the
 * timer and quits the nested event loop that runUntilClosed is blocked in.
 */
#include "main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTime>
#include <QTimer>
#include <QToolBar>

#include "commands.h"
#include "exit_dialog.h"
#include "main_menu.h"
#include "resources.h"
#include "shell/core/paths.h"
#include "shell/core/settings.h"
#include "shell/core/sound.h"
#include "storage/core/text.h"
#include "ui/blocked_close.h"
#include "ui/controls.h"
#include "ui/fonts.h"
#include "ui/messages.h"
#include "ui/qt_text.h"

namespace wb {

namespace {

// Set by the constructor and cleared only by the destructor of that same window, so mainWindow and
// closeMainWindow see nullptr before construction and after destruction.
MainWindow* gMain = nullptr;

// The picture's size in pixels; buildPicture uses it to centre the picture across the screen and
// to place it a third of the way down.
constexpr int kPictureWidth = 600;
constexpr int kPictureHeight = 400;
// Each toolbar button is a square with this side; its icon is 4 pixels smaller, which leaves a
// 2-pixel margin around the bitmap.
constexpr int kButtonSize = 34;

// The message bar's resting line.
constexpr const char* kRestingText = "ระบบงานชั่งรถบรรทุกสำหรับสถานีรับซื้อผลผลิตการเกษตร  สอบถามการใช้งานได้ที่ผู้ดูแลระบบ";

}  // namespace

// Built once, on the first call. The table order is the order of the buttons on the bar. A
// newGroup row puts a separator before its button, unless that button is the first.
const std::vector<ToolbarButton>& toolbarButtons() {
  static const std::vector<ToolbarButton> buttons = {
      {"Report2.bmp", "รายงาน", "ส่วนจัดทำรายงาน", true, "REPORT"},
      {"Prjadd.bmp", "บำรุงรักษา", "ส่วนซ่อมบำรุงรักษาแฟ้มข้อมูล", true, "FGINDEX"},
      {"Timer.bmp", "ตั้งวันและเวลา", "ส่วนกำหนดวันที่และเวลาของระบบ", false, "DTSET"},
      {"Folder.bmp", "ตั้งค่าตัวแปร", "ส่วนกำหนดค่าตัวแปรของระบบ", false, "VARSET"},
      {"Calc.bmp", "เครื่องคิดเลข", "เรียกใช้เครื่องคิดเลข", true, "CALCULATOR"},
      {"report.bmp", "ตั้งค่าเครื่องพิมพ์", "กำหนดและตั้งค่าเครื่องพิมพ์", false, "PRINTSETUP"},
      {"newfile.bmp", "Notepad", "เรียกใช้ Text Editor", false, "EDITOR"},
      {"door.bmp", "ออกจากโปรแกรม", "เสร็จการทำงานและออกจากโปรแกรม", true, "EXIT"},
  };
  return buttons;
}

const std::vector<PictureArea>& pictureAreas() {
  // Each entry is colFrom, colTo, rowFrom, rowTo and the command, in picture coordinates. For
  // example, the first entry covers columns 36 to 216 and rows 80 to 130.
  static const std::vector<PictureArea> areas = {
      {36, 216, 80, 130, "TRPROC1"},  {36, 216, 144, 194, "TRPROC3"}, {36, 216, 208, 258, "MNPROC1"},
      {36, 216, 272, 322, "MNPROC2"}, {36, 216, 336, 386, "SKPROC1"}, {488, 587, 332, 395, "REPORT"},
  };
  return areas;
}

// Scans the areas in table order and returns the first one that holds the point, so where areas
// overlap, the earlier row wins. Example: row 100, col 50 lies in the first area and gives
// "TRPROC1"; row 140, col 50 falls between the first two areas and gives "".
std::string pictureCommand(int row, int col) {
  for (const PictureArea& a : pictureAreas())
    if (col >= a.colFrom && col <= a.colTo && row >= a.rowFrom && row <= a.rowTo) return a.command;
  return {};
}

// A point outside every area does nothing. The bitmap argument is not read.
void MAPSEL(ui::Bitmap&, int row, int col) {
  const std::string command = pictureCommand(row, col);
  if (!command.empty()) runCommand(command);
}

void SAYTEXT(QPainter& p) {
  // save and restore leave the caller's font, pen and background mode as they were for whatever it
  // draws afterwards.
  p.save();
  p.setFont(ui::screenFont());
  p.setPen(QColor(255, 255, 0));
  p.setBackgroundMode(Qt::TransparentMode);
  // The text box starts at x 440, y 15 and is 160 pixels wide. Its height is one line of the
  // screen font plus 2 pixels.
  p.drawText(QRect(440, 15, 160, p.fontMetrics().height() + 2), Qt::AlignLeft | Qt::AlignTop,
             QStringLiteral("UPDATE 11/04/2008"));
  p.restore();
}

// The prefix goes through th, and the CHLINE setting is appended as it is stored.
std::string mainWindowTitle() { return th("  โปรแกรมชั่งรถบรรทุก สำหรับ ") + settingText("CHLINE"); }

MainWindow* mainWindow() { return gMain; }

void closeMainWindow() {
  if (gMain) gMain->close();
}

// gMain is set first, so code that runs during construction can already reach the window through
// mainWindow(). The blocked-close watcher is installed last, after every part exists.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  gMain = this;
  setWindowTitle(ui::qs(mainWindowTitle()));
  setWindowIcon(applicationIcon());
  setFont(ui::screenFont());
  setMenuBar(BUILDMENU(this));
  buildToolbar();
  buildPicture();
  buildMessageBar();
  ui::watchBlockedClose(this, [] { ui::alert(th(kMsgCloseScreenFirst), th(kTitleCloseScreenFirst)); });
}

MainWindow::~MainWindow() {
  if (gMain == this) gMain = nullptr;
}

void MainWindow::buildToolbar() {
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("toolbar"));
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setIconSize(QSize(kButtonSize - 4, kButtonSize - 4));
  bar->setContextMenuPolicy(Qt::PreventContextMenu);
  bool first = true;
  for (const ToolbarButton& b : toolbarButtons()) {
    if (b.newGroup && !first) bar->addSeparator();
    first = false;
    const std::string command = b.command;
    // The command is copied into the lambda, so each button keeps its own name after the loop
    // moves on.
    auto* button = new ui::PictureButton(bar, libraryFile(b.bitmap), [command] { runCommand(command); });
    button->tooltip(th(b.tooltip));
    // The status tip is the text the message bar shows while the mouse is over the button.
    button->setStatusTip(QString::fromUtf8(b.message));
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setFocusPolicy(Qt::NoFocus);
    // The command doubles as the object name, so a button can be looked up by its command.
    button->setObjectName(QString::fromLatin1(b.command));
    bar->addWidget(button);
  }
  addToolBar(Qt::TopToolBarArea, bar);
}

void MainWindow::buildPicture() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("background"));
  central->setAutoFillBackground(true);
  QPalette pal = central->palette();
  pal.setBrush(QPalette::Window, backgroundBrush());
  central->setPalette(pal);
  setCentralWidget(central);

  // Placed by the screen's size, as the station's picture always was.
  QSize screen(1024, 768);
  // With no primary screen, the 1024 x 768 default set just above is kept.
  if (QScreen* s = QGuiApplication::primaryScreen()) screen = s->geometry().size();
  // Example: on a 1024 x 768 screen the picture goes to row (768-400)/3 = 122 and column
  // (1024-600)/2 = 212. std::max keeps it at 0 on a screen smaller than the picture.
  const int row = std::max(0, (screen.height() - kPictureHeight) / 3);
  const int col = std::max(0, (screen.width() - kPictureWidth) / 2);
  picture_ = new ui::Bitmap(central, libraryFile("MAIN.BMP"), 1);
  picture_->setObjectName(QStringLiteral("picture"));
  picture_->setGeometry(col, row, kPictureWidth, kPictureHeight);
  ui::Bitmap* pic = picture_;
  // The handler captures the bitmap pointer, so MAPSEL receives the picture that was clicked.
  picture_->onClick([pic](int r, int c) { MAPSEL(*pic, r, c); });
  picture_->onPaint([](QPainter& p) { SAYTEXT(p); });
}

void MainWindow::buildMessageBar() {
  QStatusBar* bar = statusBar();
  bar->setSizeGripEnabled(false);
  resting_ = new QLabel(QString::fromUtf8(kRestingText), bar);
  resting_->setAlignment(Qt::AlignCenter);
  // Stretch factor 1 lets the resting text fill the bar. The clock and date are added as permanent
  // widgets, so a temporary message does not cover them.
  bar->addWidget(resting_, 1);
  clock_ = new QLabel(bar);
  clock_->setObjectName(QStringLiteral("clock"));
  clock_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  date_ = new QLabel(bar);
  date_->setObjectName(QStringLiteral("date"));
  date_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  bar->addPermanentWidget(clock_);
  bar->addPermanentWidget(date_);
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, [this] { tick(); });
  timer_->start(1000);
  // Called once right away, so the clock and date are filled in before the first timeout one
  // second later.
  tick();
  // Filtering events for the whole application lets status tips from other top-level windows reach
  // this bar.
  qApp->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    auto* w = qobject_cast<QWidget*>(watched);
    // Within this window the tip reaches the bar by itself.
    if (w && w->isWindow() && w != this) statusBar()->showMessage(static_cast<QStatusTipEvent*>(e)->tip());
  }
  // Always false, so every event still reaches its target; the filter only watches.
  return false;
}

void MainWindow::tick() {
  // The clock uses 24-hour time and the date uses day/month/four-digit year.
  clock_->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
  date_->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

void MainWindow::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // showEvent runs on every show; shown_ makes the start-up sound play only the first time.
  if (shown_) return;
  shown_ = true;
  TSOUND(2);
}

void MainWindow::closeEvent(QCloseEvent* e) {
  // When FINISH refuses, the event is ignored and the window stays open. Otherwise the clock timer
  // stops and the loop of runUntilClosed quits, so that call returns.
  if (!FINISH()) {
    e->ignore();
    return;
  }
  e->accept();
  timer_->stop();
  if (loop_) loop_->quit();
}

void MainWindow::runUntilClosed() {
  // Where the platform cannot maximise (offscreen), the window still
  // covers the screen.
  if (QScreen* s = QGuiApplication::primaryScreen()) setGeometry(s->availableGeometry());
  showMaximized();
  // A local event loop blocks this call until closeEvent quits it. loop_ points at the loop only
  // while it runs, so closeEvent never quits a loop that no longer exists.
  QEventLoop loop;
  loop_ = &loop;
  loop.exec();
  loop_ = nullptr;
  // Once the loop ends, the closed window is hidden before the call returns.
  hide();
}

}  // namespace wb
