// The record screen on a small layout driven by the robot: what browse and
// step modes switch on, field checks that run only in a step, the close
// guard, and shortcuts that follow the button they stand for.

#include "records/screens/record_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "ui/browse.h"
#include "ui/robot.h"
#include "ui/ui_test_app.h"

namespace wb {
namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

enum Group { kNever, kHead, kMoney };
enum Tool { kNew, kEdit, kSave, kLeave };

// A screen with two field groups, a button, four tools and a list.
class SampleScreen {
 public:
  explicit SampleScreen(bool editAllowed) : s_(th("  ตัวอย่าง"), 400, 300), editAllowed_(editAllowed) {
    s_.setStepOpen([this] { return step_; });
    s_.closeGuard([this] { return !step_; });
    s_.field(10, 10, "CHEAD", "@!", kHead, 58, [this] { ++headChecks; });
    s_.field(25, 10, "CMONEY", "999.99", kMoney);
    s_.field(40, 10, "CNAME", "", kNever);
    s_.button(55, 10, 40, 12, th("แบ่ง"), kMoney, [] {});
    s_.statusText(70, 10, 58, "CSTAT", QColor(255, 0, 0));
    list_ = &s_.dialog().browse(90, 10, 100, 60, rows_, {{"Code", "CODE", 40}});
    list_->name(QStringLiteral("list"));
    s_.tools(150, 10, 20,
             {
                 {"New.bmp", "เพิ่มข้อมูลใหม่", [this] { startStep(); }},
                 {"config.bmp", "แก้ไขข้อมูล", [this] { ++edits; }},
                 {"save.bmp", "บันทึกข้อมูล", [this] { endStep(); }},
                 {"door.bmp", "ออกจากส่วนนี้", [this] { s_.leave(); }},
             });
    s_.bindEnter(&s_.tool(kEdit), [this] { ++edits; });
    s_.bindDoubleClick(*list_, &s_.tool(kEdit), [this] { ++edits; });
  }

  void run() {
    s_.run([this] { browse(); }, nullptr);
  }

  int headChecks = 0;
  int edits = 0;

 private:
  void browse() { s_.browseMode({true, editAllowed_, false, true}); }
  void startStep() {
    step_ = true;
    s_.stepMode([](int g) { return g == kHead; }, {false, false, true, false}, s_.entry("CHEAD"));
  }
  void endStep() {
    step_ = false;
    browse();
  }

  ui::VectorBrowseSource rows_{{{{"A1"}, {}}, {{"A2"}, {}}}};
  RecordScreen s_;
  ui::Browse* list_ = nullptr;
  bool editAllowed_;
  bool step_ = false;
};

class RecordScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::ensureApp();
    vars().clear();
    vars().set("CHEAD", std::string(6, ' '));
    vars().set("CMONEY", 0.0);
    vars().set("CNAME", std::string(10, ' '));
    vars().set("CSTAT", th("ปกติ"));
  }
};

TEST_F(RecordScreenTest, BrowseAndStepModesSwitchGroupsAndTools) {
  SampleScreen screen(true);
  ui::Robot r;
  r.step([](ui::Screen& s) {
    // Browse: no field, no group button; the tools the logic named.
    for (const char* f : {"CHEAD", "CMONEY", "CNAME"}) EXPECT_FALSE(s.enabled(QString::fromLatin1(f))) << f;
    EXPECT_FALSE(s.enabled(u8("แบ่ง")));
    EXPECT_TRUE(s.enabled(u8("เพิ่มข้อมูลใหม่")));
    EXPECT_FALSE(s.enabled(u8("บันทึกข้อมูล")));
    EXPECT_EQ(s.text(QStringLiteral("CSTAT")), u8("ปกติ"));
    s.press(u8("เพิ่มข้อมูลใหม่"));
    // A step: only the head group; the focus on its first field.
    EXPECT_TRUE(s.enabled(QStringLiteral("CHEAD")));
    EXPECT_TRUE(s.focused(QStringLiteral("CHEAD")));
    EXPECT_FALSE(s.enabled(QStringLiteral("CMONEY")));
    EXPECT_FALSE(s.enabled(u8("แบ่ง")));
    EXPECT_FALSE(s.enabled(u8("เพิ่มข้อมูลใหม่")));
    s.type(QStringLiteral("CHEAD"), QStringLiteral("ab"));
    s.leave(QStringLiteral("CHEAD"));
    s.press(u8("บันทึกข้อมูล"));
    s.press(u8("ออกจากส่วนนี้"));
  });
  screen.run();
  EXPECT_TRUE(r.ok()) << r.report().toStdString();
  EXPECT_EQ(screen.headChecks, 1);
  EXPECT_EQ(vars().text("CHEAD"), "AB    ");
}

TEST_F(RecordScreenTest, TheScreenClosesOnlyWhenTheGuardAllows) {
  // The close box and Escape during a step are refused with a message.
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "close box");
    SampleScreen screen(true);
    ui::Robot r;
    r.step([escape](ui::Screen& s) {
      s.press(u8("เพิ่มข้อมูลใหม่"));
      if (escape) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(s.window(), &key);
      } else {
        s.close();
      }
    });
    r.answer(u8("ตกลง"));
    r.step([](ui::Screen& s) {
      s.press(u8("บันทึกข้อมูล"));
      s.close();
    });
    screen.run();
    EXPECT_TRUE(r.ok()) << r.report().toStdString();
    ASSERT_EQ(r.boxes().size(), 1u);
    EXPECT_EQ(r.boxes()[0].text, th(kMsgFinishStepFirst));
  }
}

TEST_F(RecordScreenTest, EnterAndDoubleClickFollowTheButtonTheyStandFor) {
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    SampleScreen screen(allowed);
    ui::Robot r;
    r.step([](ui::Screen& s) {
      s.key(QStringLiteral("list"), Qt::Key_Return);
      s.activateRow(QStringLiteral("list"), 1);
      s.press(u8("ออกจากส่วนนี้"));
    });
    screen.run();
    EXPECT_TRUE(r.ok()) << r.report().toStdString();
    EXPECT_EQ(screen.edits, allowed ? 2 : 0);
  }
}

TEST_F(RecordScreenTest, TheToolsAreReachedFromTheKeyboardButNeverTakeTheFocusOnAClick) {
  SampleScreen screen(true);
  ui::Robot r;
  r.step([](ui::Screen& s) {
    s.press(u8("เพิ่มข้อมูลใหม่"));
    s.type(QStringLiteral("CHEAD"), QStringLiteral("k1"));
    // Tab past the list lands on the one tool a step allows, and Enter presses it.
    s.key(QStringLiteral("CHEAD"), Qt::Key_Tab);
    for (int i = 0; i < 4 && !s.focused(u8("บันทึกข้อมูล")); ++i) {
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
      QApplication::sendEvent(QApplication::focusWidget(), &tab);
    }
    ASSERT_TRUE(s.focused(u8("บันทึกข้อมูล")));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &enter);
    EXPECT_FALSE(s.enabled(QStringLiteral("CHEAD")));
    // A click never takes the focus to a tool.
    s.press(u8("แก้ไขข้อมูล"));
    EXPECT_FALSE(s.focused(u8("แก้ไขข้อมูล")));
    s.press(u8("ออกจากส่วนนี้"));
  });
  screen.run();
  EXPECT_TRUE(r.ok()) << r.report().toStdString();
  EXPECT_EQ(vars().text("CHEAD"), "K1    ");
}

}  // namespace
}  // namespace wb
