// A weighing's life-cycle without screens: the steps, the plate search,
// running numbers, the save sequence and its refusals.

#include "ledger/record_delete.h"
#include "shell/core/consec.h"
#include "weigh_driver.h"
#include "weighing/core/edit_buffer.h"
#include "weighing/core/navigation.h"
#include "weighing/core/screen_tables.h"
#include "weighing_fixture.h"

namespace wb {
namespace {

using namespace weighing_test;

// Runs whole weighings through the driver and inspects the stored tables, counters and balances.
// changeElsewhere simulates another workstation.
class WeighLifeCycle : public WeighingTest {
 protected:
  double n(const char* name) { return vars().number(name); }
  std::string s(const char* name) { return vars().text(name); }
  // Verifies each file of the table in the CDRV2 folder and reports the first problem of each one
  // that fails.
  void expectIndexesSound(const char* table) {
    for (const FileCheck& c : verifyCatalogTable(*findTable(table), resolveFolder(vars().text("CDRV2"))))
      EXPECT_EQ(c.verdict, Verdict::Ok) << c.path << ": " << (c.problems.empty() ? "" : c.problems[0]);
  }
  // Another workstation changes a field of record `recno` of a weighing table.
  void changeElsewhere(const char* table, std::uint32_t recno, const char* field, const Value& v) {
    WorkAreas& w = areas();
    // Remembers the screen's current area so it can be selected again afterwards.
    const int before = w.current();
    w.select(0);
    // A separate handle, opened shared under the alias OTHER in area 0. It writes the change the
    // way another station would, beside the screen's own "wdata" handle.
    ASSERT_TRUE(w.open(catalogTablePath(*findTable(table)), "OTHER", OpenMode::Shared));
    w.cur().goTo(recno);
    // The lock must succeed, so this is only called while the screen holds no lock on that record.
    ASSERT_TRUE(w.cur().lockRecord());
    w.cur().setField(field, v);
    w.cur().commit();
    w.close("OTHER");
    w.select(before);
  }
};

TEST_F(WeighLifeCycle, APurchaseTruckFromArrivalToDeparture) {
  ASSERT_TRUE(openWeighingScreen(1, 6));
  // With no records, the position reads 0 of 0.
  EXPECT_EQ(s("CRECP"), "Rec.:0/0");

  // Arrival: the plate has no waiting record.
  ASSERT_EQ(startStep(1, true, plate("70-1234")), kStepFirst);
  // The ticket shown is a preview taken from counter TRK01.
  EXPECT_EQ(s("CTICKET"), "000001");
  EXPECT_EQ(trim(s("CTRUCK")), "70-1234");
  EXPECT_EQ(DTOC(vars().get("CDAYIN").dateValue()), "05/03/2024");
  EXPECT_EQ(s("CTMIN"), "10:20");
  EXPECT_EQ(n("CRATE"), 1);
  typeHeader(1, Header{});
  type(1, "CMOISTURE", Value("M15"), kPosHeader);
  type(1, "CMIXTURE", Value("X2"), kPosHeader);
  EXPECT_EQ(n("CPRICE"), 8.5) << "the product's price of the unit";
  takeWeight(1, 1, 12340);
  // Before the weigh-out, the chain computes nothing.
  EXPECT_EQ(n("CNET"), 0) << "nothing computed before the second weighing";
  EXPECT_EQ(n("CAMOUNT"), 0);
  SaveOutcome in = saveStep(1);
  ASSERT_TRUE(in.saved);
  // A first weighing prints nothing and asks no question.
  EXPECT_EQ(in.printDocument, "");
  EXPECT_EQ(currentStep(), kStepBrowse);
  EXPECT_TRUE(said.messages.empty()) << "no question after a first weighing";
  auto rec = records("WDATA1");
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0]["STAT"].text(), "1");
  EXPECT_EQ(rec[0]["TICKET"].text(), "000001");
  EXPECT_EQ(trim(rec[0]["TRUCK"].text()), "70-1234");
  EXPECT_EQ(trim(rec[0]["COMPANY"].text()), "F001");
  EXPECT_EQ(trim(rec[0]["MOISTURE"].text()), "M15");
  EXPECT_EQ(rec[0]["WIN"].number(), 12340);
  EXPECT_EQ(rec[0]["PRICE"].number(), 8.5);
  EXPECT_EQ(rec[0]["AMOUNT"].number(), 0);
  EXPECT_EQ(rec[0]["CASH"].number(), 0);
  EXPECT_EQ(rec[0]["TMIN"].text(), "10:20");
  EXPECT_EQ(trim(rec[0]["STAFF"].text()), "CLERK");
  // Saving the first weighing advances TRK01 from 1 to 2.
  EXPECT_EQ(nextNumber("TRK01"), 2);
  // Stock and account balances stay untouched until the weighing is finished.
  EXPECT_TRUE(records("STOCK").empty());
  EXPECT_TRUE(records("APACC").empty());
  EXPECT_EQ(s("CSTAT"), th(kStatWaiting));
  EXPECT_EQ(trim(s("CFARNAME")), th("นายสมชาย ใจดี"));

