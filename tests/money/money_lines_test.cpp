// Settlement lines: types, the weighing a line names, typed and edited
// amounts, the line delete switch, and the selection list with its marks.

#include "ledger/balances.h"
#include "ledger/record_delete.h"
#include "ledger/record_guard.h"
#include "money_fixture.h"

namespace wb {
namespace {

using namespace money_test;

class MoneyLines : public MoneyTest {
 protected:
  // The selection list's rows as "TYPE TICKET AMOUNT CHECK".
  std::vector<std::string> listed() {
    // The loop leaves the cursor at end of file, so a caller that needs the current row must set
    // it again afterwards.
    std::vector<std::string> out;
    WorkArea& s = *areas().find(kSelectionAlias);
    for (s.goTop(); !s.eof(); s.skip(1))
      out.push_back(s.field("TYPE").text() + " " + s.field("TICKET").text() + " " +
                    std::to_string(static_cast<long>(s.field("AMOUNT").number())) + " " + s.field("CHECK").text());
    return out;
  }
  // Opens the kind-1 list, reads it and closes it again, so each call sees the weighings' current
  // CLEAR values.
  std::vector<std::string> listFor() {
    EXPECT_TRUE(openSelection(1));
    std::vector<std::string> rows = listed();
    closeSelection();
    return rows;
  }
};

// The cases expect kind 1 to take REC, CAN and OTH and kind 2 to take INV, RET and OTH. "RECX"
// passes while "RE" and "EC," fail, so a longer type that begins with an accepted one is let
// through.
TEST_F(MoneyLines, TypesAcceptedByKind) {
  const struct {
    const char* type;
    int kind;
    bool accepted;
  } cases[] = {{"REC", 1, true},  {"CAN", 1, true},  {"OTH", 1, true},  {"INV", 1, false}, {"RET", 1, false},
               {"EC,", 1, false}, {"XYZ", 1, false}, {"", 1, false},    {"RE", 1, false},  {"INV", 2, true},
               {"RET", 2, true},  {"OTH", 2, true},  {"REC", 2, false}, {"CAN", 2, false}, {"RECX", 1, true}};
  for (const auto& c : cases) EXPECT_EQ(lineTypeAccepted(c.kind, c.type), c.accepted) << c.type << " " << c.kind;
}

// The cases expect settling types (REC, CAN) to need a positive amount, so 0, -10 and -0.004 are
// incomplete. OTH may be negative but not zero, and every type needs a type, a ticket and a date.
TEST_F(MoneyLines, RequiredValuesAndSigns) {
  const struct {
    LineValues v;
    bool complete;
  } cases[] = {
      {line("REC", "000001", 10), true},      {line("REC", "000001", 0), false}, {line("REC", "000001", -10), false},
      {line("CAN", "000001", -0.004), false}, {line("OTH", "X", -10), true},     {line("OTH", "X", 0), false},
      {line("OTH", "", 10), false},           {line("", "X", 10), false},
  };
  for (const auto& c : cases) EXPECT_EQ(lineComplete(c.v), c.complete) << c.v.type << c.v.ticket << c.v.amount;
  LineValues undated = line("OTH", "X", 10);
  undated.date = kEmptyDate;
  EXPECT_FALSE(lineComplete(undated));
}

// The worked example: 10,000 weighed, 4,000 paid at the scale.
TEST_F(MoneyLines, TypedLinesMoveTheSettledAmount) {
  addRecords("WDATA1", {weighing("000001", "F001", 10000, 6000)});
  addRecords("APACC", {{{"CODE", Value("F001")}, {"BALANCE", Value(6000.0)}}});
  open();
  newDocument("F001");
  // DRCR 6000 less CLEAR 0 leaves 6000 outstanding, so the list has one row of 6000.
  EXPECT_EQ(listFor(), std::vector<std::string>{"REC 000001 6000  "});

  // After 2000 is settled, 6000 - 2000 is not zero, so the flag stays blank and 4000 remains
  // listed.
  ASSERT_TRUE(addLine(1, line("REC", "000001", 2000)));
  EXPECT_EQ(clear("000001"), 2000);
  EXPECT_EQ(flag("000001"), " ");
  EXPECT_EQ(listFor(), std::vector<std::string>{"REC 000001 4000  "});

  MNDISP(1);
  const LineValues shown = currentLineValues();
  // The edit replaces the shown 2000 rather than adding to it: CLEAR goes to 6000, not 8000, and
  // nothing outstanding means no list row.
  ASSERT_TRUE(editLine(1, shown, line("REC", "000001", 6000))) << messages();
  EXPECT_EQ(clear("000001"), 6000);
  EXPECT_EQ(flag("000001"), "1");
  EXPECT_TRUE(listFor().empty());

  // Each confirmed MNDTDELE toggles the line's mark. Marking takes 6000 off CLEAR and off the
  // document total; unmarking puts both back.
  said.answers = {true};
  ASSERT_TRUE(MNDTDELE("MON_1"));
  EXPECT_EQ(clear("000001"), 0);
  EXPECT_EQ(flag("000001"), " ");
  EXPECT_EQ(find("MONEY1", "000001").at("AMOUNT").number(), 0);
  said.answers = {true};
  ASSERT_TRUE(MNDTDELE("MON_1"));
  EXPECT_EQ(clear("000001"), 6000);
  EXPECT_EQ(flag("000001"), "1");
  EXPECT_EQ(find("MONEY1", "000001").at("AMOUNT").number(), 6000);
  // Opening 0 plus the live weighing's DRCR of 6000, less no settlement, must equal the stored
  // BALANCE of 6000.
  expectLedgerSound(0, 0);
}

// A typed line may exceed what is outstanding; CLEAR then passes DRCR and
// the weighing is listed no more (nothing is outstanding).
TEST_F(MoneyLines, TypedLineAboveTheOutstandingAmount) {
  addRecords("WDATA1", {weighing("000001", "F001", 10000, 6000)});
  addRecords("WDATA2", {weighing("000002", "F001", 500, 500)});
  open();
  newDocument("F001");
  ASSERT_TRUE(addLine(1, line("REC", "000001", 7000)));
  ASSERT_TRUE(addLine(1, line("CAN", "000002", 500)));
  // CLEAR of 7000 against DRCR of 6000 leaves -1000, so the flag stays blank even though nothing
  // is outstanding.
  EXPECT_EQ(clear("000001"), 7000);
  EXPECT_EQ(flag("000001"), " ");
  EXPECT_EQ(flag("000002", "WDATA2"), "1");
  // The document total is 7000 + 500, with the CAN line counted as a plus.
  EXPECT_EQ(find("MONEY1", "000001").at("AMOUNT").number(), 7500) << "returned goods add to the total";
  EXPECT_TRUE(listFor().empty());
}

// A settling line names a finished, unmarked weighing of the party, or
// nothing is written.
TEST_F(MoneyLines, SettlingLineNeedsTheWeighing) {
  Row unfinished = weighing("000003", "F001", 100, 100);
  unfinished["STAT"] = Value("1");
  Row marked = weighing("000004", "F001", 100, 100);
  marked["*DELETED"] = Value(true);
  addRecords("WDATA1",
             {weighing("000001", "F001", 100, 100), weighing("000002", "F002", 100, 100), unfinished, marked});
  open();
  newDocument("F001");
  const struct {
    LineValues v;
    bool added;
  } cases[] = {
      {line("REC", "000009", 100), false},  // no such weighing
      {line("REC", "000002", 100), false},  // another party's
      {line("REC", "000003", 100), false},  // not weighed out
      {line("REC", "000004", 100), false},  // marked deleted
      {line("CAN", "000001", 100), false},  // not in the returns table
      {line("REC", "000001", 100), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v.ticket + c.v.type);
    said.messages.clear();
    EXPECT_EQ(addLine(1, c.v), c.added);
    if (!c.added) {
      // Each refusal says exactly one message, so a second check that also complained would fail
      // here.
      ASSERT_EQ(said.messages.size(), 1u) << messages();
      EXPECT_EQ(said.messages[0].text, th(kMsgWeighingMissing));
      EXPECT_EQ(said.messages[0].title, th(kTitleSave));
    }
  }
  // Only the last case wrote a line, and the refused cases left their weighings' CLEAR untouched.
  EXPECT_EQ(records("DETAIL1").size(), 1u);
  for (const char* t : {"000002", "000003", "000004"}) EXPECT_EQ(clear(t), 0) << t;

  // An edit may not move the line onto such a weighing either.
  MNDISP(1);
  said.messages.clear();
  // The refused edit keeps the line on 000001, so its 100 stays settled there and 000002 stays at
  // 0.
  EXPECT_FALSE(editLine(1, currentLineValues(), line("REC", "000002", 100)));
  EXPECT_TRUE(saidText(kMsgWeighingMissing));
  EXPECT_EQ(clear("000001"), 100);
  EXPECT_EQ(clear("000002"), 0);
}

TEST_F(MoneyLines, MarkedOrChangedLinesAreNotEdited) {
  open();
  newDocument("F001");
  ASSERT_TRUE(addLine(1, line("OTH", "A", 100)));
  MNDISP(1);
  const LineValues shown = currentLineValues();
  // The shown values say 100 while the stored line now says 300, so the edit is refused and the
  // stored 300 survives.
  changeElsewhere("DETAIL1", 1, "AMOUNT", Value(300.0));
  EXPECT_FALSE(editLine(1, shown, line("OTH", "A", 200)));
  EXPECT_TRUE(saidText(kMsgChangedElsewhere)) << messages();
  EXPECT_EQ(records("DETAIL1")[0].at("AMOUNT").number(), 300);

  MNDISP(1);
  said.answers = {true};
  ASSERT_TRUE(MNDTDELE("MON_1"));
  said.messages.clear();
  // Once the line is marked, an edit is refused with its own message rather than the
  // changed-elsewhere one.
  EXPECT_FALSE(editLine(1, currentLineValues(), line("OTH", "A", 200)));
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(said.messages[0].text, th(kMsgMarkedDeleted));
  EXPECT_EQ(said.messages[0].title, th(kTitleNotAllowed));

  // The switch, too, works on the line as shown.
  said.messages.clear();
  changeElsewhere("DETAIL1", 1, "*DELETED", Value(false));
  // The shown values still carry the mark that another station has just removed, so the switch
  // sees a mismatch and refuses.
  EXPECT_FALSE(switchLine("MON_1", currentLineValues(), true));
  EXPECT_TRUE(saidText(kMsgChangedElsewhere));
}

// Bringing a line back may not settle a weighing twice.
TEST_F(MoneyLines, UnmarkingALineChecksItsWeighing) {
  addRecords("WDATA1", {weighing("000001", "F001", 1000, 1000)});
  addRecords("APACC", {{{"CODE", Value("F001")}, {"BALANCE", Value(1000.0)}}});
  open();
  newDocument("F001");
  ASSERT_TRUE(addLine(1, line("REC", "000001", 1000)));
  MNDISP(1);
  said.answers = {true};
  ASSERT_TRUE(MNDTDELE("MON_1"));
  // The second document settles the same weighing in full again while the first line is marked,
  // which brings CLEAR back to 1000.
  newDocument("F001");
  ASSERT_TRUE(addLine(1, line("REC", "000001", 1000)));
  areas().find("wdata")->goTo(1);
  MNDISP(1);
  said.messages.clear();
  said.answers = {true};
  // Going back to the first document, unmarking its line would lift CLEAR to 2000 against DRCR
  // 1000, so the confirmed switch is refused and the line stays marked.
  EXPECT_FALSE(MNDTDELE("MON_1"));
  EXPECT_TRUE(saidText(kMsgUndeleteRefused)) << messages();
  EXPECT_EQ(clear("000001"), 1000);
  EXPECT_TRUE(records("DETAIL1")[0].at("*DELETED").logical());
  expectLedgerSound(0, 0);
}

TEST_F(MoneyLines, SelectionMarks) {
  addRecords("WDATA1", {weighing("000001", "F001", 100, 100), weighing("000002", "F001", 200, 200),
                        weighing("000003", "F001", 300, 300)});
  open();
  newDocument("F001");
  ASSERT_TRUE(openSelection(1));
  WorkArea& s = *areas().find(kSelectionAlias);
  auto marks = [&] {
    // The walk moves the cursor, so the lambda puts it back on the row it found.
    const std::uint32_t here = s.recno();
    std::string m;
    for (s.goTop(); !s.eof(); s.skip(1)) m += s.field("CHECK").text() == "/" ? '/' : '.';
    s.goTo(here);
    return m;
  };
  s.goTop();
  s.skip(1);
  const struct {
    int mode;
    const char* after;
  } steps[] = {{1, "./."}, {1, "..."}, {2, "./."}, {2, "./."}, {3, "..."},
               {4, "///"}, {3, "/./"}, {6, "./."}, {5, "..."}, {6, "///"}};
  for (const auto& st : steps) {
    MNFILLCHK(st.mode);
    EXPECT_EQ(marks(), st.after) << "mode " << st.mode;
    EXPECT_EQ(s.recno(), 2u) << "the current row stays";
  }
  closeSelection();
}

// The list is a snapshot; what it settles is read again on OK.
TEST_F(MoneyLines, SelectionSkipsWhatChangedSinceItWasBuilt) {
  addRecords("WDATA1", {weighing("000001", "F001", 100, 100), weighing("000002", "F001", 200, 200),
                        weighing("000003", "F001", 300, 300), weighing("000004", "F001", 400, 400)});
  Row done = weighing("000005", "F001", 500, 500, 500);
  // With CLEAR equal to DRCR nothing is outstanding, so the list leaves 000005 out whatever its
  // flag says.
  done["ACCOUNT"] = Value(" ");  // a stale flag: nothing outstanding all the same
  addRecords("WDATA1", {done});
  open();
  newDocument("F001");
  ASSERT_TRUE(openSelection(1));
  EXPECT_EQ(areas().find(kSelectionAlias)->recordCount(), 4u) << "nothing outstanding on 000005";
  MNFILLCHK(4);
  // These changes come after the list was built and all four rows were marked, so only the work
  // done on OK can notice them.
  changeElsewhere("WDATA1", 1, "CLEAR", Value(100.0));  // settled by another list
  changeElsewhere("WDATA1", 2, "*DELETED", Value(true));
  changeElsewhere("WDATA1", 3, "CLEAR", Value(120.0));  // partly settled: the rest is taken
  said.messages.clear();
  const std::vector<std::string> skipped = applySelection(1);
  closeSelection();
  // 000001 is already fully settled and 000002 is marked deleted, so both are skipped. They are
  // reported in list order, joined by ", ", in a single message.
  EXPECT_EQ(skipped, (std::vector<std::string>{"000001", "000002"}));
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(said.messages[0].text, th(kMsgSkippedTickets) + "000001, 000002");
  EXPECT_EQ(said.messages[0].title, th(kTitleSkipped));
  EXPECT_EQ(clear("000001"), 100);
  EXPECT_EQ(clear("000003"), 300);
  EXPECT_EQ(clear("000004"), 400);
  const std::vector<Row> lines = records("DETAIL1");
  ASSERT_EQ(lines.size(), 2u);
  // 000003 had 120 settled meanwhile, so its line takes the remaining 300 - 120 = 180. 000004
  // takes its whole 400, and the document total is 180 + 400 = 580.
  EXPECT_EQ(lines[0].at("AMOUNT").number(), 180);
  EXPECT_EQ(lines[1].at("AMOUNT").number(), 400);
  EXPECT_EQ(find("MONEY1", "000001").at("AMOUNT").number(), 580);
}

}  // namespace
}  // namespace wb
