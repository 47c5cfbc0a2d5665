#pragma once
// Qt's own dialogs (print, printer, font, file) speak Thai where Qt ships a
// Thai translation of its texts; where it does not, they stay as they are.

namespace ui {

// Installs Qt's Thai translation from Qt's translations folder into the
// application. True when one was found and installed.
bool installQtThai();

}  // namespace ui
