// The record editors: their fields, checks and writes, the product's unit
// pickers, the running number, and the employee editor's account buttons.

#include "codes/code_rules.h"
#include "codes/screens/code_browser.h"
#include "codes/screens/code_commands.h"
#include "codes/screens/code_editors.h"
#include "codes_fixture.h"
#include "ui/entry.h"

namespace wb {
namespace {

using codes_test::CodesTest;
using codes_test::kAdd;
using codes_test::kCancel;
using codes_test::kEdit;
using codes_test::kOk;
using codes_test::kSave;
using codes_test::StoredRecord;
using codes_test::u8;

// Captions of the employee editor's account buttons, looked for with has() and pressed by text.
const QString kPassword = u8("รหัสผ่าน");
const QString kRights = u8("อำนาจ");

class Editors : public CodesTest {};

// Adding to table 1 stores the code upper-cased (f100 as F100) together with the name, three
// address lines and three remarks.
TEST_F(Editors, AFarmerIsStoredWithAllEightFields) {
  ui::Robot robot;
  QString editorTitle;
  robot.step(title(1), [](ui::Screen& s) { s.press(kAdd); });
  robot.step([&](ui::Screen& s) {
    editorTitle = s.title();
    // Each editor field is a buffer named "C" plus the stored field's name: CCODE for CODE, CADDR1
    // for ADDR1.
    s.type("CCODE", "f100");
    s.type("CNAME", u8("นายทดสอบ ระบบ"));
    s.type("CADDR1", u8("1 หมู่ 2"));
    s.type("CADDR2", u8("ตำบลหนึ่ง"));
    s.type("CADDR3", u8("จังหวัดสอง"));
    s.type("CREMARK1", "r1");
    s.type("CREMARK2", "r2");
    s.type("CREMARK3", "r3");
    s.press(kSave);
  });
  robot.step(title(1), [](ui::Screen& s) { s.close(); });
  POPCODE(kMaintenanceMode, 1);
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(editorTitle, u8("เพิ่มข้อมูลรหัสผู้ขาย"));
  StoredRecord r = stored(1, "F100");
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r["NAME"], th("นายทดสอบ ระบบ"));
  EXPECT_EQ(r["ADDR1"], th("1 หมู่ 2"));
  EXPECT_EQ(r["ADDR2"], th("ตำบลหนึ่ง"));
  EXPECT_EQ(r["ADDR3"], th("จังหวัดสอง"));
  EXPECT_EQ(r["REMARK1"], "r1");
  EXPECT_EQ(r["REMARK2"], "r2");
  EXPECT_EQ(r["REMARK3"], "r3");
  // The editor's buffers existed only while it was open.
  EXPECT_FALSE(vars().has("CADDR1"));
}

// An empty name is refused twice, on leaving the field and on Save, each time with a
// kMsgNameRequired box, hence two answers; Cancel then returns the browse to A02.
TEST_F(Editors, TheNameIsRequiredAndACancelledAddLeavesTheBrowseWhereItWas) {
  ui::Robot robot;
  bool nameLeft = true;
  std::string before, after;
  robot.step(title(2), [&](ui::Screen& s) {
    s.pickRow(kBrowseName, rowOf(s, "A02"));
    before = currentCode(s);
    s.press(kAdd);
  });
  robot.step([&](ui::Screen& s) {
    s.type("CCODE", "N1");
    s.leave("CCODE");
    // Returns false because the field keeps focus while the name is empty.
    nameLeft = s.leave("CNAME");  // empty: held, and the box says why
    s.press(kSave);               // refused while the name is empty, again with the box
    s.press(kCancel);
  });
  robot.answer(u8("ตกลง"));
  robot.answer(u8("ตกลง"));
  robot.step(title(2), [&](ui::Screen& s) {
    after = currentCode(s);
    s.close();
  });
  POPCODE(kMaintenanceMode, 2);
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_FALSE(nameLeft);
  ASSERT_EQ(robot.boxes().size(), 2u);
  for (const auto& b : robot.boxes()) EXPECT_EQ(b.text, th(kMsgNameRequired));
  EXPECT_EQ(before, "A02");
  EXPECT_EQ(after, "A02");
  EXPECT_FALSE(stored(2, "N1").found);
  EXPECT_EQ(storedCount(2), 3u);
}

// Editing table 5's B01: retyping its own code is no duplicate, and saving under the free code W09
// moves the record, name and all.
TEST_F(Editors, ChangingACodeToAFreeOneRenamesTheRecord) {
  ui::Robot robot;
  robot.step(title(5), [](ui::Screen& s) {
    s.pickRow(kBrowseName, rowOf(s, "B01"));
    s.press(kEdit);
  });
  robot.step([](ui::Screen& s) {
    s.type("CCODE", "B01");  // its own code passes
    s.leave("CCODE");
    s.type("CCODE", "W09");
    s.press(kSave);
  });
  robot.step(title(5), [](ui::Screen& s) {
    // Throwing RobotFailure inside a step makes robot.ok() false, with the message in
    // robot.report().
    if (currentCode(s) != "W09") throw ui::RobotFailure("the browse does not show W09");
    s.close();
  });
  POPCODE(kMaintenanceMode, 5);
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_FALSE(stored(5, "B01").found);
  EXPECT_EQ(stored(5, "W09")["NAME"], th("อื่นๆ"));
  // After the rename every file of the table's catalog entry still verifies Ok.
  for (const FileCheck& f : verifyCatalogTable(codeTable(5), tables_)) EXPECT_EQ(f.verdict, Verdict::Ok) << f.path;
}

// The product editor checks units against table 6: an exact code is taken at once, a partial or
// unknown one opens a unit picker filtered by what was typed.
TEST_F(Editors, ProductUnitsComeFromTheUnitTable) {
  ui::Robot robot;
  std::map<QString, bool> pickerButtons;
  QString unitFilter;
  bool heldAfterCancel = false;
  robot.step(title(3), [](ui::Screen& s) {
    s.type(kVarCodeFilter, "b");
    s.leave(kVarCodeFilter);
    s.pickRow(kBrowseName, rowOf(s, "A01"));
    s.press(kEdit);
  });
  robot.step([&](ui::Screen& s) {
    // "a02" names a unit exactly, so no picker opens for it.
    s.type("CUNIT1", "a02");  // exact: accepted at once
    s.leave("CUNIT1");
    s.type("CPRICE1", "12.5");
    s.type("CUNIT2", "b");  // partial: the unit picker, chosen below
    s.leave("CUNIT2");
    s.type("CUNIT3", "zz");  // nothing near: the picker, cancelled below
    // The picker for "zz" is closed without a choice, so leaving the field fails and focus stays
    // on CUNIT3.
    heldAfterCancel = !s.leave("CUNIT3") && s.focused("CUNIT3");
    s.type("CUNIT3", "");  // the third unit may stay empty
    s.key("CUNIT3", Qt::Key_Backspace);
    s.leave("CUNIT3");
    s.press(kSave);
  });
  // The first picker, opened for CUNIT2 with filter B; OK picks its current row, which the stored
  // record shows as B01.
  robot.step(title(6), [&](ui::Screen& s) {
    unitFilter = s.text(kVarCodeFilter).trimmed();
    for (const QString& b : {kAdd, kEdit, u8("ลบ")}) pickerButtons[b] = s.enabled(b);
    s.press(kOk);
  });
  // The second picker, for CUNIT3, is closed without a choice.
  robot.step(title(6), [](ui::Screen& s) { s.close(); });
  QString outerFilter;
  robot.step(title(3), [&](ui::Screen& s) {
    outerFilter = s.text(kVarCodeFilter).trimmed();
    s.close();
  });
  POPCODE(kMaintenanceMode, 3);
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(unitFilter, "B");
  // Inside an editor the picker's Add, Edit and Delete stay disabled.
  for (auto& [b, on] : pickerButtons) EXPECT_FALSE(on) << b.toStdString();
  EXPECT_TRUE(heldAfterCancel);
  // The picker inside the editor left the outer browse's filter alone.
  EXPECT_EQ(outerFilter, "B");
  StoredRecord r = stored(3, "A01");
  EXPECT_EQ(r["UNIT1"], "A02");
  EXPECT_EQ(r["UNIT2"], "B01");
  EXPECT_EQ(r["UNIT3"], "");
  EXPECT_EQ(textToNumber(r["PRICE1"]), 12.5);
  EXPECT_FALSE(vars().has("CUNIT1"));
}

// Table 11's running number drops every non-digit as it is typed, so "12a3" becomes 123.
TEST_F(Editors, TheRunningNumberTakesDigitsOnlyAndNumbersMustFitTheirField) {
  ui::Robot robot;
  QString csno;
  bool rateLeft = true;
  robot.step(title(11), [](ui::Screen& s) {
    s.pickRow(kBrowseName, rowOf(s, "A01"));
    s.press(kEdit);
  });
  robot.step([&](ui::Screen& s) {
    s.type("CCSNO", "12a3");
    csno = s.text("CCSNO").trimmed();
    s.press(kSave);
  });
  robot.step(title(11), [](ui::Screen& s) { s.close(); });
  POPCODE(kMaintenanceMode, 11);
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(csno, "123");
  EXPECT_EQ(textToNumber(stored(11, "A01")["CSNO"]), 123);

  ui::Robot units;
  // Edit without pickRow opens on the browse's current row, A01 of table 6.
  units.step(title(6), [](ui::Screen& s) { s.press(kEdit); });
  units.step([&](ui::Screen& s) {
    s.type("CRATE", "12345678901");  // N10.3 holds at most 999999.999
    // Eleven digits overflow N10.3, so leaving is refused; 1000 then fits and is saved.
    rateLeft = s.leave("CRATE");
    s.type("CRATE", "1000");
    s.press(kSave);
  });
  units.step(title(6), [](ui::Screen& s) { s.close(); });
  POPCODE(kMaintenanceMode, 6);
  ASSERT_TRUE(units.ok()) << units.report().toStdString();
  EXPECT_FALSE(rateLeft);
  EXPECT_EQ(textToNumber(stored(6, "A01")["RATE"]), 1000);
}

// Editing at level 6 at position 20 shows the password and rights buttons; editing at 5 and adding
// at 6 show neither, while Save and Cancel are always there.
TEST_F(Editors, TheEmployeeEditorShowsAccountButtonsOnlyAtFullRights) {
  struct Case {
    char level;
    bool adding;
    bool buttons;
  } cases[] = {{'5', false, false}, {'6', false, true}, {'6', true, false}};
  for (const Case& c : cases) {
    logIn("ADMIN", rightsWith(20, c.level));
    ui::Robot robot;
    bool password = true, rights = true, save = false, cancel = false;
    robot.step(title(4), [&](ui::Screen& s) { s.press(c.adding ? kAdd : kEdit); });
    robot.step([&](ui::Screen& s) {
      password = s.has(kPassword);
      rights = s.has(kRights);
      save = s.has(kSave);
      cancel = s.has(kCancel);
      s.press(kCancel);
    });
    robot.step(title(4), [](ui::Screen& s) { s.close(); });
    POPCODE(kMaintenanceMode, 4);
    ASSERT_TRUE(robot.ok()) << c.level << robot.report().toStdString();
    EXPECT_EQ(password, c.buttons) << c.level << c.adding;
    EXPECT_EQ(rights, c.buttons) << c.level << c.adding;
    EXPECT_TRUE(save && cancel);
  }
}

// An administrator who lowers their own level at position 20 loses the
// password and rights buttons at once, without logging in again.
TEST_F(Editors, LoweringOnesOwnEmployeeLevelRemovesTheAccountButtons) {
  // ADMIN edits its own employee record and lowers its own position 20 to 5 through the rights
  // screen.
  ui::Robot robot;
  bool before = false, after = true;
  robot.step(title(4), [&](ui::Screen& s) {
    s.pickRow(kBrowseName, rowOf(s, "ADMIN"));
    s.press(kEdit);
  });
  robot.step([&](ui::Screen& s) {
    before = s.has(kRights);
    s.press(kRights);
  });
  robot.step(u8("ADMIN : ผู้ดูแลระบบ"), [](ui::Screen& s) {
    s.type("cRight20", "5");
    s.press(kOk);
  });
  // The rights screen writes when OK is pressed, so cancelling the editor leaves the new level
  // stored.
  robot.step([](ui::Screen& s) { s.press(kCancel); });  // the editor: the rights are written already
  robot.step(title(4), [](ui::Screen& s) { s.press(kEdit); });
  robot.step([&](ui::Screen& s) {
    after = s.has(kRights) || s.has(kPassword);
    s.press(kCancel);
  });
  robot.step(title(4), [](ui::Screen& s) { s.close(); });
  POPCODE(kMaintenanceMode, 4);
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_TRUE(before);
  EXPECT_FALSE(after);
  // Index 19 is position 20: the session's CTRUSTEE and the stored TRUSTEE both hold the new '5',
  // while the cancelled editor left the name as it was.
  EXPECT_EQ(vars().text("CTRUSTEE")[19], '5');
  EXPECT_EQ(stored(4, "ADMIN")["TRUSTEE"][19], '5');
  EXPECT_EQ(stored(4, "ADMIN")["NAME"], th("ผู้ดูแลระบบ"));
}

}  // namespace
}  // namespace wb

