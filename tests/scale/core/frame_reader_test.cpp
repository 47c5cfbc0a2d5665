#include "scale/core/frame_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace wb {
namespace {

using namespace std::chrono_literals;

// The default layout: STX, "+", status, two blanks, five weight characters.
std::string frame(const std::string& weight, char status = ' ') {
  return std::string("\x02+") + status + "  " + weight;
}

constexpr char kNegative = 0x22;  // 20h with the bit of value 2

struct Seen {
  double weight;
  int count;
  Acceptance state;
  bool closes;
};

std::vector<Seen> run(FrameReader& r, const std::vector<std::string>& frames) {
  std::vector<Seen> out;
  for (const auto& f : frames) {
    r.processFrame(f);
    out.push_back({r.weight(), r.stableCount(), r.acceptance(), r.closesDialog()});
  }
  return out;
}

TEST(FrameReader, DefaultFrameBecomesStableAfterFourEqualFrames) {
  FrameReader r(FrameRules{});
  auto seen = run(r, std::vector<std::string>(5, frame("01230")));
  const Acceptance W = Acceptance::Weighing, A = Acceptance::Accepted;
  const std::vector<std::pair<int, Acceptance>> want = {{0, W}, {1, W}, {2, W}, {3, A}, {3, A}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].weight, 1230);
    EXPECT_EQ(seen[i].count, want[i].first);
    EXPECT_EQ(seen[i].state, want[i].second);
    EXPECT_EQ(seen[i].closes, i >= 3);
  }
  EXPECT_TRUE(r.acceptByHand());
}

TEST(FrameReader, ADifferentWeightRestartsTheCount) {
  FrameReader r(FrameRules{});
  auto seen = run(r, {frame("01230"), frame("01230"), frame("01240"), frame("01240")});
  EXPECT_EQ(seen[2].count, 0);
  EXPECT_EQ(seen[3].count, 1);
  EXPECT_EQ(r.previousWeight(), 1240);
  EXPECT_EQ(r.acceptance(), Acceptance::Weighing);
}

TEST(FrameReader, WeightFieldReadings) {
  const struct {
    const char* field;
    double kg;
  } cases[] = {
      {"012.5", 125},  // the point drops out
      {"01230", 1230}, {" 1230", 1230}, {"1 230", 1230},
      {"+0100", 100},  {"-0050", -50},  // a sign inside the field counts
      {"00000", 0},    {"  Kg ", 0},    // no digits
      {"A0B1C", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    FrameReader r(FrameRules{});
    r.processFrame(frame(c.field));
    EXPECT_FALSE(r.lastGarbled());
    EXPECT_EQ(r.weight(), c.kg);
  }
}

TEST(FrameReader, SignFromTheStatusCharacter) {
  const struct {
    bool minus;
    int statBit;
    char status;
    double kg;
  } cases[] = {
      {true, 3, kNegative, -1230}, {true, 3, ' ', 1230},        {true, 3, 0x28, 1230},  // motion bit alone: no sign
      {true, 3, 0x2A, -1230},                                                           // motion and negative
      {false, 3, kNegative, 1230},  // "Minus" off: the status is not read
      {true, 11, kNegative, 1230},  // beyond the 10-character frame: no sign
      {true, 0, kNegative, 1230},  {true, -1, kNegative, 1230},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minus << " " << c.statBit << " " << int(c.status));
    FrameRules rules;
    rules.signFromStatus = c.minus;
    rules.statBit = c.statBit;
    FrameReader r(rules);
    r.processFrame(frame("01230", c.status));
    EXPECT_EQ(r.weight(), c.kg);
  }
}

TEST(FrameReader, NegativeStableWeightIsNeverAccepted) {
  FrameRules rules;
  rules.signFromStatus = true;
  FrameReader r(rules);
  auto seen = run(r, std::vector<std::string>(8, frame("01230", kNegative)));
  EXPECT_EQ(r.weight(), -1230);
  EXPECT_TRUE(r.isStable());
  for (const auto& s : seen) {
    EXPECT_EQ(s.state, Acceptance::Weighing);
    EXPECT_FALSE(s.closes);
  }
  EXPECT_FALSE(r.acceptByHand());
}

TEST(FrameReader, NegativeZeroIsZero) {
  FrameRules rules;
  rules.signFromStatus = true;
  FrameReader r(rules);
  run(r, std::vector<std::string>(4, frame("00000", kNegative)));
  EXPECT_FALSE(std::signbit(r.weight()));
  EXPECT_EQ(r.acceptance(), Acceptance::Accepted);
}

