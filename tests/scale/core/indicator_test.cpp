// The simulator's frames, read back by the frame reader, and its scripts.

#include <gtest/gtest.h>

#include <cmath>

#include "indicator_frames.h"
#include "indicator_script.h"
#include "scale/core/frame_reader.h"

namespace wbind {
namespace {

using wb::FrameReader;
using wb::FrameRules;
using wb::PortSetting;

// Feeds the whole string to a fresh reader at time 0 and requires that single feed to end on a
// complete frame, so any junk or partial frame in front must be skipped within that call; the
// result is the weight of that frame.
double readBack(const FrameRules& rules, const std::string& bytes) {
  FrameReader r(rules);
  r.beginPoll(wb::Millis(0));
  EXPECT_EQ(r.feed(bytes, wb::Millis(0)), wb::PollEnd::Frame);
  return r.weight();
}

TEST(IndicatorFrames, DefaultSettingFrame) {
  const auto layout = PortSetting::parse(wb::kDefaultPortSetting).frame;
  // The default setting has a five-digit weight field, so 123456 is written as 99999 rather than
  // cut; the negative, moving reading changes both the sign character and the byte after it.
  EXPECT_EQ(settingFrame(layout, 3, {1230}), std::string("\x02+\x20  01230\r\n"));
  EXPECT_EQ(settingFrame(layout, 3, {-1230, true}), std::string("\x02-\x2A  01230\r\n"));
  EXPECT_EQ(settingFrame(layout, 3, {123456}), std::string("\x02+\x20  99999\r\n"));

  // The default FrameRules layout is left as it is, so it must already read the default setting's
  // frame for these round trips to pass.
  FrameRules rules;
  rules.signFromStatus = true;
  EXPECT_EQ(readBack(rules, settingFrame(layout, 3, {1230})), 1230);
  EXPECT_EQ(readBack(rules, settingFrame(layout, 3, {-1230})), -1230);
  FrameReader r(rules);
  // processFrame takes one frame directly, without a poll; the reading's third field is set here,
  // and the reader must report the frame as garbled.
  r.processFrame(settingFrame(layout, 3, {1230, false, true}));
  EXPECT_TRUE(r.lastGarbled());
}

TEST(IndicatorFrames, OtherSettingLayouts) {
  // Start character "S", header 4 with the status at position 4, weight 7.
  PortSetting s = PortSetting::parse("09600,E,7,1,083,004,007");
  FrameRules rules;
  rules.layout = s.frame;
  rules.signFromStatus = true;
  // statBit 4 matches the status position named in the comment above, and settingFrame is given 4
  // as well.
  rules.statBit = 4;
  EXPECT_EQ(settingFrame(s.frame, 4, {-42}), std::string("S- \x22") + "0000042\r\n");
  // The bytes in front of the start character are skipped before the frame is read.
  EXPECT_EQ(readBack(rules, "noise" + settingFrame(s.frame, 4, {-42})), -42);
}

TEST(IndicatorFrames, ContinuousFrameLayout) {
  const std::string f = continuousFrame({1230});
  // Eighteen bytes: seventeen fixed characters ending in a carriage return, then one checksum
  // byte.
  ASSERT_EQ(f.size(), 18u);
  EXPECT_EQ(f.substr(0, 17), std::string("\x02\x2A\x30\x20") + "001230000000\r");
  unsigned sum = 0;
  // The sum includes the checksum byte itself, so its low seven bits cancel; for 1230 that byte is
  // 0x31.
  for (unsigned char c : f) sum += c;
  EXPECT_EQ(sum & 0x7F, 0u);  // the checksum makes the 7-bit sum zero
  EXPECT_EQ(static_cast<unsigned char>(f[17]), 0x31);

  EXPECT_EQ(continuousFrame({-1230, true})[2], 0x3A);  // negative, in motion
  // 1234567 does not fit the six-digit field and is written as 999999.
  EXPECT_EQ(continuousFrame({1234567}).substr(2, 8), std::string("\x34 999999"));

  FrameRules rules;
  // Start character 2, header 4 and weight 6 describe where the continuous frame's weight sits.
  rules.layout = PortSetting::parse("09600,E,7,1,002,004,006").frame;
  rules.signFromStatus = true;
  for (long kg : {0L, 1230L, -1230L, 15420L, -999999L}) {
    SCOPED_TRACE(kg);
    const std::string one = continuousFrame({kg});
    // The input opens with the last seven bytes of a frame (18 minus 11), so the reader must
    // resynchronise on the next full frame; -999999 checks the widest negative value.
    EXPECT_EQ(readBack(rules, one.substr(11) + one + one), kg);
  }
}

TEST(IndicatorScript, ReadsEveryCommand) {
  Script s = parseScript(
      "# a truck\n"
      "weight 0 for 2\n"
      "ramp 15420 over 3\n"
      "  SWAY 40 for 1.5   # settles\n"
      "weight 15420 5\n"
      "garbled for 1\n"
      "noise 0.5\n"
      "silent for 10\n"
      "\n"
      "loop\n");
  // Seven steps: comments, the blank line and loop add none, a command in capitals and leading
  // spaces are read, and a trailing comment is dropped.
  ASSERT_EQ(s.steps.size(), 7u);
  EXPECT_TRUE(s.loop);
  EXPECT_EQ(s.steps[1].kind, StepKind::Ramp);
  EXPECT_EQ(s.steps[1].kg, 15420);
  EXPECT_EQ(s.steps[2].kind, StepKind::Sway);
  EXPECT_EQ(s.steps[2].seconds, 1.5);
  // A duration can also be given without "for", as in "weight 15420 5".
  EXPECT_EQ(s.steps[3].seconds, 5);
  EXPECT_EQ(s.steps[6].kind, StepKind::Silent);
  // 2 + 3 + 1.5 + 5 + 1 + 0.5 + 10 = 23 seconds; loop adds no time.
  EXPECT_EQ(Timeline(s).duration(), 23);
}

TEST(IndicatorScript, RefusesWhatItCannotRead) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "no steps"},
      {"# only a comment\n", "no steps"},
      {"weigh 10 for 2", "line 1: unknown command \"weigh\""},
      {"weight", "line 1: \"weight KG\" expected"},
      {"weight 0 for 1\nweight ten for 2", "line 2: kg expected"},
      {"ramp 100", "line 1: \"over SECONDS\" expected"},
      {"silent for -1", "line 1: seconds cannot be negative"},
      {"noise for 1 2", "line 1: unexpected \"2\""},
      {"weight 5\nweight 6 for 1", "line 2: the weight before this line is held for ever"},
      {"loop", "line 1: nothing to loop over"},
      {"weight 1 for 1\nloop\nweight 2 for 1", "line 3: nothing can follow"},
  };
  // Each text must throw a ScriptError containing the expected fragment, with lines counted from
  // 1; a text that parses without throwing fails the case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parseScript(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(IndicatorScript, TimelineFollowsTheSteps) {
  Timeline t(
      parseScript("weight 100 for 1\n"
                  "ramp 1100 over 2\n"
                  "sway 50 for 1\n"
                  "garbled for 1\n"
                  "noise for 1\n"
                  "silent for 1\n"));
  // A fixed seed keeps the sway and noise repeatable.
  std::mt19937 rng(7);
  const struct {
    double at;
    Output out;
    long kg;
    bool motion, garbled;
  } cases[] = {
      {0.0, Output::Frame, 100, false, false},  {0.99, Output::Frame, 100, false, false},
      {1.0, Output::Frame, 100, true, false},   {2.0, Output::Frame, 600, true, false},
      {3.5, Output::Frame, -1, true, false},    {4.5, Output::Frame, 1100, false, true},
      {5.5, Output::Noise, 0, false, false},    {6.5, Output::Silent, 0, false, false},
      {7.0, Output::Frame, 1100, false, false}, {100, Output::Frame, 1100, false, false},
  };
  // Ramp from 1 s to 3 s: at 1.0 it still reads 100 but in motion, at 2.0 it is halfway, 100 +
  // (1100 - 100) / 2 = 600; garbled keeps 1100; after the end 1100 is held without motion.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    Moment m = t.at(c.at, rng);
    EXPECT_EQ(m.output, c.out);
    // Noise and silent moments carry no reading worth checking.
    if (c.out != Output::Frame) continue;
    if (c.kg >= 0)
      EXPECT_EQ(m.reading.kg, c.kg);
    else
      EXPECT_LE(std::labs(m.reading.kg - 1100), 50);  // within the sway
    EXPECT_EQ(m.reading.motion, c.motion);
    EXPECT_EQ(m.reading.garbled, c.garbled);
  }
  // Finished exactly at 1 + 2 + 1 + 1 + 1 + 1 = 7 seconds.
  EXPECT_TRUE(t.finished(7.0));
  EXPECT_FALSE(t.finished(6.9));
}

