#pragma once
// The shared screen helpers: a one-value prompt (GETDAY) and a picture
// viewer (SHOWIMAGE), callable from expression texts by name once
// registerScreenFunctions() ran. The browse helpers BROWADJ and SACTION
// are in shell/browse; the row colour SELCOLOR in shell/core/text_helpers.h.

#include <string>
#include <string_view>

#include "shell/browse/browse_helpers.h"
#include "storage/core/value.h"

namespace wb {

// A 300 x 130 dialog titled `title` with `label` and an entry for `value`;
// "&ตกลง" closes it. The value as edited, however the dialog closes.
Value GETDAY(const std::string& title, const std::string& label, const Value& value);

// A 300 x 200 dialog titled two blanks + `title` showing CDRV1 "IMAGE" +
// the trimmed name, or "library/noimage.bmp" when that file does not exist
// (or the name would leave the folder). A click on the picture closes it.
void SHOWIMAGE(const std::string& fileName, const std::string& title);
// The file SHOWIMAGE shows for a name.
std::string showImageFile(const std::string& fileName);

// Registers GETDAY and SHOWIMAGE with the expression evaluator.
void registerScreenFunctions();

}  // namespace wb
