// The main window: menu, toolbar, picture, rights, the exit guard and the
// sounds of a whole run.

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include "shell/screens/commands.h"
#include "shell/screens/main_menu.h"
#include "shell/screens/main_window.h"
#include "station_fixture.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/qt_text.h"
#include "ui/robot.h"
#include "users/rights.h"

namespace wb::test_screens {
namespace {

// Steps name a screen by its title without leading spaces, and the window's title begins with two,
// so it is trimmed to match.
QString title() { return ui::qs(mainWindowTitle()).trimmed(); }

// Finds a top-level menu by its text and, when an item is given, an entry of that menu with the
// given text. It throws RobotFailure instead of returning null, so a missing entry fails the step
// with a readable report.
QAction* menuAction(QWidget* window, const char* top, const char* item = nullptr) {
  QMenuBar* bar = window->findChild<QMenuBar*>();
  for (QAction* a : bar->actions()) {
    if (a->text() != u8(top)) continue;
    if (!item) return a;
    for (QAction* i : a->menu()->actions())
      if (i->text() == u8(item)) return i;
  }
  throw ui::RobotFailure(std::string("no menu item ") + top + " / " + (item ? item : ""));
}

// Records the levels a command was started with, instead of its screen.
class Recorder {
 public:
  // setCommandAction hands back the action it replaces, which is kept here and restored by the
  // destructor. The lambda captures this, so each test declares the Recorder before the window
  // that can trigger it.
  explicit Recorder(const char* command) : name_(command) {
    old_ = setCommandAction(name_, [this](int level) { levels.push_back(level); });
  }
  ~Recorder() { setCommandAction(name_, old_); }
  // One entry per start of the command, in the order of the starts.
  std::vector<int> levels;

