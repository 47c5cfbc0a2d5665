#pragma once
// Fonts as the settings name them: Windows face names with a width and a
// height in logical units. One table substitutes the Windows faces by the
// installed Thai fonts (Debian's fonts-thai-tlwg); one function turns a
// setting into a QFont for a device of a given resolution.
//
// Height rules (as a Windows font request): negative, the character (em)
// height |h|; positive, the cell height (ascent + descent) h; zero, the
// default of 10 points. Width: the average character width, 0 for the
// face's own proportions (otherwise the font is stretched to it).

#include <QFont>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "storage/core/font_desc.h"

namespace ui {

// Fonts are described as the settings name them.
using wb::FontDesc;

struct FontSubstitute {
  const char* windowsName;
  const char* family;  // installed family standing in for it
  double scale;        // its size relative to the Windows face at the same height
};

// The substitution table, in lookup order.
const std::vector<FontSubstitute>& fontSubstitutes();

struct ResolvedFace {
  QString family;
  double scale = 1.0;
};

// The installed family for a configured face: the table first, then the face
// itself when installed, then "Loma", then any family that writes Thai.
ResolvedFace resolveFace(std::string_view face);

// The font of a setting on a device of `dpi` dots per inch: sizes are in the
// device's pixels (screen: 96; a printer or PDF: its resolution).
QFont makeFont(const FontDesc& spec, double dpi = 96.0);

// The screen font every dialog uses (settings Font0, Width0, Height0);
// "MS Sans Serif" at height -14 until the shell sets it.
QFont screenFont();
void setScreenFont(const QFont& font);

}  // namespace ui
