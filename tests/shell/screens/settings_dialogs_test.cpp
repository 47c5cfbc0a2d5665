// The settings dialog, the system date and the font chooser.

#include <QFontDialog>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "shell/core/ini_file.h"
#include "shell/screens/settings_dialogs.h"
#include "shell/screens/system_clock.h"
#include "station_fixture.h"
#include "ui/robot.h"

namespace wb::test_screens {
namespace {

// This is the settings dialog's title, and each test's step is matched against it.
const QString kSettings = u8("ส่วนการกำหนดค่าตัวแปรต่างๆ");

// Reads the file again on each call, so a check sees what was saved and not the in-memory globals.
// "<absent>" tells a missing key apart from an empty one.
std::string fileValue(const std::string& ini, const char* section, const char* key) {
  IniFile f;
  f.load(ini);
  return f.get(section, key).value_or("<absent>");
}

using SettingsDialog = Station;

TEST_F(SettingsDialog, FolderWithoutFinalSeparatorIsRefusedAndTheCloseBoxStillSaves) {
  setSetting("CDRV3", "A:\\");
  ui::Robot robot;
  // Each refusal says what is expected; the boxes are answered inside the step.
  bool leftWithout = true, leftWith = false, soundLeft = true;
  robot.step(kSettings, [&](ui::Screen& s) {
    s.type("CDRV3", QStringLiteral("d:\\backup"));
    // leave returns false when the field refuses the value and keeps the focus.
    leftWithout = s.leave("CDRV3");
    s.type("CDRV3", QStringLiteral("d:\\backup\\"));
    leftWith = s.leave("CDRV3");
    s.tab(QStringLiteral("Miscellaneous"));
    s.type("CSYSSOUND", QStringLiteral("x"));
    soundLeft = s.leave("CSYSSOUND");
    s.type("CSYSSOUND", QStringLiteral("n"));
    s.leave("CSYSSOUND");
    s.tab(QStringLiteral("Path"));
    // Typed but never left: kept only when it passes the check.
    s.type("CDRV4", QStringLiteral("e:\\work"));
    s.close();
  });
  // VARSET blocks until the dialog closes, so the answers to both refusal boxes are queued before
  // it is called.
  robot.answer(u8("ตกลง"));
  robot.answer(u8("ตกลง"));
  VARSET();
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  ASSERT_EQ(robot.boxes().size(), 2u);
  EXPECT_EQ(robot.boxes()[0].text, th(kMsgFolderSeparator));
  EXPECT_EQ(robot.boxes()[1].text, th(kMsgYesOrNo));
  EXPECT_FALSE(leftWithout);
  EXPECT_TRUE(leftWith);
  EXPECT_FALSE(soundLeft);
  // Upper case by the mask, trimmed, written at once.
  EXPECT_EQ(vars().text("CDRV3"), "D:\\BACKUP\\");
  EXPECT_EQ(fileValue(ini_, "Path", "BackUp"), "D:\\BACKUP\\");
  EXPECT_EQ(fileValue(ini_, "Misc", "Sound"), "N");
  // "e:\work" has no final separator, so it fails the check, and the file keeps the fixture's
  // table folder.
  EXPECT_EQ(fileValue(ini_, "Path", "Work"), tables() + "/");
  EXPECT_EQ(robot.sounds().waveNames(), std::vector<std::string>{"TSound07.wav"});
}

// Escape and Cancel put the globals back and write nothing, whatever was
// typed and left before.
TEST_F(SettingsDialog, EscapeAndCancelLeaveTheFileUntouched) {
  // Each pass resets the sound setting through setSetting, so both ways of leaving start from "Y"
  // in the file.
  for (bool byEscape : {true, false}) {
    SCOPED_TRACE(byEscape ? "Escape" : "Cancel");
    setSetting("CSYSSOUND", "Y");
    // The whole file is read as raw bytes, so any write at all, even an identical reformat, would
    // show up as a difference.
    std::ifstream in0(ini_, std::ios::binary);
    const std::string fileBefore((std::istreambuf_iterator<char>(in0)), std::istreambuf_iterator<char>());
    ui::Robot robot;
    robot.step(kSettings, [&](ui::Screen& s) {
      s.tab(QStringLiteral("Miscellaneous"));
      s.type("CSYSSOUND", QStringLiteral("n"));
      s.leave("CSYSSOUND");
      s.type("CPAGEL", QStringLiteral("5"));  // pending
      if (byEscape)
        s.key("CPAGEL", Qt::Key_Escape);
      else
        s.press(u8("ยกเลิก"));
    });
    VARSET();
    EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
    std::ifstream in1(ini_, std::ios::binary);
    const std::string fileAfter((std::istreambuf_iterator<char>(in1)), std::istreambuf_iterator<char>());
    EXPECT_EQ(fileAfter, fileBefore);
    // "n" passed the check when left, yet the global goes back to "Y".
    EXPECT_EQ(vars().text("CSYSSOUND"), "Y");
  }
}

// The file is reloaded and saved after the edit, so the keys the dialog owns are rewritten around
// the three foreign ones, which must survive.
TEST_F(SettingsDialog, KeysTheDialogDoesNotOwnStayInTheFile) {
  IniFile f;
  f.load(ini_);
  f.set("Comm", "Stable", "7");
  f.set("Misc", "Track", "7261");
  f.set("Calc", "Payment", "3");
  ASSERT_TRUE(f.save(ini_));
  ui::Robot robot;
  robot.step(kSettings, [](ui::Screen& s) {
    s.tab(QStringLiteral("Communicate"));
    s.type("CCPORT", QStringLiteral("2"));
    s.press(u8("ตกลง"));
  });
  VARSET();
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(fileValue(ini_, "Comm", "Default"), "2");
  EXPECT_EQ(fileValue(ini_, "Comm", "Stable"), "7");
  EXPECT_EQ(fileValue(ini_, "Misc", "Track"), "7261");
  EXPECT_EQ(fileValue(ini_, "Calc", "Payment"), "3");
  EXPECT_EQ(fileValue(ini_, "Comm", "I/O"), "640");
}

// With a ratio of 2, the stored height -20 is offered as a 10-point font. The chosen 12 points are
// stored as -(12 * 2) = -24.
TEST_F(SettingsDialog, FontChooserDividesAndMultipliesByTheRatio) {
  vars().set("NFONTRATIO", 2.0);
  vars().set("CHEIGHT1", std::string("-20"));
  vars().set("CWIDTH1", std::string("0"));
  ui::Robot robot;
  int offered = 0;
  QString title;
  robot.step([&](ui::Screen& s) {
    title = s.title();
    offered = qobject_cast<QFontDialog*>(s.window())->currentFont().pointSize();
    s.chooseFont(QStringLiteral("Garuda"), 12);
  });
  FONTSEL(1);
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(offered, 10);
  EXPECT_EQ(title, u8("อักษรรายงาน 1"));
  EXPECT_EQ(vars().text("CHEIGHT1"), "-24");
  EXPECT_EQ(vars().text("CFONT1"), "Garuda");
  EXPECT_EQ(fileValue(ini_, "Font", "Height1"), "-24");
  EXPECT_EQ(fileValue(ini_, "Font", "Font1"), "Garuda");
}

TEST_F(SettingsDialog, FontChooserTouchesOnlyTheReportAndDocumentFonts) {
  IniFile f;
  f.load(ini_);
  f.set("Font", "Font0", "Tahoma");
  f.set("Font", "Pen2", "9");
  ASSERT_TRUE(f.save(ini_));
  vars().set("CHEIGHT4", std::string("30"));
  ui::Robot robot;
  robot.step([](ui::Screen& s) { s.chooseFont(QStringLiteral("Loma"), 16); });
  FONTSEL(4);
  robot.step([](ui::Screen& s) { s.press(u8("ยกเลิก")); });
  // The Cancel leaves font 5's height at the 50 already in the file.
  FONTSEL(5);  // cancelled: font 5 unchanged
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(fileValue(ini_, "Font", "Height4"), "-16");
  EXPECT_EQ(fileValue(ini_, "Font", "Font4"), "Loma");
  EXPECT_EQ(fileValue(ini_, "Font", "Height5"), "50");
  // Font0 and Pen2 are outside the fonts the chooser writes, so their values pass through the save
  // unchanged.
  EXPECT_EQ(fileValue(ini_, "Font", "Font0"), "Tahoma");
  EXPECT_EQ(fileValue(ini_, "Font", "Pen2"), "9");
}

// Records each date asked for and returns answer, which is 0 unless a test sets an error number in
// it.
class FakeClock : public SystemClock {
 public:
  int setDate(int y, int m, int d) override {
    calls.push_back({y, m, d});
    return answer;
  }
  std::vector<std::array<int, 3>> calls;
  int answer = 0;
};

class SystemDate : public Station {
 protected:
  void SetUp() override {
    Station::SetUp();
    // setSystemClock returns the clock it replaces. TearDown puts that clock back, so nothing
    // keeps pointing at this fixture's member after it is destroyed.
    old_ = setSystemClock(&clock);
  }
  void TearDown() override {
    setSystemClock(old_);
    Station::TearDown();
  }
  FakeClock clock;
  SystemClock* old_ = nullptr;
};

TEST_F(SystemDate, TheChosenDayGoesToTheClock) {
  ui::Robot robot;
  // The leap day 29 February 2024 reaches the clock as the three numbers 2024, 2, 29.
  robot.step([](ui::Screen& s) { s.pickDate(QDate(2024, 2, 29)); });
  DTSET();
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  ASSERT_EQ(clock.calls.size(), 1u);
  EXPECT_EQ(clock.calls[0], (std::array<int, 3>{2024, 2, 29}));
  EXPECT_TRUE(robot.boxes().empty());
}

TEST_F(SystemDate, WithoutTheRightAMessageAndNothingElse) {
  // EPERM from the clock turns into the no-right message. No other box is shown and nothing else
  // happens.
  clock.answer = EPERM;
  ui::Robot robot;
  robot.step([](ui::Screen& s) { s.pickDate(QDate(2024, 3, 1)); });
  robot.answer(u8("ตกลง"));
  DTSET();
  robot.step([](ui::Screen& s) { s.press(u8("ยกเลิก")); });
  DTSET();
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(clock.calls.size(), 1u);  // the cancelled picker asks nothing
  ASSERT_EQ(robot.boxes().size(), 1u);
  EXPECT_EQ(robot.boxes()[0].text, th(kMsgNoClockRight));
  EXPECT_EQ(robot.boxes()[0].title, th(kTitleClock));
}

}  // namespace
}  // namespace wb::test_screens
