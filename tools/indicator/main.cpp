// wbsys-indicator: a weighing indicator on a pseudo-terminal.
//
// Prints the path of the terminal's slave side on the first line of
// standard output, then sends frames on it until stopped. The master side
// stays open for the whole run, whether or not a reader has the slave open,
// so the path stays usable across readers.

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "indicator_frames.h"
#include "indicator_script.h"
#include "scale/core/port_setting.h"

namespace {

// Printed by --help and -h on standard output.
const char kHelp[] =
    "Usage: wbsys-indicator [OPTIONS]\n"
    "\n"
    "Simulates a weighing indicator on a pseudo-terminal. The first line of\n"
    "output is the terminal's path; point a port's \"Device\" setting at it.\n"
    "\n"
    "  --format setting|continuous  frame layout (default: setting)\n"
    "      setting:    the layout of a port setting (see --setting)\n"
    "      continuous: STX, three status bytes, six weight digits, six tare\n"
    "                  digits, CR, checksum\n"
    "  --setting TEXT   port setting whose start character, header length and\n"
    "                   weight length shape the frames\n"
    "                   (default \"09600,E,7,1,002,005,005\")\n"
    "  --statbit N      position of the status character in a setting frame\n"
    "                   (default 3)\n"
    "  --weight KG      send one steady weight\n"
    "  --script FILE    play a timed sequence (weight, ramp, sway, garbled,\n"
    "                   noise, silent, loop; see docs/formats/indicator.md)\n"
    "                   without --weight or --script, trucks come and go\n"
    "  --rate HZ        frames per second (default 10)\n"
    "  --link PATH      also make a symbolic link to the terminal at PATH\n"
    "  --seed N         seed of the random truck weights and sway\n"
    "  --help           this text\n";

// Set by the handler for SIGINT, SIGTERM and SIGHUP; the main loop tests it once per frame and
// between its short sleeps.
volatile sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }

// Every usage or setup failure exits with status 2; --help and a normal stop exit with 0.
[[noreturn]] void die(const std::string& msg) {
  std::fprintf(stderr, "wbsys-indicator: %s\n", msg.c_str());
  std::exit(2);
}

struct Options {
  bool continuous = false;
  std::string setting{wb::kDefaultPortSetting};
  int statBit = 3;
  bool haveWeight = false;
  double weight = 0;
  std::string scriptFile;
  double rate = 10;
  std::string link;
  bool haveSeed = false;
  unsigned seed = 0;
};

// Same whole-word, finite-only test as the script parser: "10hz", "", "inf" and "nan" are all
// refused.
double toNumber(const std::string& opt, const std::string& v) {
  char* end = nullptr;
  double d = std::strtod(v.c_str(), &end);
  if (v.empty() || *end || !std::isfinite(d)) die(opt + " needs a number, not \"" + v + "\"");
  return d;
}

Options parseArgs(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::string value;
    bool hasInline = false;
    // Accepts both "--rate=5" and "--rate 5"; only arguments starting with "--" are split, at
    // their first '='.
    if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = a.substr(eq + 1);
      a.erase(eq);
      hasInline = true;
    }
    // Returns the inline value, or takes the following argument and advances i so the loop does
    // not read it again as an option.
    auto next = [&]() -> std::string {
      if (hasInline) return value;
      if (i + 1 >= argc) die(a + " needs a value");
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      std::exit(0);
    } else if (a == "--format") {
      std::string f = next();
      if (f == "continuous")
        o.continuous = true;
      else if (f == "setting")
        o.continuous = false;
      else
        die("--format is \"setting\" or \"continuous\", not \"" + f + "\"");
    } else if (a == "--setting") {
      o.setting = next();
    } else if (a == "--statbit") {
      // The fraction is dropped: "3.7" becomes 3.
      o.statBit = static_cast<int>(toNumber(a, next()));
    } else if (a == "--weight") {
      o.weight = toNumber(a, next());
      o.haveWeight = true;
    } else if (a == "--script") {
      o.scriptFile = next();
    } else if (a == "--rate") {
      o.rate = toNumber(a, next());
      // These bounds keep the frame period between 1 ms and 10 s.
      if (o.rate < 0.1 || o.rate > 1000) die("--rate must be 0.1 to 1000");
    } else if (a == "--link") {
      o.link = next();
    } else if (a == "--seed") {
      o.seed = static_cast<unsigned>(toNumber(a, next()));
      o.haveSeed = true;
    } else {
      die("unknown option \"" + a + "\" (see --help)");
    }
  }
  // Both choose the script, so giving both is refused rather than letting one win.
  if (o.haveWeight && !o.scriptFile.empty()) die("--weight and --script exclude each other");
  return o;
}

// Sends everything or drops it: with nobody reading, the terminal's queue
// fills and later frames are simply lost, as on a real line.
void send(int fd, const std::string& bytes) {
  // A partial write advances off and the rest is written in the next pass.
  std::size_t off = 0;
  while (off < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (n > 0) {
      off += static_cast<std::size_t>(n);
      continue;
    }
    // A write interrupted by a signal is simply retried.
    if (n < 0 && errno == EINTR) continue;
    // Whatever part of the frame was not yet written is not sent.
    return;  // EAGAIN: queue full; EIO: no reader has the slave open
  }
}

// Whatever a reader writes to the port is read and thrown away, so its
// writes never block.
void drain(int fd) {
  char buf[256];
  // The master is non-blocking, so this stops when nothing is left (read fails with EAGAIN), on
  // end of file or on any error.
  while (::read(fd, buf, sizeof buf) > 0) {}
}

}  // namespace

