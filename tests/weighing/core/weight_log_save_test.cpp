// The weights a weighing saves, in the weight log: the indicator's with its
// frame, a typed one as manual, none from an edit, and no save when the
// log cannot be written.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "storage/core/file_system.h"
#include "support/manual_weight.h"
#include "support/sync_counter.h"
#include "weigh_driver.h"
#include "weighing/core/screen_tables.h"
#include "weighing/core/step.h"
#include "weighing/core/weighing_log_check.h"
#include "weighing/core/weight_logging.h"
#include "weighing/core/weight_numbers.h"
#include "weighing_fixture.h"
#include "weightlog/weight_log.h"
#include "weightlog/weight_log_check.h"

namespace wb {
namespace {

using namespace weighing_test;

class WeightLogSave : public WeighingTest {
 protected:
  // A weigh-out of `ticket` in the log whose save never came (undone).
  void appendOut(const char* ticket, const char* weight) {
    WeightEntry e = test::manualWeight("20240305", ticket, "OUT", weight);
    ASSERT_TRUE(appendWeightEntry(weightLogPath(), e).ok());
  }
  std::vector<WeightEntry> logged() {
    std::string content;
    if (!readWeightLog(weightLogPath(), content)) return {};
    std::vector<WeightEntry> out;
    const LogCheck check = checkWeightLog(content, [&](const WeightEntry& e) { out.push_back(e); });
    EXPECT_FALSE(check.firstBreak) << check.firstBreak->text();
    return out;
  }
};

TEST_F(WeightLogSave, EachSavedWeightIsLoggedWithItsSource) {
  ASSERT_TRUE(openWeighingScreen(1, 6));
  vars().set("CUSER", std::string("CLERK"));
  ASSERT_EQ(startStep(1, true, plate("70-1234")), kStepFirst);
  typeHeader(1, Header{});
  noteIndicatorReading(1, IndicatorReading{12340, "COM1", "F1", "\x02+012340kg\r\n"});
  ASSERT_TRUE(takeWeight(1, 1, 12340));
  ASSERT_TRUE(saveStep(1).saved);

  // The weigh-out typed by hand; a reading of another weight was noted.
  ASSERT_TRUE(startWeighOut(1, "70-1234", 4560));
  noteIndicatorReading(2, IndicatorReading{4570, "COM1", "F1", "\x02+004570kg\r\n"});
  ASSERT_TRUE(saveStep(1).saved);

  // An edit writes nothing to the log.
  ASSERT_EQ(startStep(1, false, plate(std::nullopt)), kStepEdit);
  vars().set("CWOUT", Value(4000.0));
  ASSERT_TRUE(saveStep(1).saved);

  const std::vector<WeightEntry> log = logged();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].number, 1u);
  EXPECT_EQ(log[0].kind, "TRK01");
  EXPECT_EQ(log[0].ticket, "000001");
  EXPECT_EQ(log[0].direction, "IN");
  EXPECT_EQ(log[0].weight, "12340");
  EXPECT_EQ(log[0].user, "CLERK");
  EXPECT_EQ(log[0].date, "20240305");
  EXPECT_EQ(log[0].time, "10:20:30");
  EXPECT_FALSE(log[0].manual());
  EXPECT_EQ(log[0].port, "COM1");
  EXPECT_EQ(log[0].rawFrame, "\x02+012340kg\r\n");
  EXPECT_EQ(log[1].ticket, "000001");
  EXPECT_EQ(log[1].direction, "OUT");
  EXPECT_EQ(log[1].weight, "4560");
  EXPECT_TRUE(log[1].manual());
  EXPECT_EQ(log[1].rawFrame, "");
}

// A reading noted in a step that was cancelled does not vouch for the next
// step's weight.
TEST_F(WeightLogSave, AReadingDoesNotOutliveItsStep) {
  ASSERT_TRUE(openWeighingScreen(1, 6));
  ASSERT_EQ(startStep(1, true, plate("70-1234")), kStepFirst);
  noteIndicatorReading(1, IndicatorReading{12340, "COM1", "F1", "frame"});
  PCANCEL();
  ASSERT_TRUE(weighIn(1, "70-1234", Header{}, 12340).saved);
  const std::vector<WeightEntry> log = logged();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].manual());
}

