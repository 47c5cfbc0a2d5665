// UPSTATUS for every kind and detail code, the field-change audit of an
// edit, and the balance effects of saving, editing and deleting.

#include "ledger/balances.h"
#include "ledger/record_delete.h"
#include "weigh_driver.h"
#include "weighing/core/edit_buffer.h"
#include "weighing/core/screen_tables.h"
#include "weighing_fixture.h"

namespace wb {
namespace {

using namespace weighing_test;

// Drives UPSTATUS, PDELETE and the edit-and-save steps through the weighing fixture, then checks
// the resulting STOCK, APACC, ARACC and ORACC balances, CLEAR totals, ACCOUNT flags and AUDIT
// rows. WeighBalances opens tables under the aliases the updates use and leaves wdata current. Its
// helpers read order PO1 and the ACCOUNT flag of a table's first row. Records are seeded with
// addRecords before any screen or table is opened, and said both records messages and supplies
// queued answers to questions. WeighPurchaseExample posts one finished purchase in SetUp, so its
// tests start from those balances.
class WeighBalances : public WeighingTest {
 protected:
  // Opens each file under its alias; a failed open ends this helper early with a fatal failure. It
  // then selects wdata and goes to its top, so the update calls that follow act on wdata's first
  // record.
  void open(const std::vector<std::pair<const char*, const char*>>& tables) {
    for (const auto& [file, alias] : tables) ASSERT_TRUE(openCatalogTable(*findTable(file), false, alias)) << file;
    areas().select("wdata");
    areas().cur().goTop();
  }
  // Field of order PO1 in ORACC, or -1 when balance finds none, which keeps a missing row distinct
  // from a real 0.
  double order(const char* field) { return balance("ORACC", "PO1", "", field).value_or(-1); }
  // The tests read a blank ACCOUNT as an item still open and "1" as fully settled.
  std::string flag(const std::string& table) { return records(table).at(0).at("ACCOUNT").text(); }
};

// A finished weighing of each kind: 1,000 kg, 8,500.00, of which 500.00
// cash and 8,000.00 on account.
TEST_F(WeighBalances, WeighingKindSigns) {
  const struct {
    int kind;
    // For example, kind 3 moves stock by -1000, the customer's account by +8000 (the DRCR part
    // only, not the 500 cash) and the order by +1000 weight and +8500 amount.
    double stock, account, order;  // signs of the +1 effect
  } cases[] = {{1, +1, +1, 0}, {2, -1, -1, 0}, {3, -1, +1, +1}, {4, +1, -1, -1}, {5, 0, +1, 0}};
  // CORCTRL set to 1 turns on the order updates. It is set again after each kind's tables are
  // recreated, before the next pass.
  vars().set("CORCTRL", "1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const WeighingKind& k = weighingKind(c.kind);
    // Kinds whose partyCodeTable is 1 use F001; the rest use C001, which matches the order's
    // COMPANY.
    const char* party = k.partyCodeTable == 1 ? "F001" : "C001";
    addRecords(k.table, {{{"STAT", Value("2")},
                          {"TICKET", Value("000001")},
                          {"COMPANY", Value(party)},
                          {"PRODUCT", Value("P001")},
                          {"WHOUSE", Value("W01")},
                          {"REMARK4", Value("PO1")},
                          {"QTY", Value(1000.0)},
                          {"AMOUNT", Value(8500.0)},
                          {"CASH", Value(500.0)},
                          {"DRCR", Value(8000.0)}}});
    // The order code PO1 matches the weighing's REMARK4, so the order effect has a row to update.
    addRecords("ORACC", {{{"CODE", Value("PO1")},
                          {"COMPANY", Value("C001")},
                          {"PRODUCT", Value("P001")},
                          {"ORWEIGHT", Value(50000.0)}}});
    ASSERT_TRUE(openWeighingScreen(c.kind, 6));
    areas().cur().goTop();

    // A +1 applies the record's effect, and the -1 below takes it out again. The test expects
    // every balance back at 0, with no message and no audit row.
    UPSTATUS(k.code, 1);
    EXPECT_EQ(stock("P001", "W01"), 1000 * c.stock);
    EXPECT_EQ(account(k.accountTable, party), 8000 * c.account);
    EXPECT_EQ(order("WEIGHT"), 1000 * c.order);
    EXPECT_EQ(order("AMOUNT"), 8500 * c.order);
    // The flag stays blank because the 8,000.00 on account is not cleared; a cash-only record is
    // flagged "1", as in the missing-order test.
    EXPECT_EQ(flag(k.table), " ");
    EXPECT_EQ(areas().cur().alias(), "wdata");

    UPSTATUS(k.code, -1);
    EXPECT_EQ(stock("P001", "W01"), 0);
    EXPECT_EQ(account(k.accountTable, party), 0);
    EXPECT_EQ(order("WEIGHT"), 0);
    EXPECT_TRUE(said.messages.empty());
    EXPECT_TRUE(records("AUDIT").empty()) << "Audit is off";

    // The screen is closed before its tables are recreated, so no area still holds the old files.
    closeWeighingScreen(c.kind);
    // The next kind starts from empty balance tables.
    for (const char* t : {"STOCK", "APACC", "ARACC", "ORACC"})
      createCatalogTable(*findTable(t), resolveFolder(vars().text("CDRV2")));
    vars().set("CORCTRL", "1");
  }
}

TEST_F(WeighBalances, MoneyDocumentSigns) {
  const struct {
    const char* kind;
    const char* table;
    const char* account;
    const char* party;
    // MON01 and MON02 lower the balance by AMOUNT 350 and BORROW by DRCR 50. MON03 and MON04 leave
    // the balance alone and add CASH 100 plus CHEQUE 200, which is 300, to BORROW.
    double balance, borrow;
  } cases[] = {{"MON01", "MONEY1", "APACC", "F001", -350, -50},
               {"MON02", "MONEY2", "ARACC", "C001", -350, -50},
               {"MON03", "MONEY3", "APACC", "F001", 0, 300},
               {"MON04", "MONEY4", "ARACC", "C001", 0, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    addRecords(c.table, {{{"TICKET", Value("000007")},
                          {"COMPANY", Value(c.party)},
                          {"CASH", Value(100.0)},
                          {"CHEQUE", Value(200.0)},
                          {"DRCR", Value(50.0)},
                          {"AMOUNT", Value(350.0)}}});
    open({{c.account, "Account"}, {"AUDIT", "Audit"}, {c.table, "wdata"}});
    UPSTATUS(c.kind, 1);
    EXPECT_EQ(balance(c.account, c.party).value_or(-1), c.balance);
    EXPECT_EQ(balance(c.account, c.party, "", "BORROW").value_or(-1), c.borrow);
    UPSTATUS(c.kind, -1);
    EXPECT_EQ(balance(c.account, c.party).value_or(-1), 0);
    EXPECT_EQ(balance(c.account, c.party, "", "BORROW").value_or(-1), 0);
    // Closing every area lets the next case open a different account and document file under the
    // same aliases.
    areas().closeAll();
  }
  EXPECT_TRUE(said.messages.empty());
}

TEST_F(WeighBalances, SettlementLinesMoveClearButNeverBelowZero) {
  const Date day = makeDate(2024, 3, 1);
  // WDATA1 owes DRCR 800 with 300 already cleared, and WDATA2 owes 100 with nothing cleared. Each
  // detail line carries the ticket, date and time of the weighing it settles.
  addRecords("WDATA1", {{{"STAT", Value("2")},
                         {"TICKET", Value("000010")},
                         {"DAYIN", Value::date(day)},
                         {"TMIN", Value("08:15")},
                         {"DRCR", Value(800.0)},
                         {"CLEAR", Value(300.0)},
                         {"ACCOUNT", Value(" ")}}});
  addRecords("WDATA2", {{{"STAT", Value("2")},
                         {"TICKET", Value("000003")},
                         {"DAYIN", Value::date(day)},
                         {"TMIN", Value("09:00")},
                         {"DRCR", Value(100.0)},
                         {"ACCOUNT", Value(" ")}}});
  addRecords("MONEY1", {{{"TICKET", Value("000045")}, {"INDENT", Value("202403011000000")}}});
  auto line = [&](const char* type, const char* ticket, const char* time, double amount) {
    return Row{{"INDENT", Value("202403011000000")}, {"TYPE", Value(type)}, {"TICKET", Value(ticket)},
               {"DATE", Value::date(day)},           {"TIME", Value(time)}, {"AMOUNT", Value(amount)}};
  };
  // REC settles WDATA1, and CAN, a returned-goods line, settles WDATA2. XXX is no settling type,
  // and INV names a ticket no weighing has.
  addRecords("DETAIL1", {line("REC", "000010", "08:15", 500), line("CAN", "000003", "09:00", 100),
                         line("XXX", "000010", "08:15", 999), line("INV", "999999", "08:15", 1)});
  open({{"APACC", "Account"},
        {"AUDIT", "Audit"},
        {"DETAIL1", "detail"},
        {"WDATA1", "Data1"},
        {"WDATA2", "Data2"},
        {"MONEY1", "wdata"}});
  // Both weighing areas are set to order 3 first; the test then checks that the update leaves
  // Data1 on that order and leaves detail current.
  areas().find("Data1")->setOrder(3);
  areas().find("Data2")->setOrder(3);
  WorkArea& d = *areas().find("detail");
  auto clear = [&](const char* table) { return records(table).at(0).at("CLEAR").number(); };

  d.goTo(1);
  UPSTATUS("MON_1", 1);
  EXPECT_EQ(clear("WDATA1"), 800);
  EXPECT_EQ(flag("WDATA1"), "1") << "nothing open any more";
  EXPECT_EQ(areas().cur().alias(), "detail");
  EXPECT_EQ(areas().find("Data1")->order(), 3);
  // Two reversals: 800 - 500 = 300, then 300 - 500 would be -200 and is held at 0.
  UPSTATUS("MON_1", -1);
  UPSTATUS("MON_1", -1);  // 500 off 300: 0, not -200
  EXPECT_EQ(clear("WDATA1"), 0);
  EXPECT_EQ(flag("WDATA1"), " ");
  // Two more applications: 0 + 500 + 500 = 1000, which is above the 800 DRCR. The flag goes back
  // to blank because CLEAR no longer equals DRCR.
  UPSTATUS("MON_1", 1);
  UPSTATUS("MON_1", 1);
  EXPECT_EQ(clear("WDATA1"), 1000) << "not limited upwards";
  EXPECT_EQ(flag("WDATA1"), " ") << "passing DRCR opens the item again";

  d.goTo(2);  // a returned-goods line settles the other table
  UPSTATUS("MON_1", 1);
  EXPECT_EQ(clear("WDATA2"), 100);
  EXPECT_EQ(flag("WDATA2"), "1");

  d.goTo(3);  // a line of no settling type changes nothing
  UPSTATUS("MON_1", 1);
  EXPECT_EQ(clear("WDATA1"), 1000);
  EXPECT_TRUE(said.messages.empty());

  d.goTo(4);
  UPSTATUS("MON_1", 1);
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(said.messages[0].text, th(kMsgWeighingMissing));
  EXPECT_EQ(said.messages[0].title, th(kTitleUpdateStatus) + "MON_1");
}

TEST_F(WeighBalances, ProductionLinesCountInTheLinesUnit) {
  addRecords("STOCK1", {{{"TICKET", Value("000001")}, {"INDENT", Value("X")}}});
  addRecords("DETAIL3", {{{"INDENT", Value("X")},
                          {"CODE", Value("P001")},
                          {"WHOUSE", Value("W02")},
                          {"UNIT", Value("TON")},
                          {"QTY", Value(2.5)}},
                         {{"INDENT", Value("X")},
                          {"CODE", Value("P001")},
                          {"WHOUSE", Value("W02")},
                          {"UNIT", Value("LOT")},
                          {"QTY", Value(7.0)}},
                         {{"INDENT", Value("X")},
                          {"CODE", Value("P001")},
                          {"WHOUSE", Value("W02")},
                          {"UNIT", Value("NONE")},
                          {"QTY", Value(3.0)}}});
  open({{"UNIT", "unit"}, {"STOCK", "Stock"}, {"AUDIT", "Audit"}, {"DETAIL3", "detail"}, {"STOCK1", "wdata"}});
  WorkArea& d = *areas().find("detail");
  const double expected[] = {2500, 2507, 2510};  // TON 1000; rate 0 and a missing unit count 1
  // Lines are applied one at a time: 2.5 TON at 1000 gives 2500, the LOT line's 7 adds 7 to reach
  // 2507, and the NONE line's 3 adds 3 to reach 2510.
  for (std::uint32_t r = 1; r <= 3; ++r) {
    d.goTo(r);
    UPSTATUS("STK_1", 1);
    EXPECT_EQ(stock("P001", "W02"), expected[r - 1]);
  }
  // Reversing the TON line takes 2500 off 2510, leaving 10.
  d.goTo(1);
  UPSTATUS("STK_1", -1);
  EXPECT_EQ(stock("P001", "W02"), 10);
}

TEST_F(WeighBalances, UnknownKindAndMissingOrderAreReported) {
  addRecords("WDATA3", {{{"STAT", Value("2")},
                         {"TICKET", Value("000001")},
                         {"COMPANY", Value("C001")},
                         {"PRODUCT", Value("P001")},
                         {"WHOUSE", Value("W01")},
                         {"REMARK4", Value("NOPE")},
                         {"QTY", Value(10.0)},
                         {"AMOUNT", Value(85.0)},
                         {"CASH", Value(85.0)}}});
  ASSERT_TRUE(openWeighingScreen(3, 6));
  areas().cur().goTop();
  // TRK09 has no rule, so one message names the code and no stock row is written.
  UPSTATUS("TRK09", 1);
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(said.messages[0].text, th(kMsgNoRule) + "TRK09");
  EXPECT_EQ(said.messages[0].title, th(kTitleNoRule));
  EXPECT_TRUE(records("STOCK").empty());

  vars().set("CORCTRL", "1");
  // ORACC has no order NOPE, so with CORCTRL on the message names the order, customer and product.
  // The stock move and the flag are still applied.
  UPSTATUS("TRK03", 1);
  ASSERT_EQ(said.messages.size(), 2u);
  EXPECT_EQ(said.messages[1].text,
            th(kMsgOrderMissing) + "NOPE" + th(kMsgOrderCustomer) + "C001" + th(kMsgOrderProduct) + "P001");
  EXPECT_EQ(said.messages[1].title, th(kTitleOrderMissing));
  EXPECT_EQ(stock("P001", "W01"), -10) << "the rest of the call is done";
  // CASH equals AMOUNT, so nothing is posted to the account and the record counts as settled.
  EXPECT_EQ(account("ARACC", "C001"), 0) << "paid in cash";
  EXPECT_EQ(flag("WDATA3"), "1");
}

TEST_F(WeighBalances, APaymentDocumentTakesItsLinesAlong) {
  const Date day = makeDate(2024, 3, 1);
  addRecords("WDATA1", {{{"STAT", Value("2")},
                         {"TICKET", Value("000010")},
                         {"DAYIN", Value::date(day)},
                         {"TMIN", Value("08:15")},
                         {"COMPANY", Value("F001")},
                         {"DRCR", Value(500.0)}}});
  addRecords("MONEY1", {{{"TICKET", Value("000045")},
                         {"COMPANY", Value("F001")},
                         {"INDENT", Value("I1")},
                         {"CASH", Value(200.0)},
                         {"AMOUNT", Value(200.0)}}});
  // Every line settles ticket 000010 as REC; only the indent and the deleted mark vary.
  auto line = [&](const char* indent, double amount, bool deleted) {
    return Row{{"INDENT", Value(indent)},   {"TYPE", Value("REC")},   {"TICKET", Value("000010")},
               {"DATE", Value::date(day)},  {"TIME", Value("08:15")}, {"AMOUNT", Value(amount)},
               {"*DELETED", Value(deleted)}};
  };
  // Line 2 was removed earlier while the document was edited; line 3 is
  // another document's.
  addRecords("DETAIL1", {line("I1", 200, false), line("I1", 100, true), line("I2", 50, false)});
  open({{"APACC", "Account"},
        {"AUDIT", "Audit"},
        {"DETAIL1", "detail"},
        {"WDATA1", "Data1"},
        {"WDATA2", "Data2"},
        {"MONEY1", "wdata"}});
  areas().find("Data1")->setOrder(3);
  areas().find("Data2")->setOrder(3);
  // As the payment screen saved it.
  UPSTATUS("MON01", 1);
  areas().find("detail")->goTo(1);
  UPSTATUS("MON_1", 1);
  areas().select("wdata");
  ASSERT_EQ(account("APACC", "F001"), -200);
  auto clear = [&] { return records("WDATA1").at(0).at("CLEAR").number(); };
  ASSERT_EQ(clear(), 200);

  // One yes is queued for each PDELETE call's confirmation question.
  said.answers = {true, true};
  // Deleting marks the document and both of its own I1 lines, sets its AMOUNT to 0 and reverses
  // the account and the settlement. The I2 line is untouched.
  PDELETE("MON01");
  auto doc = records("MONEY1").at(0);
  auto lines = records("DETAIL1");
  EXPECT_TRUE(doc["*DELETED"].logical());
  EXPECT_EQ(doc["AMOUNT"].number(), 0);
  EXPECT_TRUE(lines[0]["*DELETED"].logical() && lines[1]["*DELETED"].logical());
  EXPECT_FALSE(lines[2]["*DELETED"].logical());
  EXPECT_EQ(account("APACC", "F001"), 0);
  EXPECT_EQ(clear(), 0);

  // Undeleting unmarks both I1 lines, including the one deleted earlier, so AMOUNT becomes 200 +
  // 100 = 300 and CLEAR becomes 300. The account returns to -200.
  PDELETE("MON01");
  doc = records("MONEY1").at(0);
  lines = records("DETAIL1");
  EXPECT_FALSE(doc["*DELETED"].logical());
  EXPECT_EQ(doc["AMOUNT"].number(), 300) << "the total of all its lines";
  EXPECT_FALSE(lines[0]["*DELETED"].logical() || lines[1]["*DELETED"].logical());
  EXPECT_EQ(account("APACC", "F001"), -200);
  EXPECT_EQ(clear(), 300);
  auto audit = records("AUDIT");
  // One audit row is written per PDELETE; the ticket column joins the kind and the document ticket
  // with a hyphen.
  ASSERT_EQ(audit.size(), 2u);
  EXPECT_EQ(trim(audit[1]["TICKET"].text()), "MON01-000045");
  EXPECT_EQ(areas().cur().alias(), "wdata");
}

TEST_F(WeighBalances, DeletingAWaitingWeighingMovesNothing) {
  // STAT 1 is a waiting weighing. PDELETE marks and unmarks it without moving stock or account,
  // yet still writes one audit row per call.
  addRecords("WDATA1", {{{"STAT", Value("1")},
                         {"TICKET", Value("000001")},
                         {"COMPANY", Value("F001")},
                         {"PRODUCT", Value("P001")},
                         {"WHOUSE", Value("W01")},
                         {"QTY", Value(10.0)},
                         {"DRCR", Value(50.0)}}});
  ASSERT_TRUE(openWeighingScreen(1, 6));
  said.answers = {true, true};
  PDELETE("TRK01");
  EXPECT_TRUE(records("WDATA1").at(0).at("*DELETED").logical());
  PDELETE("TRK01");
  EXPECT_FALSE(records("WDATA1").at(0).at("*DELETED").logical());
  EXPECT_TRUE(records("STOCK").empty());
  EXPECT_TRUE(records("APACC").empty());
  EXPECT_EQ(records("AUDIT").size(), 2u);
}

// The finished purchase of the calculation example, wholly on account,
// then edited to 7,600 and 64,600.00.
class WeighPurchaseExample : public WeighBalances {
 protected:
  void SetUp() override {
    WeighBalances::SetUp();
    // QTY 7630 is 12340 - 4560 - 100 - 50, and AMOUNT is 7630 x 8.5 = 64855, all on account as
    // DRCR.
    addRecords("WDATA1", {{{"STAT", Value("2")},
                           {"TICKET", Value("000123")},
                           {"TRUCK", Value("70-1234")},
                           {"COMPANY", Value("F001")},
                           {"PRODUCT", Value("P001")},
                           {"WHOUSE", Value("W01")},
                           {"UNIT", Value("KG")},
                           {"WIN", Value(12340.0)},
                           {"WOUT", Value(4560.0)},
                           {"ADJ_W1", Value(100.0)},
                           {"ADJ_W2", Value(50.0)},
                           {"RATE", Value(1.0)},
                           {"PRICE", Value(8.5)},
                           {"QTY", Value(7630.0)},
                           {"AMOUNT", Value(64855.0)},
                           {"DRCR", Value(64855.0)},
                           {"DAYIN", Value::date(makeDate(2024, 3, 5))}}});
    ASSERT_TRUE(openWeighingScreen(1, 6));
    UPSTATUS("TRK01", 1);
    ASSERT_EQ(stock("P001", "W01"), 7630);
    ASSERT_EQ(account("APACC", "F001"), 64855);
  }
};

TEST_F(WeighPurchaseExample, AnEditTakesTheOldFiguresOutAndPutsTheNewIn) {
  // CAUDITR "y" turns on the field-change audit for the edit.
  vars().set("CAUDITR", "y");
  ASSERT_EQ(startStep(1, false, {}), kStepEdit);
  // ADJ_W3 of 30 lowers the net to 7630 - 30 = 7600 and the amount to 7600 x 8.5 = 64600. ADJ_M1
  // is typed as 0, its existing value, so it writes no entry.
  type(1, "CADJ_W3", Value(30.0), kPosAdjustW3);
  type(1, "CADJ_M1", Value(0.0), kPosAdjustM1);
  ASSERT_DOUBLE_EQ(vars().number("CQTY"), 7600);
  ASSERT_DOUBLE_EQ(vars().number("CAMOUNT"), 64600);
  // After PAYBUTTON and the save, DRCR holds 64600, as the second audit entry shows.
  PAYBUTTON(1, 2);
  ASSERT_TRUE(saveStep(1).saved);
  // The save takes out the old 7630 and 64855 and posts the new 7600 and 64600.
  EXPECT_EQ(stock("P001", "W01"), 7600);
  EXPECT_EQ(account("APACC", "F001"), 64600);
  auto audit = records("AUDIT");
  std::vector<std::string> changed;
  for (const Row& r : audit) {
    EXPECT_EQ(trim(r.at("TICKET").text()), "TRK01-000123");
    changed.push_back(trim(r.at("DESCRIP").text()) + ":" + trim(r.at("OLDDATA").text()) + ">" +
                      trim(r.at("NEWDATA").text()));
  }
  // Entries follow change-row order and show numbers with 2 decimals; CQTY has no change row, so
  // the quantity itself is not listed.
  EXPECT_EQ(changed, (std::vector<std::string>{th("ปรับน้ำหนัก 3") + ":0.00>30.00", th("ลงบัญชี") + ":64855.00>64600.00",
                                               th("จำนวนเงิน") + ":64855.00>64600.00"}));
  auto rec = records("WDATA1").at(0);
  EXPECT_EQ(rec["STAT"].text(), "2");
  EXPECT_EQ(rec["QTY"].number(), 7600);
  // STAFF is stored padded to 10 characters.
  EXPECT_EQ(rec["STAFF"].text(), padRight("CLERK", 10));
}

TEST_F(WeighPurchaseExample, WithAuditOffAnEditWritesNoEntries) {
  // With CAUDITR "N", an edited remark writes no entry, and the balances stay as posted because no
  // figure changed.
  vars().set("CAUDITR", "N");
  ASSERT_EQ(startStep(1, false, {}), kStepEdit);
  type(1, "CREMARK1", Value("changed"), kPosRemark1);
  ASSERT_TRUE(saveStep(1).saved);
  EXPECT_TRUE(records("AUDIT").empty());
  EXPECT_EQ(stock("P001", "W01"), 7630);
  EXPECT_EQ(account("APACC", "F001"), 64855);
}

TEST_F(WeighPurchaseExample, APartlySettledPurchase) {
  // A payment line settled 855.00 of it.
  areas().closeAll();
  {
    // The row is changed through a second shared area, X, with a record lock taken and committed,
    // before the screen is opened.
    WorkAreas& w = areas();
    w.select(0);
    ASSERT_TRUE(w.open(catalogTablePath(*findTable("WDATA1")), "X", OpenMode::Shared));
    ASSERT_TRUE(w.cur().lockRecord());
    w.cur().setField("CLEAR", Value(855.0));
    w.cur().commit();
    w.close("X");
  }
  ASSERT_TRUE(openWeighingScreen(1, 6));
  said.answers = {true};
  // The settled part makes PDELETE refuse before asking, so the queued answer is never used.
  PDELETE("TRK01");
  ASSERT_EQ(said.messages.size(), 1u) << "refused before the question";
  EXPECT_EQ(said.messages[0].text, th(kMsgSettled));
  EXPECT_EQ(said.messages[0].title, th(kTitleNotAllowed));
  EXPECT_FALSE(records("WDATA1").at(0).at("*DELETED").logical());
  // kStepBrowse back from startStep means the edit was refused too.
  EXPECT_EQ(startStep(1, false, {}), kStepBrowse) << "nor edited";
  EXPECT_EQ(account("APACC", "F001"), 64855);

  // Taking its effect out moves only the part still open.
  UPSTATUS("TRK01", -1, true);
  EXPECT_EQ(stock("P001", "W01"), 0);
  // Only the open 64,000.00 is taken off the account, leaving the settled 855.00 on it.
  EXPECT_EQ(account("APACC", "F001"), 855);
}

TEST_F(WeighPurchaseExample, DeleteAndUndeleteMirrorTheSave) {
  vars().set("CAUDITR", "N");
  said.answers = {true, true};
  // Deleting reverses the save's stock and account effect, and undeleting posts it again.
  PDELETE("TRK01");
  EXPECT_TRUE(records("WDATA1").at(0).at("*DELETED").logical());
  EXPECT_EQ(stock("P001", "W01"), 0);
  EXPECT_EQ(account("APACC", "F001"), 0);
  PDELETE("TRK01");
  EXPECT_FALSE(records("WDATA1").at(0).at("*DELETED").logical());
  EXPECT_EQ(stock("P001", "W01"), 7630);
  EXPECT_EQ(account("APACC", "F001"), 64855);
  ASSERT_EQ(said.messages.size(), 2u);
  EXPECT_EQ(said.messages[0].kind, MessageKind::NoYes);
  EXPECT_EQ(said.messages[0].text, th(kAskDelete));
  EXPECT_EQ(said.messages[1].text, th(kAskUndelete));
  EXPECT_EQ(said.messages[1].title, th(kTitleConfirm));
  auto audit = records("AUDIT");  // written whatever the Audit setting
  ASSERT_EQ(audit.size(), 2u);
  EXPECT_EQ(trim(audit[0]["DESCRIP"].text()), th(kAuditDeleted));
  EXPECT_EQ(trim(audit[1]["DESCRIP"].text()), th(kAuditUndeleted));
  EXPECT_EQ(trim(audit[0]["TICKET"].text()), "TRK01-000123");
  // OLDDATA starts with the ticket number, and NEWDATA is left blank.
  EXPECT_EQ(audit[0]["OLDDATA"].text().substr(0, 6), "000123");
  EXPECT_EQ(trim(audit[0]["NEWDATA"].text()), "");

  // No: nothing happens.
  PDELETE("TRK01");
  EXPECT_FALSE(records("WDATA1").at(0).at("*DELETED").logical());
  EXPECT_EQ(records("AUDIT").size(), 2u);
}

TEST_F(WeighPurchaseExample, ARecordDeletedElsewhereSinceItWasShownIsLeftAlone) {
  said.answers = {true};
  // Another station marks it (and takes its effect out, on its side).
  {
    WorkAreas& w = areas();
    // The other station works in area 0 under the alias OTHER. The previously current area is
    // selected again, so the screen's own state is as it was.
    const int before = w.current();
    w.select(0);
    ASSERT_TRUE(w.open(catalogTablePath(*findTable("WDATA1")), "OTHER", OpenMode::Shared));
    ASSERT_TRUE(w.cur().lockRecord());
    w.cur().markDeleted();
    w.cur().commit();
    w.close("OTHER");
    w.select(before);
  }
  // This station still shows it unmarked and would reverse it a second time.
  PDELETE("TRK01");
  // The question is still asked. After the yes, the change is detected and reported under the save
  // title, and nothing is reversed or audited.
  ASSERT_EQ(said.messages.size(), 2u);
  EXPECT_EQ(said.messages[0].text, th(kAskDelete));
  EXPECT_EQ(said.messages[1].text, th(kMsgChangedElsewhere));
  EXPECT_EQ(said.messages[1].title, th(kTitleSave));
  EXPECT_TRUE(records("WDATA1").at(0).at("*DELETED").logical());
  EXPECT_EQ(stock("P001", "W01"), 7630);
  EXPECT_EQ(account("APACC", "F001"), 64855);
  EXPECT_TRUE(records("AUDIT").empty());
}

}  // namespace
}  // namespace wb