int main(int argc, char** argv) {
  Options opt = parseArgs(argc, argv);

  // The setting is checked only for setting frames; the continuous layout and its noise length do
  // not use it.
  wb::PortSetting setting = wb::PortSetting::parse(opt.setting);
  if (!opt.continuous) {
    if (std::string why = setting.check(); !why.empty()) die("--setting \"" + opt.setting + "\": " + why);
  }

  // With --seed the truck weights, sway and noise repeat from run to run.
  std::mt19937 rng(opt.haveSeed ? opt.seed : std::random_device{}());
  wbind::Script script;
  // In demo mode the loop below replaces each finished truck with a new random one.
  bool demo = false;
  try {
    if (opt.haveWeight) {
      script = wbind::steadyScript(opt.weight);
    } else if (!opt.scriptFile.empty()) {
      std::ifstream in(opt.scriptFile);
      if (!in) die("cannot read " + opt.scriptFile + ": " + std::strerror(errno));
      std::stringstream ss;
      ss << in.rdbuf();
      script = wbind::parseScript(ss.str());
    } else {
      demo = true;
      script = wbind::truckCycle(rng);
    }
  } catch (const wbind::ScriptError& e) {
    // The file name is prefixed to the parser's "line N: ..." message.
    die(opt.scriptFile + ": " + e.what());
  }

  // O_NOCTTY keeps the terminal from becoming this process's controlling terminal; grantpt and
  // unlockpt must succeed before the slave side can be opened.
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
    die(std::string("cannot create a pseudo-terminal: ") + std::strerror(errno));
  // ptsname may return a shared static buffer, so the path is copied at once.
  const char* slave = ptsname(master);
  if (!slave) die(std::string("cannot name the pseudo-terminal: ") + std::strerror(errno));
  const std::string slavePath = slave;

  // Raw, so that no byte of a frame is translated or held for a line end
  // before a reader has set the line up itself.
  termios tio{};
  // If the settings cannot be read, the terminal is left as it is.
  if (tcgetattr(master, &tio) == 0) {
    cfmakeraw(&tio);
    tcsetattr(master, TCSANOW, &tio);
  }
  // Non-blocking, so neither send nor drain can stall the timing loop.
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

  if (!opt.link.empty()) {
    char target[4096];
    // readlink succeeds only on a symbolic link, which is replaced; any other existing file stops
    // the program, and a missing path is just created.
    ssize_t n = readlink(opt.link.c_str(), target, sizeof target - 1);
    if (n >= 0) {
      unlink(opt.link.c_str());  // a link left by an earlier run
    } else if (access(opt.link.c_str(), F_OK) == 0) {
      die(opt.link + " exists and is not a symbolic link");
    }
    if (symlink(slavePath.c_str(), opt.link.c_str()) != 0) die("cannot link " + opt.link + ": " + std::strerror(errno));
  }

  // The path is printed only after the link exists, so whoever reads this line can open either
  // name.
  std::printf("%s\n", slavePath.c_str());
  std::fflush(stdout);

  // No flags are set, so a signal can interrupt write and sleep; send retries on EINTR and the
  // sleep loop tests gStop.
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  // Ignored so that a failing write returns an error instead of ending the process.
  signal(SIGPIPE, SIG_IGN);

  using Clock = std::chrono::steady_clock;
  // 10 Hz gives a period of 100 ms.
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / opt.rate));
  auto start = Clock::now();
  auto next = start;
  wbind::Timeline timeline(script);
  std::uniform_int_distribution<int> noiseByte(0x20, 0x7E);
  // The continuous layout always starts with STX; the setting layout uses the port setting's start
  // character.
  const unsigned char startChar = opt.continuous ? 0x02 : static_cast<unsigned char>(setting.frame.startChar);

  while (!gStop) {
    double t = std::chrono::duration<double>(Clock::now() - start).count();
    // Each truck script does not loop; once it has run out, a new truck starts and the clock
    // restarts at zero.
    if (demo && timeline.finished(t)) {
      timeline = wbind::Timeline(wbind::truckCycle(rng));
      start = Clock::now();
      t = 0;
    }
    // The script is read by elapsed time rather than by frame count, so its timing holds even when
    // frames are late.
    wbind::Moment m = timeline.at(t, rng);
    std::string bytes;
    switch (m.output) {
      case wbind::Output::Frame:
        bytes = opt.continuous ? wbind::continuousFrame(m.reading)
                               : wbind::settingFrame(setting.frame, opt.statBit, m.reading);
        break;
      case wbind::Output::Noise: {
        // Noise is as long as a real frame; the start character is skipped so a reader never finds
        // a frame start inside it.
        std::size_t n = opt.continuous ? 18 : static_cast<std::size_t>(setting.frame.frameLength());
        for (std::size_t i = 0; i < n; ++i) {
          int c;
          do c = noiseByte(rng);
          while (c == startChar);
          bytes += static_cast<char>(c);
        }
        break;
      }
      case wbind::Output::Silent: break;
    }
    if (!bytes.empty()) send(master, bytes);
    // Done every tick, whatever was sent.
    drain(master);

    // The next deadline follows the previous one, not the current time, so the rate does not
    // drift.
    next += period;
    auto now = Clock::now();
    if (next < now) next = now;  // fell behind: do not burst to catch up
    // In short slices, so a stop signal is seen even at a slow rate.
    while (!gStop && Clock::now() < next)
      std::this_thread::sleep_until(std::min(next, Clock::now() + std::chrono::milliseconds(50)));
  }

  // The link is removed only if it still points at this run's terminal, so a link re-made by
  // another run is left alone.
  if (!opt.link.empty()) {
    char target[4096];
    ssize_t n = readlink(opt.link.c_str(), target, sizeof target - 1);
    if (n >= 0 && std::string(target, static_cast<std::size_t>(n)) == slavePath) unlink(opt.link.c_str());
  }
  close(master);
  return 0;
}