// A weighing's entries are found by its kind and ticket, the manual mark
// with them, and a ticket prints them.
TEST_F(WeightLogSave, EachWeighingKeepsItsEntryNumbersForItsTicket) {
  ASSERT_TRUE(openWeighingScreen(1, 6));
  ASSERT_TRUE(weighIn(1, "70-0001", Header{}, 9000).saved);  // entry 1, ticket 000001
  ASSERT_EQ(startStep(1, true, plate("70-1234")), kStepFirst);
  typeHeader(1, Header{});
  noteIndicatorReading(1, IndicatorReading{12340, "COM1", "F1", "frame"});
  ASSERT_TRUE(takeWeight(1, 1, 12340));
  ASSERT_TRUE(saveStep(1).saved);                  // entry 2, ticket 000002
  ASSERT_TRUE(startWeighOut(1, "70-1234", 4560));  // typed: no reading noted
  ASSERT_TRUE(saveStep(1).saved);                  // entry 3

  const WeighingWeights kept = keptEntries("TRK01", "000002");
  EXPECT_EQ(kept.in.number, 2u);
  EXPECT_FALSE(kept.in.manual);
  EXPECT_EQ(kept.out.number, 3u);
  EXPECT_TRUE(kept.out.manual);
  EXPECT_EQ(keptEntries("TRK01", "000001").in.number, 1u);
  EXPECT_EQ(keptEntries("TRK01", "000001").out.number, 0u);
  EXPECT_EQ(keptEntries("TRK02", "000002").in.number, 0u) << "another kind's ticket of the same number";

  // The ticket of the record shown (000002, just finished).
  std::map<std::string, Value> values;
  for (auto& [name, v] : weightLogPrintValues(1)) values[name] = v;
  EXPECT_EQ(values.at("NWLOGIN").number(), 2);
  EXPECT_EQ(values.at("NWLOGOUT").number(), 3);
  EXPECT_FALSE(values.at("LWMANIN").logical());
  EXPECT_TRUE(values.at("LWMANOUT").logical());

  // A waiting weighing prints no weigh-out entry, even one whose save
  // was undone after its weight reached the log.
  ASSERT_TRUE(weighIn(1, "70-0003", Header{}, 9100).saved);  // entry 4, ticket 000003
  appendOut("000003", "5000");                               // entry 5, no save
  EXPECT_EQ(keptEntries("TRK01", "000003").out.number, 5u);
  values.clear();
  for (auto& [name, v] : weightLogPrintValues(1)) values[name] = v;
  EXPECT_EQ(values.at("NWLOGIN").number(), 4);
  EXPECT_EQ(values.at("NWLOGOUT").number(), 0);
}

