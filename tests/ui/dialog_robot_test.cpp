// A sample dialog driven by the robot on the offscreen platform: masks while
// typing, "valid" keeping the focus, "when" rules, buttons, message boxes,
// a nested dialog, Thai text, and a broken script that must fail quickly.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/entry.h"
#include "ui/messages.h"
#include "ui/qt_text.h"
#include "ui/robot.h"
#include "ui_test_app.h"

using wb::th;
using wb::vars;

namespace {

// Turns a UTF-8 literal into a QString. Robot step titles, button captions and answers are given
// this way, while the dialog's own texts go through th().
QString u8(const char* s) { return QString::fromUtf8(s); }

// Each test starts from the same set of variables, so values a dialog stored in one test never
// carry over to the next.
class SampleDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::ensureApp();
    // The variables are cleared before they are set, so keys made by earlier tests (such as CINNER
    // or CINNERRESULT) are gone. The text fields are blank strings whose lengths are the field
    // widths: CCODE's 10 blanks are why "ab-1" reads back as "AB-1" followed by six blanks.
    vars().clear();
    vars().set("CCODE", std::string(10, ' '));
    vars().set("CTIME", std::string("     "));
    // CWEIGHT holds a number, not text, so its "99,999" entry is edited as a number and read back
    // with number().
    vars().set("CWEIGHT", 0.0);
    vars().set("CNAME", std::string(20, ' '));
    vars().set("CPASS", std::string(6, ' '));
    vars().set("CFLAG", false);
    vars().set("CEXTRA", std::string(5, ' '));
    // The question button replaces CANSWER with two letters, so an empty value shows when that
    // button never ran.
    vars().set("CANSWER", std::string());
  }

  // Builds the sample dialog and runs it; returns exec()'s result.
  int run() {
    // The steps name this dialog without the two leading blanks of its title.
    ui::Dialog d(th("  ตัวอย่างการบันทึก"), 400, 300);
    d.label(10, 10, th("&รหัส"));
    // When the valid rule returns false, the focus stays in CCODE. A click on another button first
    // leaves the field, so it is swallowed too, as ValidRefusingKeepsTheFocusAndSwallowsTheButton
    // checks.
    d.entry(10, 60, 60, 12, "CCODE", "@!").valid([] {
      if (wb::trim(vars().text("CCODE")).empty()) {
        ui::alert(th("ต้องระบุรหัส"), th("  ส่วนตรวจสอบ"));
        return false;
      }
      return true;
    });
    d.label(25, 10, th("เวลา"));
    d.entry(25, 60, 30, 12, "CTIME", "99:99");
    d.entry(40, 60, 40, 12, "CWEIGHT", "99,999");
    d.entry(55, 60, 100, 12, "CNAME");
    d.entry(70, 60, 30, 12, "CPASS", "!!!!!!").password();
    d.checkBox(85, 10, 60, 12, th("เพิ่มเติม"), "CFLAG");
    // CEXTRA is enabled only while CFLAG is true. CFLAG starts false, so the field starts disabled
    // until the check box is clicked.
    d.entry(85, 80, 30, 12, "CEXTRA", "@!").when([] { return vars().get("CFLAG").logical(); });
    // The first letter comes from the Yes/No box and the second from the No/Yes box. For example,
    // answering No and then Yes stores "NY".
    d.button(100, 10, 30, 12, th("ถาม"), [] {
      bool yes = ui::yesNo(th("บันทึกหรือไม่"), th("  ส่วนยืนยัน"));
      bool risky = ui::noYes(th("ลบหรือไม่"), th("  ส่วนยืนยัน"));
      vars().set("CANSWER", std::string(yes ? "Y" : "N") + (risky ? "Y" : "N"));
    });
    // The nested dialog blocks inside this click handler until it ends. Its OK button shows an
    // info box first, then ends with 7, and exec()'s 7 is stored in CINNERRESULT.
    d.button(100, 50, 30, 12, th("ซ้อน"), [] {
      vars().set("CINNER", std::string(4, ' '));
      ui::Dialog inner(th("  ชั้นใน"), 200, 120);
      inner.entry(10, 10, 40, 12, "CINNER", "9999");
      inner.button(30, 10, 30, 12, th("&ตกลง"), [&inner] {
        ui::info(th("บันทึกแล้ว"), th("  ชั้นใน"));
        inner.end(7);
      });
      vars().set("CINNERRESULT", inner.exec());
    });
    // OK ends the dialog with 1 and Cancel with 0; run() returns that value.
    d.button(120, 20, 30, 12, th("&ตกลง"), [&d] { d.end(1); });
    d.button(120, 80, 30, 12, th("&ยกเลิก"), [&d] { d.end(0); });
    return d.exec();
  }
};

