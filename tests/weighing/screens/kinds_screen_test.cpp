// The screens of goods returned out, sales, goods returned in and weighing
// for hire, as an operator uses them: one truck through both weighings on
// each, weights from wbsys-indicator through the real scale dialog, the
// ticket, delete and undelete; and the purchase-order list of a sale.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>

#include "child_process.h"
#include "documents/document_output.h"
#include "storage/core/print_job.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "support/fixture_paths.h"
#include "ui/messages.h"
#include "ui/qt_text.h"
#include "ui/robot.h"
#include "ui/ui_test_app.h"
#include "weighing/core/orders.h"
#include "weighing/core/save.h"
#include "weighing/core/weighing_fixture.h"
#include "weighing/core/weighing_kinds.h"
#include "weighing/screens/weigh_screen.h"

namespace wb::weighing_test {
namespace {

namespace fs = std::filesystem;
using wbtest::Indicator;

// Turns a UTF-8 literal into a QString, so the Thai captions and expected texts below compare with
// the screen's Qt text as it is shown.
QString u8(const char* s) { return QString::fromUtf8(s); }

// Captions handed to robot.step, press and answer to name a window or a button: the truck dialog,
// the screen's buttons and the answers of its message boxes.
const QString kTruck = u8("กรุณาระบุทะเบียนรถ");
const QString kWeigh = u8("ชั่งรถเข้า-ออก");
const QString kDelete = u8("สั่งลบใบชั่งนี้");
const QString kSave = u8("บันทึกข้อมูล");
const QString kPrint = u8("พิมพ์ใบชั่งนี้");
const QString kLeave = u8("ออกจากส่วนนี้");
const QString kOk = u8("ตกลง");
const QString kYes = u8("ใช่");

// Keeps the name of each document begun, in order, and gives each a RecordingPrintJob, so a ticket
// or print leaves a name to compare and goes nowhere else.
class RecordingOutput : public DocumentOutput {
 public:
  std::unique_ptr<PrintJob> begin(const std::string&, const DocumentInfo& doc) override {
    names.push_back(doc.name);
    return std::make_unique<RecordingPrintJob>();
  }
  std::vector<std::string> names;
};

// A field's text by buffer name, trimmed, so padded fields compare with plain strings such as
// "000001" or "Rec.:1/1".
QString shown(ui::Screen& s, const char* key) { return s.text(QString::fromLatin1(key)).trimmed(); }

class KindScreens : public WeighingTest {
 protected:
  // The base SetUp runs first, since it makes the folders and tables the copies below go into;
  // messages then go to boxes_ instead of the fixture's recording prompter, which is where
  // robot.answer and robot.boxes meet them.
  void SetUp() override {
    WeighingTest::SetUp();
    uitest::ensureApp();
    setPrompter(&boxes_);
    vars().set("NINTERV", std::string("50"));
    vars().set("CSYSSOUND", std::string("N"));
    // Every scale device points at a path that does not exist, so no port opens unless a test sets
    // CDEVICE1 to an Indicator's path.
    for (int d = 1; d <= 4; ++d) vars().set("CDEVICE" + std::to_string(d), std::string("/nonexistent/wbsys-tty"));
    // Templates for kinds 2 to 5, each document at both stats; for kind 3 that is Ticket31.txt,
    // Ticket32.txt, Print31.txt and Print32.txt, copied into the tables folder.
    for (int kind = 2; kind <= 5; ++kind)
      for (const char* doc : {"Ticket", "Print"})
        for (const char* stat : {"1", "2"}) {
          const std::string name = doc + std::to_string(kind) + stat + ".txt";
          fs::copy_file(fs::path(test::demoDir()) / "templates" / name, fs::path(root_) / "tables" / name);
        }
  }

  // Runs the screen with the queued steps, then checks that every step went as planned and that no
  // "wdata" area is left open after it closes.
  void run(ui::Robot& robot, int kind) {
    runWeighingScreen(kind, 5);
    EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
    EXPECT_EQ(areas().find("wdata"), nullptr) << "tables left open";
  }

