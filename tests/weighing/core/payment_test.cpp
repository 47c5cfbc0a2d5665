// PAYMENT, PAYBUTTON and the save's payment check: plain functions of the
// variable store.

#include <gtest/gtest.h>

#include "storage/core/var_store.h"
#include "weighing/core/payment.h"

namespace wb {
namespace {

class WeighPayment : public ::testing::Test {
 protected:
  void SetUp() override { vars().clear(); }
  void TearDown() override { vars().clear(); }
  void split(double amount, double cash, double drcr, double cheque) {
    vars().set("CAMOUNT", Value(amount));
    vars().set("CCASH", Value(cash));
    vars().set("CDRCR", Value(drcr));
    vars().set("CCHEQUE", Value(cheque));
  }
  void expectSplit(double cash, double drcr, double cheque) {
    EXPECT_DOUBLE_EQ(vars().number("CCASH"), cash);
    EXPECT_DOUBLE_EQ(vars().number("CDRCR"), drcr);
    EXPECT_DOUBLE_EQ(vars().number("CCHEQUE"), cheque);
  }
};

struct Typing {
  int layout;
  int field;  // 1 cash, 2 account, 3 cheque
  double typed;
  double cash, drcr, cheque;  // after balancing
};

// Each line types into the split the line before left.
TEST_F(WeighPayment, TheThousandExampleAndOnwards) {
  split(1000, 1000, 0, 0);
  const Typing steps[] = {
      {1, 2, 300, 700, 300, 0},           // account typed: cash absorbs
      {1, 3, 200, 500, 300, 200},         // cheque typed: cash absorbs
      {1, 1, 2000, 1000, 0, 0},           // cash above the amount: capped, the rest 0
      {1, 1, 250.25, 250.25, 749.75, 0},  // cash typed: the account absorbs
      {1, 3, 800, 0, 200, 800},           // cheque: cash to 0, account keeps what is missing
      {1, 2, 5000, 0, 1000, 0},
  };
  for (const Typing& t : steps) {
    SCOPED_TRACE(testing::Message() << "field " << t.field << " typed " << t.typed);
    const char* names[] = {"", "CCASH", "CDRCR", "CCHEQUE"};
    vars().set(names[t.field], Value(t.typed));
    EXPECT_TRUE(PAYMENT(t.layout, t.field));
    expectSplit(t.cash, t.drcr, t.cheque);
    EXPECT_TRUE(paymentAddsUp());
  }
}

TEST_F(WeighPayment, LayoutsWithoutAPart) {
  const struct {
    int layout, field;
    double start[3];
    double typed;
    double want[3];
  } cases[] = {
      {2, 1, {0, 0, 400}, 300, {300, 700, 0}},  // hire: the cheque is forced to 0
      {2, 2, {1000, 0, 0}, 600, {400, 600, 0}}, {3, 1, {1000, 0, 0}, 300, {300, 0, 700}},  // loans: the account stays 0
      {3, 1, {0, 500, 0}, 1000, {1000, 0, 0}},  {3, 3, {1000, 0, 0}, 250, {750, 0, 250}},
  };
  const char* names[] = {"", "CCASH", "CDRCR", "CCHEQUE"};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " field " << c.field);
    split(1000, c.start[0], c.start[1], c.start[2]);
    vars().set(names[c.field], Value(c.typed));
    PAYMENT(c.layout, c.field);
    expectSplit(c.want[0], c.want[1], c.want[2]);
  }
}

TEST_F(WeighPayment, ButtonsPutTheWholeAmountIntoOnePart) {
  split(64855, 1, 2, 3);
  PAYBUTTON(1, 2);
  expectSplit(0, 64855, 0);
  PAYBUTTON(1, 3);
  expectSplit(0, 0, 64855);
  PAYBUTTON(5, 1);
  expectSplit(64855, 0, 0);
}

TEST_F(WeighPayment, TheSaveCheckComparesAbsolutePartsToTheSignedAmount) {
  const struct {
    double amount, cash, drcr, cheque;
    bool ok;
  } cases[] = {
      {1000, 500, 300, 200, true},
      {0.3, 0.1, 0.2, 0, true},  // binary noise is no difference
      {1000, 500, 300, 199.99, false},
      {-200, -200, 0, 0, false},  // a negative amount cannot be paid
      {0, 0, 0, 0, true},
  };
  for (const auto& c : cases) {
    split(c.amount, c.cash, c.drcr, c.cheque);
    EXPECT_EQ(paymentAddsUp(), c.ok) << c.amount << " " << c.cash << " " << c.drcr << " " << c.cheque;
  }
}

}  // namespace
}  // namespace wb
