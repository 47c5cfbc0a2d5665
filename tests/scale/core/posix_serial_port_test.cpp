#include "scale/core/posix_serial_port.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace wb {
namespace {

// A pseudo-terminal standing in for the line; the test writes on the master
// side what the indicator would send.
class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
      if (const char* name = ptsname(master_)) path_ = name;
      termios tio{};
      tcgetattr(master_, &tio);
      cfmakeraw(&tio);
      tcsetattr(master_, TCSANOW, &tio);
    }
  }
  ~Pty() { closeMaster(); }
  const std::string& path() const { return path_; }
  void send(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string path_;
};

// Reads until `n` bytes came or a second passed (a pseudo-terminal hands
// bytes over asynchronously).
std::string readSome(SerialPort& port, std::size_t n) {
  std::string got;
  for (int i = 0; i < 100 && got.size() < n; ++i) {
    got += port.read();
    if (got.size() < n) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return got;
}

TEST(PosixSerialPort, ReadsWhatTheLineSendsWithoutWaiting) {
  Pty pty;
  ASSERT_FALSE(pty.path().empty());
  pty.send("stale bytes from before the open");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));

  PosixSerialPort port;
  ASSERT_TRUE(port.open(pty.path(), LineMode{9600, 'E', 7, 1})) << port.errorText();
  EXPECT_TRUE(port.isOpen());
  // Nothing waiting: returns at once with nothing (what was queued before
  // the open is gone).
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(port.read(), "");
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(100));

  // Raw: CR, LF and control characters pass untouched, nothing is held for
  // a line end.
  const std::string frame = std::string("\x02+\x22  01230\r\n\x03\x7f", 14);
  pty.send(frame);
  EXPECT_EQ(readSome(port, frame.size()), frame);

  // One read returns at most the queue size.
  pty.send(std::string(3000, '7'));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string first = port.read();
  EXPECT_GT(first.size(), 0u);
  EXPECT_LE(first.size(), SerialPort::kQueueSize);
  EXPECT_FALSE(port.takeErrors().any());
  port.close();
  EXPECT_FALSE(port.isOpen());
  EXPECT_EQ(port.read(), "");
}

TEST(PosixSerialPort, EveryModeOfTheSettingIsAccepted) {
  Pty pty;
  const LineMode modes[] = {
      {9600, 'N', 8, 1}, {19200, 'O', 7, 2}, {1200, 'M', 7, 1},
      {2400, 'S', 8, 1}, {57600, 'E', 5, 1}, {4800, 'E', 6, 2},
  };
  for (const auto& m : modes) {
    PosixSerialPort port;
    EXPECT_TRUE(port.open(pty.path(), m)) << m.baud << m.parity << port.errorText();
  }
}

TEST(PosixSerialPort, RefusalsNameTheDeviceAndTheReason) {
  Pty pty;
  char file[] = "/tmp/wbsys-port-XXXXXX";
  int fd = mkstemp(file);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const struct {
    std::string device;
    LineMode mode;
    const char* reason;
  } cases[] = {
      {"/nonexistent/ttyS9", {}, "cannot open"},           {file, {}, "not a serial device"},
      {pty.path(), {12345, 'E', 7, 1}, "baud rate 12345"}, {pty.path(), {9600, 'X', 7, 1}, "parity"},
      {pty.path(), {9600, 'E', 9, 1}, "data bits"},        {pty.path(), {9600, 'E', 7, 3}, "stop bits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    PosixSerialPort port;
    EXPECT_FALSE(port.open(c.device, c.mode));
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.errorText().rfind(c.device + ": ", 0), 0u) << port.errorText();
    EXPECT_NE(port.errorText().find(c.reason), std::string::npos) << port.errorText();
  }
  ::unlink(file);
}

TEST(PosixSerialPort, OneUserAtATime) {
  Pty pty;
  PosixSerialPort a, b;
  ASSERT_TRUE(a.open(pty.path(), {}));
  EXPECT_FALSE(b.open(pty.path(), {}));
  EXPECT_NE(b.errorText().find("in use"), std::string::npos);
  a.close();
  EXPECT_TRUE(b.open(pty.path(), {})) << b.errorText();
}

TEST(PosixSerialPort, LostLineShowsInTheErrorState) {
  Pty pty;
  PosixSerialPort port;
  ASSERT_TRUE(port.open(pty.path(), {}));
  pty.closeMaster();  // the cable is pulled
  EXPECT_EQ(port.read(), "");
  PortErrors e = port.takeErrors();
  EXPECT_TRUE(e.io);
  EXPECT_FALSE(port.takeErrors().any());  // taking clears it
}

}  // namespace
}  // namespace wb
