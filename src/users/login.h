#pragma once
// The login check: a user is a record of the employee table (code table 4,
// "EMPLOYEE" in the code-table folder CDRV1) whose CODE is the user name.
//
// USERCHK upper-cases both texts, opens the table shared through OPEN
// (which tells the operator when it cannot), and looks the name up in the
// CODE order. The name is matched exactly over the width of CODE; its
// trailing blanks do not count, and a name longer than that width is
// refused, never cut to fit. The login succeeds when the record exists, is
// not marked deleted, and ENCRYPT of the password (blank-padded to 6
// characters) equals PASS_W; a blank PASS_W therefore never matches. On
// success it sets CUSER (trimmed CODE), CLOGIN (trimmed NAME) and CTRUSTEE
// (TRUSTEE as stored). The table is closed again either way.

#include <string>

namespace wb {

// Texts are Windows-874 bytes as typed (15 and 6 characters from the login
// dialog).
bool USERCHK(const std::string& userName, const std::string& password);

// Names of the login identity in the variable store.
inline constexpr const char* kVarUser = "CUSER";
inline constexpr const char* kVarLogin = "CLOGIN";
inline constexpr const char* kVarTrustee = "CTRUSTEE";

// The width of a stored password.
inline constexpr std::size_t kPasswordWidth = 6;

}  // namespace wb