TEST_F(SampleDialog, MasksApplyWhileTypingAndValuesReachTheVariables) {
  ui::Robot robot;
  QString timeShown, weightShown;
  bool passHidden = false;
  robot.step(u8("ตัวอย่างการบันทึก"), [&](ui::Screen& s) {
    s.type("CCODE", "ab-1");
    // With "99:99", the digits fill 1, 2, 3 and 0 around the fixed colon to give "12:30". The one
    // refused x is the single beep counted at the end.
    s.type("CTIME", "1x230");  // the x is refused with a beep, nothing shifts
    timeShown = s.text("CTIME");
    s.type("CWEIGHT", "12345");
    weightShown = s.text("CWEIGHT");
    s.type("CPASS", "secret");
    ASSERT_TRUE(s.leave("CPASS"));
    passHidden = s.find<QLineEdit>("CPASS")->echoMode() == QLineEdit::Password;
    s.press(u8("ตกลง"));
  });
  // The steps are queued before run(), and the robot plays them while exec() blocks. The shown
  // texts are captured inside the step, while the dialog still exists.
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(timeShown, QStringLiteral("12:30"));
  EXPECT_EQ(weightShown, QStringLiteral("12,345"));
  // The "@!" mask upper-cases the text, and the value is padded back to the 10 blanks it started
  // with.
  EXPECT_EQ(vars().text("CCODE"), "AB-1      ");
  EXPECT_EQ(vars().text("CTIME"), "12:30");
  EXPECT_EQ(vars().number("CWEIGHT"), 12345.0);
  EXPECT_EQ(vars().text("CPASS"), "SECRET");
  EXPECT_TRUE(passHidden);
  EXPECT_EQ(robot.sounds().beeps(), 1);
}

TEST_F(SampleDialog, ValidRefusingKeepsTheFocusAndSwallowsTheButton) {
  ui::Robot robot;
  bool left = true, pressed = true, focusStayed = false;
  robot.step(u8("ตัวอย่างการบันทึก"), [&](ui::Screen& s) {
    // An empty code makes the valid rule show its alert. The alert is answered by the robot.answer
    // queued after this step.
    s.type("CCODE", "");
    left = s.leave("CCODE");  // alert shown and answered inside
  });
  // Each refusal raises one alert, so two answers are queued, one per alert. The third step then
  // finds the focus still in CCODE.
  robot.answer(u8("ตกลง"));
  robot.step(u8("ตัวอย่างการบันทึก"), [&](ui::Screen& s) {
    pressed = s.press(u8("ตกลง"));  // the click leaves the field first: refused again
  });
  robot.answer(u8("ตกลง"));
  robot.step(u8("ตัวอย่างการบันทึก"), [&](ui::Screen& s) {
    focusStayed = s.focused("CCODE");
    s.type("CCODE", "x1");
    s.press(u8("ตกลง"));
  });
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_FALSE(left);
  EXPECT_FALSE(pressed);
  EXPECT_TRUE(focusStayed);
  // Both recorded boxes come from the valid rule: one from leave() and one from the swallowed
  // press.
  ASSERT_EQ(robot.boxes().size(), 2u);
  EXPECT_EQ(robot.boxes()[0].kind, wb::MessageKind::Alert);
  EXPECT_EQ(robot.boxes()[0].title, th("  ส่วนตรวจสอบ"));
  EXPECT_EQ(robot.boxes()[0].text, th("ต้องระบุรหัส"));
  EXPECT_EQ(vars().text("CCODE"), "X1        ");
}

TEST_F(SampleDialog, AMnemonicLeavesTheFieldFirst) {
  ui::Robot robot;
  robot.step([&](ui::Screen& s) {
    s.type("CCODE", "");
    // Only the first Alt key is refused. The second comes after "Z" is typed, so exactly one alert
    // is recorded.
    s.key("CCODE", 0x0E15, Qt::AltModifier);  // Alt+ต of "&ตกลง": refused by valid
  });
  robot.answer(u8("ตกลง"));
  robot.step([&](ui::Screen& s) {
    s.type("CCODE", "Z");
    s.key("CCODE", 0x0E15, Qt::AltModifier);
  });
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(robot.boxes().size(), 1u);
  EXPECT_EQ(vars().text("CCODE"), "Z         ");
}