  // Departure: found by its plate.
  setEvalClock([] { return fixedNow() + std::chrono::minutes(95); });
  ASSERT_TRUE(startWeighOut(1, "70-1234", 4560));
  EXPECT_EQ(s("CTICKET"), "000001");
  EXPECT_EQ(s("CTMOUT"), "11:55");
  EXPECT_EQ(n("CNET"), 7780);
  type(1, "CADJ_W1", Value(100.0), kPosAdjustW1);
  type(1, "CADJ_W2", Value(50.0), kPosAdjustW2);
  // 7780-100-50 = 7630, and 7630*8.5 = 64855 goes to cash by default.
  EXPECT_EQ(n("CQTY"), 7630);
  EXPECT_EQ(n("CAMOUNT"), 64855);
  EXPECT_EQ(n("CCASH"), 64855) << "the default method";
  vars().set("CDRCR", Value(50000.0));
  // Method 2 with 50000 on account leaves 64855-50000 = 14855 in cash.
  PAYMENT(1, 2);
  EXPECT_EQ(n("CCASH"), 14855);
  // Declines the print question, so no document is printed.
  said.answers = {false};
  SaveOutcome out = saveStep(1);
  ASSERT_TRUE(out.saved);
  EXPECT_EQ(out.printDocument, "");
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(said.messages[0].kind, MessageKind::YesNo);
  EXPECT_EQ(said.messages[0].text, th(kAskPrintTicket));
  EXPECT_EQ(said.messages[0].title, th(kTitlePrintTicket));

  rec = records("WDATA1");
  ASSERT_EQ(rec.size(), 1u);
  EXPECT_EQ(rec[0]["STAT"].text(), "2");
  EXPECT_EQ(rec[0]["WOUT"].number(), 4560);
  EXPECT_EQ(rec[0]["TMOUT"].text(), "11:55");
  EXPECT_EQ(rec[0]["QTY"].number(), 7630);
  EXPECT_EQ(rec[0]["AMOUNT"].number(), 64855);
  EXPECT_EQ(rec[0]["CASH"].number(), 14855);
  EXPECT_EQ(rec[0]["DRCR"].number(), 50000);
  EXPECT_EQ(rec[0]["ACCOUNT"].text(), " ");
  // Stock of P001 in W01 grows by the quantity. The supplier F001's account takes only the part on
  // account.
  EXPECT_EQ(stock("P001", "W01"), 7630);
  EXPECT_EQ(account("APACC", "F001"), 50000);
  EXPECT_EQ(nextNumber("TRK01"), 2) << "a second weighing takes no number";
  EXPECT_EQ(s("CSTAT"), th(kStatFinished));
  EXPECT_EQ(s("CRECP"), "Rec.:1/1");
  // The save releases every record lock it took.
  EXPECT_TRUE(areas().find("wdata")->table().lockedRecords().empty());
  expectIndexesSound("WDATA1");
  expectIndexesSound("STOCK");
  expectIndexesSound("APACC");
}

