// The login dialog, the notice, and start-up as far as the login decides.

#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <fstream>

#include "shell/screens/exit_dialog.h"
#include "shell/screens/login_dialog.h"
#include "station_fixture.h"
#include "ui/robot.h"
#include "users/login.h"

namespace wb::test_screens {
namespace {

// The login dialog's title, which the robot's steps wait for.
const QString kLogin = u8("ส่วนการระบุชื่อผู้ใช้โปรแกรม");

// A login attempt typed into the open dialog.
ui::Robot::Step attempt(const char* name, const char* password) {
  // The names are pointers to string literals, so the step can safely outlive this call. It types
  // the name and the password, then presses OK.
  return [name, password](ui::Screen& s) {
    s.type(kVarLoginName, QString::fromUtf8(name));
    s.type(kVarLoginPassword, QString::fromUtf8(password));
    s.press(u8("ตกลง"));
  };
}

using LoginDialog = Station;

// The wrong password brings a message, answered with OK, and the dialog stays open for the second
// attempt. That attempt is typed in lower case and is accepted.
TEST_F(LoginDialog, WrongPasswordKeepsTheDialogOpenUntilTheRightOne) {
  ui::Robot robot;
  robot.step(kLogin, attempt("admin", "wrong"));
  robot.answer(u8("ตกลง"));
  robot.step(kLogin, attempt("admin", "secret"));  // lower case: accepted
  EXPECT_TRUE(PASSWC());
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  ASSERT_EQ(robot.boxes().size(), 1u);
  EXPECT_EQ(robot.boxes()[0].text, th("ชื่อและรหัสผ่านไม่ถูกต้อง"));
  EXPECT_EQ(robot.boxes()[0].title, th("ส่วนบันทึกรหัสผ่าน"));
  // The user name is kept in upper case, and the trustee value is 42 sixes.
  EXPECT_EQ(vars().text("CUSER"), "ADMIN");
  EXPECT_EQ(vars().text("CTRUSTEE"), std::string(42, '6'));
  // The typed password is not kept, and no table stays open.
  EXPECT_EQ(vars().text(kVarLoginPassword), "      ");
  EXPECT_EQ(areas().areaNumber("Employee"), 0);
  // A successful login plays TSound01.wav and then loop1.wav. The refused run below plays only
  // TSound01.wav.
  EXPECT_EQ(robot.sounds().waveNames(), (std::vector<std::string>{"TSound01.wav", "loop1.wav"}));
}

// As an operator does it: a click into the password box (wherever it
// lands), the password typed, Enter to OK and Enter on it.
TEST_F(LoginDialog, ClickingIntoThePasswordBoxAndEnterLogsIn) {
  // Clicks near the left edge, the middle and the right of the password box. x is clamped to two
  // pixels inside the box's width, so every click lands in the box.
  for (int x : {2, 40, 95}) {
    SCOPED_TRACE(x);
    // CUSER is cleared on each pass, so each pass must log in for itself.
    vars().set("CUSER", std::string());
    ui::Robot robot;
    bool okFocused = false, passwordEmpty = false;
    robot.step(kLogin, [&](ui::Screen& s) {
      s.type(kVarLoginName, QStringLiteral("admin"));
      s.key(kVarLoginName, Qt::Key_Return);
      // Enter in the name box moves on; the password box is still empty at that point.
      passwordEmpty = s.text(kVarLoginPassword).isEmpty();
      QWidget* box = s.find(kVarLoginPassword);
      s.clickInto(kVarLoginPassword, QPoint(std::min(x, box->width() - 2), box->height() / 2));
      s.typeMore(QStringLiteral("secret"));
      s.key(kVarLoginPassword, Qt::Key_Return);
      okFocused = s.focused(u8("ตกลง"));
      s.key(u8("ตกลง"), Qt::Key_Return);
    });
    EXPECT_TRUE(PASSWC());
    EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
    EXPECT_TRUE(passwordEmpty);
    EXPECT_TRUE(okFocused);
    EXPECT_TRUE(robot.boxes().empty());
    EXPECT_EQ(vars().text("CUSER"), "ADMIN");
  }
}

// The exit question from the keyboard: Enter presses the focused button,
// Escape cancels.
TEST_F(LoginDialog, TheExitQuestionFromTheKeyboard) {
  // `tabs` is the number of Tab presses before `key`, and `exits` is what FINISH must return.
  struct Case {
    const char* name;
    int tabs;
    int key;
    bool exits;
  };
  // Enter on OK exits. Tab to Cancel followed by Enter does not, and neither does Escape.
  for (const Case& c : {Case{"Enter on OK", 0, Qt::Key_Return, true}, Case{"Enter on Cancel", 1, Qt::Key_Return, false},
                        Case{"Escape", 0, Qt::Key_Escape, false}}) {
    SCOPED_TRACE(c.name);
    ui::Robot robot;
    robot.step(u8("ออกจากโปรแกรม"), [&c](ui::Screen& s) {
      for (int i = 0; i < c.tabs; ++i) QTest::keyClick(s.focusWidget(), Qt::Key_Tab);
      QTest::keyClick(s.focusWidget(), static_cast<Qt::Key>(c.key));
    });
    EXPECT_EQ(FINISH(), c.exits);
    EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  }
}

TEST_F(LoginDialog, RefusedUsersAndNamesAndThenCancel) {
  ui::Robot robot;
  // Four names are each refused, NOPASS with an empty password. Each refusal is answered with OK
  // before the next attempt.
  for (const char* who : {"GONE", "NOPASS", "ADMINISTRAT", "ADM"}) {
    robot.step(kLogin, attempt(who, who == std::string("NOPASS") ? "" : "gone"));
    robot.answer(u8("ตกลง"));
  }
  robot.step(kLogin, [](ui::Screen& s) { s.press(u8("ยกเลิก")); });
  EXPECT_FALSE(PASSWC());
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  ASSERT_EQ(robot.boxes().size(), 4u);
  for (const auto& b : robot.boxes()) EXPECT_EQ(b.text, th("ชื่อและรหัสผ่านไม่ถูกต้อง"));
  EXPECT_TRUE(vars().text("CUSER").empty());
  // No login, no welcome sound.
  EXPECT_EQ(robot.sounds().waveNames(), (std::vector<std::string>{"TSound01.wav"}));
}

TEST_F(LoginDialog, TheNameFieldTakesFifteenCharactersUpperCase) {
  ui::Robot robot;
  QString shown;
  robot.step(kLogin, [&](ui::Screen& s) {
    // 17 letters are typed; the box takes only the first 15 and shows them in upper case.
    s.type(kVarLoginName, QStringLiteral("abcdefghijklmnopq"));  // 17 typed, 15 taken
    shown = s.text(kVarLoginName);
    s.press(u8("ยกเลิก"));
  });
  EXPECT_FALSE(PASSWC());
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(shown.trimmed(), QStringLiteral("ABCDEFGHIJKLMNO"));
}

TEST_F(LoginDialog, CancelAfterAFailedTryEndsTheProgram) {
  ui::Robot robot;
  robot.step(kLogin, attempt("ADMIN", "nope"));
  robot.answer(u8("ตกลง"));
  robot.step(kLogin, [](ui::Screen& s) { s.press(u8("ยกเลิก")); });
  // The program ends with 0 when the login is cancelled after a failed attempt.
  EXPECT_EQ(MAIN(ini_), 0);
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  // The main window never opened: its cue never played.
  for (const auto& w : robot.sounds().waveNames()) EXPECT_NE(w, "TSound02.wav");
  EXPECT_TRUE(vars().text("CUSER").empty());
}

TEST_F(LoginDialog, TheWelcomePictureShowsTheNotice) {
  ui::Robot robot;
  QString notice;
  // A click on the welcome picture at 40,80 opens the notice.
  robot.step(kLogin, [](ui::Screen& s) { s.clickAt(QStringLiteral("welcome"), 40, 80); });
  robot.step(u8("ประกาศ"), [&](ui::Screen& s) {
    auto* memo = s.find<QPlainTextEdit>(QStringLiteral("notice"));
    notice = memo->toPlainText();
    // Types into the notice before returning, to show that such edits are not saved.
    s.type(QStringLiteral("notice"), QStringLiteral("changed"));
    s.press(u8("กลับสู่โปรแกรม"));
  });
  robot.step(kLogin, [](ui::Screen& s) { s.press(u8("ยกเลิก")); });
  EXPECT_FALSE(PASSWC());
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_TRUE(notice.contains(u8("ประกาศถึงผู้ใช้โปรแกรม")));
  // Edits in the notice are not kept.
  std::ifstream in(tables() + "/DocFile.txt", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("changed"), std::string::npos);
}

TEST_F(LoginDialog, NoNoticeFileShowsNothing) {
  // Without DocFile.txt, WELMESS returns false and opens no dialog.
  std::filesystem::remove(tables() + "/DocFile.txt");
  ui::Robot robot;  // a dialog without a step would fail it
  EXPECT_FALSE(WELMESS());
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
}

}  // namespace
}  // namespace wb::test_screens
