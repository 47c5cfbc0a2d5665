// Browse mode: moving, the display of a record, the pending-truck list,
// the search lists, which controls are usable, and the buffer's names.

#include "ledger/record_view.h"
#include "weigh_driver.h"
#include "weighing/core/edit_buffer.h"
#include "weighing/core/navigation.h"
#include "weighing/core/screen_tables.h"
#include "weighing/core/step_controls.h"
#include "weighing_fixture.h"

namespace wb {
namespace {

using namespace weighing_test;

// Tests the weighing screen's browse mode: PROCMOVE navigation, the values loadBuffer shows, the
// pending-truck list GETTABLE builds, the search lists sent to the view, which controls each
// rights level enables, and the buffer names bufferFields gives each kind. RecordingView replaces
// the installed record view for each test and records every field refresh, redisplay and search
// list, so tests can count and inspect them. WeighBrowse restores the previous view in TearDown.
// seedThree appends three weighings out of time order, one marked deleted, so both ordering and
// the handling of deleted records show.
class RecordingView : public RecordView {
 public:
  void refreshField(std::string_view b) override { fields.emplace_back(b); }
  void redisplay() override { ++redisplays; }
  void showSearchList(const SearchList& l) override { lists.push_back(l); }
  std::vector<std::string> fields;
  int redisplays = 0;
  std::vector<SearchList> lists;
};

class WeighBrowse : public WeighingTest {
 protected:
  void SetUp() override {
    WeighingTest::SetUp();
    // setRecordView returns the view it replaced; restoring it in TearDown keeps later code from
    // reaching this fixture's view after the fixture is gone.
    old_ = setRecordView(&view);
  }
  void TearDown() override {
    setRecordView(old_);
    WeighingTest::TearDown();
  }
  // Reads the wdata area by alias, so it works whichever area is current.
  std::string ticket() { return areas().find("wdata")->field("TICKET").text(); }
  // Three weighings of 5 March, in the order of their times, appended in
  // another order.
  void seedThree() {
    const Date d = makeDate(2024, 3, 5);
    addRecords("WDATA1", {{{"STAT", Value("2")},
                           {"TICKET", Value("000002")},
                           {"DAYIN", Value::date(d)},
                           {"TMIN", Value("09:00")},
                           {"TRUCK", Value("B-2")},
                           {"COMPANY", Value("F002")},
                           {"PRODUCT", Value("P002")},
                           {"WHOUSE", Value("W02")},
                           {"WIN", Value(15000.0)}},
                          {{"STAT", Value("1")},
                           {"TICKET", Value("000001")},
                           {"DAYIN", Value::date(d)},
                           {"TMIN", Value("08:00")},
                           {"TRUCK", Value("C-3")},
                           {"WIN", Value(12340.0)},
                           {"*DELETED", Value(true)}},
                          {{"STAT", Value("1")},
                           {"TICKET", Value("000003")},
                           {"DAYIN", Value::date(d)},
                           {"TMIN", Value("10:00")},
                           {"TRUCK", Value("A-1")},
                           {"WIN", Value(9000.0)}}});
  }
  RecordingView view;

