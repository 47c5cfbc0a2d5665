#pragma once
// The shared screen helpers: a one-value prompt (GETDAY), a picture viewer
// (SHOWIMAGE) and the browse helpers BROWADJ and SACTION (the browse's
// source follows the current work area). GETDAY and SHOWIMAGE are callable
// from expression texts by name once registerScreenFunctions() ran. The
// row colour SELCOLOR is in shell/core/text_helpers.h.

#include <string>
#include <string_view>

#include "storage/core/value.h"

namespace ui {
class Browse;
}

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

// On the current work area: puts the current record on the browse row that
// shows as many records before it as the rows allow, counting back while
// the expression still equals `value` (non-exact "=", so an empty value
// always matches). The browse is refreshed.
void BROWADJ(ui::Browse& browse, std::string_view expression, const Value& value);

// On the current work area: 1 first record, 2 last record, 3 the next
// record after the current one whose upper-cased expression value contains
// the trimmed, upper-cased search text; when none does, the record stays
// and "ไม่พบข้อความที่ระบุ" ("  ส่วนค้นหาข้อมูล") is shown. The browse is
// refreshed and gets the focus. Always true.
bool SACTION(ui::Browse& browse, int action, std::string_view search, std::string_view expression);

// The "=" of texts without exactness: true when `right` is empty or `left`
// begins with it; other types compare equal.
bool nonExactEquals(const Value& left, const Value& right);

// Registers GETDAY and SHOWIMAGE with the expression evaluator.
void registerScreenFunctions();

inline constexpr const char* kMsgNotFound = "ไม่พบข้อความที่ระบุ";
inline constexpr const char* kTitleSearch = "  ส่วนค้นหาข้อมูล";

}  // namespace wb
