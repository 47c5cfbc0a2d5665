#pragma once
// A colour as red, green and blue, 0-255 each: browse rows and printed
// text and lines.

namespace wb {

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Rgb&) const = default;
};

}  // namespace wb
