// The backup, purge and restore dialogs through their commands: what
// they refuse, what they run, and the summary that ends a purge and a
// restore.

#include <gtest/gtest.h>

#include "maintenance/backup.h"
#include "maintenance/maintenance_files.h"
#include "maintenance/purge.h"
#include "maintenance/restore.h"
#include "maintenance/screens/file_commands.h"
#include "maintenance_fixture.h"
#include "shell/screens/commands.h"
#include "storage/core/text.h"
#include "ui/qt_text.h"
#include "ui/robot.h"
#include "ui/ui_test_app.h"

namespace wb {
namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }
// The dialog's title, trimmed, which is how the robot recognises the window.
QString titled(const char* s) { return ui::qs(th(s)).trimmed(); }

class FileCommands : public maintenance_test::MaintenanceTest {
 protected:
  // The Qt application must exist before the fixture and any dialog are set up.
  void SetUp() override {
    uitest::ensureApp();
    MaintenanceTest::SetUp();
    // Every rights position gets the same digit, so the rights check does not block these
    // commands.
    vars().set("CTRUSTEE", std::string(42, '6'));
    // The previous actions are kept in `old_` and put back in TearDown.
    for (const auto& [name, fn] : std::vector<std::pair<const char*, CommandFn>>{
             {"FGBACKUP1", FGBACKUP1}, {"FGDELETE", FGDELETE}, {"FGRESTORE1", FGRESTORE1}})
      old_.emplace_back(name, setCommandAction(name, fn));
    // Two February weighings (one marked) and one March weighing. The purge takes both February
    // rows, and the restore brings back one.
    addRecords("WDATA1", {weighing("000001", makeDate(2024, 2, 1)), weighing("000002", makeDate(2024, 2, 2), true),
                          weighing("000003", makeDate(2024, 3, 1))});
  }
  void TearDown() override {
    for (const auto& [name, fn] : old_) setCommandAction(name, fn);
    MaintenanceTest::TearDown();
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& m : said.messages) out.push_back(toUtf8(m.text));
    return out;
  }
  // True if any message text equals `text` exactly.
  bool said_(const std::string& text) const {
    for (const std::string& t : texts())
      if (t == text) return true;
    return false;
  }

  std::vector<std::pair<const char*, CommandFn>> old_;
};

TEST_F(FileCommands, BackUpPurgeAndRestoreAMonthThroughTheirDialogs) {
  ui::Robot r;
  // Steps are queued before the command runs; each one handles the dialog with that title when it
  // appears.
  r.step(titled(kTitleBackupDialog), [](ui::Screen& s) {
    // A start after the end, which must produce kMsgRangeReversedMaint.
    s.type(kVarMaintFrom, QStringLiteral("29/02/2024"));
    s.type(kVarMaintTo, QStringLiteral("01/02/2024"));
    s.type(kVarMaintName, QStringLiteral("FEB"));
    s.press(u8("ตกลง"));  // refused: the start is after the end
    s.type(kVarMaintFrom, QStringLiteral("01/02/2024"));
    s.type(kVarMaintTo, QStringLiteral("29/02/2024"));
    s.type(kVarMaintName, QStringLiteral("APAC"));
    s.press(u8("ตกลง"));  // refused: APACC is the balance copy
    // The lower-case name is accepted, and the files below are found under "FEB".
    s.type(kVarMaintName, QStringLiteral("feb"));
    s.press(u8("ตกลง"));
  });
  ASSERT_TRUE(runCommand("FGBACKUP1"));
  EXPECT_TRUE(r.ok()) << r.report().toStdString();
  EXPECT_TRUE(said_(kMsgRangeReversedMaint));
  EXPECT_TRUE(said_(kMsgBadBackupName));
  EXPECT_TRUE(maintenanceFileExists(backupFile("FEB", '1')));
  EXPECT_TRUE(maintenanceFileExists(backupFile("FEB", 'D')));

  said.messages.clear();
  said.answers.assign(14, true);  // the purge, then each table
  r.step(titled(kTitlePurgeDialog), [](ui::Screen& s) {
    s.type(kVarMaintFrom, QStringLiteral("01/02/2024"));
    s.type(kVarMaintTo, QStringLiteral("29/02/2024"));
    s.press(u8("ตกลง"));
  });
  ASSERT_TRUE(runCommand("FGDELETE"));
  EXPECT_TRUE(r.ok()) << r.report().toStdString();
  ASSERT_FALSE(said.messages.empty());
  EXPECT_EQ(toUtf8(said.messages.front().text), kMsgPurgeAsk);
  EXPECT_EQ(toUtf8(said.messages.back().title), kTitlePurgeSummary);
  // The summary's WDATA1 line must show both February rows purged.
  EXPECT_NE(toUtf8(said.messages.back().text).find("WDATA1    ลบ 2  คงไว้ 0"), std::string::npos)
      << toUtf8(said.messages.back().text);
  // Only the March weighing is left.
  EXPECT_EQ(records("WDATA1").size(), 1u);

  said.messages.clear();
  r.step(titled(kTitleRestoreDialog), [](ui::Screen& s) {
    s.type(kVarMaintName, QStringLiteral("FEB"));
    s.press(u8("ตกลง"));
  });
  ASSERT_TRUE(runCommand("FGRESTORE1"));
  EXPECT_TRUE(r.ok()) << r.report().toStdString();
  ASSERT_FALSE(said.messages.empty());
  EXPECT_EQ(toUtf8(said.messages.back().title), kTitleRestoreSummary);
  EXPECT_NE(toUtf8(said.messages.back().text).find("WDATA1    เพิ่ม 1  ข้าม 0"), std::string::npos)
      << toUtf8(said.messages.back().text);
  // The restored February row plus the March one.
  EXPECT_EQ(records("WDATA1").size(), 2u);
}

TEST_F(FileCommands, ThePurgeEndsAtItsFirstNoAndTheDialogsAtCancel) {
  ui::Robot r;
  // No answers are queued, so the purge's first question is answered no.
  ASSERT_TRUE(runCommand("FGDELETE"));  // "No" to the purge: no dialog
  r.step(titled(kTitleBackupDialog), [](ui::Screen& s) { s.press(u8("ยกเลิก")); });
  // Escape on the name field cancels the restore dialog.
  r.step(titled(kTitleRestoreDialog), [](ui::Screen& s) { s.key(QString::fromLatin1(kVarMaintName), Qt::Key_Escape); });
  ASSERT_TRUE(runCommand("FGBACKUP1"));
  ASSERT_TRUE(runCommand("FGRESTORE1"));
  EXPECT_TRUE(r.ok()) << r.report().toStdString();
  EXPECT_EQ(texts(), std::vector<std::string>{kMsgPurgeAsk});
  // Nothing was purged.
  EXPECT_EQ(records("WDATA1").size(), 3u);
  EXPECT_FALSE(maintenanceFileExists(backupFile("N", '1')));
}

}  // namespace
}  // namespace wb
