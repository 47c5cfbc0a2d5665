#pragma once
// A font as the settings name it, in Windows terms. No GUI type here, so
// print layouts are described without the GUI kit.

#include <string>

namespace wb {

struct FontDesc {
  std::string face;  // e.g. "MS Sans Serif", "EucrosiaUPC", or an installed family
  int width = 0;     // average character width in logical units; 0: the face's own
  int height = 0;    // <0: character height; >0: cell height; 0: 10 points
  bool bold = false;
  bool italic = false;
  bool underline = false;

  bool operator==(const FontDesc&) const = default;
};

}  // namespace wb
