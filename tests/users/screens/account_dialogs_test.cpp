// The rights and password dialogs of the employee editor, on the employee
// record the editor has made current.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "shell/core/password_transform.h"
#include "storage/catalog/opening.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/dbf_table.h"
#include "ui/messages.h"
#include "ui/robot.h"
#include "ui/ui_test_app.h"
#include "users/account_rules.h"
#include "users/employee_table.h"
#include "users/screens/password_dialog.h"
#include "users/screens/rights_dialogs.h"

namespace wb {
namespace {

// Converts the UTF-8 literals to QString so they compare with widget text and window titles.
QString u8(const char* s) { return QString::fromUtf8(s); }

using uitest::ensureApp;

const QString kOk = u8("ตกลง");
const QString kCancel = u8("ยกเลิก");

// Three employees. ADMIN has 42 sixes. CLERK has 34 characters: "66", an 'X' at position 3, thirty
// 3s and a 9. NEWBIE has neither password nor rights. The session runs as ADMIN with full rights,
// with the employee table open as the current area.
class AccountDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureApp();
    vars().clear();
    folder_ = std::make_unique<test_users::EmployeeFolder>();
    folder_->add({
        {"ADMIN", th("ผู้ดูแลระบบ"), "secret", std::string(42, '6')},
        {"CLERK", th("พนักงานชั่ง"), "abc", "66X" + std::string(30, '3') + "9"},
        {"NEWBIE", th("พนักงานใหม่"), "", ""},
    });
    old_ = setPrompter(&boxes_);
    vars().set("CUSER", std::string("ADMIN"));
    vars().set("CTRUSTEE", std::string(42, '6'));
    // The dialogs act on the current record of this open table, so it must be open before on()
    // seeks in it.
    ASSERT_TRUE(openCatalogTable(*findTable("EMPLOYEE")));
  }
  void TearDown() override {
    areas().closeAll();
    setPrompter(old_);
    folder_.reset();
    vars().clear();
  }
  // Seeks by the code padded to 10, the width of the key; the assertion fails if no record has
  // that code.
  void on(const char* code) { ASSERT_TRUE(areas().cur().seek(Value(padRight(code, 10)))) << code; }
  // The record as another program reads it from the file.
  std::string storedField(const char* code, const char* field) {
    auto t = DbfTable::open(folder_->path() + "/EMPLOYEE.DBF", OpenMode::ReadOnly);
    std::string rec;
    for (std::uint32_t n = 1; n <= t->recordCount(); ++n) {
      t->readRecord(n, rec);
      if (trimRight(rec.substr(1, 10)) != code) continue;
      for (const DbfField& f : t->fields())
        if (f.name == field) return rec.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width));
    }
    return "<none>";
  }

  std::unique_ptr<test_users::EmployeeFolder> folder_;
  ui::BoxPrompter boxes_;
  Prompter* old_ = nullptr;
};

// CLERK's 'X' shows as 0 and position 17 is set to 5. The saved string is 3 + 13 + 1 + 16 digits
// followed by nine zeros, so the 9 at position 34 and the blank positions 35 to 42 are also saved
// as 0. The title reads "code : name".
TEST_F(AccountDialogs, RightsThatAreNotDigitsShowAndSaveAsZero) {
  on("CLERK");
  ui::Robot robot;
  QString third, first, title;
  robot.step([&](ui::Screen& s) {
    title = s.title();
    first = s.text("cRight01");
    third = s.text("cRight03");
    s.type("cRight17", "5");
    s.press(kOk);
  });
  TRUSTEE();
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(title, u8("CLERK : พนักงานชั่ง"));
  EXPECT_EQ(first, "6");
  EXPECT_EQ(third, "0");
  const std::string rights = storedField("CLERK", "TRUSTEE");
  EXPECT_EQ(rights, "660" + std::string(13, '3') + "5" + std::string(16, '3') + std::string(9, '0'));
  // Another user's rights take effect at their next login.
  EXPECT_EQ(vars().text("CTRUSTEE"), std::string(42, '6'));
  // The cRightNN variables exist only while the dialog is open.
  EXPECT_FALSE(vars().has("cRight01"));
}

// A 7 at position 5 makes the leave fail and keeps the focus there. The legend window, with seven
// labels from 0 to 6, is handled by the second step. Cancel leaves the stored rights as before: 34
// characters plus 8 blanks of field padding.
TEST_F(AccountDialogs, ADigitAboveSixShowsTheLegendAndKeepsTheFocus) {
  on("CLERK");
  ui::Robot robot;
  bool left = true, focused = false;
  std::vector<QString> legend;
  robot.step([&](ui::Screen& s) {
    s.type("cRight05", "7");
    left = s.leave("cRight05");
    focused = s.focused("cRight05");
    s.press(kCancel);
  });
  robot.step(u8("การกำหนดระดับอำนาจ"), [&](ui::Screen& s) {
    for (QLabel* l : s.window()->findChildren<QLabel*>()) legend.push_back(l->text().trimmed());
    s.press(kOk);
  });
  TRUSTEE();
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_FALSE(left);
  EXPECT_TRUE(focused);
  ASSERT_EQ(legend.size(), 7u);
  EXPECT_EQ(legend[0], u8("0 = ไม่มีอำนาจ"));
  EXPECT_EQ(legend[6], u8("6 = อำนาจเต็มที่"));
  // Cancelled: nothing written.
  EXPECT_EQ(storedField("CLERK", "TRUSTEE"), "66X" + std::string(30, '3') + "9" + std::string(8, ' '));
}