TEST(FrameReader, ZeroFirstWaitsForAStableZero) {
  FrameRules rules;
  rules.zeroFirst = true;
  FrameReader r(rules);
  EXPECT_EQ(r.acceptance(), Acceptance::WaitingForZero);

  // A truck already standing on the scale: stable, but not accepted.
  for (const auto& s : run(r, std::vector<std::string>(6, frame("15420")))) {
    EXPECT_EQ(s.state, Acceptance::WaitingForZero);
    EXPECT_FALSE(s.closes);
  }
  EXPECT_TRUE(r.isStable());

  // It leaves; the empty scale settles: state 1, then 2 at once, since a
  // stable 0 is a stable non-negative weight. It does not close.
  auto zero = run(r, std::vector<std::string>(5, frame("00000")));
  EXPECT_EQ(zero[2].state, Acceptance::WaitingForZero);
  EXPECT_EQ(zero[3].state, Acceptance::Accepted);
  EXPECT_EQ(zero[4].state, Acceptance::Accepted);
  for (const auto& s : zero) EXPECT_FALSE(s.closes);

  // The next truck settles and is taken.
  auto truck = run(r, std::vector<std::string>(4, frame("15420")));
  EXPECT_EQ(truck[0].state, Acceptance::Weighing);
  EXPECT_EQ(truck[3].state, Acceptance::Accepted);
  EXPECT_TRUE(truck[3].closes);
}

TEST(FrameReader, ZeroFirstIgnoresAnUnstableZero) {
  FrameRules rules;
  rules.zeroFirst = true;
  FrameReader r(rules);
  run(r, {frame("00500"), frame("00000"), frame("00500"), frame("00500"), frame("00500"), frame("00500")});
  EXPECT_EQ(r.acceptance(), Acceptance::WaitingForZero);
}

// A stable 0 is accepted as a reading (the display turns) but is no
// weight for a step: the accept button beeps and nothing closes.
TEST(FrameReader, StableZeroIsNeitherAcceptedByHandNorClosesByItself) {
  for (bool manual : {false, true}) {
    SCOPED_TRACE(manual);
    FrameRules rules;
    rules.manual = manual;
    FrameReader r(rules);
    for (const auto& s : run(r, std::vector<std::string>(6, frame("00000")))) EXPECT_FALSE(s.closes);
    EXPECT_EQ(r.acceptance(), Acceptance::Accepted);
    EXPECT_FALSE(r.acceptByHand());
    EXPECT_FALSE(r.takeable());
    EXPECT_EQ(r.weight(), 0);
  }
}

TEST(FrameReader, ManualModeNeverClosesByItself) {
  FrameRules rules;
  rules.manual = true;
  FrameReader r(rules);
  auto seen = run(r, std::vector<std::string>(6, frame("01230")));
  for (const auto& s : seen) EXPECT_FALSE(s.closes);
  EXPECT_EQ(r.acceptance(), Acceptance::Accepted);
  EXPECT_TRUE(r.acceptByHand());
  r.processFrame(frame("01250"));
  EXPECT_FALSE(r.acceptByHand());  // the button beeps again
}

TEST(FrameReader, GarbledFieldNeitherConfirmsNorBreaksStability) {
  const std::string bad = frame(std::string("01\x13") + "30");
  FrameReader r(FrameRules{});
  auto seen = run(r, {frame("01230"), frame("01230"), bad, bad, bad, frame("01230")});
  EXPECT_FALSE(r.lastGarbled());
  EXPECT_EQ(seen[1].count, 1);
  for (int i = 2; i <= 4; ++i) {
    EXPECT_EQ(seen[i].weight, 1230);  // the previous weight stays
    EXPECT_EQ(seen[i].count, 1);      // and is not counted as a repeat
    EXPECT_FALSE(seen[i].closes);
  }
  EXPECT_EQ(seen[5].count, 2);

  // Once stable, a garbled frame keeps it stable, but it is a frame error:
  // the weight cannot be taken, by hand or by itself, until a sound frame.
  auto after = run(r, {frame("01230"), bad});
  EXPECT_TRUE(r.lastGarbled());
  EXPECT_TRUE(r.isStable());
  EXPECT_EQ(r.acceptance(), Acceptance::Accepted);
  EXPECT_TRUE(r.frameError());
  EXPECT_TRUE(r.acceptanceChanged());  // the display shows the error
  EXPECT_FALSE(after[1].closes);
  EXPECT_FALSE(r.acceptByHand());
  r.processFrame(frame("01230"));
  EXPECT_FALSE(r.frameError());
  EXPECT_TRUE(r.acceptByHand());
}

TEST(FrameReader, ControlCharacterOnlyInTheHeaderIsNotGarbled) {
  FrameReader r(FrameRules{});
  r.processFrame(std::string("\x02\x01\x01\x01\x01") + "01230");
  EXPECT_FALSE(r.lastGarbled());
  EXPECT_EQ(r.weight(), 1230);
}

TEST(FrameReader, StableCountOfZeroMeansEveryFrameIsStable) {
  FrameRules rules;
  rules.stable = 0;
  FrameReader r(rules);
  r.processFrame(frame("00700"));
  EXPECT_TRUE(r.closesDialog());
}

// --- polls ---

