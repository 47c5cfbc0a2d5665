// An advance and its recovery as the operator makes them, screen by screen:
// the loan given on the loan screen, the purchase weighed through the real
// scale dialog and put on account, the payment that settles the purchase
// with cash and a loan deduction; and the scale's money deduction, which
// recovers no loan.

#include <gtest/gtest.h>

#include <filesystem>

#include "child_process.h"
#include "money/screens/loan_screen.h"
#include "money/screens/money_screen.h"
#include "money_fixture.h"
#include "storage/core/var_store.h"
#include "support/fixture_paths.h"
#include "ui/messages.h"
#include "ui/robot.h"
#include "ui/ui_test_app.h"
#include "weighing/screens/weigh_screen.h"

namespace wb::money_test {
namespace {

namespace fs = std::filesystem;
using wbtest::Indicator;

QString u8(const char* s) { return QString::fromUtf8(s); }

const QString kLoans = u8("ส่วนบันทึกข้อมูลการให้กู้หรือให้เบิกเงินล่วงหน้า");
const QString kPurchases = u8("ส่วนบันทึกข้อมูลการชั่งรับซื้อเข้า");
const QString kPayments = u8("ส่วนบันทึกข้อมูลการจ่ายเงิน");
const QString kTruck = u8("กรุณาระบุทะเบียนรถ");
const QString kEditor = u8("เพิ่มรายการใหม่");
const QString kSelection = u8("ข้อมูลการชั่งรับ/ส่งสินค้า");
const QString kNew = u8("เพิ่มข้อมูลใหม่");
const QString kEdit = u8("แก้ไขข้อมูล");
const QString kSave = u8("บันทึกข้อมูล");
const QString kLeave = u8("ออกจากส่วนนี้");
const QString kWeigh = u8("ชั่งรถเข้า-ออก");
const QString kOk = u8("ตกลง");
const QString kNo = u8("ไม่ใช่");

class AdvanceRecovery : public MoneyTest {
 protected:
  void SetUp() override {
    MoneyTest::SetUp();
    uitest::ensureApp();
    setPrompter(&boxes_);
    vars().set("NINTERV", std::string("50"));
    vars().set("CSYSSOUND", std::string("N"));
    for (int d = 1; d <= 4; ++d) vars().set("CDEVICE" + std::to_string(d), std::string("/nonexistent/wbsys-tty"));
    for (const char* doc : {"Ticket11", "Ticket12", "Print11", "Print12"})
      fs::copy_file(fs::path(test::demoDir()) / "templates" / (std::string(doc) + ".txt"),
                    fs::path(root_) / "tables" / (std::string(doc) + ".txt"));
  }

  void check(ui::Robot& robot, const char* screen) {
    EXPECT_TRUE(robot.ok()) << screen << ": " << robot.report().toStdString();
    EXPECT_EQ(areas().find("wdata"), nullptr) << screen << ": tables left open";
  }

  // A loan of `amount` in cash to F001, not printed.
  void lend(const char* amount) {
    ui::Robot robot(20000);
    robot.step(kLoans, [&](ui::Screen& s) { s.press(kNew); });
    robot.step(kLoans, [&](ui::Screen& s) {
      s.type("CFARMER", "F001");
      s.leave("CFARMER");
      s.type("CAMOUNT", amount);
      s.leave("CAMOUNT");
      s.type("CCASH", amount);
      s.leave("CCASH");
      s.press(kSave);
    });
    robot.answer(kNo);  // not printed
    robot.step(kLoans, [&](ui::Screen& s) { s.press(kLeave); });
    runLoanScreen(3, 6);
    check(robot, "loans");
  }

