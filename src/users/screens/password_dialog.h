#pragma once
// PASSUSER: the password dialog of the employee editor, for the current
// record of the employee area. The old password must be typed unless none
// is stored; the new one twice. Its three buffers exist only while the
// dialog is open and are marked secret in the variable store.

namespace wb {

void PASSUSER();

// The variables bound to the three hidden entries.
inline constexpr const char* kVarOldPassword = "cPassOld";
inline constexpr const char* kVarNewPassword = "cPassNew";
inline constexpr const char* kVarRepeatPassword = "cPassAgain";

}  // namespace wb
