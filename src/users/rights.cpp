/*
 * Reads rights levels from a rights string; AUTHCHK compares the logged-in user's level from
 * CTRUSTEE with the level a function needs and tells the operator when it is too low.
 */
#include "rights.h"

#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"

namespace wb {

int rightsLevel(std::string_view trustee, int position) {
  if (position < 1 || static_cast<std::size_t>(position) > trustee.size()) return 0;
  const char c = trustee[static_cast<std::size_t>(position) - 1];
  // Example: for "1a5", position 2 gives 0 and position 3 gives 5.
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

int userLevel(int position) { return rightsLevel(vars().text("CTRUSTEE"), position); }

bool AUTHCHK(int position, int level) {
  // A required level of 0 or less always passes.
  if (level <= userLevel(position)) return true;
  prompter().alert(th(kMsgNoRights), th(kTitleRights));
  return false;
}

}  // namespace wb
