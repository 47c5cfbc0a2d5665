#pragma once
// The main window (OWND): title, the menu bar of BUILDMENU, the toolbar,
// the main picture with SAYTEXT and MAPSEL, and the message bar with the
// resting text, the clock and the date. Closing it, by any way, asks
// FINISH first; its close box while a screen is open says to close the
// screen first.

#include <QMainWindow>
#include <string>
#include <vector>

class QEventLoop;
class QLabel;
class QPainter;
class QTimer;

namespace ui {
class Bitmap;
}

namespace wb {

// The close box pressed while a screen is open over the window (UTF-8).
inline constexpr const char* kMsgCloseScreenFirst = "กรุณาปิดหน้าจอที่เปิดอยู่ก่อนออกจากโปรแกรม";
inline constexpr const char* kTitleCloseScreenFirst = "  ส่วนแจ้งข่าวสาร";

// One toolbar button.
struct ToolbarButton {
  const char* bitmap;   // file in CDRV1 "library"
  const char* tooltip;  // UTF-8
  const char* message;  // UTF-8, the message-bar text
  bool newGroup;
  const char* command;  // commands.h
};
const std::vector<ToolbarButton>& toolbarButtons();

// One clickable area of the main picture: columns and rows inside the
// picture, bounds inclusive.
struct PictureArea {
  int colFrom, colTo, rowFrom, rowTo;
  const char* command;
};
const std::vector<PictureArea>& pictureAreas();

// The command of the first area holding (row, col); "" outside them all.
std::string pictureCommand(int row, int col);

// The picture's click handler: runs the command of the point, if any.
void MAPSEL(ui::Bitmap& picture, int row, int col);
// The picture's paint handler: "UPDATE 11/04/2008" in yellow at x 440, y 15.
void SAYTEXT(QPainter& p);

class MainWindow : public QMainWindow {
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // Shows the window maximised and runs an event loop until it closes.
  void runUntilClosed();
  ui::Bitmap* picture() const { return picture_; }
  QLabel* restingText() const { return resting_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  // The message bar also tells what the control under the mouse does on
  // the screens and dialogs opened over the window.
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void buildToolbar();
  void buildPicture();
  void buildMessageBar();
  void tick();

  ui::Bitmap* picture_ = nullptr;
  QLabel* resting_ = nullptr;
  QLabel* clock_ = nullptr;
  QLabel* date_ = nullptr;
  QTimer* timer_ = nullptr;
  QEventLoop* loop_ = nullptr;
  bool shown_ = false;
};

// The main window while it exists (OWND); nullptr otherwise.
MainWindow* mainWindow();
// Closes the main window through its close guard (the exit commands).
void closeMainWindow();

// The title: "  โปรแกรมชั่งรถบรรทุก สำหรับ " + CHLINE (Windows-874).
std::string mainWindowTitle();

}  // namespace wb