TEST_F(SampleDialog, WhenRuleEnablesAfterTheCheckBox) {
  ui::Robot robot;
  bool before = true, after = false;
  robot.step([&](ui::Screen& s) {
    s.type("CCODE", "A");
    before = s.enabled("CEXTRA");
    // Checking the box runs the when rules at once. That is why the type into CEXTRA just after it
    // succeeds.
    s.check(u8("เพิ่มเติม"), true);
    s.type("CEXTRA", "q");  // clicking the check box ran the when rules
    after = s.enabled("CEXTRA");
    s.press(u8("ยกเลิก"));
  });
  // Cancel ends with 0, yet CEXTRA still holds "Q" padded to five. Pressing the button left the
  // field first, so its value was already stored.
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
  EXPECT_EQ(vars().text("CEXTRA"), std::string("Q    "));
}

TEST_F(SampleDialog, MessageBoxesAreAnsweredByCaptionAndRecorded) {
  ui::Robot robot;
  robot.step([&](ui::Screen& s) {
    s.type("CCODE", "A");
    s.press(u8("ถาม"));
  });
  // Answers are used in the order the boxes appear: No for the Yes/No box, then Yes for the No/Yes
  // box, which gives "NY".
  robot.answer(u8("ไม่ใช่"));
  robot.answer(u8("ใช่"));
  robot.step([&](ui::Screen& s) { s.press(u8("ตกลง")); });
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(vars().text("CANSWER"), "NY");
  ASSERT_EQ(robot.boxes().size(), 2u);
  EXPECT_EQ(robot.boxes()[0].kind, wb::MessageKind::YesNo);
  EXPECT_EQ(robot.boxes()[1].kind, wb::MessageKind::NoYes);
  EXPECT_EQ(robot.boxes()[1].title, th("  ส่วนยืนยัน"));
  EXPECT_EQ(robot.boxes()[1].text, th("ลบหรือไม่"));
}

// Each box is answered with Return on whatever has the focus when it opens. That is the default
// button, so the result is "YN".
TEST_F(SampleDialog, DefaultButtonsOfQuestions) {
  // The first round answered with Enter: Yes for Yes/No, No for No/Yes.
  ui::Robot robot;
  robot.step([&](ui::Screen& s) {
    s.type("CCODE", "A");
    s.press(u8("ถาม"));
  });
  auto enter = [](ui::Screen& s) {
    ASSERT_NE(s.focusWidget(), nullptr);
    QTest::keyClick(s.focusWidget(), Qt::Key_Return);
  };
  robot.step(enter);  // Yes/No: the default is Yes
  robot.step(enter);  // No/Yes: the default is No
  robot.step([&](ui::Screen& s) { s.press(u8("ตกลง")); });
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(vars().text("CANSWER"), "YN");
}