TEST_F(WeighLifeCycle, PlatesAreFoundExactlyInUpperCaseAndMarkedOnesAreNeverOffered) {
  // Fills the plate field exactly.
  const std::string longPlate = "ABCDEFGHIJKLMNOPQRST";  // the field's 20
  addRecords(
      "WDATA1",
      {
          {{"STAT", Value("2")}, {"TICKET", Value("000001")}, {"TRUCK", Value("X1")}},
          {{"STAT", Value("1")}, {"TICKET", Value("000002")}, {"TRUCK", Value("X1")}, {"*DELETED", Value(true)}},
          {{"STAT", Value("1")}, {"TICKET", Value("000003")}, {"TRUCK", Value("X1")}},
          {{"STAT", Value("1")}, {"TICKET", Value("000004")}, {"TRUCK", Value("X1")}},
          {{"STAT", Value("1")}, {"TICKET", Value("000005")}, {"TRUCK", Value("X12")}},
          {{"STAT", Value("1")}, {"TICKET", Value("000006")}, {"TRUCK", Value(longPlate)}},
          {{"STAT", Value("1")}, {"TICKET", Value("000007")}, {"TRUCK", Value("GONE")}, {"*DELETED", Value(true)}},
          {{"STAT", Value("1")}, {"TICKET", Value("000008")}, {"TRUCK", Value(th("กข-99"))}},
      });
  ASSERT_TRUE(openWeighingScreen(1, 6));
  const struct {
    std::string typed;
    int step;
    const char* ticket;  // of the record offered
  } cases[] = {
      {"X1", kStepSecond, "000003"},  // the first appended unmarked waiting one
      {"x1", kStepSecond, "000003"},  // typed in lower case
      {"X", kStepFirst, ""},          // no prefix match
      {"X12", kStepSecond, "000005"},
      {longPlate + "XYZ", kStepSecond, "000006"},  // cut to the field's width
      {"GONE", kStepFirst, ""},                    // only a marked record waits
      {th("กข-99"), kStepSecond, "000008"},
      {"NEW-1", kStepFirst, ""},
      {"   ", kStepBrowse, ""},  // an empty plate starts nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case starts on the top record so cancel's return position is known.
    areas().find("wdata")->goTop();
    const std::uint32_t shown = areas().find("wdata")->recno();
    int step = startStep(1, true, plate(c.typed));
    EXPECT_EQ(step, c.step);
    if (step == kStepSecond) {
      EXPECT_EQ(s("CTICKET"), c.ticket);
      EXPECT_EQ(s("CTRUCK"), areas().find("wdata")->field("TRUCK").text()) << "the stored plate";
      // The plate search switches the index order and must restore order 2.
      EXPECT_EQ(areas().find("wdata")->order(), 2) << "back in the working order";
    }
    if (step == kStepFirst) {
      // A new plate is stored in upper case.
      EXPECT_EQ(trim(s("CTRUCK")), trim(upper(c.typed)));
    }
    // The browse step opened nothing, so there is nothing to cancel.
    if (step != kStepBrowse) PCANCEL();
    // Cancel returns to the record shown, or to the one the plate found.
    if (step != kStepSecond) {
      EXPECT_EQ(areas().find("wdata")->recno(), shown);
    }
  }
  // A cancelled truck dialog leaves the screen where it was.
  PROCMOVE(3);
  const std::uint32_t last = areas().find("wdata")->recno();
  // An empty optional stands for a cancelled truck dialog.
  EXPECT_EQ(startStep(1, true, plate(std::nullopt)), kStepBrowse);
  EXPECT_EQ(areas().find("wdata")->recno(), last);
  EXPECT_EQ(currentStep(), kStepBrowse);
}

TEST_F(WeighLifeCycle, TheCounterAdvancesOncePerSavedFirstWeighing) {
  ASSERT_TRUE(openWeighingScreen(1, 6));
  // Cancelled first weighings take no number, on an empty table back to
  // the empty position.
  ASSERT_EQ(startStep(1, true, plate("A-1")), kStepFirst);
  PCANCEL();
  // Cancel on an empty table leaves the table at its end.
  EXPECT_TRUE(areas().find("wdata")->eof());
  EXPECT_EQ(nextNumber("TRK01"), 1);
  ASSERT_TRUE(weighIn(1, "A-1", Header{}, 10000).saved);
  // Another station saves a first weighing between this one's preview and
  // its save: the saved number differs from the preview.
  ASSERT_EQ(startStep(1, true, plate("B-2")), kStepFirst);
  EXPECT_EQ(s("CTICKET"), "000002");
  // Another station takes 000002 straight from the counter after the preview.
  ASSERT_EQ(takeRunningNumber("TRK01", true).value_or(""), "000002");
  typeHeader(1, Header{});
  takeWeight(1, 1, 9000);
  ASSERT_TRUE(saveStep(1).saved);
  // The save takes a fresh number, so it skips the one used elsewhere.
  EXPECT_EQ(s("CTICKET"), "000003");
  ASSERT_TRUE(startWeighOut(1, "A-1", 4000));
  ASSERT_TRUE(saveStep(1).saved);
  // Three numbers were taken: 000001, 000002 elsewhere, and 000003. The weigh-out took none.
  EXPECT_EQ(nextNumber("TRK01"), 4);
  std::vector<std::string> tickets;
  for (const Row& r : records("WDATA1")) tickets.push_back(r.at("TICKET").text());
  EXPECT_EQ(tickets, (std::vector<std::string>{"000001", "000003"}));
  // A waiting plate never gets a second record while it waits.
  EXPECT_EQ(startStep(1, true, plate("b-2")), kStepSecond);
  PCANCEL();
}

