// The four balance and order lists run from the menu as an operator uses
// them: what each rights level lets the buttons, Enter and a double-click
// do, an add shown in the list, an edit, marking and unmarking, the names
// after a look-up, the pictures of the list and of the editors.

#include <gtest/gtest.h>

#include "ledger/record_guard.h"
#include "money/balance_editors.h"
#include "money/screens/balance_lists.h"
#include "money_fixture.h"
#include "shell/screens/commands.h"
#include "ui/browse.h"
#include "ui/messages.h"
#include "ui/robot.h"
#include "ui/ui_test_app.h"

namespace wb::money_test {
namespace {

// Screen titles are matched after trimming, so `title` strips surrounding blanks, such as the
// leading spaces the product picker's title carries further down.
QString u8(const char* s) { return QString::fromUtf8(s); }
QString title(const char* utf8) { return u8(utf8).trimmed(); }

// These are button captions that the robot presses or queries by their text. `kRed` and `kBlack`
// are the foreground colours expected for marked and live rows.
const QString kAdd = u8("เพิ่ม");
const QString kEdit = u8("แก้ไข");
const QString kMark = u8("ลบ");
const QString kTop = u8("บนสุด");
const QString kBottom = u8("ล่างสุด");
const QString kLeave = u8("ออก");
const QString kSave = u8("บันทึก");
const QString kCancel = u8("ยกเลิก");
const QString kYes = u8("ใช่");
const QString kOk = u8("ตกลง");
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// Each helper looks up the Browse named `kBalanceListName` again on every call, so it always reads
// the list of the screen it is handed. `cell` trims the display text so that padded figures
// compare equal to the trimmed strings in `ListCase`.
ui::Browse* list(ui::Screen& s) { return s.find<ui::Browse>(kBalanceListName); }
QString cell(ui::Screen& s, int row, int col) { return list(s)->model()->index(row, col).data().toString().trimmed(); }
// Collects every column of one row, in column order, so a whole row can be compared at once, for
// example before and after a cancelled look-up.
QStringList rowCells(ui::Screen& s, int row) {
  QStringList out;
  for (int c = 0; c < list(s)->model()->columnCount(); ++c) out << cell(s, row, c);
  return out;
}
// Reads the foreground colour of column 0 only, so a row's marked state is judged from its first
// cell.
QColor rowText(ui::Screen& s, int row) {
  return list(s)->model()->index(row, 0).data(Qt::ForegroundRole).value<QColor>();
}

// Full rights except `level` at the list's position.
std::string rightsWith(int position, char level) {
  // Builds a 42-digit rights string of '6' and puts `level` at the 1-based `position`. For
  // example, position 3 with level '4' gives "664" followed by 39 more '6'. `position` must lie in
  // 1..42.
  std::string r(42, '6');
  r[static_cast<std::size_t>(position - 1)] = level;
  return r;
}

// Describes one of the four lists. `n` is the screen number used both for `EDITPROCn` and for
// `balanceScreen(n)`, and `file` is the table seeded with `rows`.
struct ListCase {
  int n;
  const char* file;
  std::vector<Row> rows;                                   // the second is marked
  QStringList firstRow;                                    // its cells, trimmed
  std::vector<std::pair<const char*, const char*>> typed;  // the add: buffer, text
  std::vector<std::pair<const char*, const char*>> names;  // name buffer, name shown
  int newRow;                                              // where the new record shows
  QStringList newCells;                                    // some of its cells: column, text pairs below
  // Pairs with `newCells` one to one: `newCells[i]` is expected at column `newColumns[i]` of the
  // new row.
  std::vector<int> newColumns;
  const char* editBuffer;  // the edit of the first row
  const char* editShows;   // what that field shows before
  const char* editTyped;
  // After the run, the first stored record's `storedField` must hold `storedValue`, which is the
  // number typed as `editTyped`.
  const char* storedField;
  double storedValue;
  const char* lookedUp;  // a code field typed over in an editor then cancelled ("" for none)
  // The code typed over `lookedUp` before the editor is cancelled.
  const char* lookedUpCode;
};

// Builds a party row for the account lists; `marked` sets `*DELETED` so the row shows as marked.
Row party(const char* code, double balance, double borrow, bool marked = false) {
  return {{"CODE", Value(code)}, {"BALANCE", Value(balance)}, {"BORROW", Value(borrow)}, {"*DELETED", Value(marked)}};
}

// One case per list, in order of `n` from 1 to 4, because `c()` indexes by `GetParam() - 1`. The
// figures show the list and editor formats. In case 1, 1234.5 shows as "1,235" in the list but
// "1,234.50" in the editor, and the typed "-250.75" shows as "-251". Case 3 types no `SBORROW`, so
// the new row shows "0.00". The new record appears at row 1 for the stock and order lists and at
// row 2 for the two party lists.
std::vector<ListCase> cases() {
  return {
      {1,
       "STOCK",
       {{{"CODE", Value("P001")}, {"WHOUSE", Value("W01")}, {"BALANCE", Value(1234.5)}},
        {{"CODE", Value("P002")}, {"WHOUSE", Value("W02")}, {"BALANCE", Value(10.0)}, {"*DELETED", Value(true)}}},
       {"P001", u8("ข้าวเปลือกเจ้า"), "W01", "1,235"},
       {{"SCODE", "p002"}, {"SWHOUSE", "w01"}, {"SBALANCE", "-250.75"}},
       {{"SNAMECODE", "ข้าวโพด"}},
       1,
       {"P002", "W01", "-251"},
       {0, 2, 3},
       "SBALANCE",
       "1,234.50",
       "99",
       "BALANCE",
       99,
       "SCODE",
       "p002"},
      {2,
       "APACC",
       {party("F001", 1234.5, 200), party("F002", 5, 0, true)},
       {"F001", u8("นายสมชาย ใจดี"), "1,234.50", "200.00"},
       {{"SCODE", "f003"}, {"SBALANCE", "300"}, {"SBORROW", "-40.5"}},
       {{"SNAMECODE", "นายใหม่"}},
       2,
       {"F003", u8("นายใหม่"), "300.00", "-40.50"},
       {0, 1, 2, 3},
       "SBORROW",
       "200.00",
       "150.25",
       "BORROW",
       150.25,
       "",
       ""},
      {3,
       "ARACC",
       {party("C001", 1234.5, 200), party("C002", 5, 0, true)},
       {"C001", u8("โรงสีไฟเจริญผล"), "1,234.50", "200.00"},
       {{"SCODE", "c003"}, {"SBALANCE", "300"}},
       {{"SNAMECODE", "บริษัทใหม่"}},
       2,
       {"C003", u8("บริษัทใหม่"), "300.00", "0.00"},
       {0, 1, 2, 3},
       "SBALANCE",
       "1,234.50",
       "7",
       "BALANCE",
       7,
       "",
       ""},
      {4,
       "ORACC",
       {{{"CODE", Value("PO-1")},
         {"COMPANY", Value("C001")},
         {"PRODUCT", Value("P001")},
         {"DATE", Value::date(weighDay())},
         {"PRICE", Value(8.504)},
         {"ORWEIGHT", Value(100000.0)},
         {"ORAMOUNT", Value(850000.0)},
         {"WEIGHT", Value(2370.0)},
         {"AMOUNT", Value(20145.0)}},
        {{"CODE", Value("PO-2")}, {"COMPANY", Value("C002")}, {"PRODUCT", Value("P002")}, {"*DELETED", Value(true)}}},
       {u8("โรงสีไฟเจริญผล"), u8("ข้าวเปลือกเจ้า"), "PO-1", "100,000", "850,000.00", "2,370", "20,145.00"},
       {{"SCODE", "po-3"}, {"SCOMPANY", "c001"}, {"SPRODUCT", "p002"}, {"SORWEIGHT", "5000"}, {"SPRICE", "9.5"}},
       {{"SNAMECOMPANY", "โรงสีไฟเจริญผล"}, {"SNAMEPRODUCT", "ข้าวโพด"}},
       1,
       {u8("ข้าวโพด"), "PO-3", "5,000", "0"},
       {1, 2, 3, 5},
       "SPRICE",
       "8.50",
       "9.25",
       "PRICE",
       9.25,
       "SCOMPANY",
       "c002"},
  };
}

// The menu's EDITPROC1-4 run the lists; the user's rights digit at the
// list's position is its level.
class ListsTest : public MoneyTest {
 protected:
  // Message boxes go to `boxes_` and sound is switched off. F003 and C003 are seeded so the party
  // codes typed in cases 2 and 3 resolve to names. Each `EDITPROCn` is then bound to
  // `editBalances(n, level)`, and the action it replaces is kept in `old_` at index n-1.
  void SetUp() override {
    MoneyTest::SetUp();
    uitest::ensureApp();
    setPrompter(&boxes_);
    vars().set("CSYSSOUND", std::string("N"));
    addRecords("FARMER", {{{"CODE", Value("F003")}, {"NAME", weighing_test::T("นายใหม่")}}});
    addRecords("COMPANY", {{{"CODE", Value("C003")}, {"NAME", weighing_test::T("บริษัทใหม่")}}});
    for (int n = 1; n <= kBalanceScreenCount; ++n)
      old_.push_back(setCommandAction("EDITPROC" + std::to_string(n), [n](int level) { editBalances(n, level); }));
  }
  void TearDown() override {
    // Restores every `EDITPROCn` action from `old_` at the same index it was saved under, before
    // the base fixture tears down.
    for (int n = 1; n <= kBalanceScreenCount; ++n)
      setCommandAction("EDITPROC" + std::to_string(n), std::move(old_[static_cast<std::size_t>(n - 1)]));
    MoneyTest::TearDown();
  }
  // Logs in the same user and login name and sets the rights string so that only the list's own
  // position carries `level`.
  void logIn(int n, char level) {
    vars().set("CUSER", "CLERK");
    vars().set("CLOGIN", "CLERK");
    vars().set("CTRUSTEE", rightsWith(balanceScreen(n).rightsPosition, level));
  }
  // Runs the menu command, which plays the queued robot steps. It then checks that every step was
  // met and that no table was left open under `kStatusAlias`.
  void run(ui::Robot& robot, int n) {
    ASSERT_TRUE(runCommand("EDITPROC" + std::to_string(n)));
    EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
    EXPECT_EQ(areas().find(kStatusAlias), nullptr) << "tables left open";
  }

