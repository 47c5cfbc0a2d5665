/*
 * Drives ScaleSession through a FakeSerialPort and a hand-advanced clock in place of the dialog's
 * timer. DISPLAYW opens the chosen port and arms the poll timer; each RCOMM does nothing before
 * nextWake, starts a poll, or reads queued bytes until the poll ends with a frame, an incomplete
 * frame or silence. finish then closes the port and handOver writes an accepted weight to CWIN or
 * CWOUT. The tests cover port choice, the timer's restart after each poll, automatic and manual
 * acceptance, refusal of zero and bad frames, colours and the weight mask.
 */
#include "scale/core/scale_session.h"

#include <gtest/gtest.h>

#include "scale/core/fake_serial_port.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"

namespace wb {
namespace {

using namespace std::chrono_literals;

// Twelve bytes; the session reports only the first ten, the default frame length, as the frame.
const std::string kFrame1230 = std::string("\x02+   01230\r\n");

// Ports keep the default setting; the device names only need to be told apart.
ScaleSettings defaults() {
  ScaleSettings s;
  s.devices = {"/dev/com1", "/dev/com2", "/dev/com3", "/dev/com4"};
  return s;
}

// Runs the poll cycle as the dialog's timer would, pushing `bytes` into the
// port before each poll starts, until the session asks the dialog to close
// or `polls` polls have ended. Returns the last event with an end.
struct Driver {
  ScaleSession& session;
  FakeSerialPort& port;
  // Simulated time in milliseconds; it only moves forward, to each nextWake.
  Millis now{0};
  int pollsEnded = 0;