TEST_F(WeighLifeCycle, NoRunningNumberMeansNoSave) {
  // CONSEC is recreated holding only TRK02, so the kind's counter TRK01 cannot be found.
  createCatalogTable(*findTable("CONSEC"), resolveFolder(vars().text("CDRV1")));
  addRecords("CONSEC", {{{"CODE", Value("TRK02")}, {"CSNO", Value(5.0)}}});
  ASSERT_TRUE(openWeighingScreen(1, 6));
  ASSERT_EQ(startStep(1, true, plate("A-1")), kStepFirst);
  EXPECT_EQ(s("CTICKET"), "000000") << "the preview after its message";
  typeHeader(1, Header{});
  takeWeight(1, 1, 10000);
  said.messages.clear();
  // The save fails on the missing counter and writes no record.
  EXPECT_FALSE(saveStep(1).saved);
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(said.messages[0].text, th(kConsecNotFound) + "TRK01");
  EXPECT_TRUE(records("WDATA1").empty()) << "no record numbered 000000";
  EXPECT_EQ(currentStep(), kStepFirst) << "the step stays open";
  PCANCEL();
}

TEST_F(WeighLifeCycle, SaveChecksLeaveTheStepOpenAndWriteNothing) {
  struct Check {
    int kind;
    const char* what;
    double in, out;
    const char* blankBuffer;  // "" for none
    // -1 leaves the split the chain made; 1 makes cash fall short of the amount.
    double cash;              // typed over the split; -1 keeps it
    const char* message;      // nullptr: accepted
  };
  const Check checks[] = {
      {1, "missing seller", 9000, 4000, "CFARMER", -1, kMsgIncomplete},
      {1, "missing unit", 9000, 4000, "CUNIT", -1, kMsgIncomplete},
      {5, "hire needs no product", 9000, 4000, "CPRODUCT", -1, nullptr},
      {1, "purchase leaving heavier", 4000, 9000, "", -1, kMsgInBelowOut},
      {4, "returned in leaving heavier", 4000, 9000, "", -1, kMsgInBelowOut},
      {2, "returned out leaving lighter", 9000, 4000, "", -1, kMsgInAboveOut},
      {3, "sale leaving lighter", 9000, 4000, "", -1, kMsgInAboveOut},
      {3, "sale leaving heavier", 4000, 9000, "", -1, nullptr},
      {5, "hire has no rule", 9000, 4000, "", -1, nullptr},
      {1, "negative weight", 9000, -5, "", -1, kMsgNegativeWeight},
      {1, "payment short", 9000, 4000, "", 1, kMsgPaymentWrong},
  };
  for (const Check& c : checks) {
    SCOPED_TRACE(c.what);
    const WeighingKind& k = weighingKind(c.kind);
    ASSERT_TRUE(openWeighingScreen(c.kind, 6));
    Header h;
    // Kinds whose party code table is 1 take supplier F001; the others take customer C001.
    h.party = k.partyCodeTable == 1 ? "F001" : "C001";
    ASSERT_TRUE(weighIn(c.kind, "T-1", h, c.in).saved);
    ASSERT_TRUE(startWeighOut(c.kind, "T-1", c.out));
    // The save checks again what taking the weight already refused.
    if (vars().number("CWOUT") != c.out) type(c.kind, "CWOUT", Value(c.out), kPosWeightOut);
    // A hire amount must be typed; 100 is enough for the save.
    if (c.kind == 5) type(5, "CAMOUNT", Value(100.0), kPosWeightOut);
    if (*c.blankBuffer) vars().set(c.blankBuffer, Value("   "));
    if (c.cash >= 0) vars().set("CCASH", Value(c.cash));
    said.messages.clear();
    // Only the sale answers yes to the print question, so only it returns Ticket32.
    said.answers = {c.kind == 3};
    SaveOutcome out = saveStep(c.kind);
    if (c.message) {
      EXPECT_FALSE(out.saved);
      ASSERT_EQ(said.messages.size(), 1u);
      EXPECT_EQ(said.messages[0].text, th(c.message));
      EXPECT_EQ(said.messages[0].title, th(kTitleSave));
      EXPECT_EQ(currentStep(), kStepSecond);
      // at(0) is this check's record, because the table is recreated at the end of every
      // iteration.
      EXPECT_EQ(records(k.table).at(0).at("STAT").text(), "1");
      PCANCEL();
    } else {
      EXPECT_TRUE(out.saved);
      EXPECT_EQ(records(k.table).at(0).at("STAT").text(), "2");
      EXPECT_EQ(out.printDocument, c.kind == 3 ? "Ticket32" : "");
    }
    closeWeighingScreen(c.kind);
    // An empty table for the next check.
    createCatalogTable(*findTable(k.table), resolveFolder(vars().text("CDRV2")));
  }
}

