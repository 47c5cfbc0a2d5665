// Lookup mode: the validation of another screen's field through POPCODE.

#include "codes/code_rules.h"
#include "codes/screens/code_browser.h"
#include "codes_fixture.h"
#include "ui/dialog.h"
#include "ui/entry.h"

namespace wb {
namespace {

using codes_test::CodesTest;
using codes_test::kOk;
using codes_test::u8;

// Runs every test once per code table, with the parameter as the table number given to POPCODE;
// the fixture gives each table the codes A01, A02 and B01.
class LookupEveryTable : public CodesTest, public ::testing::WithParamInterface<int> {
 protected:
  int n() const { return GetParam(); }
  // Pads the typed text to 10 characters in cField, passes that padded value as the typed code,
  // and names cField as the variable that gets the chosen code; the return area is empty unless
  // one is given.
  bool lookup(const std::string& typed, const std::string& returnArea = {}) {
    vars().set("cField", padRight(typed, 10));
    return POPCODE(kLookupMode, n(), vars().text("cField"), nullptr, "cField", returnArea);
  }
  // Trailing padding is trimmed so the checks compare bare codes.
  std::string field() { return trimRight(vars().text("cField")); }
};

TEST_P(LookupEveryTable, AnExistingCodeIsAcceptedWithoutADialog) {
  ui::Robot robot;  // any dialog would be a failure: there is no step for it
  // The lower-case "a02" matches exactly and is written back upper-cased as "A02".
  EXPECT_TRUE(lookup("a02"));
  EXPECT_EQ(field(), "A02");
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_TRUE(robot.boxes().empty());
  // Lookup mode leaves the table open for its caller.
  EXPECT_NE(areas().areaNumber(codeTable(n()).alias), 0);
}

// "a0" matches no code exactly, so the picker opens with the filter "A0" on the first code that
// begins with it, A01; activating the A02 row writes A02 back and returns true.
TEST_P(LookupEveryTable, AnUnknownCodeOpensThePickerNearItAndTheChoiceIsWrittenBack) {
  ui::Robot robot;
  QString filter;
  std::string start;
  bool addEnabled = false;
  // The step runs when the screen titled with this table's name appears.
  robot.step(title(n()), [&](ui::Screen& s) {
    filter = s.text(kVarCodeFilter).trimmed();
    start = currentCode(s);
    addEnabled = s.enabled(u8("เพิ่ม"));
    s.activateRow(kBrowseName, rowOf(s, "A02"));
  });
  EXPECT_TRUE(lookup("a0"));
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(filter, "A0");
  EXPECT_EQ(start, "A01");
  EXPECT_TRUE(addEnabled);
  EXPECT_EQ(field(), "A02");
}

// With no code beginning with ZZ, closing the picker returns false and leaves cField as typed:
// lower case and padded, not upper-cased.
TEST_P(LookupEveryTable, ClosingThePickerPutsTheTypedTextBack) {
  ui::Robot robot;
  std::string start;
  robot.step(title(n()), [&](ui::Screen& s) {
    start = currentCode(s);
    s.pickRow(kBrowseName, rowOf(s, "B01"));
    s.close();
  });
  EXPECT_FALSE(lookup("zz"));
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(start, "A01");  // nothing begins with ZZ: the first record
  EXPECT_EQ(vars().text("cField"), padRight("zz", 10));
  EXPECT_TRUE(robot.boxes().empty());
}

// The range is half-open, so it yields 1 through kCodeTableCount.
INSTANTIATE_TEST_SUITE_P(Tables, LookupEveryTable, ::testing::Range(1, kCodeTableCount + 1));

class Lookup : public CodesTest {};

// A weighing screen's seller field, validated through the picker.
TEST_F(Lookup, TheCallersValidationFailsUntilACodeIsChosen) {
  vars().set("cSeller", std::string(10, ' '));
  ui::Robot robot;
  bool leftWithPicker = true, stillFocused = false, leftExact = false;
  QString shownAfterClose;
  robot.step(u8("ชั่งซื้อ"), [&](ui::Screen& s) {
    s.type("cSeller", "a0");
    // The picker's own step below runs while this leave is still waiting; after Escape the leave
    // is refused and the focus stays on cSeller.
    leftWithPicker = s.leave("cSeller");  // the picker opens and is closed below
    stillFocused = s.focused("cSeller");
    shownAfterClose = s.text("cSeller").trimmed();
    s.type("cSeller", "b01");
    leftExact = s.leave("cSeller");
    s.press(kOk);
  });
  // This step handles the picker that the first leave opened; Escape in its filter closes it
  // without a choice.
  robot.step(title(1), [](ui::Screen& s) { s.key(kVarCodeFilter, Qt::Key_Escape); });
  {
    ui::Dialog caller(th("  ชั่งซื้อ"), 300, 120);
    ui::Entry* field = nullptr;
    // The entry's address is stored before the dialog runs, and the callback captures it by
    // reference, so POPCODE gets the entry.
    field = &caller.entry(10, 10, 60, 12, "cSeller", "@!").valid([&] {
      return POPCODE(kLookupMode, 1, vars().text("cSeller"), field, "cSeller", "");
    });
    // A second entry gives the focus somewhere to go when cSeller is left.
    caller.entry(30, 10, 60, 12, "cOther");
    vars().set("cOther", std::string(5, ' '));
    caller.button(50, 10, 30, 12, th("&ตกลง"), [&] { caller.end(1); });
    caller.exec();
  }
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_FALSE(leftWithPicker);
  EXPECT_TRUE(stillFocused);
  EXPECT_EQ(shownAfterClose, "A0");
  EXPECT_TRUE(leftExact);
  EXPECT_EQ(trimRight(vars().text("cSeller")), "B01");
}

TEST_F(Lookup, EnterAcceptsTheRecordThePickerOpenedOn) {
  vars().set("cField", std::string("A"));
  ui::Robot robot;
  // The picker opens on A01, the first code beginning with "A", and Return accepts it.
  robot.step(title(2), [](ui::Screen& s) { s.key(kBrowseName, Qt::Key_Return); });
  EXPECT_TRUE(POPCODE(kLookupMode, 2, "A", nullptr, "cField"));
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(trimRight(vars().text("cField")), "A01");
}

TEST_F(Lookup, TypingInTheFilterAndPressingEnterTakesTheFirstMatch) {
  vars().set("cField", std::string(10, ' '));
  ui::Robot robot;
  robot.step(title(2), [](ui::Screen& s) {
    // Typing "b" and pressing Return in the filter takes the first code beginning with B, which is
    // B01.
    s.type(kVarCodeFilter, "b");
    s.key(kVarCodeFilter, Qt::Key_Return);
  });
  EXPECT_TRUE(POPCODE(kLookupMode, 2, vars().text("cField"), nullptr, "cField"));
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(trimRight(vars().text("cField")), "B01");
}

TEST_F(Lookup, MarkedRecordsAreFoundByCodeButNotPickedByEnter) {
  // Puts the deletion mark on A01 in table 5 and commits it.
  ASSERT_TRUE(openCatalogTable(codeTable(5)));
  ASSERT_TRUE(areas().cur().seek(Value("A01")));
  ASSERT_TRUE(REC_LOCK(0));
  areas().cur().markDeleted();
  areas().commitAll();
  areas().unlockAll();

  vars().set("cField", std::string("A01"));
  // An exact match is accepted even though the record is marked.
  EXPECT_TRUE(POPCODE(kLookupMode, 5, "A01", nullptr, "cField"));  // no dialog

  ui::Robot robot;
  robot.step(title(5), [](ui::Screen& s) {
    s.key(kBrowseName, Qt::Key_Return);  // on A01, marked: refused
    s.press(kOk);                        // OK takes it all the same
  });
  // Answers the single message box that the refused Return raises.
  robot.answer(kOk);
  EXPECT_TRUE(POPCODE(kLookupMode, 5, "A", nullptr, "cField"));
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  ASSERT_EQ(robot.boxes().size(), 1u);
  EXPECT_EQ(robot.boxes()[0].text, th(kMsgMarkedRecord));
  EXPECT_EQ(trimRight(vars().text("cField")), "A01");
}

TEST_F(Lookup, OkOnAnEmptyTableGivesABlankCode) {
  // Table 10 is recreated empty, so no record exists for "Q1" or for any prefix.
  areas().closeAll();
  create("QUALITY");
  vars().set("cField", std::string("Q1"));
  ui::Robot robot;
  robot.answer(kOk);  // the first positioning finds nothing
  // OK with no current record writes a blank code and still returns true.
  robot.step(title(10), [](ui::Screen& s) { s.press(kOk); });
  EXPECT_TRUE(POPCODE(kLookupMode, 10, "Q1", nullptr, "cField"));
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(trimRight(vars().text("cField")), "");
}

TEST_F(Lookup, TheCallersAreaIsCurrentAfterwardsAndItsTablesStayOpen) {
  ASSERT_TRUE(openCatalogTable(codeTable(3)));  // the caller's own table
  ASSERT_TRUE(openCatalogTable(codeTable(1)));
  vars().set("cField", std::string("A02"));
  // The lookup runs in table 7 while "Product" is the caller's area; afterwards that area is
  // current again and the area opened for table 1 is still open.
  EXPECT_TRUE(POPCODE(kLookupMode, 7, "A02", nullptr, "cField", "Product"));
  EXPECT_EQ(areas().cur().alias(), "Product");
  EXPECT_NE(areas().areaNumber("Farmer"), 0);

  // A table that cannot be opened: its message, false, and the caller's
  // tables untouched.
  areas().close("Moisture");
  // Deleting the file makes table 8 fail to open, which gives a single message with its display
  // name and path, a false result and an unchanged cField.
  std::filesystem::remove(tables_ + "MOISTURE.DBF");
  ui::Robot robot;
  robot.answer(kOk);
  vars().set("cField", std::string("M1"));
  EXPECT_FALSE(POPCODE(kLookupMode, 8, "M1", nullptr, "cField", "Product"));
  ASSERT_TRUE(robot.ok()) << robot.report().toStdString();
  ASSERT_EQ(robot.boxes().size(), 1u);
  EXPECT_EQ(robot.boxes()[0].text, th(kMsgFileNotFound) + codeTable(8).display + "\n" + tables_ + "MOISTURE.DBF");
  EXPECT_EQ(vars().text("cField"), "M1");
  EXPECT_NE(areas().areaNumber("Farmer"), 0);
  EXPECT_NE(areas().areaNumber("Product"), 0);
  EXPECT_EQ(areas().cur().alias(), "Product");
}

}  // namespace
}  // namespace wb
