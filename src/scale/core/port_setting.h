#pragma once
// The port setting text of one indicator ("Port#1" ... "Port#4"), fixed
// columns counted from 1 (layout in docs/formats/indicator.md):
//
//   09600,E,7,1,002,005,005
//   1-5 baud  7 parity  9 data bits  11 stop bits
//   13-15 start character code  17-19 header length  21-23 weight length
//
// Numbers are read the way the settings are everywhere (leading blanks,
// digits; no digits is 0), so a short or damaged text yields zeros, which
// check() then refuses.

#include <string>
#include <string_view>

#include "scale/core/serial_port.h"

namespace wb {

// The frame layout of an indicator: `NCHR_C`, `NCHR_S`, `NCHR_W`.
struct FrameLayout {
  int startChar = 2;     // code of the character that opens a frame
  int headerLength = 5;  // start character up to the weight field, inclusive
  int weightLength = 5;  // characters of the weight field

  int frameLength() const { return headerLength + weightLength; }
};

struct PortSetting {
  LineMode line;
  FrameLayout frame;

  static PortSetting parse(std::string_view text);

  // Empty when the setting can drive a port and cut frames, otherwise why
  // not (ASCII): an unknown parity letter, data bits outside 5-8, stop bits
  // other than 1 or 2, a baud rate of 0, a start code above 255, a header or
  // weight length of 0.
  std::string check() const;

  // The mode string handed to the port: "COM2:9600,E,7,1". All five baud
  // digits count, so 19200 stays 19200.
  std::string modeString(int port) const;
};

// The default of every "Port#n" key.
inline constexpr std::string_view kDefaultPortSetting = "09600,E,7,1,002,005,005";

}  // namespace wb