// The weighings against the log: an edited weight, an entry cut from the
// log's end, a weigh-out weighed again after a save that was undone (the
// later entry counts) and a weighing written past the save each show, and
// nothing else does.
TEST_F(WeightLogSave, TheCheckNamesEveryWeighingThatDoesNotMatchItsEntry) {
  ASSERT_TRUE(openWeighingScreen(1, 6));
  ASSERT_TRUE(weighIn(1, "70-0001", Header{}, 12000).saved);  // 000001: entry 1
  ASSERT_TRUE(startWeighOut(1, "70-0001", 4560));
  ASSERT_TRUE(saveStep(1).saved);  // entry 2
  ASSERT_EQ(startStep(1, false, plate(std::nullopt)), kStepEdit);
  vars().set("CWOUT", Value(4000.0));
  ASSERT_TRUE(saveStep(1).saved);                             // edited: the log keeps 4560
  ASSERT_TRUE(weighIn(1, "70-0002", Header{}, 13000).saved);  // 000002: entry 3
  appendOut("000002", "4800");                                // entry 4, its save undone
  ASSERT_TRUE(startWeighOut(1, "70-0002", 5000));
  ASSERT_TRUE(saveStep(1).saved);                             // entry 5
  ASSERT_TRUE(weighIn(1, "70-0003", Header{}, 14000).saved);  // 000003 waiting: entry 6
  ASSERT_TRUE(weighIn(1, "70-0004", Header{}, 15000).saved);  // 000004 waiting: entry 7
  closeWeighingScreen(1);
  // A finished weighing written into the table, past the save.
  addRecords("WDATA1",
             {{{"STAT", Value("2")}, {"TICKET", Value("000009")}, {"WIN", Value(8000)}, {"WOUT", Value(3000)}}});
  // Entry 7 (000004's weigh-in) cut from the end of the log.
  std::string content;
  ASSERT_TRUE(readWeightLog(weightLogPath(), content));
  content.erase(content.rfind('\n', content.size() - 2) + 1);

  WeighingLogCheck check;
  EXPECT_FALSE(checkWeightLog(content, [&](const WeightEntry& e) { check.see(e); }).firstBreak);
  std::vector<std::string> found;
  for (const WeighingMismatch& m : check.mismatches())
    found.push_back(m.kindCode + "-" + m.ticket + " " + m.direction + " " + std::to_string(static_cast<int>(m.kind)) +
                    " " + std::to_string(m.entry) + " " + m.logged);
  using K = WeighingMismatch::Kind;
  auto row = [](const char* weighing, K kind, int entry, const char* logged) {
    return std::string(weighing) + " " + std::to_string(static_cast<int>(kind)) + " " + std::to_string(entry) + " " +
           logged;
  };
  EXPECT_EQ(found, (std::vector<std::string>{
                       row("TRK01-000001 OUT", K::WeightDiffers, 2, "4560"), row("TRK01-000004 IN", K::NoEntry, 0, ""),
                       row("TRK01-000009 IN", K::NoEntry, 0, ""), row("TRK01-000009 OUT", K::NoEntry, 0, "")}));
  EXPECT_EQ(check.weighings(), 5u);
}

// Past a break of the chain nothing can be trusted: a weighing whose entry
// lies there is told apart from one that has none, and not compared.
TEST_F(WeightLogSave, AWeighingWhoseEntryIsPastABreakIsNotChecked) {
  ASSERT_TRUE(openWeighingScreen(1, 6));
  ASSERT_TRUE(weighIn(1, "70-0001", Header{}, 12000).saved);  // 000001: entry 1
  ASSERT_TRUE(startWeighOut(1, "70-0001", 4560));
  ASSERT_TRUE(saveStep(1).saved);                             // entry 2
  ASSERT_TRUE(weighIn(1, "70-0002", Header{}, 13000).saved);  // 000002: entry 3
  closeWeighingScreen(1);
  addRecords("WDATA1", {{{"STAT", Value("1")}, {"TICKET", Value("000009")}, {"WIN", Value(8000)}}});
  std::string content;
  ASSERT_TRUE(readWeightLog(weightLogPath(), content));
  const std::size_t at = content.find("\tOUT\t4560\t");
  ASSERT_NE(at, std::string::npos);
  content.replace(at, 10, "\tOUT\t4960\t");  // entry 2 altered: the chain breaks there

  WeighingLogCheck check;
  const LogCheck chain = checkWeightLog(content, [&](const WeightEntry& e) { check.see(e); });
  ASSERT_TRUE(chain.firstBreak);
  entriesFromLine(content, chain.firstBreak->line, [&](const WeightEntry& e) { check.seePastBreak(e); });
  std::vector<std::string> found;
  for (const WeighingMismatch& m : check.mismatches())
    found.push_back(m.ticket + " " + m.direction + " " + std::to_string(static_cast<int>(m.kind)) + " " +
                    std::to_string(m.entry));
  using K = WeighingMismatch::Kind;
  auto row = [](const char* weighing, K kind, int entry) {
    return std::string(weighing) + " " + std::to_string(static_cast<int>(kind)) + " " + std::to_string(entry);
  };
  EXPECT_EQ(found, (std::vector<std::string>{row("000001 OUT", K::PastTheBreak, 2),
                                             row("000002 IN", K::PastTheBreak, 3), row("000009 IN", K::NoEntry, 0)}));
}

