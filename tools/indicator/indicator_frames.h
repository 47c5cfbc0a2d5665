#pragma once
// The frames the simulated indicator sends. Both layouts are written up
// byte by byte in docs/formats/indicator.md.

#include <string>

#include "scale/core/port_setting.h"

namespace wbind {

// What the indicator shows at one moment.
struct Reading {
  long kg = 0;
  bool motion = false;   // the weight is still moving
  bool garbled = false;  // the line damaged the weight field
};

// Status bits shared by both layouts (the bit of value 2 is the sign the
// reader looks for).
constexpr unsigned char kStatusBase = 0x20;  // keeps the character printable
constexpr unsigned char kStatusNegative = 0x02;
constexpr unsigned char kStatusMotion = 0x08;

// The layout of a port setting: start character, the sign character at
// position 2, the status character at position `statBit`, blanks up to
// the header length, the weight right-aligned with leading zeros (all
// nines when it does not fit), then CR LF.
std::string settingFrame(const wb::FrameLayout& layout, int statBit, const Reading& r);

// The common continuous layout: STX, status A, B, C, six weight digits,
// six tare digits, CR, checksum (18 bytes).
std::string continuousFrame(const Reading& r);

// The checksum byte of the continuous layout: the 7-bit two's complement of
// the sum of the bytes before it.
unsigned char continuousChecksum(const std::string& bytesBefore);

}  // namespace wbind