// Both orders of one pair of weights on every kind: the truck leaves
// lighter on purchases and goods returned in, heavier on goods returned
// out and sales; a hire takes either.
TEST_F(WeighLifeCycle, TheWeightRuleOfEachKind) {
  const struct {
    int kind;
    const char* lighter;  // refusal of 12,340 in / 4,560 out; nullptr: accepted
    const char* heavier;  // refusal of 4,560 in / 12,340 out
  } rules[] = {{1, nullptr, kMsgInBelowOut},
               {2, kMsgInAboveOut, nullptr},
               {3, kMsgInAboveOut, nullptr},
               {4, nullptr, kMsgInBelowOut},
               {5, nullptr, nullptr}};
  for (const auto& r : rules) {
    for (bool heavier : {false, true}) {
      SCOPED_TRACE(std::to_string(r.kind) + (heavier ? " heavier" : " lighter"));
      const WeighingKind& k = weighingKind(r.kind);
      const char* refusal = heavier ? r.heavier : r.lighter;
      ASSERT_TRUE(openWeighingScreen(r.kind, 6));
      Header h;
      h.party = k.partyCodeTable == 1 ? "F001" : "C001";
      const std::string plate = heavier ? "H-1" : "L-1";
      // Either order gives a difference of 12340-4560 = 7780.
      ASSERT_TRUE(weighIn(r.kind, plate, h, heavier ? 4560 : 12340).saved);
      said.messages.clear();
      ASSERT_TRUE(startWeighOut(r.kind, plate, heavier ? 12340 : 4560));
      // A weight that breaks the rule is refused as it is taken, with the
      // save's message, and the save then finds no weigh-out.
      EXPECT_EQ(vars().number("CNET"), refusal ? 0 : 7780);
      if (refusal) {
        ASSERT_FALSE(said.messages.empty());
        EXPECT_EQ(said.messages[0].text, th(refusal));
      }
      const SaveOutcome out = saveStep(r.kind);
      // Only an accepted weight lets the save through.
      EXPECT_EQ(out.saved, refusal == nullptr);
      if (refusal) {
        EXPECT_EQ(said.messages.back().text, th(kMsgNoWeight));
        EXPECT_EQ(currentStep(), kStepSecond);
        PCANCEL();
      }
      closeWeighingScreen(r.kind);
    }
  }
}