TEST_F(WeightLogSave, ALogThatCannotBeWrittenStopsTheSave) {
  ASSERT_TRUE(openWeighingScreen(1, 6));
  std::filesystem::create_directories(weightLogPath());  // a folder in the log's place
  SaveOutcome out = weighIn(1, "70-1234", Header{}, 12340);
  EXPECT_FALSE(out.saved);
  EXPECT_EQ(currentStep(), kStepFirst) << "the step stays open";
  EXPECT_TRUE(records("WDATA1").empty());
  ASSERT_FALSE(said.messages.empty());
  EXPECT_EQ(said.messages.back().text.rfind(th(kMsgWeightLogFailed), 0), 0u);

  // A log whose last append was cut short is not extended either.
  std::filesystem::remove(weightLogPath());
  std::ofstream(weightLogPath(), std::ios::binary) << kWeightLogHeader << "1\t2024";
  said.messages.clear();
  EXPECT_FALSE(saveStep(1).saved);
  EXPECT_TRUE(records("WDATA1").empty());
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_NE(said.messages[0].text.find(th(kMsgWeightLogCallAdmin)), std::string::npos) << "the administrator mends it";
}

using test::SyncCounter;

// Each saved weight costs the log one sync (the first entry's file
// creation aside) and nothing else: the unit's journal and the files synced
// are those of the weighing itself. An edit costs the log nothing.
TEST_F(WeightLogSave, EachSavedWeightCostsTheLogOneSync) {
  ASSERT_TRUE(openWeighingScreen(1, 6));
  ASSERT_TRUE(weighIn(1, "70-0001", Header{}, 12000).saved);  // the log exists from here on
  SyncCounter first, second, edit;
  ASSERT_EQ(startStep(1, true, plate("70-1234")), kStepFirst);
  typeHeader(1, Header{});
  ASSERT_TRUE(takeWeight(1, 1, 12340));
  {
    ScopedFileSystem fs(first);
    ASSERT_TRUE(saveStep(1).saved);
  }
  ASSERT_TRUE(startWeighOut(1, "70-1234", 4560));
  {
    ScopedFileSystem fs(second);
    ASSERT_TRUE(saveStep(1).saved);
  }
  ASSERT_EQ(startStep(1, false, plate(std::nullopt)), kStepEdit);
  vars().set("CWOUT", Value(4000.0));
  {
    ScopedFileSystem fs(edit);
    ASSERT_TRUE(saveStep(1).saved);
  }
  EXPECT_EQ(first.syncs["WEIGHT.LOG"], 1);
  EXPECT_EQ(second.syncs["WEIGHT.LOG"], 1);
  EXPECT_EQ(edit.syncs.count("WEIGHT.LOG"), 0u);
  EXPECT_EQ(first.syncs.count("(folder)"), 0u) << "the log's folder is synced only when the log is created";
  EXPECT_EQ(first.syncs["journal"], 2) << "the weighing's append and the commit";
  const std::vector<std::string> weighingFiles = {"WEIGHT.LOG", "journal", "CONSEC.", "WDATA1",
                                                  "STOCK.",     "APACC.",  "AUDIT."};
  for (const SyncCounter* c : {&first, &second, &edit})
    for (const auto& [file, n] : c->syncs)
      EXPECT_TRUE(std::any_of(weighingFiles.begin(), weighingFiles.end(),
                              [&](const std::string& w) { return file.rfind(w, 0) == 0; }))
          << file << " synced " << n << " times";
}

}  // namespace
}  // namespace wb
