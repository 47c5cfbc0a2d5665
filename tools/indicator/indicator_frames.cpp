#include "indicator_frames.h"

#include <cstdlib>

namespace wbind {

namespace {

// |kg| right-aligned in `width` digits with leading zeros; all nines when
// it does not fit, as a display at its limit shows.
std::string digits(long kg, int width) {
  std::string d = std::to_string(std::labs(kg));
  if (static_cast<int>(d.size()) > width) return std::string(static_cast<std::size_t>(width), '9');
  return std::string(static_cast<std::size_t>(width) - d.size(), '0') + d;
}

// Control characters in place of two digits: what line noise does to a
// field, and what the reader must refuse.
void garble(std::string& field) {
  if (!field.empty()) field[field.size() / 2] = '\x13';
  if (field.size() > 1) field[0] = '\x01';
}

unsigned char status(const Reading& r) {
  unsigned char s = kStatusBase;
  if (r.kg < 0) s |= kStatusNegative;
  if (r.motion) s |= kStatusMotion;
  return s;
}

}  // namespace

std::string settingFrame(const wb::FrameLayout& layout, int statBit, const Reading& r) {
  std::string header(static_cast<std::size_t>(layout.headerLength), ' ');
  header[0] = static_cast<char>(layout.startChar);
  if (header.size() >= 2) header[1] = r.kg < 0 ? '-' : '+';
  if (statBit >= 2 && statBit <= layout.headerLength)
    header[static_cast<std::size_t>(statBit) - 1] = static_cast<char>(status(r));
  std::string field = digits(r.kg, layout.weightLength);
  if (r.garbled) garble(field);
  return header + field + "\r\n";
}

unsigned char continuousChecksum(const std::string& bytesBefore) {
  unsigned sum = 0;
  for (unsigned char c : bytesBefore) sum += c;
  return static_cast<unsigned char>((0u - sum) & 0x7F);
}

std::string continuousFrame(const Reading& r) {
  std::string f;
  f += '\x02';
  f += static_cast<char>(0x20 | 0x08 | 0x02);  // A: count by 1, no decimals
  unsigned char b = status(r) | 0x10;          // B: sign, motion, kg
  if (std::labs(r.kg) > 999999) b |= 0x04;     // B: out of range
  f += static_cast<char>(b);
  f += static_cast<char>(0x20);  // C: nothing to report
  std::string field = digits(r.kg, 6);
  if (r.garbled) garble(field);
  f += field;
  f += "000000";  // tare
  f += '\r';
  f += static_cast<char>(continuousChecksum(f));
  return f;
}

}  // namespace wbind
