/*
 * PortSetting::parse reads a fixed-column setting line, check names the first value out of range,
 * and modeString formats the line part. For "09600 N 8 1 002 001 007", parse gives baud 9600,
 * parity N, 8 data bits, 1 stop bit, start character 2, header length 1 and weight length 7.
 * modeString(1) then gives "COM1:9600,N,8,1".
 */
#include "scale/core/port_setting.h"

#include <cstdio>

#include "storage/core/text.h"
#include "storage/core/var_store.h"

namespace wb {

namespace {

// SUBSTR(text, from, count) with columns counted from 1.
std::string_view columns(std::string_view text, std::size_t from, std::size_t count) {
  // A column past the end of the text yields an empty view, so a short text leaves the parity
  // blank and check() reports it.
  if (from - 1 >= text.size()) return {};
  return text.substr(from - 1, count);
}

int columnNumber(std::string_view text, std::size_t from, std::size_t count) {
  return static_cast<int>(textToNumber(columns(text, from, count)));
}

}  // namespace

PortSetting PortSetting::parse(std::string_view text) {
  PortSetting s;
  s.line.baud = static_cast<long>(textToNumber(columns(text, 1, 5)));
  std::string_view parity = columns(text, 7, 1);
  // Upper-casing lets a lowercase parity letter pass check().
  s.line.parity = parity.empty() ? ' ' : upper(parity)[0];
  s.line.dataBits = columnNumber(text, 9, 1);
  s.line.stopBits = columnNumber(text, 11, 1);
  s.frame.startChar = columnNumber(text, 13, 3);
  s.frame.headerLength = columnNumber(text, 17, 3);
  s.frame.weightLength = columnNumber(text, 21, 3);
  return s;
}

std::string PortSetting::check() const {
  char buf[96];
  // Checks run in column order and return the first failure's text; an empty string means every
  // check passed.
  if (line.baud <= 0) return "no baud rate in columns 1-5";
  switch (line.parity) {
    case 'N':
    case 'E':
    case 'O':
    case 'M':
    case 'S': break;
    default: std::snprintf(buf, sizeof buf, "parity '%c' in column 7 is not N, E, O, M or S", line.parity); return buf;
  }
  if (line.dataBits < 5 || line.dataBits > 8) return "data bits in column 9 must be 5 to 8";
  if (line.stopBits != 1 && line.stopBits != 2) return "stop bits in column 11 must be 1 or 2";
  if (frame.startChar > 255) return "start character code in columns 13-15 is above 255";
  if (frame.headerLength < 1) return "header length in columns 17-19 must be at least 1";
  if (frame.weightLength < 1) return "weight length in columns 21-23 must be at least 1";
  return {};
}

std::string PortSetting::modeString(int port) const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "COM%d:%ld,%c,%d,%d", port, line.baud, line.parity, line.dataBits, line.stopBits);
  return buf;
}

}  // namespace wb