  ui::BoxPrompter boxes_;
  std::vector<CommandFn> old_;
};

class BalanceLists : public ListsTest, public ::testing::WithParamInterface<int> {
 protected:
  // The cases are built once and cached; `at` throws if the parameter exceeds the number of cases.
  const ListCase& c() {
    static const std::vector<ListCase> all = cases();
    return all.at(static_cast<std::size_t>(GetParam() - 1));
  }
  const BalanceScreen& screen() { return balanceScreen(GetParam()); }
  void logIn(char level) { ListsTest::logIn(GetParam(), level); }
  void run(ui::Robot& robot) { ListsTest::run(robot, GetParam()); }
};

TEST_P(BalanceLists, AddEditMarkAndMoveThroughTheList) {
  addRecords(c().file, c().rows);
  logIn('6');
  ui::Robot robot(20000);
  QStringList headings, first, added;
  QColor live, marked, markedNow, unmarkedNow;
  int bottom = -1, top = -1, addedAt = -1;
  std::map<std::string, QString> namesShown;
  QString editShows;
  // The queued steps must follow the order in which screens appear. The first list step records
  // headings, the first row, and the colours of a live and a marked row, then opens the add
  // editor.
  robot.step(title(screen().listTitle), [&](ui::Screen& s) {
    for (int col = 0; col < list(s)->model()->columnCount(); ++col)
      headings << list(s)->model()->headerData(col, Qt::Horizontal).toString();
    first = rowCells(s, 0);
    live = rowText(s, 0);
    marked = rowText(s, 1);
    s.press(kAdd);
  });
  // Leaving the last typed buffer runs the look-ups, so the name buffers are read after that leave
  // and before the save.
  robot.step(title(screen().addTitle), [&](ui::Screen& s) {
    for (const auto& [buffer, text] : c().typed) s.type(buffer, u8(text));
    s.leave(c().typed.back().first);
    for (const auto& [buffer, name] : c().names) namesShown[buffer] = s.text(buffer).trimmed();
    s.press(kSave);
  });
  // After the save, the current row is the new record. With three records, Bottom goes to row 2
  // and Top to row 0, and Edit then opens the first row.
  robot.step(title(screen().listTitle), [&](ui::Screen& s) {
    addedAt = list(s)->currentRowIndex();
    for (int col : c().newColumns) added << cell(s, addedAt, col);
    s.press(kBottom);
    bottom = list(s)->currentRowIndex();
    s.press(kTop);
    top = list(s)->currentRowIndex();
    s.press(kEdit);
  });
  robot.step(title(screen().editTitle), [&](ui::Screen& s) {
    // Read before typing, so it shows the editor's own format, for example "1,234.50" against the
    // list's "1,235" in case 1.
    editShows = s.text(c().editBuffer).trimmed();
    s.type(c().editBuffer, u8(c().editTyped));
    s.press(kSave);
  });
  // True only when `lookedUp` is non-empty, which is cases 1 and 4; the other cases leave the list
  // instead.
  const bool lookUp = *c().lookedUp;
  QStringList beforeLookUp, afterLookUp;
  robot.step(title(screen().listTitle), [&](ui::Screen& s) {
    // Marks and then unmarks row 0. Each press raises a question, and the two queued `kYes`
    // answers below are used for them in turn, which is why exactly two boxes are expected.
    s.press(kMark);
    markedNow = rowText(s, 0);
    s.press(kMark);
    unmarkedNow = rowText(s, 0);
    beforeLookUp = rowCells(s, 0);
    s.press(lookUp ? kEdit : kLeave);
  });
  robot.answer(kYes);
  robot.answer(kYes);
  // In the look-up cases, `kEdit` was pressed instead of `kLeave`, so the editor opens once more
  // on row 0 before the list is left.
  if (lookUp) {
    // Another code looked up, then cancelled: the row keeps its own names.
    robot.step(title(screen().editTitle), [&](ui::Screen& s) {
      s.type(c().lookedUp, u8(c().lookedUpCode));
      s.leave(c().lookedUp);
      s.press(kCancel);
    });
    robot.step(title(screen().listTitle), [&](ui::Screen& s) {
      afterLookUp = rowCells(s, 0);
      s.press(kLeave);
    });
  }
  run(robot);
  // `afterLookUp` is filled only in the look-up cases, so the other cases expect it to stay empty.
  EXPECT_EQ(afterLookUp, lookUp ? beforeLookUp : QStringList());

  QStringList want;
  // The expected headings come from the screen's own column table, in the same order as the list's
  // columns.
  for (const BalanceColumn& col : screen().columns) want << u8(col.heading);
  EXPECT_EQ(headings, want);
  EXPECT_EQ(first, c().firstRow);
  EXPECT_EQ(live, kBlack);
  EXPECT_EQ(marked, kRed);
  for (const auto& [buffer, name] : c().names) EXPECT_EQ(namesShown[buffer], u8(name)) << buffer;
  EXPECT_EQ(addedAt, c().newRow);
  EXPECT_EQ(added, c().newCells);
  EXPECT_EQ(bottom, 2);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(editShows, c().editShows);
  EXPECT_EQ(markedNow, kRed);
  EXPECT_EQ(unmarkedNow, kBlack);

  // Stored order is insertion order. The edited first record is unmarked again, the seeded second
  // record is still marked, and the added third record's code is stored upper-cased, for example
  // "p002" becomes "P002".
  const std::vector<Row> stored = records(c().file);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].at(c().storedField).number(), c().storedValue);
  EXPECT_FALSE(stored[0].at("*DELETED").logical());
  EXPECT_TRUE(stored[1].at("*DELETED").logical());
  EXPECT_EQ(trim(stored[2].at("CODE").text()), upper(c().typed[0].second));
  EXPECT_EQ(robot.boxes().size(), 2u) << "the two questions of the mark";
}

