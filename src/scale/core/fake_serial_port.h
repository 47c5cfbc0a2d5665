#pragma once
// A serial port for tests: what it "receives" is pushed by the test, opens
// can be made to fail, and every call is recorded.

#include <string>
#include <vector>

#include "scale/core/serial_port.h"

namespace wb {

class FakeSerialPort : public SerialPort {
 public:
  // Makes the next opens fail with this text; empty lets them succeed.
  std::string failOpenWith;

  // Bytes that arrive on the line, read back in kQueueSize pieces.
  void receive(const std::string& bytes) { input_ += bytes; }
  // Errors the next takeErrors() reports.
  void raiseErrors(const PortErrors& e) { errors_ += e; }
  std::size_t waiting() const { return input_.size(); }

  // What happened.
  struct Opened {
    std::string device;
    LineMode mode;
  };
  std::vector<Opened> opens;
  int closes = 0;
  int reads = 0;

  bool open(const std::string& device, const LineMode& mode) override;
  bool isOpen() const override { return open_; }
  std::string read() override;
  PortErrors takeErrors() override;
  void close() override;
  std::string errorText() const override { return error_; }

 private:
  bool open_ = false;
  std::string input_;
  PortErrors errors_;
  std::string error_;
};

}  // namespace wb
