#pragma once
// Text crossing the boundary between the system (Windows-874 bytes) and Qt
// (Unicode). Nothing else in the layer converts.

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

// Windows-874 bytes to a QString (bytes without a character become U+FFFD).
QString qs(std::string_view cp874);
// A QString to Windows-874 bytes; empty when a character has no byte in the
// code page. Callers refuse such text (never store it as "?").
std::optional<std::string> cp874(const QString& text);
// True when every character of `text` has a byte in the code page.
bool encodable(const QString& text);

// Removes the "&" mnemonic marks of a caption ("&&" stands for "&").
QString stripMnemonic(const QString& caption);

}  // namespace ui