namespace wb {
namespace {

// The tour's pictures: every browse and every editor opens, and nothing is
// written.
TEST_F(Editors, TheTourPicturesEveryBrowseAndEditor) {
  // Pictures go to a shots folder under the test root; each table writes a browse picture and an
  // editor picture named after codeTableTourName.
  const std::string dir = root_ + "/shots/";
  std::filesystem::create_directories(dir);
  for (int n = 1; n <= kCodeTableCount; ++n) {
    const QString name = codeTableTourName(n);
    ui::Robot robot;
    tourCodeTable(robot, n, QString::fromStdString(dir) + "code-" + name + ".png",
                  QString::fromStdString(dir) + "editor-" + name + ".png");
    ASSERT_TRUE(robot.ok()) << n << robot.report().toStdString();
    for (const char* kind : {"code-", "editor-"}) {
      const std::string png = dir + kind + name.toStdString() + ".png";
      ASSERT_TRUE(std::filesystem::exists(png)) << png;
      // More than 1000 bytes shows a picture was drawn, not just an empty file created.
      EXPECT_GT(std::filesystem::file_size(png), 1000u) << png;
    }
    // Counts as the fixture made them (four in table 4, three elsewhere), so the tour wrote
    // nothing.
    EXPECT_EQ(storedCount(n), n == 4 ? 4u : 3u);
  }
  // When WBSYS_KEEP_SHOTS names a folder, the pictures are copied there, overwriting files of the
  // same name.
  if (const char* keep = std::getenv("WBSYS_KEEP_SHOTS"))
    std::filesystem::copy(dir, keep,
                          std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
}

}  // namespace
}  // namespace wb