TEST(IndicatorScript, LoopStartsAgain) {
  Timeline t(parseScript("weight 10 for 1\nweight 20 for 1\nloop\n"));
  std::mt19937 rng(1);
  // The loop cycle is 2 s, so 2.5 s maps to 0.5 s (10 kg) and 3.5 s to 1.5 s (20 kg); a looping
  // timeline never finishes.
  EXPECT_EQ(t.at(2.5, rng).reading.kg, 10);
  EXPECT_EQ(t.at(3.5, rng).reading.kg, 20);
  EXPECT_FALSE(t.finished(1000));
}

TEST(IndicatorScript, TrucksComeSettleAndLeave) {
  std::mt19937 rng(42);
  for (int i = 0; i < 20; ++i) {
    Script s = truckCycle(rng);
    Timeline t(s);
    // Step 1 holds the truck's weight: a multiple of 10 between 8000 and 30000, read as 0 at 0.5 s
    // and settled, without motion, at 11 s.
    const double kg = s.steps[1].kg;
    EXPECT_GE(kg, 8000);
    EXPECT_LE(kg, 30000);
    EXPECT_EQ(std::fmod(kg, 10), 0);
    EXPECT_EQ(t.at(0.5, rng).reading.kg, 0);
    Moment settled = t.at(11, rng);
    EXPECT_EQ(settled.reading.kg, kg);
    EXPECT_FALSE(settled.reading.motion);
    EXPECT_TRUE(t.finished(t.duration()));
  }
}

}  // namespace
}  // namespace wbind
