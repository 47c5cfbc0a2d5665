#pragma once
// The dialogs of the settlement lines: the line editor (MNDTEDIT) and the
// selection list of the party's open weighings (MNDTFILL).

namespace wb {

// The editor for kind 1 or 2: adding repeats until the dialog is closed
// without a complete line; editing works on the current line once.
// Returns whether anything was written.
bool MNDTEDIT(int kind, bool add);

// The selection list; runs when the editor's type field is left empty.
// Always false (the focus stays in the type field).
bool MNDTFILL(int kind);

}  // namespace wb
