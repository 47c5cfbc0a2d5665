// The purchase screen as an operator uses it: the robot presses its tools,
// answers the truck dialog and types into its fields; weights come from
// wbsys-indicator on a pseudo-terminal through the real scale dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "child_process.h"
#include "codes/code_tables.h"
#include "documents/document_output.h"
#include "records/screens/record_screen.h"
#include "storage/core/print_job.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "support/fixture_paths.h"
#include "ui/messages.h"
#include "ui/qt_text.h"
#include "ui/robot.h"
#include "ui/ui_test_app.h"
#include "weighing/core/save.h"
#include "weighing/core/truck_search.h"
#include "weighing/core/weighing_fixture.h"
#include "weighing/screens/weigh_screen.h"

namespace wb::weighing_test {
namespace {

namespace fs = std::filesystem;
using wbtest::Indicator;

// Wraps QString::fromUtf8 so the Thai captions of buttons and windows can be written inline;
// screens and buttons are found by these exact texts.
QString u8(const char* s) { return QString::fromUtf8(s); }

const QString kScreen = u8("ส่วนบันทึกข้อมูลการชั่งรับซื้อเข้า");
const QString kTruck = u8("กรุณาระบุทะเบียนรถ");
const QString kWeigh = u8("ชั่งรถเข้า-ออก");
const QString kEdit = u8("แก้ไขข้อมูล");
const QString kDelete = u8("สั่งลบใบชั่งนี้");
const QString kSearch = u8("ค้นหาใบชั่ง");
const QString kSave = u8("บันทึกข้อมูล");
const QString kCancel = u8("ยกเลิกการบันทึก");
const QString kPrint = u8("พิมพ์ใบชั่งนี้");
const QString kLeave = u8("ออกจากส่วนนี้");
const QString kOk = u8("ตกลง");

using uitest::ensureApp;

// Documents printed, by name; each job recorded, not drawn.
class RecordingOutput : public DocumentOutput {
 public:
  // Records each document's name and hands back a RecordingPrintJob, so pressing print leaves only
  // the list of names to check.
  std::unique_ptr<PrintJob> begin(const std::string&, const DocumentInfo& doc) override {
    names.push_back(doc.name);
    return std::make_unique<RecordingPrintJob>();
  }
  std::vector<std::string> names;
};

// Reads a field by its Latin-1 key and trims it, so padding on a field's display doesn't take part
// in comparisons.
QString shown(ui::Screen& s, const char* key) { return s.text(QString::fromLatin1(key)).trimmed(); }

// The figures that mean nothing before the weigh-out, as the screen shows them.
const char* const kFigures[] = {"CNET", "CQTY", "CAMOUNT", "CCASH", "CDRCR", "CCHEQUE"};
// Collects the six figures in kFigures order, so a whole state can be compared with one vector.
std::vector<QString> figures(ui::Screen& s) {
  std::vector<QString> out;
  for (const char* f : kFigures) out.push_back(shown(s, f));
  return out;
}
// Six empty QStrings: how every figure reads while a truck is still waiting for its weigh-out.
const std::vector<QString> kBlankFigures(std::size(kFigures));

class PurchaseScreen : public WeighingTest {
 protected:
  // Every CDEVICE slot points at a path that doesn't exist, so no real port is opened unless a
  // test sets CDEVICE1 to an Indicator. The four templates are copied into the tables folder so
  // the print paths can find them.
  void SetUp() override {
    WeighingTest::SetUp();
    ensureApp();
    setPrompter(&boxes_);
    vars().set("NINTERV", std::string("50"));
    vars().set("CSYSSOUND", std::string("N"));
    for (int d = 1; d <= 4; ++d) vars().set("CDEVICE" + std::to_string(d), std::string("/nonexistent/wbsys-tty"));
    for (const char* doc : {"Ticket11", "Ticket12", "Print11", "Print12"})
      fs::copy_file(fs::path(test::demoDir()) / "templates" / (std::string(doc) + ".txt"),
                    fs::path(root_) / "tables" / (std::string(doc) + ".txt"));
  }

