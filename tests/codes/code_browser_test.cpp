// The maintenance browse of every code table, driven by the robot: add,
// edit, mark and unmark, the duplicate rule, and the buttons each rights
// level leaves enabled.

#include "codes/screens/code_browser.h"
#include "codes/code_rules.h"
#include "codes_fixture.h"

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

// Captions the robot presses or checks by the text the screens show; the rest (kAdd, kEdit, kOk,
// kSave, kCancel) come from the fixture.
const QString kDelete = u8("ลบ");
const QString kYes = u8("ใช่");
const QString kFind = u8("ค้นหา");
const QString kTop = u8("บนสุด");
const QString kBottom = u8("ล่างสุด");
// The colours rowText reports for a browse row: red for a marked record, black otherwise, as the
// marking test expects.
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// Runs every test below once for each code table number, 1 through kCodeTableCount (see the
// instantiation at the end of this block).
class EveryCodeTable : public CodesTest, public ::testing::WithParamInterface<int> {
 protected:
  // The code table under test; title(n()), stored(n(), ...) and POPCODE all take this number.
  int n() const { return GetParam(); }
  // The record count the fixture starts each table with, as these tests expect it: four in table
  // 4, three in every other table.
  std::uint32_t rows() const { return n() == 4 ? 4u : 3u; }
};

TEST_P(EveryCodeTable, AddingStoresTheRecordAndShowsIt) {
  ui::Robot robot;
  std::string shown;
  QString count, countBefore;
  // Steps only queue here; they run in order once POPCODE below opens the browse, each on the next
  // screen that waits, and a title ties the step to that table's browse.
  robot.step(title(n()), [&](ui::Screen& s) {
    countBefore = s.text(kRecordCountName);
    s.press(kAdd);
  });
  robot.step([](ui::Screen& s) {
    // Typed in lower case on purpose: the stored code and the browse both show "C05", so the
    // editor upper-cases the code.
    s.type("CCODE", "c05");
    s.type("CNAME", u8("รหัสใหม่"));
    s.press(kSave);
  });
  robot.step(title(n()), [&](ui::Screen& s) {
    shown = currentCode(s);
    count = s.text(kRecordCountName);
    s.close();
  });
  // Opens table n's browse in maintenance mode and runs the queued steps; robot.ok() then says
  // whether every step found its screen.
  POPCODE(kMaintenanceMode, n());
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  // Before the add the count line reads "Record = 3" (4 for table 4); after it, one more.
  EXPECT_EQ(countBefore, "Record = " + QString::number(rows()));
  EXPECT_EQ(count, "Record = " + QString::number(rows() + 1));
  EXPECT_EQ(shown, "C05");
  StoredRecord r = stored(n(), "C05");
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r["NAME"], th("รหัสใหม่"));
  EXPECT_FALSE(r.deleted);
  // Maintenance mode closes its tables.
  EXPECT_EQ(areas().areaNumber(codeTable(n()).alias), 0);
}

// Opening the editor on A02 and saving must change A02 only: A01 keeps its name and the count
// stays at rows(), so the edit neither touched the record before nor added one.
TEST_P(EveryCodeTable, EditingWritesTheRecordItOpenedOn) {
  ui::Robot robot;
  QString codeShown;
  std::string after;
  robot.step(title(n()), [&](ui::Screen& s) {
    // rowOf looks up the browse row that holds the code, so the test does not depend on where A02
    // sits.
    s.pickRow(kBrowseName, rowOf(s, "A02"));
    s.press(kEdit);
  });
  robot.step([&](ui::Screen& s) {
    codeShown = s.text("CCODE").trimmed();
    s.type("CNAME", u8("แก้ไขแล้ว"));
    s.press(kSave);
  });
  robot.step(title(n()), [&](ui::Screen& s) {
    after = currentCode(s);
    s.close();
  });
  POPCODE(kMaintenanceMode, n());
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(codeShown, "A02");
  EXPECT_EQ(after, "A02");
  EXPECT_EQ(stored(n(), "A02")["NAME"], th("แก้ไขแล้ว"));
  EXPECT_EQ(stored(n(), "A01")["NAME"], th("รายการหนึ่ง"));
  EXPECT_EQ(storedCount(n()), rows());
}

