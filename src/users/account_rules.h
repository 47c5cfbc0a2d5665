#pragma once
// What the password and rights dialogs of the employee editor decide and
// write, without a window. Both work on the current record of the employee
// table's work area (alias "Employee", opened by the code-table browse) and
// write through the record lock, waiting for it (REC_LOCK(0)); the current
// area is the same afterwards. Texts are Windows-874 bytes.

#include <string>
#include <string_view>

namespace wb {

inline constexpr std::size_t kRightsWidth = 42;  // TRUSTEE
inline constexpr int kRightsShown = 33;          // positions with an entry

// The rights string as the dialog shows it: 42 characters, each one that
// is not "0" ... "6" (a letter, a blank, a missing character) read as "0".
std::string normalizedRights(std::string_view stored);

// TRUSCHK's test: exactly one of "0123456".
bool isRightsDigit(std::string_view digit);

// The employee record the dialogs work on: its code and name as stored.
struct EmployeeRecord {
  bool present = false;  // false: the table is not open or has no current record
  std::string code;
  std::string name;
  std::string password;  // PASS_W as stored
  std::string rights;    // TRUSTEE as stored
};
EmployeeRecord currentEmployee();

// Writes `rights` (normalised) to TRUSTEE. When the record is the
// logged-in user's (its trimmed code equals CUSER), CTRUSTEE takes it at
// once. False when there is no current employee record.
bool saveRights(const std::string& rights);

enum class PasswordChange {
  Changed,
  RepeatDiffers,  // the new password and its repetition differ
  WrongOld,       // a password is set and the old one typed is not it
  BlankNew,       // no new password typed: nothing is written
  NoRecord,
};
// PASSUSER's check and write. The three texts are the 6-character,
// upper-case buffers of the dialog. The old password must match the stored
// one, unless none is stored (6 blanks). On success PASS_W becomes
// ENCRYPT(new).
PasswordChange changePassword(const std::string& oldTyped, const std::string& newTyped, const std::string& repeated);

// Messages of the password dialog (UTF-8; th() them).
inline constexpr const char* kMsgRepeatDiffers = "การทวนรหัสใหม่ไม่ถูกต้อง";
inline constexpr const char* kMsgWrongOld = "ระบุรหัสเดิมไม่ถูกต้อง";
inline constexpr const char* kMsgPasswordChanged = "การเปลี่ยนรหัสใหม่เรียบร้อย";
inline constexpr const char* kTitlePassword = "  ส่วนการกำหนดรหัสผ่าน";

}  // namespace wb
