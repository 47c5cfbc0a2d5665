#pragma once
// The product line editor of the production screen (SK1DTEDIT): adding
// repeats until the dialog is closed without a complete line; editing
// works on the current line once, and is refused before the dialog opens
// when the document has no line or the line is marked deleted. Returns
// whether anything was written.

namespace wb {

bool SK1DTEDIT(bool add);

}  // namespace wb