// ADMIN changes its own position 20 to 4. The new string, 19 sixes, a 4 and 22 sixes, goes both
// into CTRUSTEE and into the file.
TEST_F(AccountDialogs, OnesOwnRightsTakeEffectAtOnce) {
  on("ADMIN");
  ui::Robot robot;
  robot.step([](ui::Screen& s) {
    s.type("cRight20", "4");
    s.press(kOk);
  });
  TRUSTEE();
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(vars().text("CTRUSTEE"), std::string(19, '6') + "4" + std::string(22, '6'));
  EXPECT_EQ(storedField("ADMIN", "TRUSTEE"), vars().text("CTRUSTEE"));
}

// One password attempt. The typed fields are skipped when they are empty; message is the expected
// alert text, and changed says whether PASS_W must differ afterwards.
struct PasswordCase {
  const char* label;
  const char* who;
  const char* oldTyped;
  const char* newTyped;
  const char* repeated;
  const char* message;  // nullptr: no message, the dialog stays
  bool changed;
};

// Makes gtest print a case by its label instead of dumping the struct's bytes.
void PrintTo(const PasswordCase& c, std::ostream* os) { *os << c.label; }

class PasswordRules : public AccountDialogs, public ::testing::WithParamInterface<PasswordCase> {};

// The robot's steps and answers are queued before PASSUSER runs the dialog. A changed password is
// stored as ENCRYPT of the new one, upper-cased and padded to 6, so "xyz1" and "XYZ1" count as the
// same. An alert comes with a 900 tone, and the dialog title is "code - name".
TEST_P(PasswordRules, TheOldPasswordIsNeededWhenOneIsSet) {
  const PasswordCase& c = GetParam();
  on(c.who);
  const std::string before = storedField(c.who, "PASS_W");
  ui::Robot robot;
  QString title;
  robot.step([&](ui::Screen& s) {
    title = s.title();
    if (*c.oldTyped) s.type(kVarOldPassword, c.oldTyped);
    if (*c.newTyped) s.type(kVarNewPassword, c.newTyped);
    if (*c.repeated) s.type(kVarRepeatPassword, c.repeated);
    s.press(kOk);
    // A refused save leaves the dialog open, so Cancel is pressed to close it.
    if (!c.changed) s.press(kCancel);
  });
  if (c.message) robot.answer(kOk);
  PASSUSER();
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(title, QString::fromStdString(c.who) + " - " +
                       QString::fromStdString(toUtf8(trim(areas().cur().field("NAME").text()))));
  if (c.message) {
    ASSERT_EQ(robot.boxes().size(), 1u);
    EXPECT_EQ(robot.boxes()[0].kind, MessageKind::Alert);
    EXPECT_EQ(robot.boxes()[0].text, th(c.message));
    EXPECT_EQ(robot.boxes()[0].title, th(kTitlePassword));
    ASSERT_FALSE(robot.sounds().events.empty());
    EXPECT_EQ(robot.sounds().events[0].kind, ui::RecordingSound::Kind::Tone);
    EXPECT_EQ(robot.sounds().events[0].frequency, 900);
  } else {
    EXPECT_TRUE(robot.boxes().empty());
  }
  const std::string after = storedField(c.who, "PASS_W");
  if (c.changed)
    EXPECT_EQ(after, ENCRYPT(padRight(upper(c.newTyped), 6)));
  else
    EXPECT_EQ(after, before);
  // The typed passwords do not outlive the dialog.
  EXPECT_FALSE(vars().has(kVarOldPassword));
  EXPECT_FALSE(vars().has(kVarNewPassword));
}

// NEWBIE has no password, so any old password passes. With no new password the dialog stays open
// and shows no message.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordRules,
    ::testing::Values(PasswordCase{"AnyLetterCase", "CLERK", "abc", "xyz1", "XYZ1", kMsgPasswordChanged, true},
                      PasswordCase{"WrongOld", "CLERK", "abd", "xyz1", "xyz1", kMsgWrongOld, false},
                      PasswordCase{"RepeatDiffers", "CLERK", "abc", "xyz1", "xyz2", kMsgRepeatDiffers, false},
                      PasswordCase{"NoneSetAnyOld", "NEWBIE", "any", "first", "first", kMsgPasswordChanged, true},
                      PasswordCase{"NoNewPassword", "CLERK", "abc", "", "", nullptr, false}),
    [](const ::testing::TestParamInfo<PasswordCase>& i) { return std::string(i.param.label); });

// A blank old password is refused by its field, also when none is set.
TEST_F(AccountDialogs, ABlankPasswordFieldHoldsTheFocus) {
  // Leaving the old-password field blank is refused even for NEWBIE; PASS_W stays at six blanks.
  on("NEWBIE");
  ui::Robot robot;
  bool left = true;
  robot.step([&](ui::Screen& s) {
    left = s.leave(kVarOldPassword);
    s.press(kCancel);
  });
  PASSUSER();
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_FALSE(left);
  EXPECT_EQ(storedField("NEWBIE", "PASS_W"), std::string(6, ' '));
}

}  // namespace
}  // namespace wb