// Questions from the keyboard: Enter presses the button the focus is on
// (moved there with Tab), Escape answers No.
TEST_F(SampleDialog, QuestionsAnsweredByTheKeyboard) {
  // Each case asks both questions and answers them with the same keys. One Tab moves off the
  // default to the other button: Yes/No gives No and No/Yes gives Yes, so "Tab then Enter" expects
  // "NY".
  struct Case {
    const char* name;
    int key;  // pressed on the focused button after `tabs` Tabs
    int tabs;
    const char* want;  // CANSWER: Yes/No then No/Yes
  };
  const Case cases[] = {
      {"Tab then Enter", Qt::Key_Return, 1, "NY"},
      {"Escape", Qt::Key_Escape, 0, "NN"},
      {"Space on the default", Qt::Key_Space, 0, "YN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's SetUp runs once per test, not once per case, so CANSWER is reset here by hand.
    vars().set("CANSWER", std::string());
    ui::Robot robot;
    robot.step([&](ui::Screen& s) {
      s.type("CCODE", "A");
      s.press(u8("ถาม"));
    });
    auto answer = [&c](ui::Screen& s) {
      for (int i = 0; i < c.tabs; ++i) QTest::keyClick(s.focusWidget(), Qt::Key_Tab);
      ASSERT_NE(s.focusWidget(), nullptr);
      QTest::keyClick(s.focusWidget(), static_cast<Qt::Key>(c.key));
    };
    robot.step(answer);
    robot.step(answer);
    robot.step([&](ui::Screen& s) { s.press(u8("ตกลง")); });
    EXPECT_EQ(run(), 1);
    EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
    EXPECT_EQ(vars().text("CANSWER"), c.want);
  }
}

// Enter moves from field to field and from the last one to OK; Enter on a
// focused button presses it; Escape cancels and drops the pending edit.
TEST_F(SampleDialog, EnterAndEscapeInADialog) {
  // Each case drives its own small dialog with two fields and three buttons, each button ending
  // with its own code.
  struct Case {
    const char* name;
    std::function<void(ui::Screen&)> keys;
    int result;
    const char* code;  // CCODE afterwards
  };
  const Case cases[] = {
      {"Enter through to OK",
       [](ui::Screen& s) {
         s.type("CCODE", "ab");
         s.key("CCODE", Qt::Key_Return);
         EXPECT_TRUE(s.focused("CTIME"));
         // Return has already moved the focus to CTIME, so the digits go on into that field
         // without naming it.
         s.typeMore("1230");
         s.key("CTIME", Qt::Key_Return);
         EXPECT_TRUE(s.focused(u8("ตกลง")));
         s.key(u8("ตกลง"), Qt::Key_Return);
       },
       1, "AB        "},
      {"Enter on Cancel",
       [](ui::Screen& s) {
         s.type("CCODE", "ab");
         // Four Tabs go from CCODE through CTIME, the question button and OK to Cancel. Key_Enter
         // ends with 2, the same as a click on Cancel.
         for (int i = 0; i < 4; ++i) QTest::keyClick(s.focusWidget(), Qt::Key_Tab);
         ASSERT_TRUE(s.focused(u8("ยกเลิก")));
         s.key(u8("ยกเลิก"), Qt::Key_Enter);
       },
       2, "AB        "},
      {"Enter on a button that is not the last",
       [](ui::Screen& s) {
         s.type("CCODE", "ab");
         for (int i = 0; i < 2; ++i) QTest::keyClick(s.focusWidget(), Qt::Key_Tab);
         ASSERT_TRUE(s.focused(u8("ถาม")));
         s.key(u8("ถาม"), Qt::Key_Return);
       },
       3, "AB        "},
      {"Escape with a pending edit",
       [](ui::Screen& s) {
         s.type("CCODE", "ab");
         // Escape ends with 0 and drops the typed "ab", so CCODE keeps the "OLD" value set before
         // the dialog.
         s.key("CCODE", Qt::Key_Escape);
       },
       0, "OLD       "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // CCODE is set to a known old value for every case, so the Escape case can show that the
    // pending edit was not stored.
    vars().set("CCODE", std::string("OLD       "));
    ui::Robot robot;
    robot.step(c.keys);
    ui::Dialog d(th("  แป้น"), 300, 200);
    d.entry(10, 10, 60, 12, "CCODE", "@!");
    d.entry(30, 10, 30, 12, "CTIME", "99:99");
    d.button(50, 10, 30, 12, th("ถาม"), [&d] { d.end(3); });
    d.button(50, 50, 30, 12, th("&ตกลง"), [&d] { d.end(1); });
    d.button(50, 90, 30, 12, th("&ยกเลิก"), [&d] { d.end(2); });
    EXPECT_EQ(d.exec(), c.result);
    EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
    EXPECT_EQ(vars().text("CCODE"), c.code);
  }
}

// A long title with a short text: the box grows to show the whole title.
TEST_F(SampleDialog, AMessageBoxIsAsWideAsItsTitle) {
  // The title is much longer than the text "ไม่พบ", so only the title can set the box's width.
  const QString title = u8("  ส่วนตรวจสอบความถูกต้องของข้อมูลการชั่งน้ำหนักรถบรรทุก");
  ui::Robot robot;
  int width = 0;
  robot.step([&](ui::Screen& s) {
    // The width is read while the box is open, then OK closes it and info() returns.
    width = s.window()->width();
    s.press(u8("ตกลง"));
  });
  ui::info(th("ไม่พบ"), *ui::cp874(title));
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  // Only the trimmed title is measured, so the leading blanks do not count toward the minimum
  // width.
  EXPECT_GE(width, QFontMetrics(QApplication::font()).horizontalAdvance(title.trimmed()));
}

TEST_F(SampleDialog, NestedModalDialogAndItsBox) {
  ui::Robot robot;
  robot.step(u8("ตัวอย่างการบันทึก"), [&](ui::Screen& s) {
    s.type("CCODE", "A");
    // This press returns only after the nested dialog ends. The next step and the queued answer
    // run meanwhile, and then this step goes on to press OK in the outer dialog.
    s.press(u8("ซ้อน"));  // blocks in the nested dialog while the next steps run
    s.press(u8("ตกลง"));
  });
  robot.step(u8("ชั้นใน"), [&](ui::Screen& s) {
    s.type("CINNER", "42");
    s.press(u8("ตกลง"));
  });
  robot.answer(u8("ตกลง"));
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  // The "9999" mask keeps the four-blank width, so "42" is stored followed by two blanks.
  EXPECT_EQ(vars().text("CINNER"), "42  ");
  EXPECT_EQ(vars().number("CINNERRESULT"), 7.0);
  ASSERT_EQ(robot.boxes().size(), 1u);
  EXPECT_EQ(robot.boxes()[0].kind, wb::MessageKind::Info);
  EXPECT_EQ(robot.boxes()[0].text, th("บันทึกแล้ว"));
}

TEST_F(SampleDialog, ThaiTypedIsStoredAsWindows874) {
  ui::Robot robot;
  robot.step([&](ui::Screen& s) {
    s.type("CCODE", "A");
    s.type("CNAME", "สมชาย ใจดี");
    // Typing into CCODE again replaces the "A". "B" is kept, the character with no byte is
    // refused, and that is the one beep counted.
    s.type("CCODE", "B中");  // no byte for 中: refused with a beep
    s.press(u8("ตกลง"));
  });
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  // Windows-874 uses one byte per character, so the ten characters typed are padded with ten
  // blanks to fill CNAME's 20 bytes.
  EXPECT_EQ(vars().text("CNAME"), wb::padRight(th("สมชาย ใจดี"), 20));
  EXPECT_EQ(vars().text("CNAME").size(), 20u);
  EXPECT_EQ(vars().text("CCODE"), "B         ");
  EXPECT_EQ(robot.sounds().beeps(), 1);
}

TEST_F(SampleDialog, AFieldTooNarrowRefusesInsteadOfCutting) {
  ui::Robot robot;
  robot.step([&](ui::Screen& s) {
    // The first ten letters fill CCODE's ten bytes. K and L are each refused, which makes two
    // beeps.
    s.type("CCODE", "ABCDEFGHIJKL");  // ten bytes wide
    s.press(u8("ตกลง"));
  });
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(vars().text("CCODE"), "ABCDEFGHIJ");
  EXPECT_EQ(robot.sounds().beeps(), 2);
}

TEST_F(SampleDialog, AStepThatNeverFindsItsDialogFailsAndClosesEverything) {
  // The Robot is built with 300 here. No dialog has the title this step waits for, so the robot
  // closes the dialog itself; run() must return 0 well within five seconds, and exactly one
  // failure mentions "timed out".
  ui::Robot robot(300);
  robot.step(u8("ไม่มีหน้าจอนี้"), [](ui::Screen&) {});
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(run(), 0);  // closed by the robot, not by the script
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_FALSE(robot.ok());
  ASSERT_EQ(robot.failures().size(), 1);
  EXPECT_TRUE(robot.failures()[0].contains(QStringLiteral("timed out"))) << robot.report().toStdString();
}

TEST_F(SampleDialog, AMissingControlFailsTheStep) {
  ui::Robot robot(300);
  // The step fails on the caption it cannot find, and the report names that caption.
  robot.step([](ui::Screen& s) { s.press(u8("ไม่มีปุ่มนี้")); });
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(robot.ok());
  EXPECT_TRUE(robot.report().contains(u8("ไม่มีปุ่มนี้"))) << robot.report().toStdString();
}

TEST_F(SampleDialog, ControlsAreDrawnAtTwiceTheirStatedNumbers) {
  ui::Robot robot;
  QRect timeRect, dialogRect;
  robot.step([&](ui::Screen& s) {
    // The layout numbers are row, column, width and height, each doubled. For CTIME (25, 60, 30,
    // 12) that gives x 120, y 50, width 60 and height 24. The dialog's own size of 400 by 300 is
    // not doubled.
    timeRect = s.find("CTIME")->geometry();
    dialogRect = s.window()->geometry();
    s.type("CCODE", "A");
    s.press(u8("ตกลง"));
  });
  run();
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(timeRect, QRect(120, 50, 60, 24));
  EXPECT_EQ(dialogRect.size(), QSize(400, 300));
}

TEST_F(SampleDialog, CloseBoxKeepsAValidPendingEditAndAsksTheGuard) {
  ui::Robot robot;
  bool allow = false;
  robot.step([&](ui::Screen& s) {
    s.type("CCODE", "A");
    ASSERT_TRUE(s.leave("CCODE"));
    s.type("CTIME", "0915");  // not left: pending when the box closes
    // The first close is refused because allow is still false. The second close is allowed, so the
    // guard is asked twice.
    s.close();                // refused by the guard
    allow = true;
    s.close();
  });
  ui::Dialog d(th("  ปิด"), 300, 200);
  d.entry(10, 10, 60, 12, "CCODE", "@!");
  d.entry(30, 10, 30, 12, "CTIME", "99:99");
  int asked = 0;
  d.canClose([&] {
    ++asked;
    return allow;
  });
  EXPECT_EQ(d.exec(), 0);
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(asked, 2);
  // CTIME was never left, but its valid pending "0915" is still stored as "09:15" when the box
  // closes the dialog.
  EXPECT_EQ(vars().text("CTIME"), "09:15");
}

TEST_F(SampleDialog, ADialogLeftWithoutStepsFailsInsteadOfHanging) {
  ui::Robot robot(300);
  // No step is queued, so the robot ends the dialog and reports "no step left" instead of leaving
  // exec() waiting.
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(robot.ok());
  EXPECT_TRUE(robot.report().contains(QStringLiteral("no step left"))) << robot.report().toStdString();
}

// The main window is not modal: steps name it by its title, and a broken
// script ends the application's event loop instead of hanging in it.
TEST_F(SampleDialog, StepsOnAWindowThatIsNotModal) {
  // This is a plain window, not a modal dialog. Its exit button ends QApplication::exec with 5,
  // and a robot whose step never finds its window ends that loop with 1.
  QWidget main;
  main.setWindowTitle(u8("  โปรแกรมชั่งรถบรรทุก"));
  ui::Container c(&main, 1);
  c.button(10, 10, 80, 24, th("ออก"), [] { QCoreApplication::exit(5); });
  main.resize(300, 200);
  main.show();
  {
    ui::Robot robot;
    robot.step(u8("โปรแกรมชั่งรถบรรทุก"), [](ui::Screen& s) { s.press(u8("ออก")); });
    EXPECT_EQ(QApplication::exec(), 5);
    EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  }
  {
    ui::Robot robot(300);
    robot.step(u8("ไม่มีหน้าต่างนี้"), [](ui::Screen&) {});
    EXPECT_EQ(QApplication::exec(), 1);
    EXPECT_FALSE(robot.ok());
  }
}

TEST_F(SampleDialog, ThePrompterSpeaksThroughRealBoxes) {
  ui::BoxPrompter boxes;
  // Prompter calls are routed to real boxes the robot can answer. The old prompter is put back
  // before the checks, so later tests do not use this local one.
  wb::Prompter* old = wb::setPrompter(&boxes);
  ui::Robot robot;
  // Answers are used by box: Yes for yesNo, Return on the default No for noYes, and OK for stop.
  // beep() opens no box, so three boxes are recorded along with one beep.
  robot.answer(u8("ใช่"));
  robot.step([](ui::Screen& s) {
    ASSERT_NE(s.focusWidget(), nullptr);
    QTest::keyClick(s.focusWidget(), Qt::Key_Return);  // No is the default
  });
  robot.answer(u8("ตกลง"));
  bool yes = wb::prompter().yesNo(th("ยืนยัน"), th("  ส่วนยืนยัน"));
  bool risky = wb::prompter().noYes(th("ลบข้อมูล"), th("  ส่วนลบ"));
  wb::prompter().stop(th("เปิดแฟ้มไม่ได้"), th("  ส่วนการเปิดแฟ้ม"));
  wb::prompter().beep();
  wb::setPrompter(old);
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_TRUE(yes);
  EXPECT_FALSE(risky);
  ASSERT_EQ(robot.boxes().size(), 3u);
  EXPECT_EQ(robot.boxes()[2].kind, wb::MessageKind::Stop);
  EXPECT_EQ(robot.boxes()[2].title, th("  ส่วนการเปิดแฟ้ม"));
  EXPECT_EQ(robot.sounds().beeps(), 1);
}

}  // namespace