  PollEvent until(int polls, const std::string& bytes) {
    PollEvent last;
    while (pollsEnded < polls) {
      auto next = session.nextWake();
      if (!next) break;
      now = std::max(now, *next);
      // Bytes are queued only between polls, so each poll sees exactly one batch.
      if (!session.polling()) port.receive(bytes);
      PollEvent ev = session.RCOMM(now);
      if (ev.end == PollEnd::Running) continue;
      ++pollsEnded;
      last = ev;
      if (ev.closeDialog) break;
    }
    return last;
  }
};

TEST(ScaleSession, OpensTheDefaultPortWithItsSetting) {
  ScaleSettings s = defaults();
  // Default port 2 picks ports[1] and devices[1], and a valid default hides the port field.
  s.defaultPort = "2";
  s.ports[1] = "19200,O,8,2,002,004,006";
  FakeSerialPort port;
  ScaleSession session(s, port, 1);
  EXPECT_EQ(session.NCPORT(), "2");
  EXPECT_FALSE(session.showsPortField());
  EXPECT_EQ(session.DISPLAYW(0ms), ScaleSession::Start::Reading);
  ASSERT_EQ(port.opens.size(), 1u);
  EXPECT_EQ(port.opens[0].device, "/dev/com2");
  EXPECT_EQ(port.opens[0].mode.baud, 19200);
  EXPECT_EQ(port.opens[0].mode.parity, 'O');
  EXPECT_EQ(port.opens[0].mode.dataBits, 8);
  EXPECT_EQ(port.opens[0].mode.stopBits, 2);
  EXPECT_EQ(session.reader().rules().layout.frameLength(), 10);
  EXPECT_EQ(session.portSetting().modeString(2), "COM2:19200,O,8,2");
}

TEST(ScaleSession, PollTimerStopsDuringAPollAndRestartsAfterIt) {
  FakeSerialPort port;
  ScaleSession session(defaults(), port, 1);
  ASSERT_EQ(session.DISPLAYW(1000ms), ScaleSession::Start::Reading);
  // First wake is the start time plus the default 300 ms interval: 1000 + 300.
  EXPECT_EQ(session.nextWake(), 1300ms);

  // Before the wake RCOMM does not touch the port.
  EXPECT_EQ(session.RCOMM(1299ms).end, PollEnd::Running);  // early: nothing
  EXPECT_EQ(port.reads, 0);

  EXPECT_EQ(session.RCOMM(1300ms).end, PollEnd::Running);  // poll starts, nothing yet
  EXPECT_TRUE(session.polling());
  // While a poll runs the session wakes every kReadInterval instead.
  EXPECT_EQ(session.nextWake(), 1300ms + ScaleSession::kReadInterval);

  // The frame arrives in two reads, four bytes and then the rest; the poll ends only once it is
  // complete.
  port.receive(kFrame1230.substr(0, 4));
  EXPECT_EQ(session.RCOMM(1310ms).end, PollEnd::Running);
  port.receive(kFrame1230.substr(4));
  PollEvent ev = session.RCOMM(1320ms);
  EXPECT_EQ(ev.end, PollEnd::Frame);
  EXPECT_EQ(ev.frame, kFrame1230.substr(0, 10));
  EXPECT_TRUE(ev.recolour);  // the first frame sets the state's colours
  EXPECT_FALSE(session.polling());
  // The timer restarts from the frame's end: 1320 + 300 = 1620.
  EXPECT_EQ(session.nextWake(), 1620ms);
}

TEST(ScaleSession, SteadyWeightClosesTheDialogAndIsHandedOver) {
  for (int which : {1, 2}) {
    SCOPED_TRACE(which);
    FakeSerialPort port;
    ScaleSession session(defaults(), port, which);
    ASSERT_EQ(session.DISPLAYW(0ms), ScaleSession::Start::Reading);
    Driver d{session, port};
    // Several frames per poll, as a real line queues them between polls.
    PollEvent ev = d.until(20, kFrame1230 + kFrame1230 + kFrame1230);
    EXPECT_TRUE(ev.closeDialog);
    EXPECT_FALSE(ev.noSignal);
    // Four polls even though each batch holds three frames, so each poll yields one reading; the
    // default stable count 3 needs the first frame and three repeats.
    EXPECT_EQ(d.pollsEnded, 4);
    EXPECT_TRUE(session.canClose());
    EXPECT_EQ(session.displayText(), "1,230 Kg.");

    session.finish(false);
    // finish closes the port once and stops the timer.
    EXPECT_EQ(port.closes, 1);
    EXPECT_FALSE(session.nextWake());
    VarStore store;
    EXPECT_TRUE(session.handOver(store));
    // Reading 1 writes CWIN and reading 2 CWOUT, never both.
    EXPECT_EQ(store.get(which == 1 ? "CWIN" : "CWOUT").number(), 1230);
    EXPECT_FALSE(store.has(which == 1 ? "CWOUT" : "CWIN"));
  }
}

TEST(ScaleSession, SilenceClosesWithNoSignalAndNoWeight) {
  FakeSerialPort port;
  ScaleSession session(defaults(), port, 1);
  ASSERT_EQ(session.DISPLAYW(0ms), ScaleSession::Start::Reading);
  Driver d{session, port};
  // No bytes ever arrive: the first poll starts at 300 ms and ends in silence after kSilence,
  // closing with no signal.
  PollEvent ev = d.until(5, "");
  EXPECT_EQ(ev.end, PollEnd::Silence);
  EXPECT_TRUE(ev.noSignal);
  EXPECT_TRUE(ev.closeDialog);
  EXPECT_EQ(d.now, 300ms + FrameReader::kSilence);
  EXPECT_EQ(session.reader().acceptance(), Acceptance::NoSignal);
  EXPECT_TRUE(session.canClose());
  EXPECT_EQ(session.colours(), (ScaleColours{ScaleColour::White, ScaleColour::Black}));
  session.finish(false);
  EXPECT_FALSE(session.handedWeight());
  EXPECT_EQ(noSignalMessage(), th("ไม่สามารถรับสัญญาณน้ำหนักได้ !"));
  EXPECT_EQ(noSignalTitle(), th("  ส่วนการรับสัญญาณน้ำหนัก"));
}

TEST(ScaleSession, IncompleteFrameRestartsTheTimerWithoutAMessage) {
  FakeSerialPort port;
  ScaleSession session(defaults(), port, 1);
  ASSERT_EQ(session.DISPLAYW(0ms), ScaleSession::Start::Reading);
  Driver d{session, port};
  // The partial frame ends the poll as incomplete, its bytes are still reported and the timer
  // rearms 300 ms later.
  PollEvent ev = d.until(1, "\x02+ ");
  EXPECT_EQ(ev.end, PollEnd::Incomplete);
  EXPECT_FALSE(ev.closeDialog);
  EXPECT_EQ(ev.frame, "\x02+ ");
  EXPECT_EQ(session.nextWake(), d.now + 300ms);
  EXPECT_FALSE(session.canClose());
}

TEST(ScaleSession, ManualAcceptanceByTheButton) {
  ScaleSettings s = defaults();
  // wRead "2" selects manual acceptance.
  s.wRead = "2";
  FakeSerialPort port;
  ScaleSession session(s, port, 2);
  ASSERT_EQ(session.DISPLAYW(0ms), ScaleSession::Start::Reading);
  Driver d{session, port};
  d.until(2, kFrame1230);
  // Two polls of 1230 are one short of stable, so the button is refused.
  EXPECT_FALSE(session.acceptPressed());  // not stable yet: beep
  EXPECT_FALSE(session.canClose());
  // Ten bytes are a full frame of this layout even without a line end.
  PollEvent ev = d.until(10, std::string("\x02+   00000"));
  EXPECT_FALSE(ev.closeDialog);  // manual mode never closes by itself
  EXPECT_EQ(d.pollsEnded, 10);
  EXPECT_FALSE(session.acceptPressed());  // a stable 0 is no weight: beep
  d.until(20, kFrame1230);
  EXPECT_TRUE(session.acceptPressed());
  session.finish(false);
  VarStore store;
  EXPECT_TRUE(session.handOver(store));
  EXPECT_EQ(store.get("CWOUT").number(), 1230);
}

// What the indicator sends last decides whether the dialog can hand a
// weight over: a stable 0, a garbled frame and a frame cut short cannot,
// and the last two show the frame error instead of a weight.
TEST(ScaleSession, ZeroAndFrameErrorsAreNeverHandedOver) {
  using C = ScaleColour;
  const struct {
    const char* name;
    std::string last;
    bool frameError;
  } cases[] = {
      {"stable zero", "\x02+   00000", false},
      {"garbled", std::string("\x02+   01\x13") + "30", true},
      {"cut short", "\x02+ ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScaleSettings s = defaults();
    s.wRead = "2";  // manual: the operator presses accept
    FakeSerialPort port;
    ScaleSession session(s, port, 1);
    ASSERT_EQ(session.DISPLAYW(0ms), ScaleSession::Start::Reading);
    Driver d{session, port};
    // Acceptance is reached first so the later check shows the last frame withdraws it.
    d.until(5, kFrame1230);
    ASSERT_TRUE(session.acceptPressed());
    d.until(10, c.last);
    EXPECT_FALSE(session.acceptPressed());
    if (c.frameError) {
      // A frame error shows frameErrorText in place of a weight, coloured White and Red.
      EXPECT_EQ(session.displayText(), frameErrorText());
      EXPECT_EQ(session.colours(), (ScaleColours{C::White, C::Red}));
    } else {
      EXPECT_EQ(session.displayText(), "0 Kg.");
    }
    session.finish(false);
    EXPECT_FALSE(session.handedWeight());
  }
}

TEST(ScaleSession, CancelHandsOverNothing) {
  FakeSerialPort port;
  ScaleSettings s = defaults();
  s.wRead = "2";
  ScaleSession session(s, port, 1);
  ASSERT_EQ(session.DISPLAYW(0ms), ScaleSession::Start::Reading);
  Driver d{session, port};
  d.until(4, kFrame1230);
  // In manual mode the reader reaches Accepted without closing; finish(true) then cancels, and
  // handOver writes nothing.
  ASSERT_EQ(session.reader().acceptance(), Acceptance::Accepted);
  session.finish(true);
  VarStore store;
  EXPECT_FALSE(session.handOver(store));
  EXPECT_FALSE(store.has("CWIN"));
}

TEST(ScaleSession, DefaultNamingNoPortAsksForOne) {
  ScaleSettings s = defaults();
  s.defaultPort = "5";
  FakeSerialPort port;
  ScaleSession session(s, port, 1);
  // Default 5 is no port: NCPORT is a single space, the port field is editable, and DISPLAYW waits
  // for a port with no timer.
  EXPECT_EQ(session.NCPORT(), " ");
  EXPECT_TRUE(session.showsPortField());
  EXPECT_TRUE(session.portFieldEditable());
  EXPECT_EQ(session.DISPLAYW(0ms), ScaleSession::Start::NeedPort);
  EXPECT_FALSE(session.nextWake());

  // Only a single digit from 1 to 4 is taken; refusals open nothing.
  for (const char* refused : {"", " ", "0", "5", "A", "12"}) EXPECT_FALSE(session.MULTISCL(refused, 0ms)) << refused;
  EXPECT_TRUE(port.opens.empty());

  ScaleSession::Start start{};
  EXPECT_TRUE(session.MULTISCL("2", 50ms, &start));
  EXPECT_EQ(start, ScaleSession::Start::Reading);
  EXPECT_EQ(session.NCPORT(), "2");
  EXPECT_FALSE(session.portFieldEditable());
  ASSERT_EQ(port.opens.size(), 1u);
  EXPECT_EQ(port.opens[0].device, "/dev/com2");
  // The timer is armed from the time MULTISCL was called: 50 + 300 = 350.
  EXPECT_EQ(session.nextWake(), 350ms);
}

TEST(ScaleSession, PortThatCannotBeOpenedLeavesTheDialogAtZero) {
  FakeSerialPort port;
  port.failOpenWith = "No such file or directory";
  ScaleSession session(defaults(), port, 1);
  EXPECT_EQ(session.DISPLAYW(0ms), ScaleSession::Start::OpenFailed);
  // The error text joins the COM name, the device and the port's reason.
  EXPECT_EQ(session.errorText(), "COM1: /dev/com1: No such file or directory");
  EXPECT_FALSE(session.isOpen());
  EXPECT_FALSE(session.nextWake());
  // With no port the display shows 0 Kg.
  EXPECT_EQ(session.displayText(), "0 Kg.");
  EXPECT_NE(openFailedMessage(1, session.errorText()).find("COM1"), std::string::npos);
  session.finish(true);
  // finish does not close a port that never opened.
  EXPECT_EQ(port.closes, 0);
  EXPECT_FALSE(session.handedWeight());
}

TEST(ScaleSession, UnusableSettingNeverReachesThePort) {
  ScaleSettings s = defaults();
  s.ports[0] = "09600,E,7,1,002,000,005";
  FakeSerialPort port;
  ScaleSession session(s, port, 1);
  EXPECT_EQ(session.DISPLAYW(0ms), ScaleSession::Start::OpenFailed);
  // A setting refused by check() stops before any open, and an empty device name is refused the
  // same way.
  EXPECT_NE(session.errorText().find("header length"), std::string::npos);
  EXPECT_TRUE(port.opens.empty());

  s.ports[0] = std::string(kDefaultPortSetting);
  s.devices[0] = "";
  ScaleSession noDevice(s, port, 1);
  EXPECT_EQ(noDevice.DISPLAYW(0ms), ScaleSession::Start::OpenFailed);
  EXPECT_TRUE(port.opens.empty());
}

TEST(ScaleSession, PortErrorsAreReported) {
  FakeSerialPort port;
  ScaleSession session(defaults(), port, 1);
  ASSERT_EQ(session.DISPLAYW(0ms), ScaleSession::Start::Reading);
  // Errors raised on the port come back in the event of the first poll.
  port.raiseErrors({.framing = 2, .parity = 1});
  PollEvent ev = session.RCOMM(300ms);
  EXPECT_EQ(ev.errors.framing, 2u);
  EXPECT_EQ(ev.errors.describe(), "framing 2 parity 1");
}

TEST(ScaleSession, DestructorClosesThePort) {
  FakeSerialPort port;
  {
    ScaleSession session(defaults(), port, 1);
    ASSERT_EQ(session.DISPLAYW(0ms), ScaleSession::Start::Reading);
  }
  // Leaving scope without finish still closes the port.
  EXPECT_EQ(port.closes, 1);
  EXPECT_FALSE(port.isOpen());
}

TEST(ScaleSession, ScaleColoursFollowTheAcceptanceState) {
  using C = ScaleColour;
  ScaleSettings s = defaults();
  // zero "1" makes the session wait for a zero reading.
  s.zero = "1";
  FakeSerialPort port;
  ScaleSession session(s, port, 1);
  ASSERT_EQ(session.DISPLAYW(0ms), ScaleSession::Start::Reading);
  EXPECT_EQ(session.colours(), (ScaleColours{C::Green, C::Black}));
  Driver d{session, port};
  PollEvent ev = d.until(1, kFrame1230);
  EXPECT_TRUE(ev.recolour);
  // A nonzero weight before any zero turns the pair to White and Black; a repeated reading does
  // not recolour.
  EXPECT_EQ(session.colours(), (ScaleColours{C::White, C::Black}));  // waiting for zero
  ev = d.until(2, kFrame1230);
  EXPECT_FALSE(ev.recolour);
  ev = d.until(6, std::string("\x02+   00000"));
  // After the zero readings the pair is Red and Green; the next 1230 recolours it to Black and
  // Green.
  EXPECT_EQ(session.colours(), (ScaleColours{C::Red, C::Green}));
  ev = d.until(7, kFrame1230);
  EXPECT_TRUE(ev.recolour);
  EXPECT_EQ(session.colours(), (ScaleColours{C::Black, C::Green}));
}

TEST(ScaleWeightText, MaskOfSixDigits) {
  const struct {
    double kg;
    const char* text;
  } cases[] = {
      {0, "0"},
      {5, "5"},
      {230, "230"},
      {1230, "1,230"},
      {-1230, "-1,230"},
      {999999, "999,999"},
      {1000000, "*******"},
      {-99999, "-99,999"},
      {-100000, "*******"},
      {12.5, "13"},
      {1e300, "*******"},
  };
  // Whole kilograms, rounded (12.5 gives 13), in thousands groups; more than six digits, or below
  // -99,999, gives seven asterisks.
  for (const auto& c : cases) EXPECT_EQ(scaleWeightText(c.kg), c.text) << c.kg;
}

}  // namespace
}  // namespace wb
