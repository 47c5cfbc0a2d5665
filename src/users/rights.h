#pragma once
// The rights string of the logged-in user (CTRUSTEE): 42 characters, one
// level digit per position. Positions 1-33 guard the program's functions;
// a level is 0 (none) to 6 (everything). A character that is not a digit,
// or a position beyond the end of the string, counts as level 0.

#include <string_view>

namespace wb {

// Level at a 1-based position of a rights string.
int rightsLevel(std::string_view trustee, int position);
// Level at a position of CTRUSTEE.
int userLevel(int position);

// True when the user's level at `position` is at least `level`. Otherwise
// tells the operator "คุณไม่มีอำนาจที่จะใช้คำสั่งนี้" (title "  ส่วนการกำหนดอำนาจ")
// through prompter() and returns false.
bool AUTHCHK(int position, int level);

// The refusal (UTF-8; th() them to compare with what was shown).
inline constexpr const char* kMsgNoRights = "คุณไม่มีอำนาจที่จะใช้คำสั่งนี้";
inline constexpr const char* kTitleRights = "  ส่วนการกำหนดอำนาจ";

}  // namespace wb