  // Truck `plate` of F001 weighed in at 10,000 kg and out at 9,000 kg:
  // 1,000 kg at 6 baht, less `deduction` as money deduction 2, no cash:
  // all of it on account.
  void purchase(const char* plate, const char* deduction) {
    Indicator loaded({"--weight", "10000", "--rate", "20"});
    Indicator empty({"--weight", "9000", "--rate", "20"});
    ASSERT_FALSE(loaded.path().empty());
    ASSERT_FALSE(empty.path().empty());
    vars().set("CDEVICE1", loaded.path());
    ui::Robot robot(30000);
    auto truck = [&] {
      robot.step(kTruck, [&](ui::Screen& s) {
        s.type("CTRKINPUT", plate);
        s.press(kOk);
      });
    };
    robot.step(kPurchases, [&](ui::Screen& s) { s.press(kWeigh); });
    truck();
    robot.step(kPurchases, [&](ui::Screen& s) {
      s.type("CFARMER", "F001");
      s.leave("CFARMER");
      s.type("CPRODUCT", "P001");
      s.leave("CPRODUCT");
      s.type("CWHOUSE", "W01");
      s.leave("CWHOUSE");
      s.type("CUNIT", "KG");
      s.leave("CUNIT");
      s.press(u8("ชั่งรถเข้า"));  // the scale dialog settles and closes by itself
    });
    robot.step(kPurchases, [&](ui::Screen& s) { s.press(kSave); });
    robot.step(kPurchases, [&](ui::Screen& s) {
      vars().set("CDEVICE1", empty.path());
      s.press(kWeigh);
    });
    truck();
    robot.step(kPurchases, [&](ui::Screen& s) { s.press(u8("ชั่งรถออก")); });
    robot.step(kPurchases, [&](ui::Screen& s) {
      s.type("CPRICE", "6");
      s.leave("CPRICE");
      s.type("CADJ_M2", deduction);
      s.leave("CADJ_M2");
      s.type("CCASH", "0");
      s.leave("CCASH");
      onAccount = s.text(QStringLiteral("CDRCR")).trimmed();
      s.press(kSave);
    });
    robot.answer(kNo);  // no ticket
    robot.step(kPurchases, [&](ui::Screen& s) { s.press(kLeave); });
    runWeighingScreen(1, 6);
    check(robot, "purchases");
  }

  ui::BoxPrompter boxes_;
  QString onAccount;
};

TEST_F(AdvanceRecovery, APaymentsLoanDeductionRecoversTheAdvance) {
  lend("2000");
  EXPECT_EQ(party("BORROW"), 2000);
  purchase("KK-1", "0");
  EXPECT_EQ(onAccount, "6,000.00");
  EXPECT_EQ(party("BALANCE"), 6000);
  EXPECT_EQ(party("BORROW"), 2000) << "on account is no loan";

  // The payment: the purchase taken from the selection list, then settled
  // as 4,000 cash and 2,000 off the loan.
  ui::Robot robot(20000);
  QString total;
  robot.step(kPayments, [&](ui::Screen& s) { s.press(kNew); });
  robot.step(kPayments, [&](ui::Screen& s) {
    s.type("CFARMER", "F001");
    s.leave("CFARMER");
    s.press(kSave);
  });
  robot.step(kPayments, [&](ui::Screen& s) { s.press(u8("เ&พิ่ม")); });
  robot.step(kEditor, [&](ui::Screen& s) { s.leave("CDTYPE"); });
  robot.step(kSelection, [&](ui::Screen& s) {
    s.press(u8("เลือกหมด"));
    s.press(kOk);
  });
  robot.step(kEditor, [&](ui::Screen& s) { s.press(u8("&ยกเลิก")); });
  robot.step(kPayments, [&](ui::Screen& s) {
    total = s.text(QStringLiteral("CAMOUNT")).trimmed();
    s.press(kLeave);
  });
  robot.answer(kOk);  // the guard: the settlement is still to be saved
  robot.step(kPayments, [&](ui::Screen& s) { s.press(kEdit); });
  robot.step(kPayments, [&](ui::Screen& s) {
    s.type("CCASH", "4000");
    s.leave("CCASH");
    s.type("CDRCR", "2000");
    s.leave("CDRCR");
    s.press(kSave);
  });
  robot.step(kPayments, [&](ui::Screen& s) { s.press(kLeave); });
  runMoneyScreen(1, 6);
  check(robot, "payments");

  EXPECT_EQ(total, "6,000.00");
  EXPECT_EQ(party("BORROW"), 0);
  EXPECT_EQ(party("BALANCE"), 0);
  const Row paid = find("MONEY1", "000001");
  EXPECT_EQ(paid.at("CASH").number(), 4000);
  EXPECT_EQ(paid.at("DRCR").number(), 2000);
}

TEST_F(AdvanceRecovery, TheScalesMoneyDeductionLeavesTheLoan) {
  lend("2000");
  purchase("KK-2", "2000");
  EXPECT_EQ(onAccount, "4,000.00");
  EXPECT_EQ(find("WDATA1", "000001").at("AMOUNT").number(), 4000);
  EXPECT_EQ(party("BALANCE"), 4000);
  EXPECT_EQ(party("BORROW"), 2000) << "a money deduction at the scale is no loan repayment";
}

}  // namespace
}  // namespace wb::money_test
