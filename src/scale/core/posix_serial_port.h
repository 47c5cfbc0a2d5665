#pragma once
// The serial port over POSIX termios.
//
// Raw input, no flow control, reads that never wait. With parity on, input
// parity checking is enabled and a byte that fails it (or a framing error)
// is read as NUL, so it garbles its frame rather than passing as a digit.
// The open takes an advisory lock on the device, as a COM port admits one
// user, and discards input that was waiting before it.
//
// Speeds are the termios ones (50 ... 57600 fit the five baud columns);
// another rate fails the open. Mark and space parity need CMSPAR.

#include <string>

#include "scale/core/serial_port.h"

namespace wb {

class PosixSerialPort : public SerialPort {
 public:
  PosixSerialPort() = default;
  ~PosixSerialPort() override;
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  bool open(const std::string& device, const LineMode& mode) override;
  bool isOpen() const override { return fd_ >= 0; }
  std::string read() override;
  PortErrors takeErrors() override;
  void close() override;
  std::string errorText() const override { return error_; }

 private:
  bool fail(const std::string& device, const std::string& what, int err);
  void snapshotCounters(PortErrors* delta);

  int fd_ = -1;
  std::string error_;
  PortErrors pending_;
  // Line error counters of the driver when last taken (serial devices only).
  bool haveCounters_ = false;
  unsigned frame0_ = 0, parity0_ = 0, overrun0_ = 0, brk0_ = 0;
};

}  // namespace wb
