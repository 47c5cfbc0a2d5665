/*
 * Reports and merges the line error counts a port collects.
 */
#include "scale/core/serial_port.h"

namespace wb {

// Zero counts are left out: 2 framing errors plus an I/O failure give "framing 2 io".
std::string PortErrors::describe() const {
  std::string s;
  auto add = [&](const char* name, unsigned n) {
    if (!n) return;
    if (!s.empty()) s += ' ';
    s += name;
    s += ' ';
    s += std::to_string(n);
  };
  add("framing", framing);
  add("parity", parity);
  add("overrun", overrun);
  add("break", breaks);
  if (io) s += s.empty() ? "io" : " io";
  return s;
}

PortErrors& PortErrors::operator+=(const PortErrors& o) {
  framing += o.framing;
  parity += o.parity;
  overrun += o.overrun;
  breaks += o.breaks;
  // The I/O flag is merged with OR, as it records only that a failure happened.
  io = io || o.io;
  return *this;
}

}  // namespace wb