  // Opens the screen at `level` and runs the robot's steps on it.
  void run(ui::Robot& robot, int level) {
    // Opens the screen and runs the queued steps. Afterwards the "wdata" area must be gone, which
    // shows that the screen closed its tables on leaving.
    runWeighingScreen(1, level);
    EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
    EXPECT_EQ(areas().find("wdata"), nullptr) << "tables left open";
  }

  // A finished purchase of plate `truck`.
  static Row finished(const char* ticket, const char* truck, double drcr = 0, double clear = 0) {
    // STAT "2" is a finished weighing, and the figures agree with each other: QTY 5000 = 9000 −
    // 4000, AMOUNT 42500 = 5000 × 8.5, and CASH is AMOUNT less the part on account (drcr).
    return {{"STAT", Value("2")},
            {"TICKET", Value(ticket)},
            {"TRUCK", Value(truck)},
            {"COMPANY", Value("F001")},
            {"PRODUCT", Value("P001")},
            {"WHOUSE", Value("W01")},
            {"UNIT", Value("KG")},
            {"WIN", Value(9000.0)},
            {"WOUT", Value(4000.0)},
            {"QTY", Value(5000.0)},
            {"PRICE", Value(8.5)},
            {"AMOUNT", Value(42500.0)},
            {"CASH", Value(42500.0 - drcr)},
            {"DRCR", Value(drcr)},
            {"CLEAR", Value(clear)},
            {"DAYIN", Value::date(2460374)},
            {"TMIN", Value("09:00")}};
  }
  // STAT "1" with only WIN set is a truck weighed in and waiting. `deleted` sets the *DELETED mark
  // that the pending list must skip.
  static Row waiting(const char* ticket, const char* truck, bool deleted = false) {
    return {{"STAT", Value("1")},       {"TICKET", Value(ticket)},  {"TRUCK", Value(truck)},
            {"COMPANY", Value("F001")}, {"PRODUCT", Value("P001")}, {"WHOUSE", Value("W01")},
            {"UNIT", Value("KG")},      {"WIN", Value(12000.0)},    {"*DELETED", Value(deleted)}};
  }

