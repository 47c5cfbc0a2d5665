#pragma once
// Helpers of the browses over work areas: BROWADJ places the current record
// on a sensible row, SACTION moves to the first, the last or the next
// matching record. Both work on the current work area, which the browse's
// source follows.

#include <string_view>

#include "storage/core/value.h"

namespace ui {
class Browse;
}

namespace wb {

// On the current work area: puts the current record on the browse row that
// shows as many records before it as the rows allow, counting back while
// the expression still equals `value` (non-exact "=", so an empty value
// always matches). The browse is refreshed.
void BROWADJ(ui::Browse& browse, std::string_view expression, const Value& value);

// On the current work area: 1 first record, 2 last record, 3 the next
// record after the current one whose upper-cased expression value contains
// the trimmed, upper-cased search text, going on from the top after the
// last record, so the whole table is searched (the current record last);
// when none does, the record stays and "ไม่พบข้อความที่ระบุ"
// ("  ส่วนค้นหาข้อมูล") is shown. The browse is refreshed and gets the
// focus. Always true.
bool SACTION(ui::Browse& browse, int action, std::string_view search, std::string_view expression);

// The "=" of texts without exactness: true when `right` is empty or `left`
// begins with it; other types compare equal.
bool nonExactEquals(const Value& left, const Value& right);

inline constexpr const char* kMsgNotFound = "ไม่พบข้อความที่ระบุ";
inline constexpr const char* kTitleSearch = "  ส่วนค้นหาข้อมูล";

}  // namespace wb