TEST(FramePoll, SkipsToTheStartCharacterAndDropsTheRestOfTheRead) {
  FrameReader r(FrameRules{});
  r.beginPoll(0ms);
  EXPECT_EQ(r.feed("\r\n  junk", 0ms), PollEnd::Running);
  EXPECT_EQ(r.feed("\x02+ ", 10ms), PollEnd::Running);  // a frame split over reads
  EXPECT_EQ(r.feed("  01230\r\n" + frame("09990") + "\r\n", 20ms), PollEnd::Frame);
  EXPECT_EQ(r.lastFrame(), frame("01230"));
  EXPECT_EQ(r.weight(), 1230);
  EXPECT_FALSE(r.polling());

  // The second frame of that read is gone: the next poll hears nothing.
  r.beginPoll(300ms);
  EXPECT_EQ(r.feed("", 300ms), PollEnd::Running);
  EXPECT_EQ(r.checkSilence(4300ms), PollEnd::Silence);
  EXPECT_EQ(r.weight(), 1230);
}

TEST(FramePoll, AStartCharacterInsideAFrameIsData) {
  FrameRules rules;
  rules.layout = {'+', 2, 3};
  FrameReader r(rules);
  r.beginPoll(0ms);
  EXPECT_EQ(r.feed("xx+ +12+", 0ms), PollEnd::Frame);
  EXPECT_EQ(r.lastFrame(), "+ +12");
  EXPECT_EQ(r.weight(), 12);
}

TEST(FramePoll, SilenceOfFourSecondsSinceTheLastByte) {
  FrameReader r(FrameRules{});
  r.beginPoll(1000ms);
  EXPECT_EQ(r.checkSilence(4999ms), PollEnd::Running);
  // Even skipped bytes keep the line alive.
  EXPECT_EQ(r.feed("noise", 4000ms), PollEnd::Running);
  EXPECT_EQ(r.checkSilence(7999ms), PollEnd::Running);
  EXPECT_EQ(r.checkSilence(8000ms), PollEnd::Silence);
  EXPECT_EQ(r.acceptance(), Acceptance::NoSignal);
  EXPECT_FALSE(r.polling());
}

TEST(FramePoll, IncompleteFrameEndsThePollQuietly) {
  FrameReader r(FrameRules{});
  r.processFrame(frame("01230"));
  r.beginPoll(0ms);
  EXPECT_EQ(r.feed("\x02+ ", 500ms), PollEnd::Running);
  EXPECT_EQ(r.checkSilence(4500ms), PollEnd::Incomplete);
  EXPECT_EQ(r.collected(), "\x02+ ");
  EXPECT_EQ(r.acceptance(), Acceptance::Weighing);
  EXPECT_EQ(r.weight(), 1230);
  EXPECT_TRUE(r.frameError());
}

TEST(FramePoll, NoisyLineEndsLikeSilence) {
  FrameReader r(FrameRules{});
  const std::string chunk(1000, 'x');
  r.beginPoll(0ms);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.feed(chunk, Millis(i)), PollEnd::Running);
  EXPECT_EQ(r.feed(std::string(FrameReader::kNoiseLimit - 4001, 'x'), 5ms), PollEnd::Running);
  EXPECT_EQ(r.feed("x" + frame("01230"), 6ms), PollEnd::Noise);
  EXPECT_EQ(r.acceptance(), Acceptance::NoSignal);
  EXPECT_FALSE(r.polling());

  // The count starts again with each poll.
  r.beginPoll(10ms);
  EXPECT_EQ(r.feed(std::string(FrameReader::kNoiseLimit - 1, 'x'), 10ms), PollEnd::Running);
  EXPECT_EQ(r.feed(frame("01230"), 11ms), PollEnd::Frame);
}

// --- the common continuous format through a port setting ---

std::string continuous(char statusB, const std::string& weight) {
  std::string f = std::string("\x02\x2A") + statusB + " " + weight + "000000\r";
  unsigned sum = 0;
  for (unsigned char c : f) sum += c;
  return f + static_cast<char>((0u - sum) & 0x7F);
}

TEST(FrameReader, CommonContinuousFormatWithHeaderFourAndWeightSix) {
  FrameRules rules;
  rules.layout = PortSetting::parse("09600,E,7,1,002,004,006").frame;
  rules.signFromStatus = true;
  rules.statBit = 3;
  const struct {
    char statusB;
    const char* weight;
    double kg;
  } cases[] = {
      {0x30, "001230", 1230},   {0x32, "001230", -1230}, {0x38, "001230", 1230},
      {0x3A, "015420", -15420}, {0x30, "000000", 0},     {0x34, "999999", 999999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.weight);
    FrameReader r(rules);
    // Start in the middle of a frame, as a poll does; two frames follow.
    const std::string f = continuous(c.statusB, c.weight);
    r.beginPoll(0ms);
    EXPECT_EQ(r.feed(f.substr(7) + f + f, 0ms), PollEnd::Frame);
    EXPECT_EQ(r.lastFrame(), f.substr(0, 10));
    EXPECT_EQ(r.weight(), c.kg);
  }
}

}  // namespace
}  // namespace wb