 private:
  std::string name_;
  CommandFn old_;
};

// Steps that end the run through the toolbar's door.
void exitByDoor(ui::Robot& robot) {
  // The door is found here by its object name. The exit dialog's OK in the next step closes the
  // window, which lets runUntilClosed return.
  robot.step(title(), [](ui::Screen& s) { s.press(QStringLiteral("EXIT")); });
  robot.step(u8("ออกจากโปรแกรม"), [](ui::Screen& s) { s.press(u8("ตกลง")); });
}

using MainWindowTest = Station;

TEST_F(MainWindowTest, MenuBarHoldsEveryItemAndSeparatorInOrder) {
  MainWindow w;
  // Separators become "-" and entries are joined with '|', so one string comparison checks both
  // the order and the grouping of a whole menu.
  auto listing = [](QMenu* m) {
    QStringList out;
    for (QAction* a : m->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out.join(u'|');
  };
  QMenuBar* bar = w.findChild<QMenuBar*>();
  QStringList tops;
  for (QAction* a : bar->actions()) tops << a->text();
  EXPECT_EQ(tops.join(u'|'), u8("บันทึกการชั่งรถ|บันทึกรายการทั่วไป|ส่วนข้อมูลทางบัญชี|รายงาน|ตารางรหัส|"
                                "จัดการแฟ้มข้อมูล|กำหนดค่าระบบ|ออกจากโปรแกรม"));
  const std::pair<const char*, const char*> menus[] = {
      {"บันทึกการชั่งรถ", "ชั่งซื้อ/รับเข้า|-|ชั่งส่งคืนสินค้า|-|ชั่งขาย/ส่งออก|-|ชั่งรับคืนสินค้า|-|ชั่งรับจ้างชั่ง"},
      {"บันทึกรายการทั่วไป", "บันทึกการจ่ายเงิน|บันทึกการรับเงิน|-|บันทึกการให้กู้/เบิกเงิน|บันทึกการขอกู้/ยืมเงิน|-|บันทึกข้อมูลการผลิต"},
      {"ส่วนข้อมูลทางบัญชี", "สถานะสินค้าคงคลัง|-|สถานะข้อมูลผู้ขาย|-|สถานะข้อมูลลูกค้า|-|ข้อมูลการสั่งซื้อ"},
      {"รายงาน", "รายงานต่างๆ|-|บันทึกการแก้ไข"},
      {"ตารางรหัส",
       "รหัสผู้ขาย|-|รหัสลูกค้า|-|รหัสสินค้า|-|รหัสพนักงาน|-|รหัสคลังสินค้า|รหัสหน่วยนับ|รหัสทะเบียนรถ|-|"
       "รหัสความชื้น|รหัสสิ่งเจือปน|รหัสคุณภาพ|-|รหัสเลขลำดับ|รหัสรายงาน"},
      {"จัดการแฟ้มข้อมูล", "บำรุงรักษาแฟ้มข้อมูล|-|ทำสำเนาข้อมูล|ลบข้อมูลออก|อ่านข้อมูลกลับ"},
      {"กำหนดค่าระบบ",
       "วันที่/เวลา|-|กำหนดค่าระบบ|-|เครื่องพิมพ์|-|อักษรรายงาน 1|อักษรรายงาน 2|อักษรรายงาน 3|-|"
       "อักษรเอกสาร 1|อักษรเอกสาร 2|อักษรเอกสาร 3|-|NotePad"},
  };
  // The top menu's text is streamed into the failure message to show which menu differs.
  for (const auto& [top, items] : menus) EXPECT_EQ(listing(menuAction(&w, top)->menu()), u8(items)) << top;
  QMenu* files = menuAction(&w, "จัดการแฟ้มข้อมูล")->menu();
  // Making a copy and reading back are sub-menus of the file menu, each with its own two entries
  // split by a separator.
  EXPECT_EQ(listing(menuAction(&w, "จัดการแฟ้มข้อมูล", "ทำสำเนาข้อมูล")->menu()),
            u8("สำเนาบันทึกการทำงาน|-|สำเนาข้อมูลตารางรหัส"));
  EXPECT_EQ(listing(menuAction(&w, "จัดการแฟ้มข้อมูล", "อ่านข้อมูลกลับ")->menu()), u8("อ่านบันทึกการทำงาน|-|อ่านข้อมูลตารางรหัส"));
  (void)files;
  // Message-bar texts, on items, sub-menus and the menu bar alike.
  EXPECT_EQ(menuAction(&w, "บันทึกการชั่งรถ")->statusTip(), u8("ส่วนบันทึกข้อมูลการชั่งรถบรรทุก"));
  EXPECT_EQ(menuAction(&w, "กำหนดค่าระบบ", "อักษรเอกสาร 2")->statusTip(), u8("ส่วนกำหนดรูปแบบอักษรเอกสาร #2"));
  EXPECT_EQ(menuAction(&w, "จัดการแฟ้มข้อมูล", "ทำสำเนาข้อมูล")->statusTip(), u8("ส่วนการทำสำเนาแฟ้มข้อมูล"));
  EXPECT_EQ(menuAction(&w, "ออกจากโปรแกรม")->statusTip(), u8("เสร็จการทำงานและออกจากโปรแกรม"));
  // The exit entry has no menu, so triggering it acts at once.
  EXPECT_EQ(menuAction(&w, "ออกจากโปรแกรม")->menu(), nullptr);
}

TEST_F(MainWindowTest, EveryMenuToolbarAndPictureCommandExists) {
  for (const MenuRow& r : menuRows()) {
    // Rows whose command is the empty string are skipped; every other row must name a registered
    // command.
    if (*r.command) {
      EXPECT_NE(findCommand(r.command), nullptr) << r.command;
    }
  }
  for (const ToolbarButton& b : toolbarButtons()) EXPECT_NE(findCommand(b.command), nullptr) << b.command;
  for (const PictureArea& a : pictureAreas()) EXPECT_NE(findCommand(a.command), nullptr) << a.command;
  // The rights positions of the settings commands and the code tables.
  EXPECT_EQ(findCommand("VARSET")->rights, 33);
  EXPECT_EQ(findCommand("FONTSEL6")->rights, 33);
  EXPECT_EQ(findCommand("POPCODE12")->rights, 28);
  EXPECT_EQ(findCommand("FGRESTORE2")->rights, 32);
  EXPECT_EQ(findCommand("PRINTSETUP")->rights, 0);
}

// Each button is checked for its tooltip, a 34 by 34 size and a pointing-hand cursor.
TEST_F(MainWindowTest, ToolbarButtonsTheirTipsAndGroups) {
  MainWindow w;
  const char* tips[] = {"รายงาน",     "บำรุงรักษา",     "ตั้งวันและเวลา", "ตั้งค่าตัวแปร",
                        "เครื่องคิดเลข", "ตั้งค่าเครื่องพิมพ์", "Notepad",     "ออกจากโปรแกรม"};
  QToolBar* bar = w.findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  QStringList seen;
  for (QAction* a : bar->actions()) {
    if (a->isSeparator()) {
      seen << QStringLiteral("-");
      continue;
    }
    QWidget* b = bar->widgetForAction(a);
    seen << b->toolTip();
    EXPECT_EQ(b->width(), 34);
    EXPECT_EQ(b->height(), 34);
    EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
  }
  QStringList want;
  // Separators go before tips 1, 4 and 7, which gives four groups: report | maintenance, date,
  // variables | calculator, printer, Notepad | exit.
  for (int i = 0; i < 8; ++i) {
    if (i == 1 || i == 4 || i == 7) want << QStringLiteral("-");
    want << u8(tips[i]);
  }
  EXPECT_EQ(seen, want);
  EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("FGINDEX"))->statusTip(), u8("ส่วนซ่อมบำรุงรักษาแฟ้มข้อมูล"));
}

// Each case is (row, col), that is y and then x, within the 600 by 400 picture. The bands are
// inclusive. For example, TRPROC1 covers rows 80 to 130 and columns 36 to 216, so row 131 or
// column 217 hits nothing. The five bands on the left start 64 rows apart. REPORT covers rows 332
// to 395 and columns 488 to 587. The picture's corners, (0,0) and (399,599), hit nothing.
TEST_F(MainWindowTest, PictureAreasIncludeTheirEdges) {
  struct Case {
    int row, col;
    const char* command;
  };
  const Case cases[] = {
      {80, 36, "TRPROC1"},   {130, 216, "TRPROC1"},
      {131, 100, ""},        {100, 217, ""},
      {100, 35, ""},         {79, 100, ""},
      {144, 36, "TRPROC3"},  {194, 216, "TRPROC3"},
      {195, 100, ""},        {208, 36, "MNPROC1"},
      {258, 216, "MNPROC1"}, {272, 36, "MNPROC2"},
      {322, 216, "MNPROC2"}, {336, 36, "SKPROC1"},
      {386, 216, "SKPROC1"}, {387, 100, ""},
      {332, 488, "REPORT"},  {395, 587, "REPORT"},
      {331, 500, ""},        {350, 588, ""},
      {350, 487, ""},        {0, 0, ""},
      {399, 599, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(pictureCommand(c.row, c.col), c.command) << c.row << "," << c.col;
}

TEST_F(MainWindowTest, PictureClicksRunTheirCommandWithTheLevel) {
  // The first position of the trustee string is 4 and the other 41 are 3, so a recorded 4 shows
  // that the level came from that first position.
  loggedIn("CLERK", "4" + std::string(41, '3'));
  Recorder purchase("TRPROC1");
  MainWindow w;
  ui::Robot robot;
  robot.step(title(), [](ui::Screen& s) {
    s.clickAt(QStringLiteral("picture"), 100, 217);  // just right of the band
    s.clickAt(QStringLiteral("picture"), 131, 100);  // just below it
    s.clickAt(QStringLiteral("picture"), 80, 36);    // its corner
  });
  exitByDoor(robot);
  w.runUntilClosed();
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  // Only the corner click starts the command, so exactly one level is recorded.
  EXPECT_EQ(purchase.levels, std::vector<int>{4});
  // A click outside every area does nothing at all: it shows no refusal box.
  EXPECT_TRUE(robot.boxes().empty());
}

TEST_F(MainWindowTest, NoReportRightRefusesMenuToolbarAndPictureAlike) {
  // Position 15, at index 14, is 0, which is CLERK's missing report right.
  loggedIn("CLERK", std::string(14, '3') + "0" + std::string(27, '3'));
  Recorder report("REPORT");
  MainWindow w;
  ui::Robot robot;
  // Each of the three routes gets its own refusal box, and each box is answered with OK before the
  // next step runs.
  robot.step(title(), [](ui::Screen& s) { menuAction(s.window(), "รายงาน", "รายงานต่างๆ")->trigger(); });
  robot.answer(u8("ตกลง"));
  robot.step(title(), [](ui::Screen& s) { s.press(u8("รายงาน")); });
  robot.answer(u8("ตกลง"));
  // (350, 520) lies inside the REPORT area, which covers rows 332 to 395 and columns 488 to 587.
  robot.step(title(), [](ui::Screen& s) { s.clickAt(QStringLiteral("picture"), 350, 520); });
  robot.answer(u8("ตกลง"));
  exitByDoor(robot);
  w.runUntilClosed();
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  // The refusal comes before the command's action, so the Recorder never runs.
  EXPECT_TRUE(report.levels.empty());
  ASSERT_EQ(robot.boxes().size(), 3u);
  for (const auto& b : robot.boxes()) {
    EXPECT_EQ(b.text, th(kMsgNoRights));
    EXPECT_EQ(b.title, th(kTitleRights));
  }
}

TEST_F(MainWindowTest, ScreensNotBuiltYetSayTheyAreNotAvailable) {
  loggedIn("ADMIN", std::string(42, '6'));
  MainWindow w;
  ui::Robot robot;
  robot.step(title(), [](ui::Screen& s) { menuAction(s.window(), "บันทึกรายการทั่วไป", "บันทึกข้อมูลการผลิต")->trigger(); });
  robot.answer(u8("ตกลง"));
  exitByDoor(robot);
  w.runUntilClosed();
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  ASSERT_EQ(robot.boxes().size(), 1u);
  EXPECT_EQ(robot.boxes()[0].text, th(kMsgNotAvailable));
}

TEST_F(MainWindowTest, CancelInTheExitDialogKeepsTheProgramWhicheverWayItCame) {
  loggedIn("ADMIN", std::string(42, '6'));
  MainWindow w;
  ui::Robot robot;
  std::vector<bool> stillOpen;
  // Every way of leaving must reach the same exit question. Cancel must return to the main window.
  auto cancel = [&](ui::Screen& s) {
    EXPECT_EQ(s.title(), u8("ออกจากโปรแกรม"));
    s.press(u8("ยกเลิก"));
  };
  robot.step(title(), [](ui::Screen& s) { menuAction(s.window(), "ออกจากโปรแกรม")->trigger(); });
  robot.step(cancel);
  robot.step(title(), [&](ui::Screen& s) {
    stillOpen.push_back(s.window()->isVisible());
    s.press(u8("ออกจากโปรแกรม"));  // the toolbar's door, by its tooltip
  });
  robot.step(cancel);
  robot.step(title(), [&](ui::Screen& s) {
    stillOpen.push_back(s.window()->isVisible());
    s.close();  // the close box
  });
  robot.step(cancel);
  // This last step only records whether the window is visible; the real exit follows.
  robot.step(title(), [&](ui::Screen& s) { stillOpen.push_back(s.window()->isVisible()); });
  exitByDoor(robot);
  w.runUntilClosed();
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(stillOpen, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(w.isVisible());
  // Cue 8 at each question, cue 9 to its end only at the confirmation.
  const auto& ev = robot.sounds().events;
  int asked = 0, confirmed = 0;
  for (const auto& e : ev) {
    if (e.path.ends_with("TSound08.wav")) ++asked;
    if (e.path.ends_with("TSound09.wav")) {
      ++confirmed;
      EXPECT_TRUE(e.toEnd);
    }
  }
  // There are four questions, three cancelled and one confirmed. Only the confirmation plays cue
  // 9, and it plays it to its end.
  EXPECT_EQ(asked, 4);
  EXPECT_EQ(confirmed, 1);
}

TEST_F(MainWindowTest, TitleMessageBarAndPicturePlacement) {
  setSetting("CHLINE", th("โรงสีทดสอบ"));
  MainWindow w;
  // The title is two spaces, the fixed text and the CHLINE setting.
  EXPECT_EQ(w.windowTitle(), u8("  โปรแกรมชั่งรถบรรทุก สำหรับ โรงสีทดสอบ"));
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  // The picture is centred across the screen and placed a third of the way down. On a 1024 by 768
  // screen, for example, x = 424 / 2 = 212 and y = 368 / 3 = 122, since integer division drops the
  // fraction.
  EXPECT_EQ(w.picture()->geometry(), QRect((screen.width() - 600) / 2, (screen.height() - 400) / 3, 600, 400));
  EXPECT_TRUE(w.picture()->hasPicture());
  EXPECT_FALSE(w.restingText()->text().isEmpty());
  EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("clock"))->text().contains(u':'));
  EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("date"))->text(),
            QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

// Pointing at a button of a screen opened over the window shows what the
// button does on the window's message bar, and leaving it clears the bar.
TEST_F(MainWindowTest, TheMessageBarTellsTheButtonUnderTheMouseOnAScreen) {
  MainWindow w;
  w.show();
  ui::Robot robot;
  QString shown, cleared;
  robot.step(u8("หน้าจอ"), [&](ui::Screen& s) {
    QWidget* b = s.find(u8("บันทึก"));
    // The enter and leave events are sent straight to the button instead of moving a pointer.
    // sendEvent delivers them at once, so the status bar can be read right after each one.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), b->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(b, &enter);
    shown = w.statusBar()->currentMessage();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    cleared = w.statusBar()->currentMessage();
    s.close();
  });
  // The dialog is parented to the window, and that is how its button tooltips reach the window's
  // message bar. The robot step is queued before exec because exec blocks until the step closes
  // the dialog.
  ui::Dialog d(th("  หน้าจอ"), 200, 100, &w);
  d.button(10, 10, 40, 12, th("บันทึก"), [] {}).tooltip(th("บันทึกข้อมูล"));
  d.exec();
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(shown, u8("บันทึกข้อมูล"));
  EXPECT_TRUE(cleared.isEmpty());
}

// A whole run from the login to the exit, for the sounds of each step.
class WholeRun : public Station {
 protected:
  // MAIN runs the whole program from the settings file, starting at the login screen. It must
  // return 0 once the door's exit is confirmed.
  std::vector<std::string> run() {
    ui::Robot robot;
    robot.step(u8("ส่วนการระบุชื่อผู้ใช้โปรแกรม"), [](ui::Screen& s) {
      s.type("CLOGNAME", QStringLiteral("ADMIN"));
      s.type("CLOGPASS", QStringLiteral("SECRET"));
      s.press(u8("ตกลง"));
    });
    exitByDoor(robot);
    EXPECT_EQ(MAIN(ini_), 0);
    EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
    // The sounds are returned in the order they were played.
    return robot.sounds().waveNames();
  }
};

TEST_F(WholeRun, SoundOffLeavesOnlyTheLoginSound) {
  setSetting("CSYSSOUND", "N");
  // With sound off, the login's loop1.wav is still played, and every cue is dropped.
  EXPECT_EQ(run(), std::vector<std::string>{"loop1.wav"});
}

TEST_F(WholeRun, SoundOnPlaysTheCueOfEachStep) {
  setSetting("CSYSSOUND", "Y");
  // The cues in order: 01 before the login loop, 02 after it, 08 at the exit question and 09 at
  // its confirmation.
  EXPECT_EQ(run(),
            (std::vector<std::string>{"TSound01.wav", "loop1.wav", "TSound02.wav", "TSound08.wav", "TSound09.wav"}));
}

}  // namespace
}  // namespace wb::test_screens