TEST_P(BalanceLists, EachLevelAllowsItsButtonsEnterAndDoubleClick) {
  // Records are seeded once and shared by all six rights levels in the loop.
  addRecords(c().file, c().rows);
  for (char level = '1'; level <= '6'; ++level) {
    SCOPED_TRACE(level);
    logIn(level);
    ui::Robot robot(20000);
    std::map<QString, bool> on;
    int editorsOpened = 0;
    const QString listTitle = title(screen().listTitle);
    robot.step(listTitle, [&](ui::Screen& s) {
      for (const QString& b : {kAdd, kEdit, kMark, kTop, kBottom, kLeave}) on[b] = s.enabled(b);
      // Enter on the list opens the editor only from level 4 up; below that, no editor step is
      // queued.
      s.key(kBalanceListName, Qt::Key_Return);
    });
    const bool edits = level >= '4';
    // Counts an opening only when the screen's title is the edit title, then cancels so the list
    // comes back.
    auto editor = [&](ui::Screen& s) {
      editorsOpened += s.title() == title(screen().editTitle);
      s.press(kCancel);
    };
    if (edits) robot.step(editor);
    // A double-click on row 0 must behave like Enter at each level.
    robot.step(listTitle, [&](ui::Screen& s) { s.activateRow(kBalanceListName, 0); });
    if (edits) robot.step(editor);
    robot.step(listTitle, [&](ui::Screen& s) { s.close(); });
    run(robot);
    const int l = level - '0';
    // Add needs level 3, Edit needs 4 and Mark needs 5, while Top, Bottom and Leave are enabled at
    // every level.
    EXPECT_EQ(on[kAdd], l >= 3);
    EXPECT_EQ(on[kEdit], l >= 4);
    EXPECT_EQ(on[kMark], l >= 5);
    for (const QString& b : {kTop, kBottom, kLeave}) EXPECT_TRUE(on[b]);
    EXPECT_EQ(editorsOpened, edits ? 2 : 0);
  }
}

