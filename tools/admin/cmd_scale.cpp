// wbsys-admin scale: reads the weighing indicator exactly as the scale
// dialog does and prints every poll, so an installer can check a new
// indicator's cable and settings without opening a screen.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "admin_command.h"
#include "scale/core/posix_serial_port.h"
#include "scale/core/scale_session.h"
#include "shell/core/ini_file.h"
#include "shell/core/settings.h"
#include "storage/core/value.h"
#include "storage/core/var_store.h"

namespace wbadmin {
namespace {

using namespace wb;

// Bytes are written as uppercase two-digit hex separated by spaces, for example the bytes 0x02 and
// 0x41 become "02 41". The buffer holds " XX" plus the terminating NUL.
std::string hex(const std::string& bytes) {
  std::string s;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, s.empty() ? "%02X" : " %02X", c);
    s += b;
  }
  return s;
}

const char* stateName(Acceptance a) {
  switch (a) {
    case Acceptance::WaitingForZero: return "waiting for zero";
    case Acceptance::Weighing: return "weighing";
    case Acceptance::Accepted: return "accepted";
    case Acceptance::NoSignal: return "no signal";
  }
  // A value outside the four cases gets an empty name.
  return "";
}

// The [Comm] keys of the settings file, read only: checking a scale must
// not rewrite the workstation's settings.
ScaleSettings loadSettings(const std::string& typed) {
  // With no --settings, the store stays empty and fromVars gives every key its default.
  VarStore store;
  if (!typed.empty()) {
    const std::string path = resolveSettingsPath(typed);
    IniFile ini;
    if (!ini.load(path)) fail("cannot read the settings file " + path);
    // Only the keys in kScaleCommKeys are copied from the [Comm] section, each under its global
    // name. Keys absent from the file keep their defaults.
    for (const CommKey& k : kScaleCommKeys)
      if (auto v = ini.get("Comm", k.key)) store.set(k.global, *v);
  }
  return ScaleSettings::fromVars(store);
}

int run(const Args& argsIn) {
  Args args = argsIn;
  const std::string settingsPath = takeOption(args, "--settings");
  const std::string portText = takeOption(args, "--port");
  const std::string secondsText = takeOption(args, "--seconds");
  if (!args.empty()) fail("unexpected argument \"" + args.front() + "\"");

  ScaleSettings settings = loadSettings(settingsPath);
  if (!portText.empty()) {
    // --port overrides the settings' defaultPort, but only as a single digit from '1' to '4'.
    if (portText.size() != 1 || portText[0] < '1' || portText[0] > '4') fail("--port must be 1 to 4");
    settings.defaultPort = portText;
  }
  double seconds = 10;
  if (!secondsText.empty()) {
    // Fractions are accepted: "2.5" reads for 2500 ms. Zero or a negative value is refused.
    seconds = textToNumber(secondsText);
    if (seconds <= 0) fail("--seconds must be above 0");
  }

  PosixSerialPort port;
  ScaleSession session(settings, port, 1);
  // A port number of 0 means the default port named no port from 1 to 4.
  if (session.portNumber() == 0) fail("\"Default\" names no port from 1 to 4: give --port N");

  using Clock = std::chrono::steady_clock;
  const auto origin = Clock::now();
  // Every time given to the session is in milliseconds since origin.
  auto now = [&] { return std::chrono::duration_cast<Millis>(Clock::now() - origin); };
  // Reading starts only if DISPLAYW returns Reading. Otherwise the session's error text goes to
  // stderr and the exit status is 2.
  if (session.DISPLAYW(now()) != ScaleSession::Start::Reading) {
    std::fprintf(stderr, "wbsys-admin: %s\n", session.errorText().c_str());
    return 2;
  }

  const PortSetting& ps = session.portSetting();
  const int stable = session.reader().rules().stable;
  std::printf(
      "%s on %s: frame start %02Xh, header %d, weight %d; Minus %s, StatBit %s, "
      "Stable %d, Zero %s, W.Read %s, Timer %lld ms\n",
      ps.modeString(session.portNumber()).c_str(), session.device().c_str(), ps.frame.startChar, ps.frame.headerLength,
      ps.frame.weightLength, settings.minus.c_str(), settings.statBit.c_str(), stable, settings.zero.c_str(),
      settings.wRead.c_str(), static_cast<long long>(settings.pollInterval().count()));
  std::fflush(stdout);

  bool stableSeen = false;
  const auto limit = Millis(static_cast<long long>(seconds * 1000));
  while (now() < limit) {
    // The session says when it next wants to be polled.
    auto next = session.nextWake();
    // When the session has no next wake, reading stops before the time limit.
    if (!next) break;
    // Sleeping is capped at the limit, so a far-off wake does not overrun the time given by
    // --seconds.
    std::this_thread::sleep_until(origin + std::min(*next, limit));
    // The time is rechecked after the sleep, so no poll happens past the limit.
    if (now() >= limit) break;
    PollEvent ev = session.RCOMM(now());
    const double t = now().count() / 1000.0;
    if (ev.errors.any()) std::printf("%7.2f  line errors: %s\n", t, ev.errors.describe().c_str());
    const FrameReader& r = session.reader();
    switch (ev.end) {
      // A poll that is still running prints nothing, and continue also skips the flush.
      case PollEnd::Running: continue;
      case PollEnd::Frame:
        // A single stable frame anywhere in the run decides the exit status.
        if (r.isStable()) stableSeen = true;
        std::printf("%7.2f  %s  weight %s%s  sign %c  stable %d/%d  state %d %s%s\n", t, hex(ev.frame).c_str(),
                    numberToPlainText(r.weight()).c_str(), r.lastGarbled() ? " (garbled)" : "",
                    r.lastSign() < 0 ? '-' : '+', r.stableCount(), stable, static_cast<int>(r.acceptance()),
                    stateName(r.acceptance()), ev.closeDialog ? " (closes)" : "");
        break;
      case PollEnd::Incomplete: std::printf("%7.2f  incomplete frame: %s\n", t, hex(ev.frame).c_str()); break;
      case PollEnd::Silence: std::printf("%7.2f  no signal: 4 s without a byte  state 3\n", t); break;
      case PollEnd::Noise:
        std::printf("%7.2f  no signal: %zu bytes without a start character  state 3\n", t, FrameReader::kNoiseLimit);
        break;
    }
    std::fflush(stdout);
  }
  // The session is finished on every way out of the loop, including the early break.
  session.finish(true);
  std::printf("%s\n", stableSeen ? "a stable weight was seen" : "no stable weight was seen");
  // Exit status 0 means a stable weight was seen and 1 means none was.
  return stableSeen ? 0 : 1;
}

AdminCommand reg("scale", "scale [--settings FILE] [--port N] [--seconds S]",
                 "Reads the weighing indicator as the scale dialog does and prints every poll:\n"
                 "the raw frame in hex, the weight, its sign, the stable count and the\n"
                 "acceptance state (0 waiting for zero, 1 weighing, 2 accepted, 3 no signal).\n"
                 "\n"
                 "  --settings FILE  the workstation's settings file; its [Comm] keys are read,\n"
                 "                   nothing is written (default: every key at its default)\n"
                 "  --port N         the port to read, 1 to 4 (default: the \"Default\" key)\n"
                 "  --seconds S      how long to read (default 10)\n"
                 "\n"
                 "The port COMn is the device of the key \"Devicen\". Exit status: 0 when a\n"
                 "stable weight was seen, 1 when not, 2 when the arguments or the settings\n"
                 "file are wrong or the port cannot be opened.",
                 run);

}  // namespace
}  // namespace wbadmin
