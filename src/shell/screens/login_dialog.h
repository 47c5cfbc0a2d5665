#pragma once
// The login dialog (PASSWC) and the notice it can show (WELMESS).

namespace wb {

// Asks for the user name and password until USERCHK accepts them or the
// operator cancels. Sound cue 1 plays when it opens; after a login the
// wave "sounds/loop1.wav" of CDRV1 plays in the background whatever the
// "Sound" setting says. All tables are closed afterwards. True when a user
// logged in (CUSER is not empty).
bool PASSWC();

// Shows the notice file "DocFile.txt" of CDRV1, when there is one, in a
// dialog whose edits are not kept. Returns false.
bool WELMESS();

// The variables the login dialog edits; the password is cleared after use.
inline constexpr const char* kVarLoginName = "CLOGNAME";
inline constexpr const char* kVarLoginPassword = "CLOGPASS";
inline constexpr int kLoginNameWidth = 15;

// The refusal and its title (UTF-8).
inline constexpr const char* kMsgBadLogin = "ชื่อและรหัสผ่านไม่ถูกต้อง";
inline constexpr const char* kTitleBadLogin = "ส่วนบันทึกรหัสผ่าน";

}  // namespace wb