  ui::BoxPrompter boxes_;
};

// Follows one plate through a weigh-in and a weigh-out. The indicator on CDEVICE1 is swapped
// between the two weighings, so the loaded truck reads 15,230 and the empty one 7,600. Every value
// is captured inside the robot's steps and asserted only after run(), because the steps execute
// only when the screen is opened.
TEST_F(PurchaseScreen, CarriesATruckThroughBothWeighings) {
  // Each Indicator serves a fixed weight on a pseudo-terminal; an empty path means it didn't
  // start, which the asserts that follow catch.
  Indicator loaded({"--weight", "15230", "--rate", "20"});
  Indicator empty({"--weight", "7600", "--rate", "20"});
  ASSERT_FALSE(loaded.path().empty());
  ASSERT_FALSE(empty.path().empty());
  vars().set("CDEVICE1", loaded.path());

  ui::Robot robot(20000);
  QString emptyCounter, ticketPreview, sellerName, stateAfterIn, weightIn;
  bool saveOffBeforeWeight = false, priceOffInStep1 = false, editOffOnEmpty = false;
  // On an empty table the counter reads 0/0, and edit, delete and print have no record to act on.
  robot.step(kScreen, [&](ui::Screen& s) {
    emptyCounter = shown(s, "CRECP");
    editOffOnEmpty = !s.enabled(kEdit) && !s.enabled(kDelete) && !s.enabled(kPrint);
    s.press(kWeigh);
  });
  robot.step(kTruck, [&](ui::Screen& s) {
    // The plate is typed in lower case; the stored TRUCK is later checked as "KK-1234".
    s.type("CTRKINPUT", "kk-1234");  // stored and matched in upper case
    s.press(kOk);
  });
  robot.step(kScreen, [&](ui::Screen& s) {
    ticketPreview = shown(s, "CTICKET");
    saveOffBeforeWeight = !s.enabled(kSave);
    // During the weigh-in step, price and payment fields stay locked, and save stays off until a
    // weight has been taken.
    priceOffInStep1 = !s.enabled("CPRICE") && !s.enabled("CCASH") && !s.enabled("CAMOUNT");
    s.type("CFARMER", "F00");  // not a code: the picker opens on the nearest one
    s.leave("CFARMER");
  });
  // The picker's window is found by code table 1's own title, converted and trimmed the same way
  // as the screen's texts.
  robot.step(ui::qs(th(codeTableInfo(1).title)).trimmed(), [&](ui::Screen& s) { s.press(kOk); });
  robot.step(kScreen, [&](ui::Screen& s) {
    sellerName = shown(s, "CFARNAME");
    s.type("CPRODUCT", "P001");
    s.leave("CPRODUCT");
    s.type("CWHOUSE", "W01");
    s.leave("CWHOUSE");
    s.type("CUNIT", "KG");
    s.leave("CUNIT");
    s.press(u8("ชั่งรถเข้า"));  // the scale dialog settles and closes by itself
  });
  robot.step(kScreen, [&](ui::Screen& s) {
    weightIn = shown(s, "CWIN");
    // The weigh-in is saved, which leaves the record waiting (CSTAT) with all figures still blank.
    s.press(kSave);
  });
  std::vector<QString> figuresWaiting, figuresBeforeOut, figuresAfterOut;
  robot.step(kScreen, [&](ui::Screen& s) {
    stateAfterIn = shown(s, "CSTAT");
    figuresWaiting = figures(s);
    // The device is repointed before the weigh-in button is pressed again, so the weigh-out reads
    // the empty truck's 7,600.
    vars().set("CDEVICE1", empty.path());
    s.press(kWeigh);
  });
  robot.step(kTruck, [&](ui::Screen& s) {
    // The same plate in upper case finds the waiting record, so the ticket stays 000001 rather
    // than taking a new number.
    s.type("CTRKINPUT", "KK-1234");
    s.press(kOk);
  });
  QString secondTicket, price;
  bool weighInOff = false;
  robot.step(kScreen, [&](ui::Screen& s) {
    secondTicket = shown(s, "CTICKET");
    figuresBeforeOut = figures(s);
    // In the weigh-out step the weigh-in button is off; only the weigh-out button is left to take
    // a weight.
    weighInOff = !s.enabled(u8("ชั่งรถเข้า"));
    s.press(u8("ชั่งรถออก"));
  });
  QString net, qty, amount, onAccount;
  robot.step(kScreen, [&](ui::Screen& s) {
    figuresAfterOut = figures(s);
    net = shown(s, "CNET");
    price = shown(s, "CPRICE");
    // Worked through: net is 15,230 − 7,600 = 7,630, and at 8.5 the amount is 64,855. An
    // adjustment of 30 brings QTY to 7,600 and the amount to 64,600. Cash of 10,000 leaves 54,600
    // on account.
    s.type("CADJ_W1", "30");
    s.leave("CADJ_W1");
    qty = shown(s, "CQTY");
    amount = shown(s, "CAMOUNT");
    s.type("CCASH", "10000");
    s.leave("CCASH");
    onAccount = shown(s, "CDRCR");
    s.press(kSave);
  });
  robot.answer(u8("ไม่ใช่"));  // no ticket
  QString finalState, counter;
  robot.step(kScreen, [&](ui::Screen& s) {
    finalState = shown(s, "CSTAT");
    counter = shown(s, "CRECP");
    s.press(kLeave);
  });
  // Level 5 switches on every tool these steps press (see RightsLevelsSwitchTheTools).
  run(robot, 5);

  EXPECT_EQ(emptyCounter, "Rec.:0/0");
  EXPECT_TRUE(editOffOnEmpty);
  EXPECT_EQ(ticketPreview, "000001");
  EXPECT_TRUE(saveOffBeforeWeight);
  EXPECT_TRUE(priceOffInStep1);
  EXPECT_EQ(sellerName, u8("นายสมชาย ใจดี"));
  EXPECT_EQ(weightIn, "15,230");
  EXPECT_EQ(stateAfterIn, u8("รอชั่งออก"));
  EXPECT_EQ(secondTicket, "000001");
  EXPECT_EQ(figuresWaiting, kBlankFigures);
  EXPECT_EQ(figuresBeforeOut, kBlankFigures);
  // Taken: every figure shown, a split of 0 as 0.00.
  EXPECT_EQ(figuresAfterOut, (std::vector<QString>{"7,630", "7,630.00", "64,855.00", "64,855.00", "0.00", "0.00"}));
  EXPECT_TRUE(weighInOff);
  EXPECT_EQ(net, "7,630");
  EXPECT_EQ(price, "8.500");
  EXPECT_EQ(qty, "7,600.00");
  EXPECT_EQ(amount, "64,600.00");
  EXPECT_EQ(onAccount, "54,600.00");
  EXPECT_EQ(finalState, u8("ชั่งเสร็จแล้ว"));
  EXPECT_EQ(counter, "Rec.:1/1");

  // The saved row holds the adjusted figures. TRK01's next number has moved to 2, stock rose by
  // QTY, and the seller's APACC balance equals DRCR.
  const std::vector<Row> rows = records("WDATA1");
  ASSERT_EQ(rows.size(), 1u);
  const Row& r = rows[0];
  EXPECT_EQ(r.at("STAT").text(), "2");
  EXPECT_EQ(r.at("TICKET").text(), "000001");
  EXPECT_EQ(trim(r.at("TRUCK").text()), "KK-1234");
  EXPECT_EQ(trim(r.at("COMPANY").text()), "F001");
  EXPECT_EQ(r.at("WIN").number(), 15230);
  EXPECT_EQ(r.at("WOUT").number(), 7600);
  EXPECT_EQ(r.at("QTY").number(), 7600);
  EXPECT_EQ(r.at("AMOUNT").number(), 64600);
  EXPECT_EQ(r.at("CASH").number(), 10000);
  EXPECT_EQ(r.at("DRCR").number(), 54600);
  EXPECT_EQ(trim(r.at("STAFF").text()), "CLERK");
  EXPECT_EQ(nextNumber("TRK01"), 2);
  EXPECT_EQ(stock("P001", "W01"), 7600);
  EXPECT_EQ(account("APACC", "F001"), 54600);
}

// A purchase truck weighing out heavier than it came in is refused when
// the weight is taken: the message of the save, the weigh-out button back,
// nothing computed from the refused weight.
TEST_F(PurchaseScreen, TheWeightRuleIsCheckedWhenTheWeightIsTaken) {
  // The truck waits with 12,000 kg in, so the 15,230 kg weigh-out is heavier than the weigh-in.
  addRecords("WDATA1", {waiting("000001", "KK-1")});  // 12,000 kg in
  Indicator heavier({"--weight", "15230", "--rate", "20"});
  ASSERT_FALSE(heavier.path().empty());
  vars().set("CDEVICE1", heavier.path());
  ui::Robot robot(20000);
  QString weightOut, net;
  bool weighOutOn = false, saveOff = false;
  robot.step(kScreen, [&](ui::Screen& s) { s.press(kWeigh); });
  robot.step(kTruck, [&](ui::Screen& s) {
    s.type("CTRKINPUT", "KK-1");
    s.press(kOk);
  });
  robot.step(kScreen, [&](ui::Screen& s) { s.press(u8("ชั่งรถออก")); });
  // The refusal shows exactly one box, the save's kMsgInBelowOut message, which this answers.
  robot.answer(kOk);  // the rule's message
  robot.step(kScreen, [&](ui::Screen& s) {
    weightOut = shown(s, "CWOUT");
    net = shown(s, "CNET");
    weighOutOn = s.enabled(u8("ชั่งรถออก"));
    saveOff = !s.enabled(kSave);
    s.press(kCancel);
    s.press(kLeave);
  });
  run(robot, 5);
  ASSERT_EQ(robot.boxes().size(), 1u);
  EXPECT_EQ(robot.boxes()[0].text, th(kMsgInBelowOut));
  // The refused weight was never stored: CWOUT stays 0, net stays empty, weigh-out can be pressed
  // again, save stays off, and the row remains STAT "1".
  EXPECT_EQ(weightOut, "0");
  EXPECT_EQ(net, "");
  EXPECT_TRUE(weighOutOn);
  EXPECT_TRUE(saveOff);
  EXPECT_EQ(records("WDATA1").at(0).at("STAT").text(), "1");
}

// From the keyboard alone: Enter in the last field of a weigh-out reaches
// the weigh button, not the payment buttons that come before it.
TEST_F(PurchaseScreen, EnterAfterTheLastFieldReachesTheWeighButtonOfTheStep) {
  addRecords("WDATA1", {waiting("000001", "KK-1")});
  ui::Robot robot(10000);
  bool onWeighOut = false, weighInDefault = true;
  robot.step(kScreen, [&](ui::Screen& s) { s.press(kWeigh); });
  robot.step(kTruck, [&](ui::Screen& s) {
    s.type("CTRKINPUT", "KK-1");
    s.press(kOk);
  });
  robot.step(kScreen, [&](ui::Screen& s) {
    // Return in CCHQ_BANK must put focus on the weigh-out button, and the weigh-in button must not
    // be the dialog's default that Enter would fire.
    s.key("CCHQ_BANK", Qt::Key_Return);
    onWeighOut = s.focused(u8("ชั่งรถออก"));
    weighInDefault = qobject_cast<QPushButton*>(s.find(u8("ชั่งรถเข้า")))->isDefault();
    s.press(kCancel);
    s.press(kLeave);
  });
  run(robot, 5);
  EXPECT_TRUE(onWeighOut);
  EXPECT_FALSE(weighInDefault);
}

// Each level adds one tool: print from 2, weigh from 3, edit from 4, delete at 5. Search and
// previous are on at every level.
TEST_F(PurchaseScreen, RightsLevelsSwitchTheTools) {
  addRecords("WDATA1", {finished("000001", "AB-1")});
  const struct {
    int level;
    bool print, weigh, edit, del;
  } cases[] = {{1, false, false, false, false},
               {2, true, false, false, false},
               {3, true, true, false, false},
               {4, true, true, true, false},
               {5, true, true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    ui::Robot robot(10000);
    bool print = false, weigh = false, edit = false, del = false, search = false;
    robot.step(kScreen, [&](ui::Screen& s) {
      print = s.enabled(kPrint);
      weigh = s.enabled(kWeigh);
      edit = s.enabled(kEdit);
      del = s.enabled(kDelete);
      search = s.enabled(kSearch) && s.enabled(u8("ใบชั่งก่อนหน้า"));
      s.press(kLeave);
    });
    run(robot, c.level);
    EXPECT_EQ(print, c.print);
    EXPECT_EQ(weigh, c.weigh);
    EXPECT_EQ(edit, c.edit);
    EXPECT_EQ(del, c.del);
    EXPECT_TRUE(search);
  }
}

// A plate that matches no waiting record opens a weigh-in step. Closing the window during that
// step is refused, and cancelling puts the screen back on the existing record 000001 without
// adding a row or using up a TRK01 number.
TEST_F(PurchaseScreen, AStepCannotBeClosedAndCancelConsumesNoNumber) {
  addRecords("WDATA1", {finished("000001", "AB-1")});
  ui::Robot robot(10000);
  bool stayed = false;
  QString ticketAfter;
  robot.step(kScreen, [&](ui::Screen& s) { s.press(kWeigh); });
  robot.step(kTruck, [&](ui::Screen& s) {
    // Pressing OK with an empty plate raises kMsgPlateMissing, which becomes the first of the two
    // boxes checked below.
    s.press(kOk);  // no plate yet: the box says what to do
    s.type("CTRKINPUT", "NEW-1");
    s.press(kOk);
  });
  robot.answer(kOk);
  robot.step(kScreen, [&](ui::Screen& s) {
    QPointer<QWidget> w = s.window();
    s.close();  // refused while the step is open, with a box
    // Gives the refused close time to take effect before checking that the window is still
    // visible.
    QTest::qWait(50);
    stayed = w && w->isVisible();
    s.press(kCancel);
    ticketAfter = shown(s, "CTICKET");
    s.close();  // in browse it closes
  });
  robot.answer(kOk);
  run(robot, 5);
  EXPECT_TRUE(stayed);
  ASSERT_EQ(robot.boxes().size(), 2u);
  EXPECT_EQ(robot.boxes()[0].text, th(kMsgPlateMissing));
  EXPECT_EQ(robot.boxes()[1].text, th(kMsgFinishStepFirst));
  EXPECT_EQ(ticketAfter, "000001");
  EXPECT_EQ(records("WDATA1").size(), 1u);
  EXPECT_EQ(nextNumber("TRK01"), 1);
}

TEST_F(PurchaseScreen, EditRefusesASettledRecordAndManualWeightsNeedTheKey) {
  // The second record has DRCR 1000 and CLEAR 400, and as the last row it is the current one, so
  // edit is refused with a box and the screen stays in browse.
  addRecords("WDATA1", {finished("000001", "AB-1"), finished("000002", "AB-2", 1000, 400)});
  // The settled record is current (the last one).
  {
    ui::Robot robot(10000);
    bool browseAfter = false;
    robot.step(kScreen, [&](ui::Screen& s) { s.press(kEdit); });
    robot.answer(kOk);
    robot.step(kScreen, [&](ui::Screen& s) {
      browseAfter = s.enabled(kWeigh) && !s.enabled(kSave);
      s.press(kLeave);
    });
    run(robot, 5);
    EXPECT_TRUE(browseAfter);
    ASSERT_FALSE(robot.boxes().empty());
    EXPECT_EQ(robot.boxes()[0].text, th("รายการนี้มีบันทึกการชำระแล้ว"));
  }
  const struct {
    int level;
    const char* track;
    bool manual;
  } cases[] = {{5, "7261", false}, {6, "", false}, {6, "1234", false}, {6, "7261", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " " + c.track);
    vars().set("CTRACK", std::string(c.track));
    ui::Robot robot(10000);
    bool win = false, wout = false, ticket = false;
    robot.step(kScreen, [&](ui::Screen& s) {
      // Moves back to 000001, which has no payment recorded, so edit opens.
      s.press(u8("ใบชั่งก่อนหน้า"));
      s.press(kEdit);
      win = s.enabled("CWIN");
      wout = s.enabled("CWOUT");
      ticket = s.enabled("CTICKET");
      s.press(kCancel);
      s.press(kLeave);
    });
    run(robot, c.level);
    EXPECT_TRUE(ticket);
    EXPECT_EQ(win, c.manual);
    EXPECT_EQ(wout, c.manual);
  }
}

TEST_F(PurchaseScreen, PendingListOffersOnlyUnmarkedWaitingTrucks) {
  // The first waiting record carries the deletion mark; only the second may be taken from the
  // list.
  addRecords("WDATA1", {waiting("000001", "AA-1", true), waiting("000002", "BB-2")});
  ui::Robot robot(10000);
  QString chosen, plateShown;
  bool stayedOnMarked = false;
  int step = -1;
  robot.step(kScreen, [&](ui::Screen& s) { s.press(kWeigh); });
  robot.step(kTruck, [&](ui::Screen& s) { s.press(QStringLiteral("pendingTrucks")); });
  robot.step(u8("รายการรถบรรทุกรอการชั่งออก"), [&](ui::Screen& s) {
    s.pickRow(QStringLiteral("pending"), 0);  // AA-1 carries the deletion mark
    QPointer<QWidget> w = s.window();
    // Choosing the marked row leaves the list open, and that visibility is recorded.
    s.press(u8("เลือก"));
    stayedOnMarked = w && w->isVisible();
    s.pickRow(QStringLiteral("pending"), 1);
    s.press(u8("เลือก"));
  });
  robot.step(kTruck, [&](ui::Screen& s) {
    chosen = s.text("CTRKINPUT").trimmed();
    s.press(kOk);
  });
  robot.step(kScreen, [&](ui::Screen& s) {
    plateShown = shown(s, "CTRUCK");
    // CSTEP is read from the store after the chosen plate is confirmed; it must be 2.
    step = static_cast<int>(vars().number("CSTEP"));
    s.press(kCancel);
    s.press(kLeave);
  });
  run(robot, 5);
  EXPECT_TRUE(stayedOnMarked);
  EXPECT_EQ(chosen, "BB-2");
  EXPECT_EQ(plateShown, "BB-2");
  EXPECT_EQ(step, 2);
}

TEST_F(PurchaseScreen, SearchListMovesToTheRecordFound) {
  addRecords("WDATA1", {finished("000001", "AB-1"), finished("000002", "XY-77"), finished("000003", "CD-3")});
  ui::Robot robot(10000);
  QString found;
  robot.step(kScreen, [&](ui::Screen& s) { s.press(kSearch); });
  robot.step(u8("กรุณาเลือกข้อมูลที่ท่านต้องการ"), [&](ui::Screen& s) {
    s.press(u8("บนสุด"));
    // A lower-case fragment finds "XY-77", so the match ignores case and accepts part of a plate.
    s.type("CSEEKTEXT", "xy-7");
    s.leave("CSEEKTEXT");
    s.press(kOk);
  });
  robot.step(kScreen, [&](ui::Screen& s) {
    found = shown(s, "CTRUCK");
    s.press(kLeave);
  });
  run(robot, 5);
  EXPECT_EQ(found, "XY-77");
}

// A ticket number before the current row is found (the search goes round
// the table), and the button after the typed text searches once: no
// "not found" for the row it landed on.
TEST_F(PurchaseScreen, SearchFindsATicketBeforeTheCurrentRow) {
  addRecords("WDATA1", {finished("000001", "AB-1"), finished("000002", "XY-77"), finished("000003", "CD-3")});
  ui::Robot robot(10000);
  QString found;
  robot.step(kScreen, [&](ui::Screen& s) { s.press(kSearch); });
  robot.step(u8("กรุณาเลือกข้อมูลที่ท่านต้องการ"), [&](ui::Screen& s) {
    // The search starts from the last row, so reaching 000001 requires going round to the start of
    // the table. No box appears, which shows the search ran once.
    s.press(u8("ล่างสุด"));
    s.type("CSEEKTEXT", "000001");
    s.press(u8("ค้นหา"));
    s.press(kOk);
  });
  robot.step(kScreen, [&](ui::Screen& s) {
    found = shown(s, "CTICKET");
    s.press(kLeave);
  });
  run(robot, 5);
  EXPECT_EQ(found, "000001");
  EXPECT_TRUE(robot.boxes().empty());
}

TEST_F(PurchaseScreen, PrintButtonsPrintTheTicketAndTheVoucherOfTheState) {
  addRecords("WDATA1", {finished("000001", "AB-1")});
  RecordingOutput out;
  ScopedDocumentOutput scoped(out);
  ui::Robot robot(10000);
  robot.step(kScreen, [&](ui::Screen& s) {
    s.press(kPrint);
    // The left press prints the ticket and the right press the voucher. Each print adds to the
    // row's PRINT count, which is 2 after both.
    s.press(kPrint, Qt::RightButton);
    s.press(kLeave);
  });
  run(robot, 5);
  EXPECT_EQ(out.names, (std::vector<std::string>{"Ticket12", "Print12"}));
  EXPECT_EQ(records("WDATA1")[0].at("PRINT").number(), 2);
}

TEST_F(PurchaseScreen, DeleteMarksTheRecordAndTakesItsBalancesOut) {
  // The record is finished with 2,000 on account, so deleting it takes QTY 5000 out of stock and
  // 2,000 out of APACC.
  addRecords("WDATA1", {finished("000001", "AB-1", 2000)});
  ui::Robot robot(10000);
  QString state;
  bool editOff = false;
  robot.step(kScreen, [&](ui::Screen& s) { s.press(kDelete); });
  robot.answer(u8("ใช่"));
  robot.step(kScreen, [&](ui::Screen& s) {
    state = shown(s, "CSTAT");
    editOff = !s.enabled(kEdit) && !s.enabled(kPrint);
    s.press(kLeave);
  });
  run(robot, 5);
  EXPECT_EQ(state, u8("สั่งลบ"));
  EXPECT_TRUE(editOff);
  EXPECT_TRUE(records("WDATA1")[0].at("*DELETED").logical());
  EXPECT_EQ(stock("P001", "W01"), -5000);  // the save's effect was never applied here
  EXPECT_EQ(account("APACC", "F001"), -2000);
}

}  // namespace
}  // namespace wb::weighing_test