// Weights that make no sense are refused where they come in, with the
// message the save gives, and nothing is computed from a missing weigh-out.
TEST_F(WeighLifeCycle, WeightsThatMakeNoSenseAreRefusedWhenTaken) {
  ASSERT_TRUE(openWeighingScreen(1, 6));
  ASSERT_EQ(startStep(1, true, plate("T-0")), kStepFirst);
  typeHeader(1, Header{});
  // A weight of 0 is refused when taken.
  EXPECT_FALSE(takeWeight(1, 1, 0));
  EXPECT_FALSE(weightTaken());
  SaveOutcome none = saveStep(1);  // a weigh-in of 0 could never be finished
  EXPECT_FALSE(none.saved);
  // Two messages: one when the weight is taken and one from the save.
  ASSERT_EQ(said.messages.size(), 2u);
  for (const auto& m : said.messages) {
    EXPECT_EQ(m.text, th(kMsgNoWeight));
    EXPECT_EQ(m.title, th(kTitleSave));
  }
  EXPECT_TRUE(records("WDATA1").empty());
  EXPECT_EQ(currentStep(), kStepFirst);
  ASSERT_TRUE(takeWeight(1, 1, 4000));
  ASSERT_TRUE(saveStep(1).saved);

  // The weigh-out: nothing is computed until it is taken.
  said.messages.clear();
  ASSERT_EQ(startStep(1, true, plate("T-0")), kStepSecond);
  type(1, "CPRICE", Value(8.5), kPosPrice);
  EXPECT_EQ(n("CNET"), 0);
  EXPECT_EQ(n("CQTY"), 0);
  EXPECT_EQ(n("CAMOUNT"), 0);
  EXPECT_EQ(n("CCASH"), 0);
  // A purchase truck leaving heavier than it came is refused when weighed.
  EXPECT_FALSE(takeWeight(1, 2, 9000));
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(said.messages[0].text, th(kMsgInBelowOut));
  // The refused weight is not kept, so nothing is computed.
  EXPECT_EQ(n("CWOUT"), 0);
  EXPECT_EQ(n("CNET"), 0);
  EXPECT_FALSE(saveStep(1).saved);
  EXPECT_EQ(said.messages.back().text, th(kMsgNoWeight));

  // Deductions above the net weight are named as such, not as the payment.
  said.messages.clear();
  // 4000-3000 = 1000.
  ASSERT_TRUE(takeWeight(1, 2, 3000));
  EXPECT_EQ(n("CNET"), 1000);
  // 1500 of deductions is more than the 1000 net.
  type(1, "CADJ_W1", Value(1500.0), kPosAdjustW1);
  EXPECT_FALSE(saveStep(1).saved);
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(said.messages[0].text, th(kMsgDeductionsAboveNet));
  EXPECT_EQ(records("WDATA1").at(0).at("STAT").text(), "1");
  PCANCEL();
}

TEST_F(WeighLifeCycle, EditsRefusedForSettledOrMarkedRecords) {
  addRecords("WDATA1",
             {
                 {{"STAT", Value("2")}, {"TICKET", Value("000001")}, {"DRCR", Value(500.0)}, {"CLEAR", Value(200.0)}},
                 {{"STAT", Value("2")}, {"TICKET", Value("000002")}, {"DRCR", Value(500.0)}, {"*DELETED", Value(true)}},
                 // A settled part left over after DRCR was edited down to 0.
                 {{"STAT", Value("2")}, {"TICKET", Value("000003")}, {"CASH", Value(500.0)}, {"CLEAR", Value(200.0)}},
                 {{"STAT", Value("2")}, {"TICKET", Value("000004")}, {"DRCR", Value(500.0)}},
             });
  ASSERT_TRUE(openWeighingScreen(1, 6));
  WorkArea& a = *areas().find("wdata");
  const struct {
    std::uint32_t recno;
    int step;
    const char* message;
  } cases[] = {{1, kStepBrowse, kMsgSettled},
               {2, kStepBrowse, kMsgMarkedDeleted},
               {3, kStepBrowse, kMsgSettled},
               {4, kStepEdit, nullptr}};
  for (const auto& c : cases) {
    said.messages.clear();
    a.goTo(c.recno);
    EXPECT_EQ(startStep(1, false, {}), c.step) << c.recno;
    if (c.message) {
      ASSERT_EQ(said.messages.size(), 1u);
      EXPECT_EQ(said.messages[0].text, th(c.message));
      EXPECT_EQ(said.messages[0].title, th(kTitleNotAllowed));
      // A refused edit leaves the record position unchanged.
      EXPECT_EQ(a.recno(), c.recno);
    } else {
      EXPECT_TRUE(said.messages.empty());
      PCANCEL();
    }
  }
}

