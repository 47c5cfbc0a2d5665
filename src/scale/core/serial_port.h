#pragma once
// The serial port the weighing indicator talks on, behind one small seam:
// the POSIX termios port for the real line, a fake one for tests.

#include <cstddef>
#include <string>

namespace wb {

// Line settings: what a mode string such as "COM1:9600,E,7,1" carries.
struct LineMode {
  long baud = 9600;
  char parity = 'E';  // N none, E even, O odd, M mark, S space
  int dataBits = 7;   // 5 to 8
  int stopBits = 1;   // 1 or 2
};

// Line errors counted by the port since they were last taken.
struct PortErrors {
  unsigned framing = 0;
  unsigned parity = 0;
  unsigned overrun = 0;
  unsigned breaks = 0;
  bool io = false;  // a read failed: cable or device gone

  bool any() const { return framing || parity || overrun || breaks || io; }
  // "framing 2 parity 1 io", empty when none.
  std::string describe() const;
  PortErrors& operator+=(const PortErrors& o);
};

class SerialPort {
 public:
  // Input and output queues of the port, and the most one read returns.
  static constexpr std::size_t kQueueSize = 1024;

  virtual ~SerialPort() = default;

  // Opens `device` and applies `mode`. True only when both succeeded; on
  // failure the port is left closed and errorText() says why. Input that
  // was waiting before the open is discarded.
  virtual bool open(const std::string& device, const LineMode& mode) = 0;
  virtual bool isOpen() const = 0;
  // The bytes waiting, at most kQueueSize; never waits. Empty when nothing
  // is waiting or the port is closed.
  virtual std::string read() = 0;
  // Reads and clears the error state.
  virtual PortErrors takeErrors() = 0;
  virtual void close() = 0;
  // Why the last open failed (ASCII, names the device).
  virtual std::string errorText() const = 0;
};

}  // namespace wb
