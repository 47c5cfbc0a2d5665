/*
 * Records each open, read and close. An open fails with failOpenWith when that is set, and read
 * hands out queued input at most kQueueSize bytes at a time, nothing while closed.
 */
#include "scale/core/fake_serial_port.h"

namespace wb {

bool FakeSerialPort::open(const std::string& device, const LineMode& mode) {
  opens.push_back({device, mode});
  if (!failOpenWith.empty()) {
    error_ = device + ": " + failOpenWith;
    open_ = false;
    return false;
  }
  error_.clear();
  open_ = true;
  input_.clear();  // a fresh open starts with empty queues
  return true;
}

std::string FakeSerialPort::read() {
  ++reads;
  if (!open_) return {};
  std::string out = input_.substr(0, kQueueSize);
  input_.erase(0, out.size());
  return out;
}

PortErrors FakeSerialPort::takeErrors() {
  PortErrors e = errors_;
  errors_ = {};
  return e;
}

void FakeSerialPort::close() {
  // Only closing an open port counts.
  if (open_) ++closes;
  open_ = false;
}

}  // namespace wb
