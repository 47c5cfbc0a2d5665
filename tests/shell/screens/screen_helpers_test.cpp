// GETDAY, SHOWIMAGE, SELCOLOR, and BROWADJ / SACTION on a browse over a
// real table.

#include <QScrollBar>
#include <QThread>
#include <filesystem>

#include "shell/browse/work_area_browse.h"
#include "shell/screens/programs.h"
#include "shell/screens/screen_helpers.h"
#include "station_fixture.h"
#include "storage/core/date.h"
#include "storage/core/text.h"
#include "storage/expr/expr.h"
#include "storage/table/work_areas.h"
#include "ui/browse.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/robot.h"

namespace wb::test_screens {
namespace {

using ScreenHelpers = Station;

TEST_F(ScreenHelpers, GetdayReturnsTheEditedValueHoweverItCloses) {
  ui::Robot robot;
  robot.step(u8("วันที่เริ่มต้น"), [](ui::Screen& s) {
    ASSERT_NE(s.focusWidget(), nullptr);  // the entry takes the focus first
    s.typeMore(QStringLiteral("15032024"));
    s.press(u8("ตกลง"));
  });
  Value got = GETDAY(th("วันที่เริ่มต้น"), th("วันที่"), Value::date(makeDate(2024, 1, 1)));
  robot.step(u8("จำนวน"), [](ui::Screen& s) {
    ASSERT_NE(s.focusWidget(), nullptr);
    s.typeMore(QStringLiteral("42"));
    s.close();
  });
  Value number = GETDAY(th("จำนวน"), th("จำนวน"), Value(0.0));
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  ASSERT_TRUE(got.isDate());
  EXPECT_EQ(got.dateValue(), makeDate(2024, 3, 15));
  ASSERT_TRUE(number.isNumber());
  EXPECT_EQ(number.number(), 42.0);
}

TEST_F(ScreenHelpers, ShowimageFallsBackToNoImageAndClosesOnAClick) {
  namespace fs = std::filesystem;
  fs::create_directories(tables() + "/IMAGE");
  fs::copy_file(tables() + "/library/welcome.bmp", tables() + "/IMAGE/truck1.bmp");
  EXPECT_EQ(showImageFile("  truck1.bmp  "), tables() + "/IMAGE/truck1.bmp");
  EXPECT_EQ(showImageFile("missing.bmp"), tables() + "/library/noimage.bmp");
  EXPECT_EQ(showImageFile("../library/welcome.bmp"), tables() + "/library/noimage.bmp");

  ui::Robot robot;
  QString title;
  robot.step([&](ui::Screen& s) {
    title = s.window()->windowTitle();
    s.clickAt(QStringLiteral("image"), 50, 75);
  });
  SHOWIMAGE("truck1.bmp", th("รูปรถ"));
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(title, u8("  รูปรถ"));
}

TEST(ScreenValues, NonExactEquals) {
  EXPECT_TRUE(nonExactEquals(Value("ABC"), Value("")));
  EXPECT_TRUE(nonExactEquals(Value("ABC"), Value("AB")));
  EXPECT_FALSE(nonExactEquals(Value("AB"), Value("ABC")));
  EXPECT_TRUE(nonExactEquals(Value(2.0), Value(2.0)));
  EXPECT_FALSE(nonExactEquals(Value(2.0), Value(3.0)));
}

TEST(Programs, AProgramThatCannotStartIsIgnored) {
  EXPECT_FALSE(startProgram(""));
  EXPECT_FALSE(startProgram("/nonexistent/calculator"));
  // Quoted as a command line, run without a shell: the ";" is an argument.
  EXPECT_TRUE(startProgram("true \"; touch /tmp/wbsys-never\""));
  QThread::msleep(300);
  EXPECT_FALSE(std::filesystem::exists("/tmp/wbsys-never"));
}

// Forty parties, every seventh one deleted, browsed in a dialog.
class BrowseHelpers : public Station {
 protected:
  void SetUp() override {
    Station::SetUp();
    const std::string path = tables() + "/PARTY";
    createTable(path, {{"CODE", 'C', 4}, {"NAME", 'C', 20}});
    WorkAreas& w = areas();
    w.select(0);
    ASSERT_TRUE(w.open(path, "party", OpenMode::Exclusive));
    WorkArea& a = w.cur();
    for (int i = 1; i <= 40; ++i) {
      a.appendBlank();
      char code[8];
      std::snprintf(code, sizeof code, "%04d", i);
      a.setField("CODE", Value(std::string(code)));
      a.setField("NAME", Value(std::string(i % 10 == 3 ? "rice mill " : "farmer ") + code));
      if (i % 7 == 0) a.markDeleted();
    }
    w.commitAll();
    a.goTop();
    area_ = w.current();
  }
  void TearDown() override {
    areas().closeAll();
    Station::TearDown();
  }