// Both presses run inside one step; each asks a NoYes question, answered in order by the two kYes
// queued after the step.
TEST_P(EveryCodeTable, MarkingAndUnmarkingAskFirstAndShowInRed) {
  ui::Robot robot;
  QColor before, marked, unmarked;
  bool storedMarked = false, storedAfter = true;
  robot.step(title(n()), [&](ui::Screen& s) {
    const int row = rowOf(s, "A02");
    s.pickRow(kBrowseName, row);
    before = rowText(s, row);
    s.press(kDelete);  // answered below
    marked = rowText(s, row);
    storedMarked = stored(n(), "A02").deleted;
    // A second press on a row already marked unmarks it, and its question is kAskUnmark rather
    // than kAskMark.
    s.press(kDelete);
    unmarked = rowText(s, row);
    storedAfter = stored(n(), "A02").deleted;
    s.close();
  });
  robot.answer(kYes);
  robot.answer(kYes);
  POPCODE(kMaintenanceMode, n());
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  ASSERT_EQ(robot.boxes().size(), 2u);
  EXPECT_EQ(robot.boxes()[0].kind, MessageKind::NoYes);
  EXPECT_EQ(robot.boxes()[0].text, th(kAskMark));
  EXPECT_EQ(robot.boxes()[0].title, th(kTitleConfirm));
  EXPECT_EQ(robot.boxes()[1].text, th(kAskUnmark));
  EXPECT_EQ(before, kBlack);
  EXPECT_EQ(marked, kRed);
  EXPECT_EQ(unmarked, kBlack);
  EXPECT_TRUE(storedMarked);
  EXPECT_FALSE(storedAfter);
  // Marking only flags the record: the stored count is still rows(), after a mark and an unmark
  // alike.
  EXPECT_EQ(storedCount(n()), rows());
}

// "a01" matches the stored A01 once upper-cased, so leaving the code field is refused, focus stays
// on it and one alert box appears, answered with kOk.
TEST_P(EveryCodeTable, AnExistingCodeIsRefusedAndHoldsTheField) {
  ui::Robot robot;
  bool left = true, focused = false;
  robot.step(title(n()), [](ui::Screen& s) { s.press(kAdd); });
  robot.step([&](ui::Screen& s) {
    s.type("CCODE", "a01");
    left = s.leave("CCODE");
    focused = s.focused("CCODE");
    s.press(kCancel);
  });
  robot.answer(kOk);
  robot.step(title(n()), [](ui::Screen& s) { s.close(); });
  POPCODE(kMaintenanceMode, n());
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_FALSE(left);
  EXPECT_TRUE(focused);
  ASSERT_EQ(robot.boxes().size(), 1u);
  EXPECT_EQ(robot.boxes()[0].kind, MessageKind::Alert);
  EXPECT_EQ(robot.boxes()[0].text, th(kMsgDuplicateCode));
  EXPECT_EQ(robot.boxes()[0].title, th(kTitleWarning));
  EXPECT_EQ(storedCount(n()), rows());
}