// The upper bound of `Range` is exclusive, so parameters run from 1 to `kBalanceScreenCount`.
INSTANTIATE_TEST_SUITE_P(Lists, BalanceLists, ::testing::Range(1, kBalanceScreenCount + 1));

// ---- the editors' own cases, on one list each ------------------------------------

class BalanceEditorsOnScreen : public ListsTest {};

// An unknown product opens the picker; closing it without a choice puts
// the code back and keeps the focus. An empty code is refused at the save
// and the editor stays.
TEST_F(BalanceEditorsOnScreen, AnUnknownCodeOpensThePickerAndAnEmptyCodeIsRefused) {
  logIn(1, '6');
  // The queued `kOk` answer and the picker step are consumed in turn by the box from the empty
  // save and by the picker opened when `SCODE` is left.
  ui::Robot robot(20000);
  QString code;
  bool left = true, focused = false, stillOpen = false;
  robot.step(title(balanceScreen(1).listTitle), [](ui::Screen& s) { s.press(kAdd); });
  robot.step(title(balanceScreen(1).addTitle), [&](ui::Screen& s) {
    s.press(kSave);  // nothing typed
    stillOpen = s.title() == title(balanceScreen(1).addTitle);
    s.type("SCODE", "zz");
    // `leave` reports false because the focus stays in `SCODE` after the picker closes without a
    // choice.
    left = s.leave("SCODE");  // the picker opens here and is closed below
    code = s.text("SCODE").trimmed();
    focused = s.focused("SCODE");
    s.press(kCancel);
  });
  robot.answer(kOk);
  robot.step(title("  ส่วนจัดการตารางรหัสสินค้า"), [](ui::Screen& s) { s.close(); });
  robot.step(title(balanceScreen(1).listTitle), [](ui::Screen& s) { s.close(); });
  run(robot, 1);
  // The first box is the incomplete-balance message under the save title. `STOCK` stays empty
  // because the editor was cancelled.
  ASSERT_GE(robot.boxes().size(), 1u);
  EXPECT_EQ(robot.boxes()[0].text, th(kMsgBalanceIncomplete));
  EXPECT_EQ(robot.boxes()[0].title, th(kTitleSave));
  EXPECT_TRUE(stillOpen);
  EXPECT_FALSE(left);
  EXPECT_EQ(code, "ZZ");
  EXPECT_TRUE(focused);
  EXPECT_TRUE(records("STOCK").empty());
}

}  // namespace
}  // namespace wb::money_test
