// The production screen as an operator uses it: the robot types documents,
// works the line editor and the line buttons, presses the tools and
// answers the boxes; the stock rows, the stored lines, the audit and the
// printed document are checked after.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "documents/document_output.h"
#include "ledger/record_guard.h"
#include "money/money_lines.h"
#include "money/production.h"
#include "money/screens/production_screen.h"
#include "money_fixture.h"
#include "recording_output.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "support/fixture_paths.h"
#include "ui/browse.h"
#include "ui/robot.h"
#include "ui/ui_test_app.h"

namespace wb::money_test {
namespace {

// Every label and expected text in this file is written as a UTF-8 literal, and this turns it into
// the QString the robot compares against.
QString u8(const char* s) { return QString::fromUtf8(s); }

// kScreen is the title of the production window that most robot steps wait for; kAdding and
// kEditing are the titles the line editor shows when it is opened by kAddLine or by kEditLine or
// Enter.
const QString kScreen = u8("ส่วนบันทึกข้อมูลการผลิต");
const QString kAdding = u8("เพิ่มรายการใหม่");
const QString kEditing = u8("แก้ไขรายการเดิม");
const QString kNew = u8("เพิ่มข้อมูลใหม่");
const QString kEdit = u8("แก้ไขข้อมูล");
const QString kDelete = u8("สั่งลบข้อมูลนี้");
const QString kSave = u8("บันทึกข้อมูล");
const QString kPrint = u8("พิมพ์เอกสารนี้");
const QString kLeave = u8("ออกจากส่วนนี้");
// The ampersand is the Qt mnemonic marker, and the line buttons are found by their full text, so
// it must stay in these three labels.
const QString kAddLine = u8("เ&พิ่ม");
const QString kEditLine = u8("แ&ก้ไข");
const QString kDeleteLine = u8("&ลบ");
// The list of the document's lines, named by kProductLinesName; pickRow, key, cell and colour all
// reach it through this name.
const QString kLines = QString::fromLatin1(kProductLinesName);
const QString kYes = u8("ใช่");
const QString kOk = u8("ตกลง");

// Reads a field's shown text, trimmed so that comparisons ignore any padding around the value.
QString shown(ui::Screen& s, const char* key) { return s.text(QString::fromLatin1(key)).trimmed(); }
// Reads a cell's display text straight from the line list's model, so the list's own formatting is
// what gets checked (for example "1,234.500" for 1234.5).
QString cell(ui::Screen& s, int row, int col) {
  return s.find<ui::Browse>(kLines)->model()->index(row, col).data().toString().trimmed();
}

// The foreground colour of column 0 is how a line shows its state: the first test expects red for
// a marked line and black for a live one.
QColor colour(ui::Screen& s, int row) {
  return s.find<ui::Browse>(kLines)->model()->index(row, 0).data(Qt::ForegroundRole).value<QColor>();
}

class ProductionScreen : public MoneyTest {
 protected:
  // The application must exist before any screen is built, and boxes_ must be the prompter before
  // SKPROC1 opens a box. Unit SACK gets rate 50, so a line of 10 SACK moves 500 in stock.
  void SetUp() override {
    MoneyTest::SetUp();
    uitest::ensureApp();
    setPrompter(&boxes_);
    vars().set("CSYSSOUND", std::string("N"));
    addRecords("UNIT", {{{"CODE", Value("SACK")}, {"NAME", Value("SACK")}, {"RATE", Value(50.0)}}});
  }
  // SKPROC1 runs the whole screen at the given rights level, while the robot plays its queued
  // steps and answers against the windows it opens. Afterwards every step must have succeeded, and
  // no "wdata" area may be left open.
  void run(ui::Robot& robot, int level) {
    SKPROC1(level);
    EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
    EXPECT_EQ(areas().find("wdata"), nullptr) << "tables left open";
  }
  // One pass of the line editor, saved.
  static void typeLine(ui::Screen& s, const char* code, const char* whouse, const char* unit, const char* qty) {
    // Each field is left before the next is typed, so its exit checks run in order. The first test
    // shows leaving CDCODE is what fills CDNAME.
    s.type("CDCODE", QString::fromLatin1(code));
    s.leave("CDCODE");
    s.type("CDWHOUSE", QString::fromLatin1(whouse));
    s.leave("CDWHOUSE");
    s.type("CDUNIT", QString::fromLatin1(unit));
    s.leave("CDUNIT");
    s.type("CDQTY", QString::fromLatin1(qty));
    s.leave("CDQTY");
    s.press(u8("&บันทึก"));
  }
  // A saved document with remark "RUN" and no line.
  void storedDocument() {
    // Gives the rights-level and no-lines tests a live document with no DETAIL3 rows, dated
    // weighDay().
    addRecords("STOCK1", {{{"TICKET", Value("000001")},
                           {"DATE", Value::date(weighDay())},
                           {"REMARK1", Value("RUN")},
                           {"INDENT", Value("K00000000000001")}}});
  }
  // True when any box the robot saw carried exactly th(text).
  bool boxSaid(const ui::Robot& robot, const char* text) const {
    for (const auto& b : robot.boxes())
      if (b.text == th(text)) return true;
    return false;
  }
  // The prompter installed in SetUp through which the screen's boxes reach the robot.
  ui::BoxPrompter boxes_;
};

// Lines added in add mode (a rate of 50 either way, a rate of 0 counting
// 1), one moved to another warehouse with the move audited, one marked,
// refused for an edit, kept marked through the document's delete and
// undelete, and unmarked.
TEST_F(ProductionScreen, LinesMoveTheStockOfTheirProductAndWarehouse) {
  // With CAUDITR at Y, the warehouse change below is expected to leave a W01 to W02 row in AUDIT.
  vars().set("CAUDITR", std::string("Y"));
  ui::Robot robot(20000);
  QString name, emptyName;
  QColor markedColour, liveColour;
  // Stock of P001 and P002 in W01 and of P001 in W02, taken once after each change of the
  // document.
  struct Stock {
    double p1w1, p2w1, p1w2;
  };
  std::vector<Stock> after;
  // Called once in each of six states; the snapshots are matched in order against want.
  auto note = [&] { after.push_back({stock("P001", "W01"), stock("P002", "W01"), stock("P001", "W02")}); };
  robot.step(kScreen, [&](ui::Screen& s) { s.press(kNew); });
  robot.step(kScreen, [&](ui::Screen& s) {
    s.type("CREMARK1", "RUN 1");
    s.press(kSave);
  });
  // The first line is typed by hand so the empty CDNAME can be read before the code, and the
  // looked-up name after it.
  robot.step(kScreen, [&](ui::Screen& s) { s.press(kAddLine); });
  robot.step(kAdding, [&](ui::Screen& s) {
    emptyName = shown(s, "CDNAME");
    s.type("CDCODE", "P001");
    s.leave("CDCODE");
    name = shown(s, "CDNAME");
    s.type("CDWHOUSE", "W01");
    s.leave("CDWHOUSE");
    s.type("CDUNIT", "SACK");
    s.leave("CDUNIT");
    s.type("CDQTY", "10");
    s.leave("CDQTY");
    s.press(u8("&บันทึก"));
  });
  robot.step(kAdding, [&](ui::Screen& s) { typeLine(s, "P002", "W01", "SACK", "-10"); });
  // LOT has rate 0, so 3 LOT count 3 in stock, as the first expected snapshot shows.
  robot.step(kAdding, [&](ui::Screen& s) { typeLine(s, "P001", "W02", "LOT", "3"); });
  // After each save the editor stays open in add mode; only cancelling returns to kScreen.
  robot.step(kAdding, [&](ui::Screen& s) { s.press(u8("&ยกเลิก")); });
  robot.step(kScreen, [&](ui::Screen& s) {
    note();
    // Row 0 is the 10 SACK line of P001 in W01.
    s.pickRow(kLines, 0);
    s.press(kEditLine);
  });
  // Moving it to W02 takes 500 out of W01 and adds 500 to W02, giving 3 + 500 = 503 there.
  robot.step(kEditing, [&](ui::Screen& s) {
    s.type("CDWHOUSE", "W02");
    s.leave("CDWHOUSE");
    s.press(u8("&บันทึก"));
  });
  robot.step(kScreen, [&](ui::Screen& s) {
    note();
    // Row 1 is the -10 SACK line of P002. Deleting marks it after a Yes, which undoes its -500.
    s.pickRow(kLines, 1);
    s.press(kDeleteLine);
  });
  robot.answer(kYes);
  robot.step(kScreen, [&](ui::Screen& s) {
    note();
    markedColour = colour(s, 1);
    liveColour = colour(s, 0);
    s.pickRow(kLines, 1);
    s.press(kEditLine);  // marked: refused before the editor opens
  });
  // Acknowledges the box refusing the edit of a marked line; its text is checked against
  // kMsgMarkedDeleted afterwards.
  robot.answer(kOk);
  // Deleting the whole document takes back all three lines' stock.
  robot.step(kScreen, [&](ui::Screen& s) { s.press(kDelete); });
  robot.answer(kYes);
  robot.step(kScreen, [&](ui::Screen& s) {
    note();
    // kDelete on the deleted document undeletes it. Only the live lines come back: W02 returns to
    // 503, while P002 stays at 0.
    s.press(kDelete);
  });
  robot.answer(kYes);
  robot.step(kScreen, [&](ui::Screen& s) {
    note();
    // The line delete on a marked line unmarks it, and its -500 returns.
    s.pickRow(kLines, 1);
    s.press(kDeleteLine);
  });
  robot.answer(kYes);
  robot.step(kScreen, [&](ui::Screen& s) {
    note();
    s.press(kLeave);
  });
  run(robot, 6);

  EXPECT_TRUE(emptyName.isEmpty()) << "adding starts from empty fields";
  EXPECT_EQ(name, u8("ข้าวเปลือกเจ้า"));
  const Stock want[] = {
      {500, -500, 3},  // added: 10 SACK, -10 SACK, 3 LOT (rate 0)
      {0, -500, 503},  // the first line moved to W02
      {0, 0, 503},     // the second marked
      {0, 0, 0},       // the document deleted
      {0, 0, 503},     // undeleted: the marked line stays marked
      {0, -500, 503},  // and unmarked
  };
  ASSERT_EQ(after.size(), std::size(want));
  for (std::size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after[i].p1w1, want[i].p1w1);
    EXPECT_EQ(after[i].p2w1, want[i].p2w1);
    EXPECT_EQ(after[i].p1w2, want[i].p1w2);
  }
  EXPECT_TRUE(boxSaid(robot, kMsgMarkedDeleted));
  EXPECT_EQ(markedColour, QColor(255, 0, 0)) << "a marked line is listed in red";
  EXPECT_EQ(liveColour, QColor(0, 0, 0));
  // After the unmark, all three stored lines are live; marking left no *DELETED flag behind.
  const std::vector<Row> lines = records("DETAIL3");
  ASSERT_EQ(lines.size(), 3u);
  for (const Row& l : lines) EXPECT_FALSE(l.at("*DELETED").logical());
  // The moved line keeps its place and its quantity of 10 in its own unit; only WHOUSE changed.
  const Row moved = lines[0];
  EXPECT_EQ(trim(moved.at("WHOUSE").text()), "W02");
  EXPECT_EQ(moved.at("QTY").number(), 10);
  // Any one AUDIT row with W01 as old data and W02 as new data is enough.
  bool audited = false;
  for (const Row& a : records("AUDIT"))
    audited = audited || (trim(a.at("OLDDATA").text()) == "W01" && trim(a.at("NEWDATA").text()) == "W02");
  EXPECT_TRUE(audited) << "the warehouse change in the audit";
}

// A new document is refused while remark 1 is empty; number and date
// edited reach the lines; Enter on the list edits the current line;
// Print prints Stock1 with the lines.
TEST_F(ProductionScreen, TheDocumentItsNumberAndItsPrint) {
  // Print looks for the Stock1 template under the installation's tables folder, so the demo copy
  // is put there first.
  std::filesystem::copy_file(std::filesystem::path(test::demoDir()) / "templates" / "Stock1.txt",
                             std::filesystem::path(root_) / "tables" / "Stock1.txt");
  // out collects each printed document's name and the texts it drew; both are checked at the end.
  RecordingOutput out;
  ScopedDocumentOutput printed(out);
  ui::Robot robot(20000);
  bool stillEditing = false, focusKept = false;
  QString status, position, nameCell, qtyCell, enterEdits;
  robot.step(kScreen, [&](ui::Screen& s) { s.press(kNew); });
  robot.step(kScreen, [&](ui::Screen& s) {
    s.press(kSave);  // remark 1 empty: the focus stays there
    // Save still being enabled means the screen is still in its step after the refused save.
    stillEditing = s.enabled(kSave);
    focusKept = s.focused("CREMARK1");
    s.type("CREMARK1", "RUN");
    s.press(kSave);
  });
  robot.step(kScreen, [&](ui::Screen& s) { s.press(kAddLine); });
  robot.step(kAdding, [&](ui::Screen& s) { typeLine(s, "P002", "W01", "KG", "1234.5"); });
  robot.step(kAdding, [&](ui::Screen& s) { s.press(u8("&ยกเลิก")); });
  robot.step(kScreen, [&](ui::Screen& s) { s.press(kEdit); });
  robot.step(kScreen, [&](ui::Screen& s) {
    // The number and date are changed after the line exists, so the test shows they reach DETAIL3.
    // The date is typed day first, and 06/05/2024 is stored as makeDate(2024, 5, 6).
    s.type("CTICKET", "000123");
    s.type("CDATE", "06/05/2024");
    s.press(kSave);
  });
  robot.step(kScreen, [&](ui::Screen& s) {
    status = shown(s, "CSTATUS");
    position = shown(s, "CPOSITION");
    nameCell = cell(s, 0, 1);
    qtyCell = cell(s, 0, 4);
    // Return on the list opens the editor in edit mode on the current line, as enterEdits reading
    // P002 shows.
    s.key(kLines, Qt::Key_Return);
  });
  robot.step(kEditing, [&](ui::Screen& s) {
    enterEdits = shown(s, "CDCODE");
    s.press(u8("&ยกเลิก"));
  });
  robot.step(kScreen, [&](ui::Screen& s) {
    s.press(kPrint);
    s.press(kLeave);
  });
  run(robot, 6);

  EXPECT_TRUE(stillEditing);
  EXPECT_TRUE(focusKept);
  EXPECT_EQ(status, u8("ปกติ"));
  // A single stored document, shown as the first of one.
  EXPECT_EQ(position, "Rec.:1/1");
  EXPECT_EQ(nameCell, u8("ข้าวโพด"));
  EXPECT_EQ(qtyCell, "1,234.500");
  EXPECT_EQ(enterEdits, "P002");
  const std::vector<Row> docs = records("STOCK1");
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(trim(docs[0].at("TICKET").text()), "000123");
  // The stored document's STAFF is CLERK.
  EXPECT_EQ(trim(docs[0].at("STAFF").text()), "CLERK");
  const Row l = records("DETAIL3").at(0);
  EXPECT_EQ(l.at("DOC_NO").text(), "000123");
  EXPECT_EQ(l.at("DOC_DATE").dateValue(), makeDate(2024, 5, 6));
  EXPECT_EQ(stock("P002", "W01"), 1234.5);
  ASSERT_EQ(out.names, std::vector<std::string>{"Stock1"});
  // Texts are recorded in the printed encoding, so each expected part is passed through th first.
  for (const char* part : {"000123", "RUN", "P002", "1,234.500"}) EXPECT_TRUE(out.drew(0, th(part))) << part;
}

// Editing a line of a document without lines says so, and the Enter key
// keeps asking for the editor.
TEST_F(ProductionScreen, EditWithoutLinesSaysSo) {
  storedDocument();
  ui::Robot robot(20000);
  // With no lines, both the line edit button and Enter on the list give one box each, and each is
  // answered with kOk.
  robot.step(kScreen, [&](ui::Screen& s) { s.press(kEditLine); });
  robot.answer(kOk);
  robot.step(kScreen, [&](ui::Screen& s) { s.key(kLines, Qt::Key_Return); });
  robot.answer(kOk);
  robot.step(kScreen, [&](ui::Screen& s) { s.press(kLeave); });
  run(robot, 6);
  // Exactly two boxes, both with the no-lines title and text.
  ASSERT_EQ(robot.boxes().size(), 2u);
  for (const auto& b : robot.boxes()) {
    EXPECT_EQ(b.text, th(kMsgNoLines));
    EXPECT_EQ(b.title, th(kTitleNoLines));
  }
}

// What each rights level leaves usable on a live document, line buttons
// included.
TEST_F(ProductionScreen, RightsLevels) {
  storedDocument();
  // Each level adds buttons on top of the one before: level 2 only prints, level 3 adds, level 4
  // edits, and level 5 deletes, lines and document alike.
  const struct {
    int level;
    bool addLine, editLine, deleteLine, add, edit, del, print;
  } cases[] = {
      {1, false, false, false, false, false, false, false}, {2, false, false, false, false, false, false, true},
      {3, true, false, false, true, false, false, true},    {4, true, true, false, true, true, false, true},
      {5, true, true, true, true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    ui::Robot robot(20000);
    std::map<QString, bool> on;
    robot.step(kScreen, [&](ui::Screen& s) {
      // Records whether each button is enabled in the first browse state, before anything is
      // pressed.
      for (const QString& b : {kAddLine, kEditLine, kDeleteLine, kNew, kEdit, kDelete, kPrint}) on[b] = s.enabled(b);
      s.press(kLeave);
    });
    run(robot, c.level);
    EXPECT_EQ(on[kAddLine], c.addLine);
    EXPECT_EQ(on[kEditLine], c.editLine);
    EXPECT_EQ(on[kDeleteLine], c.deleteLine);
    EXPECT_EQ(on[kNew], c.add);
    EXPECT_EQ(on[kEdit], c.edit);
    EXPECT_EQ(on[kDelete], c.del);
    EXPECT_EQ(on[kPrint], c.print);
  }
}

}  // namespace
}  // namespace wb::money_test
