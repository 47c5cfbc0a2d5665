/*
 * Runs one scale dialog without widgets. The constructor takes the default port; DISPLAYW() or
 * MULTISCL() choose the port and open it through COPEN(); RCOMM() advances the FrameReader on each
 * timer tick; nextWake() says when the next tick is due; finish() closes everything. open_,
 * timerRunning_, nextPoll_ and lastWake_ decide when a poll begins and how often it reads. reader_
 * holds the frame and acceptance state that displayText(), colours() and handedWeight() report.
 */
#include "scale/core/scale_session.h"

#include <cmath>

#include "storage/core/text.h"
#include "storage/core/var_store.h"

namespace wb {

namespace {

// The rules are fixed when the reader is built; only the frame layout changes later, in COPEN().
FrameRules rulesFrom(const ScaleSettings& s) {
  FrameRules r;
  r.signFromStatus = s.signFromStatus();
  r.statBit = s.statBitPosition();
  r.stable = s.stableCount();
  r.zeroFirst = s.zeroFirst();
  r.manual = s.manualAcceptance();
  return r;
}

}  // namespace

ScaleSession::ScaleSession(const ScaleSettings& settings, SerialPort& port, int which)
    : settings_(settings), port_(port), which_(which), reader_(rulesFrom(settings)) {
  portNumber_ = settings_.defaultPortNumber();
  // Fixed at construction, so the field stays shown after a port is typed into it.
  showsPortField_ = portNumber_ == 0;
}

ScaleSession::~ScaleSession() {
  if (open_) port_.close();
}

std::string ScaleSession::NCPORT() const {
  // '0' + portNumber_ gives "1" to "4"; a port of 0 gives a space.
  return portNumber_ ? std::string(1, static_cast<char>('0' + portNumber_)) : std::string(" ");
}

ScaleSession::Start ScaleSession::DISPLAYW(Millis now) {
  // Calling again while open neither reopens nor restarts the timer.
  if (open_) return Start::Reading;
  if (portNumber_ == 0) return Start::NeedPort;
  if (!COPEN()) return Start::OpenFailed;
  open_ = true;
  timerRunning_ = true;
  // The first poll is due one interval after opening: at 1000 ms with "Timer" 300 it falls due at
  // 1300.
  nextPoll_ = now + settings_.pollInterval();
  lastWake_ = now;
  return Start::Reading;
}

bool ScaleSession::MULTISCL(std::string_view field, Millis now, Start* start) {
  std::string f = trim(field);
  if (portNumber_ == 0) {
    // After trimming, only a single digit 1 to 4 passes: " 3 " is taken, "5" and "12" are refused.
    // Once a port is chosen, the field is ignored.
    if (f.size() != 1 || f[0] < '1' || f[0] > '4') return false;
    portNumber_ = f[0] - '0';
  }
  Start s = DISPLAYW(now);
  if (start) *start = s;
  return true;
}

bool ScaleSession::COPEN() {
  error_.clear();
  // portNumber_ is 1 to 4 here, as DISPLAYW() refuses 0. The reader takes this port's layout
  // before the check, even when the open then fails.
  setting_ = PortSetting::parse(settings_.ports[portNumber_ - 1]);
  reader_.setLayout(setting_.frame);
  device_ = settings_.devices[portNumber_ - 1];
  const std::string com = "COM" + NCPORT();
  if (std::string why = setting_.check(); !why.empty()) {
    error_ = com + ": setting \"" + settings_.ports[portNumber_ - 1] + "\": " + why;
    return false;
  }
  if (device_.empty()) {
    error_ = com + ": no device is set for the port";
    return false;
  }
  if (!port_.open(device_, setting_.line)) {
    error_ = com + ": " + port_.errorText();
    return false;
  }
  return true;
}

PollEvent ScaleSession::RCOMM(Millis now) {
  PollEvent ev;
  if (!open_) return ev;
  lastWake_ = now;
  // Outside a poll, a tick before nextPoll_ returns an event with end Running and changes nothing.
  if (!reader_.polling()) {
    if (!timerRunning_ || now < nextPoll_) return ev;
    timerRunning_ = false;  // no tick while the poll runs
    reader_.beginPoll(now);
  }

  // Checked before reading, so a silent line ends the poll even when nothing arrives.
  PollEnd end = reader_.checkSilence(now);
  while (end == PollEnd::Running) {
    std::string bytes = port_.read();
    // Errors are collected after every read, including an empty one.
    ev.errors += port_.takeErrors();
    if (bytes.empty()) break;
    end = reader_.feed(bytes, now);
    if (bytes.size() < SerialPort::kQueueSize) break;  // nothing more waiting
  }

  ev.end = end;
  switch (end) {
    case PollEnd::Running: return ev;
    case PollEnd::Frame:
      ev.frame = reader_.lastFrame();
      ev.recolour = reader_.acceptanceChanged();
      ev.closeDialog = reader_.closesDialog();
      break;
    // Silence and noise both close the dialog and ask for the no-signal message.
    case PollEnd::Silence:
    case PollEnd::Noise:
      ev.recolour = true;
      ev.closeDialog = true;
      ev.noSignal = true;
      break;
    case PollEnd::Incomplete:
      ev.frame = reader_.collected();
      ev.recolour = true;
      break;
  }
  // Every ended poll restarts the poll timer one interval later; a running poll returned above
  // without touching it.
  timerRunning_ = true;
  nextPoll_ = now + settings_.pollInterval();
  return ev;
}

std::optional<Millis> ScaleSession::nextWake() const {
  if (!open_) return std::nullopt;
  // During a poll the next tick is kReadInterval after the last one: 1300 gives 1310.
  if (reader_.polling()) return lastWake_ + kReadInterval;
  if (timerRunning_) return nextPoll_;
  return std::nullopt;
}

void ScaleSession::finish(bool cancelled) {
  // Recorded so that handedWeight() refuses any weight after a cancel.
  cancelled_ = cancelled;
  timerRunning_ = false;
  if (open_) {
    port_.close();
    open_ = false;
  }
}

std::optional<double> ScaleSession::handedWeight() const {
  if (cancelled_ || !reader_.takeable()) return std::nullopt;
  return reader_.weight();
}

bool ScaleSession::handOver(VarStore& store) const {
  auto w = handedWeight();
  if (!w) return false;
  store.set(weightVariable(), Value(*w));
  return true;
}

std::string ScaleSession::displayText() const {
  if (reader_.frameError()) return frameErrorText();
  return scaleWeightText(reader_.weight()) + " Kg.";
}

ScaleColours ScaleSession::colours() const {
  using C = ScaleColour;
  if (reader_.frameError()) return {C::White, C::Red};
  switch (reader_.acceptance()) {
    case Acceptance::NoSignal: return {C::White, C::Black};
    case Acceptance::WaitingForZero:
      return reader_.hasFrame() ? ScaleColours{C::White, C::Black} : ScaleColours{C::Green, C::Black};
    case Acceptance::Weighing:
      return reader_.hasFrame() ? ScaleColours{C::Black, C::Green} : ScaleColours{C::Green, C::Black};
    case Acceptance::Accepted: return {C::Red, C::Green};
  }
  return {C::Green, C::Black};
}

std::string scaleWeightText(double kg) {
  // The mask has six digit places; a minus sign takes one of them.
  const double r = std::round(kg);
  const bool negative = r < 0;
  // 1000000 and -100000 are the first values too wide for the mask.
  if (std::fabs(r) >= (negative ? 1e5 : 1e6)) return "*******";
  std::string digits = std::to_string(static_cast<long long>(std::fabs(r)));
  // One comma is enough, since at most six digits get here.
  if (digits.size() > 3) digits.insert(digits.size() - 3, ",");
  return negative ? "-" + digits : digits;
}

std::string scaleDialogTitle() { return th("  ค่าน้ำหนักจากเครื่องชั่ง"); }
std::string noSignalMessage() { return th("ไม่สามารถรับสัญญาณน้ำหนักได้ !"); }
std::string noSignalTitle() { return th("  ส่วนการรับสัญญาณน้ำหนัก"); }
std::string frameErrorText() { return th("สัญญาณผิดพลาด"); }

std::string openFailedMessage(int port, const std::string& detail) {
  return th("ไม่สามารถเปิดพอร์ตเครื่องชั่ง") + " COM" + std::to_string(port) + " " + th("ได้ !") + "\n" + detail;
}

}  // namespace wb
