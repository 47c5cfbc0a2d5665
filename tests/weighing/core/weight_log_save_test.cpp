// The weights a weighing saves, in the weight log: the indicator's with its
// frame, a typed one as manual, none from an edit, and no save when the
// log cannot be written.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "weigh_driver.h"
#include "weighing/core/screen_tables.h"
#include "weighing/core/step.h"
#include "weighing/core/weight_logging.h"
#include "weighing_fixture.h"
#include "weightlog/weight_log.h"
#include "weightlog/weight_log_check.h"

namespace wb {
namespace {

using namespace weighing_test;

class WeightLogSave : public WeighingTest {
 protected:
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
  EXPECT_EQ(said.messages.size(), 1u);
}

}  // namespace
}  // namespace wb