  // Runs `fn` inside a dialog holding a browse of the table.
  void withBrowse(const std::function<void(ui::Browse&)>& fn, bool answersABox = false) {
    const std::vector<ui::BrowseColumn> columns = {{"CODE", "CODE", 30}, {"NAME", "NAME", 100}};
    WorkAreaBrowse source("party", columns);
    ui::Dialog d(th("  รายชื่อ"), 400, 300);
    ui::Browse& b = d.browse(5, 5, 190, 120, source, columns);
    b.name(QStringLiteral("list"));
    ui::Robot robot;
    robot.step(u8("รายชื่อ"), [&](ui::Screen& s) {
      fn(b);
      s.close();
    });
    if (answersABox) robot.answer(u8("ตกลง"));
    d.exec();
    EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
    boxes_ = robot.boxes();
  }
  WorkArea& party() { return areas().area(area_); }

  int area_ = 0;
  std::vector<ui::BoxRecord> boxes_;
};

TEST_F(BrowseHelpers, RowsFollowTheRecordsAndDeletedOnesAreRed) {
  ui::BrowseColumn name{"NAME", "NAME", 100};
  WorkAreaBrowse source("party", {{"CODE", "CODE", 30}, name});
  EXPECT_EQ(source.rowCount(), 40);
  EXPECT_EQ(source.cellText(2, name, 1), "rice mill 0003      ");
  EXPECT_EQ(source.rowColours(6).text, QColor(255, 0, 0));  // record 7
  EXPECT_EQ(source.rowColours(5).text, QColor(0, 0, 0));
  source.goToRow(9);
  EXPECT_EQ(party().recno(), 10u);
  EXPECT_EQ(source.currentRow(), 9);
  // Reading cells leaves the record where it was.
  source.cellText(30, name, 1);
  EXPECT_EQ(party().recno(), 10u);
}

TEST_F(BrowseHelpers, RowsInAnOrderAndUnderAKeyPrefixReadInAnySequence) {
  party().createIndex(tables() + "/PARTYNAM", "NAME");
  // The names in index order, as a walk of the area gives them.
  std::vector<std::string> names;
  for (party().goTop(); !party().eof(); party().skip(1)) names.push_back(party().field("NAME").text());
  const std::vector<std::string> rice(names.end() - 4, names.end());
  ASSERT_EQ(rice.front(), "rice mill 0003      ");

  struct Case {
    std::string prefix;
    std::vector<std::string> rows;
  };
  for (const Case& c : {Case{"", names}, Case{"rice", rice}, Case{"nobody", {}}}) {
    SCOPED_TRACE(c.prefix);
    ui::BrowseColumn name{"NAME", "NAME", 100};
    WorkAreaBrowse source("party", {{"CODE", "CODE", 30}, name});
    source.setKeyPrefix(c.prefix);
    party().goTo(12);
    ASSERT_EQ(source.rowCount(), static_cast<int>(c.rows.size()));
    // Far rows first, then back and forth, so rows are placed from the
    // top, the bottom, the current record and rows read before.
    const int n = static_cast<int>(c.rows.size());
    std::vector<int> sequence;
    for (int r : {n - 1, 0, n / 2, n - 3, 1, n / 2 + 1})
      if (r >= 0 && r < n) sequence.push_back(r);
    for (int r = 0; r < n; ++r) sequence.push_back(r);
    for (int r : sequence) EXPECT_EQ(source.cellText(r, name, 1), c.rows[static_cast<std::size_t>(r)]) << r;
    EXPECT_EQ(party().recno(), 12u);
    if (n == 0) continue;
    source.goToRow(n - 1);
    EXPECT_EQ(party().field("NAME").text(), c.rows.back());
    EXPECT_EQ(source.currentRow(), n - 1);
  }
  // A record outside the prefix's rows is on no row.
  WorkAreaBrowse lines("party", {{"NAME", "NAME", 100}});
  lines.setKeyPrefix("rice");
  party().goTo(1);
  lines.rowCount();
  EXPECT_EQ(lines.currentRow(), -1);
}

TEST_F(BrowseHelpers, FindNextStepsFromMatchToMatchRoundTheWholeTable) {
  std::vector<std::uint32_t> visits;
  withBrowse(
      [&](ui::Browse& b) {
        SACTION(b, 1, "", "NAME");
        visits.push_back(party().recno());
        for (int i = 0; i < 5; ++i) {
          SACTION(b, 3, " Rice ", "NAME");  // trimmed and upper-cased both sides
          visits.push_back(party().recno());
        }
        // From the last record, a match before it is found from the top.
        SACTION(b, 2, "", "NAME");
        SACTION(b, 3, "mill 0013", "NAME");
        visits.push_back(party().recno());
        SACTION(b, 3, "nowhere", "NAME");
        visits.push_back(party().recno());
      },
      true);
  // Matches are 3, 13, 23, 33; after 33 the search goes on from the top.
  // Only a text found nowhere says so, and stays.
  EXPECT_EQ(visits, (std::vector<std::uint32_t>{1, 3, 13, 23, 33, 3, 13, 13}));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, th("ไม่พบข้อความที่ระบุ"));
  EXPECT_EQ(boxes_[0].title, th("  ส่วนค้นหาข้อมูล"));
}

// A hundred documents of the forty parties, the party's name through a
// relation: the search, reading the documents in runs, tests each document
// with its own party and finds what a walk of the documents finds.
TEST_F(BrowseHelpers, FindNextThroughARelationTestsEachRecordWithItsOwnChild) {
  party().createIndex(tables() + "/PARTYCOD", "CODE");
  WorkAreas& w = areas();
  w.select(0);
  createTable(tables() + "/DOCS", {{"TICKET", 'C', 6}, {"CODE", 'C', 4}});
  ASSERT_TRUE(w.open(tables() + "/DOCS", "docs", OpenMode::Exclusive));
  WorkArea& docs = w.cur();
  for (int i = 1; i <= 100; ++i) {
    docs.appendBlank();
    char ticket[8], code[8];
    std::snprintf(ticket, sizeof ticket, "%06d", i);
    std::snprintf(code, sizeof code, "%04d", i * 7 % 40 + 1);
    docs.setField("TICKET", Value(std::string(ticket)));
    docs.setField("CODE", Value(std::string(code)));
  }
  w.commitAll();
  docs.setRelation("party", "CODE");
  const char* const text = "TICKET+party->NAME";
  std::vector<std::uint32_t> walked;
  for (docs.goTop(); !docs.eof(); docs.skip(1))
    if (upper(evaluate(text).text()).find("RICE MILL") != std::string::npos) walked.push_back(docs.recno());
  ASSERT_GT(walked.size(), 3u);
  walked.push_back(walked.front());  // round from the top

  std::vector<std::uint32_t> found;
  withBrowse([&](ui::Browse& b) {
    w.select("docs");
    docs.goTop();
    for (std::size_t i = 0; i < walked.size(); ++i) {
      SACTION(b, 3, "rice mill", text);
      found.push_back(docs.recno());
      EXPECT_NE(upper(trim(w.area(w.areaNumber("party")).field("NAME").text())).find("RICE MILL"), std::string::npos)
          << "the party of the document found";
    }
  });
  EXPECT_EQ(found, walked);
}

TEST_F(BrowseHelpers, BrowadjShowsAsManyRecordsBeforeAsTheRowsAllow) {
  int rows = 0, topNear = -1, rowNear = -1, topFar = -1, rowFar = -1;
  withBrowse([&](ui::Browse& b) {
    rows = b.visibleRows();
    party().goTo(3);
    BROWADJ(b, "NAME", Value(""));
    rowNear = b.currentRowIndex();
    topNear = b.verticalScrollBar()->value();
    party().goTo(35);
    BROWADJ(b, "NAME", Value(""));
    rowFar = b.currentRowIndex();
    topFar = b.verticalScrollBar()->value();
  });
  ASSERT_GT(rows, 2);
  ASSERT_LT(rows, 34);
  EXPECT_EQ(rowNear, 2);
  EXPECT_EQ(topNear, 0);
  EXPECT_EQ(rowFar, 34);
  EXPECT_EQ(topFar, 34 - (rows - 1));  // the record on the last visible row
}

}  // namespace
}  // namespace wb::test_screens