  ui::BoxPrompter boxes_;
};

TEST_F(KindScreens, EachKindCarriesATruckThroughBothWeighingsAndMovesItsOwnBalances) {
  struct Case {
    int kind;
    const char* title;
    const char* partyLabel;
    const char* party;
    const char* partyName;
    // A label that only another kind's layout has; finding it would mean the wrong layout was
    // built.
    const char* absentLabel;  // a label of another kind's layout
    std::vector<const char*> tips;
    // Weights from the two indicators; the net is the larger less the smaller, 12340 - 4560 =
    // 7780, in every case.
    int in, out;
    const char* fee;  // kind 5 only
    // Kinds 2 and 3 take 7780 out of W01, kind 4 brings 7780 in, kind 5 moves no stock.
    double stock;     // P001 in W01, moved
    const char* accountFile;
    // Goods are priced from P001 at 8.5 a KG: 7780 × 8.5 = 66130, signed by kind; kind 5 puts its
    // typed fee of 200 on account.
    double account;  // moved: the whole amount put on account
  };
  const Case cases[] = {
      {2,
       "ส่วนบันทึกข้อมูลการชั่งคืนสินค้า",
       "ผู้ขาย",
       "F001",
       "นายสมชาย ใจดี",
       "คุณภาพ",
       {"รับเงินสด", "ลงบัญชี", "รับเช็ค"},
       4560,
       12340,
       nullptr,
       -7780,
       "APACC",
       -66130},
      {3,
       "ส่วนบันทึกข้อมูลการชั่งส่งสินค้า",
       "ลูกค้า",
       "C001",
       "โรงสีไฟเจริญผล",
       "ความชื้น",
       {"รับเงินสด", "ลงบัญชี", "รับเช็ค"},
       4560,
       12340,
       nullptr,
       -7780,
       "ARACC",
       66130},
      {4,
       "ส่วนบันทึกข้อมูลการชั่งรับคืนสินค้า",
       "ลูกค้า",
       "C001",
       "โรงสีไฟเจริญผล",
       "สิ่งเจือปน",
       {"จ่ายเงินสด", "ลงบัญชี", "จ่ายเช็ค"},
       12340,
       4560,
       nullptr,
       7780,
       "ARACC",
       -66130},
      {5,
       "ส่วนบันทึกข้อมูลการรับจ้างชั่งรถ",
       "ผู้จ้าง",
       "C002",
       "สหกรณ์การเกษตร",
       "สินค้า",
       {"รับเงินสด", "ลงบัญชี"},
       4560,
       12340,
       "200",
       0,
       "ARACC",
       200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const WeighingKind& k = weighingKind(c.kind);
    const QString screen = u8(c.title);
    // Balances before this case, since an earlier case of the loop may have moved the same ones
    // (kinds 3 and 4 both use C001 in ARACC).
    const double stockBefore = stock("P001", "W01"), accountBefore = account(c.accountFile, c.party);
    // One indicator per weighing; CDEVICE1 is switched to the second before the weigh-out starts.
    Indicator first({"--weight", std::to_string(c.in), "--rate", "20"});
    Indicator second({"--weight", std::to_string(c.out), "--rate", "20"});
    ASSERT_FALSE(first.path().empty());
    ASSERT_FALSE(second.path().empty());
    vars().set("CDEVICE1", first.path());
    RecordingOutput out;
    // Routes this case's documents to out for as long as the case runs.
    ScopedDocumentOutput scoped(out);

    ui::Robot robot(20000);
    QString emptyCounter, ticketPreview, partyName, waitingState, net, amount, onAccount, finishedState, counter,
        deletedState, undeletedState;
    bool layout = false, moneyOffInStep1 = false, moneyOnInStep2 = false;
    // The steps only queue what to do; they run in order inside run(), so the captured values are
    // read only after it returns.
    robot.step(screen, [&](ui::Screen& s) {
      emptyCounter = shown(s, "CRECP");
      layout = s.has(u8(c.partyLabel)) && !s.has(u8(c.absentLabel));
      // Each payment button must carry its own caption as its tooltip.
      for (const char* tip : c.tips) layout = layout && s.find(u8(tip))->toolTip() == u8(tip);
      s.press(kWeigh);
    });
    robot.step(kTruck, [&](ui::Screen& s) {
      s.type("CTRKINPUT", "TR-1");
      s.press(kOk);
    });
    robot.step(screen, [&](ui::Screen& s) {
      ticketPreview = shown(s, "CTICKET");
      // In the first weighing the money fields stay closed.
      moneyOffInStep1 = !s.enabled("CAMOUNT") && !s.enabled("CCASH") && !s.enabled("CDRCR");
      s.type(k.partyBuffer, c.party);
      // Leaving the party field runs its recalculation, which fills the party's name.
      s.leave(k.partyBuffer);
      partyName = shown(s, k.partyNameBuffer);
      if (k.goods) {
        const std::pair<const char*, const char*> header[] = {
            {"CPRODUCT", "P001"}, {"CWHOUSE", "W01"}, {"CUNIT", "KG"}};
        for (const auto& [field, code] : header) {
          s.type(field, code);
          s.leave(field);
        }
      }
      s.press(u8("ชั่งรถเข้า"));
    });
    robot.step(screen, [&](ui::Screen& s) { s.press(kSave); });
    robot.step(screen, [&](ui::Screen& s) {
      waitingState = shown(s, "CSTAT");
      // Set before the weigh button is pressed, so the second weighing reads the second indicator.
      vars().set("CDEVICE1", second.path());
      s.press(kWeigh);
    });
    robot.step(kTruck, [&](ui::Screen& s) {
      s.type("CTRKINPUT", "TR-1");
      s.press(kOk);
    });
    robot.step(screen, [&](ui::Screen& s) { s.press(u8("ชั่งรถออก")); });
    robot.step(screen, [&](ui::Screen& s) {
      net = shown(s, "CNET");
      // CAMOUNT opens only for a kind without goods, where the fee is typed; for goods the amount
      // is worked out.
      moneyOnInStep2 = s.enabled("CCASH") && s.enabled("CDRCR") && s.enabled("CAMOUNT") == !k.goods;
      if (c.fee) {
        s.type("CAMOUNT", c.fee);
        s.leave("CAMOUNT");
      }
      amount = shown(s, "CAMOUNT");
      // With the whole amount on account, CDRCR must equal CAMOUNT.
      s.press(u8("ลงบัญชี"));  // the payment button: all on account
      onAccount = shown(s, "CDRCR");
      s.press(kSave);
    });
    // Answering yes prints the first ticket, the first of the three names expected at the end.
    robot.answer(kYes);  // the ticket
    robot.step(screen, [&](ui::Screen& s) {
      finishedState = shown(s, "CSTAT");
      counter = shown(s, "CRECP");
      // A left click prints Ticket again and a right click prints the Print document, giving
      // Ticket, Ticket, Print.
      s.press(kPrint);
      s.press(kPrint, Qt::RightButton);
      // A confirmed delete marks the weighing; a second delete on the marked weighing brings back
      // the finished state.
      s.press(kDelete);
    });
    robot.answer(kYes);
    robot.step(screen, [&](ui::Screen& s) {
      deletedState = shown(s, "CSTAT");
      s.press(kDelete);
    });
    robot.answer(kYes);
    robot.step(screen, [&](ui::Screen& s) {
      undeletedState = shown(s, "CSTAT");
      s.press(kLeave);
    });
    run(robot, c.kind);

    // The counter reads 0/0 on an empty table and 1/1 once the weighing is saved.
    EXPECT_EQ(emptyCounter, "Rec.:0/0");
    EXPECT_TRUE(layout);
    EXPECT_EQ(ticketPreview, "000001");
    EXPECT_TRUE(moneyOffInStep1);
    EXPECT_EQ(partyName, u8(c.partyName));
    EXPECT_EQ(waitingState, u8("รอชั่งออก"));
    EXPECT_EQ(net, "7,780");
    EXPECT_TRUE(moneyOnInStep2);
    EXPECT_EQ(amount, k.goods ? "66,130.00" : "200.00");
    EXPECT_EQ(onAccount, amount);
    EXPECT_EQ(finishedState, u8("ชั่งเสร็จแล้ว"));
    EXPECT_EQ(counter, "Rec.:1/1");
    EXPECT_EQ(deletedState, u8("สั่งลบ"));
    EXPECT_EQ(undeletedState, u8("ชั่งเสร็จแล้ว"));
    const std::string kd = std::to_string(c.kind);
    EXPECT_EQ(out.names, (std::vector<std::string>{"Ticket" + kd + "2", "Ticket" + kd + "2", "Print" + kd + "2"}));

    const std::vector<Row> rows = records(k.table);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("STAT").text(), "2");
    EXPECT_EQ(trim(rows[0].at("COMPANY").text()), c.party);
    // Undeleted, the record no longer carries the delete mark.
    EXPECT_FALSE(rows[0].at("*DELETED").logical());
    // The running number of this kind moved from 1 to 2, once.
    EXPECT_EQ(nextNumber(k.code), 2);
    EXPECT_EQ(stock("P001", "W01") - stockBefore, c.stock);
    EXPECT_EQ(account(c.accountFile, c.party) - accountBefore, c.account);
  }
}

TEST_F(KindScreens, ASaleUnderOrderControlPicksItsOrderFromTheListAndWarns) {
  vars().set("CORCTRL", "1");
  // ORAMOUNT and AMOUNT are price times weight ordered and weight delivered; PO-100 has 10000
  // ordered at 8.5 and 2370 delivered, leaving 7630.
  const auto order = [](const char* code, double price, double orWeight, double weight) -> Row {
    return {{"COMPANY", Value("C001")}, {"PRODUCT", Value("P001")},       {"CODE", Value(code)},
            {"PRICE", Value(price)},    {"ORWEIGHT", Value(orWeight)},    {"ORAMOUNT", Value(orWeight * price)},
            {"WEIGHT", Value(weight)},  {"AMOUNT", Value(weight * price)}};
  };
  addRecords("ORACC", {order("PO-100", 8.5, 10000, 2370), order("PO-200", 9.25, 3000, 0)});
  Indicator loaded({"--weight", "12340", "--rate", "20"});
  ASSERT_FALSE(loaded.path().empty());
  vars().set("CDEVICE1", loaded.path());
  // A waiting weigh-in of TR-3 at 4710, so the truck dialog leads to the second weighing: 12340 -
  // 4710 = 7630 net, 7630 × 8.5 = 64855.
  addRecords("WDATA3", {{{"STAT", Value("1")},
                         {"TICKET", Value("000001")},
                         {"TRUCK", Value("TR-3")},
                         {"COMPANY", Value("C001")},
                         {"PRODUCT", Value("P001")},
                         {"WHOUSE", Value("W01")},
                         {"UNIT", Value("KG")},
                         {"WIN", Value(4710.0)}}});

  const QString screen = u8("ส่วนบันทึกข้อมูลการชั่งส่งสินค้า");
  ui::Robot robot(20000);
  bool focusKeptOnNone = false;
  QString chosen, price, amount;
  robot.step(screen, [&](ui::Screen& s) { s.press(kWeigh); });
  robot.step(kTruck, [&](ui::Screen& s) {
    s.type("CTRKINPUT", "TR-3");
    s.press(kOk);
  });
  robot.step(screen, [&](ui::Screen& s) {
    // C002 has no orders, so leaving remark 4 with "PO" brings the no-order box and keeps the
    // focus on remark 4.
    s.type("CCOMPANY", "C002");  // a customer without orders
    s.leave("CCOMPANY");
    s.type("CREMARK4", "PO");
    s.leave("CREMARK4");
  });
  robot.answer(kOk);  // "ไม่พบข้อมูลใบสั่งซื้อ"
  robot.step(screen, [&](ui::Screen& s) {
    focusKeptOnNone = s.focused("CREMARK4");
    // A blank remark 4 lets the focus move on to the customer again.
    s.type("CREMARK4", " ");  // emptied, remark 4 lets go
    s.type("CCOMPANY", "C001");
    s.leave("CCOMPANY");
    s.type("CREMARK4", "PO-1");
    s.leave("CREMARK4");
  });
  // The first row of the order list is taken, which sets remark 4 to PO-100 and the price to
  // 8.500.
  robot.step(u8("รายการข้อมูลใบสั่งซื้อ"), [&](ui::Screen& s) { s.activateRow(QStringLiteral("orders"), 0); });
  robot.step(screen, [&](ui::Screen& s) {
    chosen = shown(s, "CREMARK4");
    price = shown(s, "CPRICE");
    s.press(u8("ชั่งรถออก"));
  });
  robot.step(screen, [&](ui::Screen& s) {
    amount = shown(s, "CAMOUNT");
    s.press(kSave);
  });
  // The warning about the sale and its order comes before the ticket question, which is answered
  // no.
  robot.answer(kOk);         // "ยอดขายเกินกว่าจำนวนสั่ง"
  robot.answer(u8("ไม่ใช่"));  // no ticket
  robot.step(screen, [&](ui::Screen& s) { s.press(kLeave); });
  run(robot, 3);

  EXPECT_TRUE(focusKeptOnNone);
  EXPECT_EQ(chosen, "PO-100");
  EXPECT_EQ(price, "8.500");
  EXPECT_EQ(amount, "64,855.00");
  std::vector<std::string> texts;
  for (const auto& b : robot.boxes()) texts.push_back(b.text);
  EXPECT_EQ(texts, (std::vector<std::string>{th(kMsgNoOrder), th(kMsgSaleOverOrder), th(kAskPrintTicket)}));
  const std::vector<Row> orders = records("ORACC");
  // After the save PO-100 shows 10000 delivered (2370 + 7630) and 85000 = 10000 × 8.5, while
  // PO-200 is left as it was.
  EXPECT_EQ(orders.at(0).at("WEIGHT").number(), 10000);
  EXPECT_EQ(orders.at(0).at("AMOUNT").number(), 85000);
  EXPECT_EQ(orders.at(1).at("WEIGHT").number(), 0);
}

}  // namespace
}  // namespace wb::weighing_test