// For each level '1' to '6' at the table's own rights position: Add needs 3, Edit 4, Delete 5,
// while OK, Find, Top and Bottom stay enabled at every level.
TEST_P(EveryCodeTable, EachRightsLevelEnablesItsButtons) {
  for (char level = '1'; level <= '6'; ++level) {
    // A fresh login per level, so each pass sees only the rights built for that level.
    logIn("ADMIN", rightsWith(codeTableInfo(n()).rightsPosition, level));
    ui::Robot robot;
    std::map<QString, bool> on;
    robot.step(title(n()), [&](ui::Screen& s) {
      for (const QString& b : {kOk, kAdd, kEdit, kDelete, kFind, kTop, kBottom}) on[b] = s.enabled(b);
      s.close();
    });
    POPCODE(kMaintenanceMode, n());
    ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
    // The level digit as a number: '3' - '0' gives 3, compared with the thresholds below.
    const int l = level - '0';
    EXPECT_EQ(on[kAdd], l >= 3) << level;
    EXPECT_EQ(on[kEdit], l >= 4) << level;
    EXPECT_EQ(on[kDelete], l >= 5) << level;
    for (const QString& b : {kOk, kFind, kTop, kBottom}) EXPECT_TRUE(on[b]) << level;
  }
}

// Range's upper end is excluded, so the + 1 makes the last table, kCodeTableCount, part of the
// run.
INSTANTIATE_TEST_SUITE_P(Tables, EveryCodeTable, ::testing::Range(1, kCodeTableCount + 1));

// ---- one table is enough for the rest -----------------------------------------

class FarmerBrowse : public CodesTest {};

// Enter on a browse row opens the editor only when position 17 holds level 4 or more; at level 3
// nothing opens, so the test must not queue an editor step for it.
TEST_F(FarmerBrowse, EnterOpensTheEditorOnlyFromLevelFour) {
  for (char level : {'3', '4'}) {
    logIn("ADMIN", rightsWith(17, level));
    ui::Robot robot;
    bool editorOpened = false;
    robot.step(title(1), [&](ui::Screen& s) { s.key(kBrowseName, Qt::Key_Return); });
    // The editor step is queued only for level 4; at level 3 the next screen is the browse itself,
    // which the closing step expects.
    if (level == '4') {
      robot.step([&](ui::Screen& s) {
        editorOpened = s.title() == u8("แก้ไขข้อมูลรหัสผู้ขายเดิม");
        s.press(kCancel);
      });
    }
    robot.step(title(1), [](ui::Screen& s) { s.close(); });
    POPCODE(kMaintenanceMode, 1);
    ASSERT_TRUE(robot.ok()) << level << robot.report().toStdString();
    EXPECT_EQ(editorOpened, level == '4');
  }
}

// One step marks A01 (Yes), then tries Enter and Edit on the marked row; each refusal is an alert
// answered with kOk, giving three boxes in that order.
TEST_F(FarmerBrowse, AMarkedRecordIsNeitherSelectedNorEdited) {
  ui::Robot robot;
  robot.step(title(1), [&](ui::Screen& s) {
    s.pickRow(kBrowseName, rowOf(s, "A01"));
    s.press(kDelete);
    s.key(kBrowseName, Qt::Key_Return);
    s.press(kEdit);
    s.close();
  });
  robot.answer(kYes);
  robot.answer(kOk);
  robot.answer(kOk);
  POPCODE(kMaintenanceMode, 1);
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  ASSERT_EQ(robot.boxes().size(), 3u);
  EXPECT_EQ(robot.boxes()[1].text, th(kMsgMarkedRecord));
  EXPECT_EQ(robot.boxes()[1].title, th(kTitleCodeTables));
  EXPECT_EQ(robot.boxes()[2].text, th(kMsgCannotEdit));
  EXPECT_EQ(robot.boxes()[2].title, th(kTitleCannotEdit));
  // A marked code still counts as taken.
  EXPECT_TRUE(stored(1, "A01").deleted);
}

