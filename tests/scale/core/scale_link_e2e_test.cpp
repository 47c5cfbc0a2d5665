// wbsys-indicator on a pseudo-terminal, read through the termios port and
// the reading session with the real clock, as the scale dialog reads it.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "child_process.h"
#include "scale/core/posix_serial_port.h"
#include "scale/core/scale_session.h"

namespace wb {
namespace {

using Clock = std::chrono::steady_clock;
using wbtest::Indicator;
using wbtest::TempFile;

struct Outcome {
  bool closed = false;  // the dialog would have closed by itself
  PollEvent last;       // the last poll that ended
  int frames = 0;
  std::optional<double> handed;
};

// Runs the session as the dialog does: DISPLAYW, then RCOMM whenever
// nextWake() comes, until it closes or `limit` passes.
Outcome readScale(ScaleSession& session, std::chrono::milliseconds limit) {
  Outcome o;
  const auto origin = Clock::now();
  auto now = [&] { return std::chrono::duration_cast<Millis>(Clock::now() - origin); };
  EXPECT_EQ(session.DISPLAYW(now()), ScaleSession::Start::Reading) << session.errorText();
  while (now() < limit) {
    auto next = session.nextWake();
    if (!next) break;
    std::this_thread::sleep_until(origin + *next);
    PollEvent ev = session.RCOMM(now());
    if (ev.end == PollEnd::Running) continue;
    o.last = ev;
    if (ev.end == PollEnd::Frame) ++o.frames;
    if (ev.closeDialog) {
      o.closed = true;
      break;
    }
  }
  session.finish(false);
  o.handed = session.handedWeight();
  return o;
}

ScaleSettings settingsFor(const std::string& device) {
  ScaleSettings s;
  s.devices[0] = device;
  return s;
}

TEST(ScaleLinkE2E, SteadyWeightIsAcceptedAndHandedOver) {
  Indicator ind({"--weight", "1230"});
  ASSERT_FALSE(ind.path().empty());
  PosixSerialPort port;
  ScaleSession session(settingsFor(ind.path()), port, 1);
  Outcome o = readScale(session, std::chrono::seconds(10));
  EXPECT_TRUE(o.closed);
  EXPECT_EQ(o.frames, 4);  // the first frame and three repeats
  EXPECT_EQ(o.handed, 1230);
  EXPECT_FALSE(port.isOpen());
}

TEST(ScaleLinkE2E, ArrivingTruckIsTakenOnlyOnceSettled) {
  TempFile script(
      "weight 0 for 1.5\n"
      "ramp 15420 over 1.5\n"
      "sway 40 for 1\n"
      "weight 15420\n");
  Indicator ind({"--script", script.path(), "--rate", "20", "--seed", "3"});
  ASSERT_FALSE(ind.path().empty());
  PosixSerialPort port;
  ScaleSession session(settingsFor(ind.path()), port, 2);
  Outcome o = readScale(session, std::chrono::seconds(15));
  EXPECT_TRUE(o.closed);
  EXPECT_EQ(o.handed, 15420);  // never a climbing or swaying reading
  EXPECT_GT(o.frames, 8);
}

TEST(ScaleLinkE2E, ContinuousFormatWithSignFromStatus) {
  Indicator ind({"--format", "continuous", "--weight", "-1230", "--link",
                 "/tmp/wbsys-e2e-indicator-" + std::to_string(getpid())});
  ASSERT_FALSE(ind.path().empty());
  const std::string link = "/tmp/wbsys-e2e-indicator-" + std::to_string(getpid());
  ScaleSettings s = settingsFor(link);  // through the symbolic link
  s.ports[0] = "09600,E,7,1,002,004,006";
  s.minus = "1";
  PosixSerialPort port;
  ScaleSession session(s, port, 1);
  Outcome o = readScale(session, std::chrono::milliseconds(2500));
  EXPECT_FALSE(o.closed);  // a negative weight is never accepted
  EXPECT_GE(o.frames, 5);
  EXPECT_EQ(session.reader().weight(), -1230);
  EXPECT_TRUE(session.reader().isStable());
  EXPECT_EQ(session.reader().acceptance(), Acceptance::Weighing);
  EXPECT_FALSE(o.handed);

  EXPECT_EQ(ind.stop(), 0);
  struct stat st;
  EXPECT_NE(lstat(link.c_str(), &st), 0);  // the link goes with the simulator
}

TEST(ScaleLinkE2E, SilentIndicatorEndsWithNoSignal) {
  TempFile script("weight 700 for 0.5\nsilent for 60\n");
  Indicator ind({"--script", script.path()});
  ASSERT_FALSE(ind.path().empty());
  PosixSerialPort port;
  ScaleSession session(settingsFor(ind.path()), port, 1);
  const auto t0 = Clock::now();
  Outcome o = readScale(session, std::chrono::seconds(15));
  EXPECT_TRUE(o.closed);
  EXPECT_TRUE(o.last.noSignal);
  EXPECT_EQ(o.last.end, PollEnd::Silence);
  EXPECT_GE(Clock::now() - t0, std::chrono::seconds(4));
  EXPECT_EQ(session.reader().acceptance(), Acceptance::NoSignal);
  EXPECT_FALSE(o.handed);
}

TEST(ScaleLinkE2E, SlaveStaysUsableAcrossReaders) {
  Indicator ind({"--weight", "880", "--rate", "20"});
  ASSERT_FALSE(ind.path().empty());
  for (int reader = 0; reader < 2; ++reader) {
    SCOPED_TRACE(reader);
    PosixSerialPort port;
    ScaleSession session(settingsFor(ind.path()), port, 1);
    Outcome o = readScale(session, std::chrono::seconds(10));
    EXPECT_EQ(o.handed, 880);
    // Nobody reads for a while: the simulator keeps going.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
}

}  // namespace
}  // namespace wb
