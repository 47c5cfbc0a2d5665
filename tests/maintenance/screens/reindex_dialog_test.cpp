// The file-maintenance dialog through its command: the groups ticked by
// the operator decide what is packed, cancel does nothing, and the rights
// position guards it.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>

#include "maintenance/reindex.h"
#include "maintenance/screens/reindex_dialog.h"
#include "maintenance_fixture.h"
#include "shell/screens/commands.h"
#include "storage/core/text.h"
#include "ui/qt_text.h"
#include "ui/robot.h"
#include "ui/ui_test_app.h"
#include "users/rights.h"

namespace wb {
namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

class ReindexDialog : public maintenance_test::MaintenanceTest {
 protected:
  void SetUp() override {
    uitest::ensureApp();
    MaintenanceTest::SetUp();
    vars().set("CTRUSTEE", std::string(42, '6'));
    // FGINDEX is bound to the dialog command for this test; the old action is put back in
    // TearDown.
    old_ = setCommandAction("FGINDEX", FGINDEX);
    // With the fixture's two farmers this makes three records, and two after a code pack.
    addRecords("FARMER", {{{"CODE", Value("F009")}, {"*DELETED", Value(true)}}});
    // A marked weighing: WDATA1 holds 1 until the weighing group is packed.
    addRecords("WDATA1", {weighing("000001", makeDate(2024, 3, 1), true)});
  }
  void TearDown() override {
    setCommandAction("FGINDEX", old_);
    MaintenanceTest::TearDown();
  }
  // Counts marked records too, so the count drops only when a pack removes them.
  std::size_t count(const char* table) { return records(table).size(); }

  CommandFn old_;
  const QString title_ = ui::qs(th(kTitleReindexDialog)).trimmed();
};

TEST_F(ReindexDialog, OnlyTheTickedGroupsArePackedAndTheDialogClosesWhenDone) {
  ui::Robot r;
  r.step(title_, [](ui::Screen& s) {
    // All four groups start ticked, and the status shows its starting text.
    for (int g = 0; g < 4; ++g) EXPECT_TRUE(s.find<QCheckBox>(u8(kReindexGroupCaptions[g]))->isChecked()) << g;
    EXPECT_EQ(s.text(QString::fromLatin1(kReindexStatusName)), u8(kReindexStatusStart));
    // Unticking the first three leaves only the code group.
    for (int g = 0; g < 3; ++g) s.check(u8(kReindexGroupCaptions[g]), false);
    s.press(u8("เริ่ม"));
  });
  ASSERT_TRUE(runCommand("FGINDEX"));
  EXPECT_TRUE(r.ok()) << r.report().toStdString();
  EXPECT_EQ(count("FARMER"), 2u) << "the marked code is gone";
  EXPECT_EQ(count("WDATA1"), 1u) << "the weighing group was not ticked";
  EXPECT_EQ(sound.played.size(), 12u) << "one tone per code table";
  // The ticked groups are not left behind in the global variables.
  EXPECT_FALSE(vars().has("LTRUS1")) << "the group flags are the dialog's own";
}

TEST_F(ReindexDialog, CancelAndTheKeyboardLeaveEverythingAsItWas) {
  ui::Robot r;
  r.step(title_, [](ui::Screen& s) { s.press(u8("ยกเลิก")); });
  // The second run ends by Escape instead of Cancel.
  r.step(title_, [](ui::Screen& s) { s.key(u8(kReindexGroupCaptions[0]), Qt::Key_Escape); });
  // Each run takes the next queued step in order.
  ASSERT_TRUE(runCommand("FGINDEX"));
  ASSERT_TRUE(runCommand("FGINDEX"));
  EXPECT_TRUE(r.ok()) << r.report().toStdString();
  EXPECT_EQ(count("FARMER"), 3u);
  EXPECT_TRUE(sound.played.empty());
}

TEST_F(ReindexDialog, StartFromTheKeyboard) {
  ui::Robot r;
  r.step(title_, [](ui::Screen& s) {
    // From the first box: Space toggles, Tab moves on, Enter presses start.
    for (int g = 0; g < 3; ++g) {
      // Focus moves through the boxes in caption order.
      EXPECT_EQ(s.focusWidget(), s.find(u8(kReindexGroupCaptions[g])));
      QTest::keyClick(s.focusWidget(), Qt::Key_Space);
      QTest::keyClick(s.focusWidget(), Qt::Key_Tab);
    }
    // Three toggles untick the first three boxes, so Enter starts a code-only pack.
    QTest::keyClick(s.focusWidget(), Qt::Key_Return);
  });
  ASSERT_TRUE(runCommand("FGINDEX"));
  EXPECT_TRUE(r.ok()) << r.report().toStdString();
  EXPECT_EQ(count("FARMER"), 2u);
  EXPECT_EQ(count("WDATA1"), 1u);
  EXPECT_EQ(sound.played.size(), 12u);
}

TEST_F(ReindexDialog, WithoutTheRightNothingOpens) {
  std::string rights(42, '6');
  // With position 28 alone cleared, FGINDEX is refused with kMsgNoRights.
  rights[28] = '0';
  vars().set("CTRUSTEE", rights);
  EXPECT_FALSE(runCommand("FGINDEX"));
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(said.messages[0].text, th(kMsgNoRights));
  EXPECT_EQ(count("FARMER"), 3u);
}

}  // namespace
}  // namespace wb