TEST_F(WeighLifeCycle, EditingAWaitingRecordTouchesNoBalanceAndWritesNoAudit) {
  // Auditing is switched on, yet editing a waiting record writes no audit entry.
  vars().set("CAUDITR", "Y");
  ASSERT_TRUE(openWeighingScreen(1, 6));
  ASSERT_TRUE(weighIn(1, "A-1", Header{}, 10000).saved);
  ASSERT_EQ(startStep(1, false, {}), kStepEdit);
  type(1, "CWHOUSE", Value("W02"), kPosHeader);
  // The ticket number can be changed by editing the buffer, and the save stores it.
  vars().set("CTICKET", Value("000777"));
  ASSERT_TRUE(saveStep(1).saved);
  auto rec = records("WDATA1").at(0);
  EXPECT_EQ(rec["STAT"].text(), "1");
  EXPECT_EQ(rec["TICKET"].text(), "000777");
  EXPECT_EQ(trim(rec["WHOUSE"].text()), "W02");
  EXPECT_TRUE(records("STOCK").empty());
  EXPECT_TRUE(records("AUDIT").empty());
}

TEST_F(WeighLifeCycle, ASecondWeighingFinishedElsewhereIsNotFinishedTwice) {
  ASSERT_TRUE(openWeighingScreen(1, 6));
  ASSERT_TRUE(weighIn(1, "A-1", Header{}, 10000).saved);
  ASSERT_TRUE(startWeighOut(1, "A-1", 4000));
  // The other station finished the same truck meanwhile.
  changeElsewhere("WDATA1", 1, "STAT", Value("2"));
  said.messages.clear();
  EXPECT_FALSE(saveStep(1).saved);
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(said.messages[0].text, th(kMsgChangedElsewhere));
  EXPECT_EQ(said.messages[0].title, th(kTitleSave));
  // The refused save leaves stock untouched and holds no lock.
  EXPECT_TRUE(records("STOCK").empty());
  EXPECT_TRUE(areas().find("wdata")->table().lockedRecords().empty());
  PCANCEL();

  // An edit whose record was settled meanwhile is refused the same way.
  changeElsewhere("WDATA1", 1, "DRCR", Value(0.0));
  areas().find("wdata")->goTo(1);
  ASSERT_EQ(startStep(1, false, {}), kStepEdit);
  PAYBUTTON(1, 1);
  // CLEAR set elsewhere settles the record while it is being edited, and the save refuses.
  changeElsewhere("WDATA1", 1, "CLEAR", Value(10.0));
  EXPECT_FALSE(saveStep(1).saved);
  EXPECT_EQ(said.messages.back().text, th(kMsgChangedElsewhere));
  PCANCEL();
}

TEST_F(WeighLifeCycle, AHireWeighingOnAccount) {
  ASSERT_TRUE(openWeighingScreen(5, 6));
  Header h;
  h.party = "C002";
  ASSERT_TRUE(weighIn(5, "H-1", h, 3000).saved);
  ASSERT_TRUE(startWeighOut(5, "H-1", 11000));
  EXPECT_EQ(n("CNET"), 8000);
  vars().set("CAMOUNT", Value(150.0));
  // Method 2 puts the hire amount on account, so customer C002's ARACC balance takes the 150.
  PAYBUTTON(5, 2);
  ASSERT_TRUE(saveStep(5).saved);
  auto rec = records("WDATA5").at(0);
  EXPECT_EQ(rec["AMOUNT"].number(), 150);
  EXPECT_EQ(rec["DRCR"].number(), 150);
  EXPECT_EQ(account("ARACC", "C002"), 150);
  EXPECT_TRUE(records("STOCK").empty());
}

TEST_F(WeighLifeCycle, ANumberTooWideStopsTheSaveBeforeAnythingIsWritten) {
  ASSERT_TRUE(openWeighingScreen(1, 6));
  ASSERT_TRUE(weighIn(1, "A-1", Header{}, 10000).saved);
  ASSERT_TRUE(startWeighOut(1, "A-1", 4000));
  // 1e12 is more than the 999,999,999.999 that N13.3 holds.
  vars().set("CPRICE", Value(1e12));  // N13.3 holds 999,999,999.999
  type(1, "CPRICE", Value(1e12), kPosPrice);
  // With the Default answer, the save stops at the overflow.
  handler.answer = ErrorAnswer::Default;
  EXPECT_FALSE(saveStep(1).saved);
  ASSERT_EQ(handler.seen.size(), 1u);
  EXPECT_EQ(handler.seen[0].kind, ErrorKind::WidthOverflow);
  // The record still waits, no stock moved, and the second step stays open.
  EXPECT_EQ(records("WDATA1").at(0).at("STAT").text(), "1");
  EXPECT_TRUE(records("STOCK").empty());
  EXPECT_EQ(currentStep(), kStepSecond);
  PCANCEL();
}

}  // namespace
}  // namespace wb
