// Bitmaps, browses, tabs, lists, the pickers and screenshots, driven by the
// robot.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>

#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "ui/browse.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/entry.h"
#include "ui/pickers.h"
#include "ui/robot.h"
#include "ui_test_app.h"

using wb::th;
using wb::vars;

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// Each test gets a cleared variable store and its own temporary folder, which QTemporaryDir
// removes when the test ends.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::ensureApp();
    vars().clear();
    ASSERT_TRUE(dir.isValid());
  }
  std::string path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
  QTemporaryDir dir;
};

TEST_F(Controls, BitmapClickGivesThePointInStatedUnits) {
  QImage img(200, 100, QImage::Format_RGB32);
  img.fill(Qt::green);
  ASSERT_TRUE(img.save(QString::fromStdString(path("pic.bmp"))));

  std::vector<std::pair<int, int>> clicks;
  ui::Dialog d(th("  ภาพ"), 300, 200);
  // The bitmap is 100 wide and 50 tall in the dialog's units, while the image is 200 by 100
  // pixels; clicks come back as (row, column) in the stated units, so (49, 99) is the control's
  // last point.
  d.bitmap(5, 5, 100, 50, path("pic.bmp")).name("map").onClick([&](int row, int col) {
    clicks.emplace_back(row, col);
  });
  std::vector<std::string> printed;
  // A left press runs the main action and a right press runs the onRightClick one, in that order,
  // which the printed list checks.
  auto& print = d.pictureButton(70, 40, 14, 14, path("pic.bmp"), th("พิมพ์ใบชั่งนี้"), [&] {
                   printed.push_back("Ticket1");
                 }).onRightClick([&] { printed.push_back("Print1"); });
  d.button(70, 5, 30, 12, th("&ปิด"), [&] { d.end(); });
  ui::Robot robot;
  robot.step([&](ui::Screen& s) {
    s.press(u8("พิมพ์ใบชั่งนี้"));
    s.press(u8("พิมพ์ใบชั่งนี้"), Qt::RightButton);
    s.clickAt("map", 20, 36);
    s.clickAt("map", 0, 0);
    s.clickAt("map", 49, 99);
    s.press(u8("ปิด"));
  });
  d.exec();
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  std::vector<std::pair<int, int>> want = {{20, 36}, {0, 0}, {49, 99}};
  EXPECT_EQ(clicks, want);
  EXPECT_EQ(printed, (std::vector<std::string>{"Ticket1", "Print1"}));
  EXPECT_EQ(print.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_FALSE(print.icon().isNull());
}

TEST_F(Controls, BrowseMovesTheSourceAndShowsRowColours) {
  ui::VectorBrowseSource src({
      {{"001", th("ข้าวเปลือก")}, {}},
      {{"002", th("ข้าวโพด")}, {QColor(255, 0, 0), {}}},  // a deleted record
      {{"003", th("มันสำปะหลัง")}, {}},
  });
  src.goToRow(0);
  int activated = -1;
  ui::Dialog d(th("  รายการ"), 400, 300);
  auto& b = d.browse(10, 10, 180, 100, src, {{th("รหัส"), "CODE", 30}, {th("ชื่อ"), "NAME", 100}}).name("list");
  b.onActivate([&](int row) {
    activated = row;
    d.end(2);
  });
  ui::Robot robot;
  robot.step([&](ui::Screen& s) {
    s.pickRow("list", 2);
    s.pickRow("list", 1);
    s.activateRow("list", 1);
  });
  EXPECT_EQ(d.exec(), 2);
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(src.currentRow(), 1);
  // moves()[1] and moves()[2] must be the two picked rows, 2 then 1; the first entry is not
  // checked.
  ASSERT_GE(src.moves().size(), 3u);
  EXPECT_EQ(src.moves()[1], 2);
  EXPECT_EQ(src.moves()[2], 1);
  // Row 1 carries the red foreground given for the deleted record; row 0 has none, so its
  // ForegroundRole is invalid.
  auto idx = b.model()->index(1, 1);
  EXPECT_EQ(b.model()->data(idx, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_FALSE(b.model()->data(b.model()->index(0, 1), Qt::ForegroundRole).isValid());
  EXPECT_EQ(b.model()->data(idx, Qt::DisplayRole).toString(), u8("ข้าวโพด"));
  EXPECT_EQ(b.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), u8("ชื่อ"));
  // The 100-unit column is 200 pixels wide, the same doubling the tab test checks.
  EXPECT_EQ(b.columnWidth(1), 200);
}

TEST_F(Controls, TabPagesPlaceControlsRelativeToThePage) {
  vars().set("CDRV1", wb::padRight("C:\\DATA\\", 60));
  vars().set("CPAGEL", std::string("00060"));
  ui::Dialog d(th("  ส่วนการกำหนดค่าตัวแปรต่างๆ"), 480, 300);
  auto& tabs = d.tabs(5, 5, 230, 110, {"&Path", "&Communicate", "&Miscellaneous"});
  tabs.background(QColor(200, 200, 200));
  tabs.page(0).label(10, 30, th("&ตารางรหัส"));
  // Until CDRV1 ends in a backslash, this check keeps the robot from leaving the page.
  auto& folder = tabs.page(0).entry(10, 70, 130, 12, "CDRV1", "@!S30").valid([] {
    return wb::trimRight(vars().text("CDRV1")).ends_with('\\');
  });
  tabs.page(2).entry(25, 110, 60, 12, "CPAGEL", "99999");
  d.button(125, 105, 30, 12, th("&ตกลง"), [&] { d.end(1); });

  ui::Robot robot;
  bool switched = true;
  robot.step([&](ui::Screen& s) {
    s.type("CDRV1", "d:\\work");
    switched = true;
    try {
      s.tab("Miscellaneous");  // the folder has no final separator: the tab stays
    } catch (const ui::RobotFailure&) {
      switched = false;
    }
    s.type("CDRV1", "d:\\work\\");
    s.tab("Miscellaneous");
    s.type("CPAGEL", "72");
    s.press(u8("ตกลง"));
  });
  EXPECT_EQ(d.exec(), 1);
  // The refused switch is caught in the step, and the test expects it not to be recorded in
  // failures().
  EXPECT_EQ(robot.failures().size(), 0) << robot.report().toStdString();
  EXPECT_FALSE(switched);
  // Entry (10, 70, 130, 12) is row, column, width and height, doubled into pixels relative to the
  // page: x 140, y 20, 260 by 24, with no offset from the tabs at (5, 5).
  EXPECT_EQ(folder.geometry(), QRect(140, 20, 260, 24));
  // The picture @!S30 upper-cases the typed text, and the stored value keeps the variable's
  // 60-character width.
  EXPECT_EQ(vars().text("CDRV1"), wb::padRight("D:\\WORK\\", 60));
  // Width 5 of the picture 99999 pads 72 with three spaces.
  EXPECT_EQ(vars().text("CPAGEL"), "72   ");
}

TEST_F(Controls, ListMemoLabelAndDisabledColours) {
  vars().set("CKIND", std::string(th("ขาย")));
  vars().set("CNOTE", std::string("line 1\r\nline 2"));
  vars().set("CSTAT", std::string(th("รอชั่งออก")));
  vars().set("CFIXED", std::string("ABC"));
  ui::Dialog d(th("  ทดสอบ"), 400, 300);
  d.listBox(10, 10, 60, 40, {th("ซื้อ"), th("ขาย")}, "CKIND").name("kinds");
  d.memo(10, 80, 100, 40, "CNOTE").name("note");
  auto& stat = d.label(60, 10, "", 58, 12).bind("CSTAT").colours(Qt::white, Qt::red);
  auto& fixed = d.entry(80, 10, 58, 12, "CFIXED").keepColoursWhenDisabled().enable(false);
  d.button(100, 10, 30, 12, th("&ตกลง"), [&] { d.end(1); });
  ui::Robot robot;
  QString noteShown, statShown;
  robot.step([&](ui::Screen& s) {
    noteShown = s.text("note");
    // The label bound to CSTAT is found by the text it shows.
    statShown = s.text(u8("รอชั่งออก"));
    s.choose("kinds", u8("ซื้อ"));
    s.type("note", "แก้ไข");
    s.press(u8("ตกลง"));
  });
  EXPECT_EQ(d.exec(), 1);
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  // The memo shows the stored CRLF line break as a single LF.
  EXPECT_EQ(noteShown, QStringLiteral("line 1\nline 2"));
  EXPECT_EQ(statShown, u8("รอชั่งออก"));
  EXPECT_EQ(vars().text("CKIND"), th("ซื้อ"));
  EXPECT_EQ(vars().text("CNOTE"), th("แก้ไข"));
  EXPECT_EQ(stat.palette().color(QPalette::WindowText), QColor(Qt::white));
  // keepColoursWhenDisabled makes the disabled entry draw its text in the active colour.
  EXPECT_EQ(fixed.palette().color(QPalette::Disabled, QPalette::Text),
            fixed.palette().color(QPalette::Active, QPalette::Text));
}

TEST_F(Controls, DatePickerAndFontChooser) {
  ui::Robot robot;
  // The step is queued before the picker opens; the robot runs it on the modal picker that
  // follows.
  robot.step([](ui::Screen& s) { s.pickDate(QDate(2024, 2, 29)); });
  auto d = ui::pickDate(wb::makeDate(2024, 2, 1));
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(*d, wb::makeDate(2024, 2, 29));

  robot.step([](ui::Screen& s) { s.chooseFont(QStringLiteral("Garuda"), 12); });
  ui::FontDesc initial{"EucrosiaUPC", 7, -10};
  auto f = ui::chooseFont(initial);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->face, "Garuda");
  // Size 12 comes back as the negative height -12, while the width 7 is kept from the initial
  // font.
  EXPECT_EQ(f->height, -12);
  EXPECT_EQ(f->width, 7);

  robot.step([](ui::Screen& s) { s.press(u8("ยกเลิก")); });
  // Cancelling the chooser gives no font.
  EXPECT_FALSE(ui::chooseFont(initial).has_value());
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
}

TEST_F(Controls, PrinterSetupCancelled) {
  ui::Robot robot(10000);
  robot.step([](ui::Screen& s) { s.press(u8("ยกเลิก")); });
  EXPECT_FALSE(ui::printerSetup());
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
}

TEST_F(Controls, ScreenshotWritesAPng) {
  ui::Dialog d(th("  ภาพหน้าจอ"), 300, 200);
  d.label(10, 10, th("ทดสอบภาษาไทย"));
  d.button(40, 10, 30, 12, th("&ตกลง"), [&] { d.end(); });
  const QString png = dir.filePath("shot.png");
  ui::Robot robot;
  bool saved = false;
  robot.step([&](ui::Screen& s) {
    saved = s.screenshot(png);
    s.press(u8("ตกลง"));
  });
  d.exec();
  // screenshot() runs inside the robot step while the dialog is shown, and reports whether the PNG
  // was written.
  EXPECT_TRUE(saved);
  QImage img(png);
  ASSERT_FALSE(img.isNull());
  EXPECT_GT(img.height(), 200);  // the client area and a drawn title bar
  EXPECT_EQ(img.width(), 302);
}

}  // namespace