// Find searches forward from the current row and moves once per click; a miss leaves the current
// row where it was and shows an alert.
TEST_F(FarmerBrowse, SearchFindsNextOncePerClickWithinTheFilter) {
  ui::Robot robot;
  std::vector<std::string> at;
  robot.step(title(1), [&](ui::Screen& s) {
    // The fixture's codes sort as A01, A02, B01, so Bottom lands on B01 and Top on A01.
    s.press(kBottom);
    at.push_back(currentCode(s));
    s.press(kTop);
    at.push_back(currentCode(s));
    s.type(kVarCodeSearch, u8("รายการ"));  // the names of A01 and A02
    s.press(kFind);                        // one search, though leaving the field searches too
    at.push_back(currentCode(s));
    s.press(kFind);  // none after A02: the alert, and it stays
    at.push_back(currentCode(s));
    // With the filter A, B01 is out of reach: from A01 no code holds "1".
    s.type(kVarCodeFilter, "a");
    s.leave(kVarCodeFilter);
    // Leaving the filter field with "a" keeps only the A codes and puts the browse on A01.
    at.push_back(currentCode(s));
    s.type(kVarCodeSearch, "1");
    s.press(kFind);
    at.push_back(currentCode(s));
    // OK ends the browse as close does in the other tests; the two kOk below answer the two
    // misses.
    s.press(kOk);
  });
  robot.answer(kOk);
  robot.answer(kOk);
  POPCODE(kMaintenanceMode, 1);
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  // Traced: Bottom B01, Top A01, Find A02, Find misses (A02), filter A (A01), Find "1" misses
  // (A01).
  EXPECT_EQ(at, (std::vector<std::string>{"B01", "A01", "A02", "A02", "A01", "A01"}));
  ASSERT_EQ(robot.boxes().size(), 2u);
  for (const auto& b : robot.boxes()) {
    EXPECT_EQ(b.kind, MessageKind::Alert);
    EXPECT_EQ(b.text, th(kMsgSearchNotFound));
    EXPECT_EQ(b.title, th(kTitleCodeSearch));
  }
}

// All areas are closed first so that create can replace FARMER with an empty file; the answer is
// queued before the step because the box comes up as the browse opens.
TEST_F(FarmerBrowse, AnEmptyTableSaysSoOnceWhenItOpens) {
  areas().closeAll();
  create("FARMER");
  ui::Robot robot;
  QString count;
  robot.answer(kOk);
  robot.step(title(1), [&](ui::Screen& s) {
    count = s.text(kRecordCountName);
    s.close();
  });
  POPCODE(kMaintenanceMode, 1);
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  ASSERT_EQ(robot.boxes().size(), 1u);
  EXPECT_EQ(robot.boxes()[0].text, th(kMsgCodeNotFound));
  EXPECT_EQ(robot.boxes()[0].title, th(kTitleCodeTable));
  EXPECT_EQ(count, "Record = 0");
}

// 1200 codes M0000 to M1199 join the fixture's three; marking A01 still counts it, so the line
// reads 1,203 with a thousands separator.
TEST_F(FarmerBrowse, TheRecordCountIncludesMarkedRecordsWithSeparators) {
  std::vector<std::map<std::string, Value>> many;
  for (int i = 0; i < 1200; ++i) {
    char c[16];
    // %04d pads to four digits, so the codes sort in number order and M1199 is the last one, which
    // Bottom reaches.
    std::snprintf(c, sizeof c, "M%04d", i);
    many.push_back({{"CODE", Value(c)}, {"NAME", Value("X")}});
  }
  addRecords("FARMER", many);
  ui::Robot robot;
  QString count;
  std::string last;
  robot.step(title(1), [&](ui::Screen& s) {
    s.pickRow(kBrowseName, rowOf(s, "A01"));
    s.press(kDelete);
    count = s.text(kRecordCountName);
    s.press(kBottom);
    last = currentCode(s);
    s.close();
  });
  robot.answer(kYes);
  POPCODE(kMaintenanceMode, 1);
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(count, "Record = 1,203");
  EXPECT_EQ(last, "M1199");
}