 private:
  RecordView* old_ = nullptr;
};

TEST_F(WeighBrowse, MovingStaysInsideTheTable) {
  seedThree();
  ASSERT_TRUE(openWeighingScreen(1, 6));
  EXPECT_EQ(ticket(), "000003") << "opens on the latest first weighing";
  // In time order the tickets are 000001, 000002, 000003. Code 1 steps forward and 2 steps back,
  // both stopping at the ends; 3 jumps to the last and 4 to the first. The deleted 000001 can
  // still be reached.
  const struct {
    int code;
    const char* ticket;
  } moves[] = {{1, "000003"}, {2, "000002"}, {2, "000001"}, {2, "000001"}, {1, "000002"},
               {4, "000001"}, {3, "000003"}, {1, "000003"}, {2, "000002"}};
  for (const auto& m : moves) {
    PROCMOVE(m.code);
    EXPECT_EQ(ticket(), m.ticket) << "after " << m.code;
    EXPECT_EQ(areas().cur().alias(), "wdata");
  }
}

TEST_F(WeighBrowse, TheDisplayShowsStateCounterAndNames) {
  seedThree();
  ASSERT_TRUE(openWeighingScreen(1, 6));
  const struct {
    int move;
    const char* state;
    const char* counter;
  } cases[] = {{3, kStatWaiting, "Rec.:3/3"}, {2, kStatFinished, "Rec.:2/3"}, {2, kStatDeleted, "Rec.:1/3"}};
  for (const auto& c : cases) {
    PROCMOVE(c.move);
    const int before = view.redisplays;
    loadBuffer(1);
    EXPECT_EQ(vars().text("CSTAT"), th(c.state));
    EXPECT_EQ(vars().text("CRECP"), c.counter);
    // Each loadBuffer call triggers exactly one redisplay.
    EXPECT_EQ(view.redisplays, before + 1);
  }
  PROCMOVE(1);
  loadBuffer(1);
  EXPECT_EQ(trim(vars().text("CFARNAME")), th("นางสาวมาลี ศรีสุข"));
  EXPECT_EQ(trim(vars().text("CPRONAME")), th("ข้าวโพด"));
  EXPECT_EQ(trim(vars().text("CWHONAME")), th("โกดัง 2"));
  EXPECT_EQ(vars().number("CWIN"), 15000);
  EXPECT_EQ(vars().number("CNET"), 15000) << "a finished record's net weight";

  // Recreating WDATA1 empties it; the empty table then shows 0/0, a blank buffer and zero weight,
  // and moving leaves wdata at eof.
  areas().closeAll();
  createCatalogTable(*findTable("WDATA1"), resolveFolder(vars().text("CDRV2")));
  ASSERT_TRUE(openWeighingScreen(1, 6));
  EXPECT_EQ(vars().text("CRECP"), "Rec.:0/0");
  EXPECT_EQ(trim(vars().text("CSTAT")), "") << "an empty table has no waiting record";
  EXPECT_EQ(trim(vars().text("CTICKET")), "");
  EXPECT_EQ(vars().number("CWIN"), 0);
  PROCMOVE(1);
  PROCMOVE(2);
  EXPECT_TRUE(areas().find("wdata")->eof());
}

TEST_F(WeighBrowse, ThePendingTruckList) {
  seedThree();
  ASSERT_TRUE(openWeighingScreen(1, 6));
  // Moving to the first record first checks that GETTABLE returns to the shown record afterwards.
  PROCMOVE(4);
  const std::uint32_t shown = areas().find("wdata")->recno();
  std::vector<PendingTruck> rows = GETTABLE();
  // Only waiting (STAT 1) records are listed, so the finished 000002 is left out.
  ASSERT_EQ(rows.size(), 2u);  // in plate order, the marked one included
  EXPECT_EQ(trim(rows[0].truck), "A-1");
  EXPECT_EQ(rows[0].weightIn, 9000);
  EXPECT_FALSE(rows[0].deleted);
  EXPECT_EQ(trim(rows[1].truck), "C-3");
  EXPECT_TRUE(rows[1].deleted);
  EXPECT_EQ(areas().find("wdata")->recno(), shown);
  EXPECT_EQ(areas().find("wdata")->order(), 2);

  vars().set("CTRK", "");
  // Choosing the marked truck is refused with one beep and leaves CTRK unchanged.
  EXPECT_FALSE(choosePendingTruck(rows[1]));
  EXPECT_EQ(said.beeps, 1);
  EXPECT_EQ(vars().text("CTRK"), "");
  EXPECT_TRUE(choosePendingTruck(rows[0]));
  EXPECT_EQ(trim(vars().text("CTRK")), "A-1");
  EXPECT_TRUE(said.messages.empty());

  // With nobody waiting the operator is told so.
  areas().closeAll();
  createCatalogTable(*findTable("WDATA1"), resolveFolder(vars().text("CDRV2")));
  ASSERT_TRUE(openWeighingScreen(1, 6));
  EXPECT_TRUE(GETTABLE().empty());
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(said.messages[0].text, th(kMsgNoWaitingTruck));
  EXPECT_EQ(said.messages[0].title, th(kTitleNoWaitingTruck));
}

TEST_F(WeighBrowse, SearchListsGoToTheView) {
  seedThree();
  ASSERT_TRUE(openWeighingScreen(1, 6));
  // Move code 5 sends exactly one search list to the view.
  PROCMOVE(5);
  ASSERT_EQ(view.lists.size(), 1u);
  const SearchList& l = view.lists[0];
  EXPECT_EQ(l.title, th(kTitleSearchList));
  EXPECT_EQ(l.searchButtonColumn, 125);
  ASSERT_EQ(l.columns.size(), 5u);
  EXPECT_TRUE(l.columns[4].rightAligned);
  // The row text is what the search looks in, on the current record.
  EXPECT_EQ(evaluate(l.rowText).text(), "00000305/03/202410:00" + padRight("A-1", 20) + " 9,000");
  for (const SearchColumn& c : l.columns) EXPECT_NO_THROW(evaluate(c.expression)) << c.expression;
  EXPECT_EQ(searchList(8).columns.size(), 3u);
  EXPECT_EQ(searchList(6).searchButtonColumn, 120);
}

TEST_F(WeighBrowse, ButtonsByRightsLevel) {
  const struct {
    int level;
    bool weigh, edit, del, print;
  } cases[] = {{0, false, false, false, false}, {1, false, false, false, false}, {2, false, false, false, true},
               {3, true, false, false, true},   {4, true, true, false, true},    {5, true, true, true, true},
               {6, true, true, true, true}};
  for (const auto& c : cases) {
    BrowseButtons b = browseButtons(c.level, 10, false);
    EXPECT_EQ(b.weigh, c.weigh) << c.level;
    EXPECT_EQ(b.edit, c.edit) << c.level;
    EXPECT_EQ(b.del, c.del) << c.level;
    EXPECT_EQ(b.print, c.print) << c.level;
    EXPECT_TRUE(b.navigate);
  }
  // With 0 as the second argument, only weigh remains; with a marked record (true), delete is the
  // only one of edit, delete and print left.
  BrowseButtons empty = browseButtons(6, 0, false);
  EXPECT_TRUE(empty.weigh);
  EXPECT_FALSE(empty.edit || empty.del || empty.print);
  BrowseButtons marked = browseButtons(6, 3, true);
  EXPECT_TRUE(marked.del);
  EXPECT_FALSE(marked.edit || marked.print);
}

TEST_F(WeighBrowse, WeightsAreTypedOnlyInAnEditWithLevelSixAndTheAccessValue) {
  const struct {
    int level;
    const char* track;
    const char* key;
    bool allowed;
  } cases[] = {{6, "7261", "7261", true},  {5, "7261", "7261", false}, {6, "0", "7261", false},
               {6, "1234", "1234", true},  {6, "7261", "1234", false}, {6, "", "", false},
               {9, " 7261 ", "7261", true}};
  for (const auto& c : cases) {
    vars().set("CTRACK", c.track);
    vars().set("CTRACKKEY", c.key);
    EXPECT_EQ(manualWeightAllowed(c.level), c.allowed) << c.level << " " << c.track << " " << c.key;
  }
  vars().set("CTRACK", "7261");
  vars().set("CTRACKKEY", "7261");
  // Editing a finished record (STAT "2") opens the weight, day-out and money controls; a waiting
  // one (STAT "1") opens only weight in.
  StepControls finishedEdit = stepControls(1, kStepEdit, "2", 6, false);
  EXPECT_TRUE(finishedEdit.weightIn && finishedEdit.weightOut && finishedEdit.dayOut && finishedEdit.money);
  EXPECT_TRUE(finishedEdit.save);
  StepControls waitingEdit = stepControls(1, kStepEdit, "1", 6, false);
  EXPECT_TRUE(waitingEdit.weightIn);
  EXPECT_FALSE(waitingEdit.weightOut || waitingEdit.dayOut || waitingEdit.money);
  StepControls levelFive = stepControls(1, kStepEdit, "2", 5, false);
  EXPECT_FALSE(levelFive.weightIn || levelFive.weightOut);
  // In both weighing steps the last argument, whether the weight has been taken, enables save and
  // hides the weigh buttons; money is open only in the second step.
  for (int step : {kStepFirst, kStepSecond}) {
    StepControls c = stepControls(1, step, "1", 6, false);
    EXPECT_FALSE(c.weightIn || c.weightOut) << "weights come from the scale only";
    EXPECT_FALSE(c.save) << "until the weight is taken";
    EXPECT_EQ(c.weighInButton, step == kStepFirst);
    EXPECT_EQ(c.weighOutButton, step == kStepSecond);
    EXPECT_EQ(c.money, step == kStepSecond);
    StepControls taken = stepControls(1, step, "1", 6, true);
    EXPECT_TRUE(taken.save);
    EXPECT_FALSE(taken.weighInButton || taken.weighOutButton);
  }
}

TEST_F(WeighBrowse, BufferNamesFormulasAndTemplatesRelyOn) {
  // Each field prints as its buffer name, with * when it is not loaded and ! when it is not saved.
  // So CQTY is saved but not loaded, and kind 5's CCHEQUE is loaded but not saved.
  auto names = [](int kind) {
    std::string s;
    for (const BufferField& f : bufferFields(kind))
      s += std::string(f.buffer) + (f.load ? "" : "*") + (f.save ? " " : "! ");
    return s;
  };
  EXPECT_EQ(names(1),
            "CTICKET CTRUCK CFARMER CPRODUCT CWHOUSE CUNIT CMOISTURE CMIXTURE CREMARK1 CREMARK2 CREMARK3 "
            "CADJ_W1 CADJ_W2 CADJ_W3 CADJ_M1 CADJ_M2 CADJ_M3 CDAYIN CTMIN CWIN CDAYOUT CTMOUT CWOUT CPRICE "
            "CQTY* CAMOUNT CCASH CDRCR CCHEQUE CCHQ_NO CCHQ_BANK CRATE ");
  EXPECT_EQ(names(3),
            "CTICKET CTRUCK CCOMPANY CPRODUCT CWHOUSE CUNIT CQUALITY CREMARK1 CREMARK2 CREMARK3 CREMARK4 "
            "CADJ_W1 CADJ_W2 CADJ_W3 CADJ_M1 CADJ_M2 CADJ_M3 CDAYIN CTMIN CWIN CDAYOUT CTMOUT CWOUT CPRICE "
            "CQTY* CAMOUNT CCASH CDRCR CCHEQUE CCHQ_NO CCHQ_BANK CRATE ");
  EXPECT_EQ(names(5),
            "CTICKET CTRUCK CCOMPANY CREMARK1 CDAYIN CTMIN CWIN CDAYOUT CTMOUT CWOUT CAMOUNT CCASH CDRCR CCHEQUE! ");
  // Every buffer name is C plus its field name, except the kind's party buffer (such as CFARMER
  // for kind 1's COMPANY field), which is compared only with itself.
  for (int kind = 1; kind <= 5; ++kind)
    for (const BufferField& f : bufferFields(kind))
      EXPECT_EQ(std::string(f.buffer),
                (f.buffer == std::string(weighingKind(kind).partyBuffer) ? std::string(f.buffer)
                                                                         : "C" + std::string(f.field)));
}

}  // namespace
}  // namespace wb