// Marking a code that a waiting weighing or a balance row still uses asks
// that question instead, No by default; a finished weighing, a marked
// weighing and a zero balance do not count.
TEST_F(CodesTest, ACodeStillInUseAsksBeforeItIsMarked) {
  using Rows = std::vector<std::map<std::string, Value>>;
  // One case per kind of use: the code table, the file that may use code A02, the rows put into
  // that file, and whether marking A02 should ask the in-use question.
  const struct {
    const char* name;
    int table;
    const char* file;
    Rows rows;
    bool inUse;
  } cases[] = {
      {"seller of a finished weighing", 1, "WDATA1", {{{"STAT", Value("2")}, {"COMPANY", Value("A02")}}}, false},
      {"seller of a marked waiting weighing",
       1,
       "WDATA1",
       {{{"STAT", Value("1")}, {"COMPANY", Value("A02")}, {"*DELETED", Value(true)}}},
       false},
      {"seller of a waiting weighing", 1, "WDATA1", {{{"STAT", Value("1")}, {"COMPANY", Value("A02")}}}, true},
      {"customer with a zero account", 2, "ARACC", {{{"CODE", Value("A02")}, {"BALANCE", Value(0.0)}}}, false},
      {"customer owing", 2, "ARACC", {{{"CODE", Value("A02")}, {"BALANCE", Value(100.0)}}}, true},
      {"product in stock",
       3,
       "STOCK",
       {{{"CODE", Value("A02")}, {"WHOUSE", Value("W1")}, {"BALANCE", Value(5.0)}}},
       true},
      {"warehouse of a waiting sale", 5, "WDATA3", {{{"STAT", Value("1")}, {"WHOUSE", Value("A02")}}}, true},
      {"unit of a waiting return", 6, "WDATA4", {{{"STAT", Value("1")}, {"UNIT", Value("A02")}}}, true},
      {"another code is not this one", 6, "WDATA4", {{{"STAT", Value("1")}, {"UNIT", Value("A021")}}}, false},
  };
  // Each case starts from a freshly created file, so rows from an earlier case never count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    create(c.file);
    Rows rows;
    // A row carrying the "*DELETED" pseudo-field is added together with the rows before it and
    // then marked through the file's record 1, so that row must come first in a case; the rows are
    // cleared so they are not added twice.
    for (auto r : c.rows) {
      const bool marked = r.count("*DELETED") && r["*DELETED"].logical();
      r.erase("*DELETED");
      rows.push_back(r);
      if (marked) {
        addRecords(c.file, rows);
        WorkAreas& w = areas();
        w.select(0);
        ASSERT_TRUE(w.open(pathOf(c.file), "MARK", OpenMode::Exclusive));
        w.cur().goTo(1);
        w.cur().markDeleted();
        w.commitAll();
        w.close("MARK");
        rows.clear();
      }
    }
    // Whatever rows remain after the last marked one are added in one batch.
    if (!rows.empty()) addRecords(c.file, rows);

    ui::Robot robot;
    bool markedAfterNo = true;
    robot.step(title(c.table), [&](ui::Screen& s) {
      s.pickRow(kBrowseName, rowOf(s, "A02"));
      s.press(kDelete);  // answered No below
      markedAfterNo = stored(c.table, "A02").deleted;
      s.close();
    });
    // The single NoYes question is answered No, so A02 must stay unmarked whichever question was
    // asked.
    robot.answer(u8("ไม่ใช่"));
    POPCODE(kMaintenanceMode, c.table);
    ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
    ASSERT_EQ(robot.boxes().size(), 1u);
    EXPECT_EQ(robot.boxes()[0].kind, MessageKind::NoYes);
    // The "A021" case shows a code matches only as a whole: a unit of A021 does not make A02 in
    // use.
    EXPECT_EQ(robot.boxes()[0].text, th(c.inUse ? kAskMarkInUse : kAskMark));
    EXPECT_FALSE(markedAfterNo);
    // The in-use check leaves no "CODEUSE" work area open behind it.
    EXPECT_TRUE(areas().find("CODEUSE") == nullptr);
  }
}

}  // namespace
}  // namespace wb
