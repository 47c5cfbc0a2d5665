/*
 * Reads and writes the current record of the employee table's work area for the password and
 * rights dialogs. currentEmployee copies CODE, NAME, PASS_W and TRUSTEE as stored. saveRights and
 * changePassword check their input against that copy and then write through writeField, which
 * makes the employee area current, locks, commits and makes the caller's area current again.
 * saveRights also sets CTRUSTEE when the edited record is the logged-in user's, so that user's new
 * rights apply without a new login.
 */
#include "account_rules.h"

#include "shell/core/password_transform.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "users/login.h"

namespace wb {

namespace {

// The accepted rights digits; both normalizedRights and isRightsDigit test a character by finding
// it here.
constexpr std::string_view kDigits = "0123456";

// Null when the catalog has no "EMPLOYEE" entry, its alias has no area, or the area is not in use;
// callers treat all three as "no record".
WorkArea* employeeArea() {
  const TableDef* t = findTable("EMPLOYEE");
  if (!t) return nullptr;
  WorkArea* a = areas().find(t->alias);
  return a && a->used() ? a : nullptr;
}

// A missing field gives an empty string, not an error; the bytes keep their blank padding.
std::string fieldText(WorkArea& a, const char* name) {
  const int f = a.fieldIndex(name);
  return f < 0 ? std::string() : std::string(a.fieldBytes(f));
}

// Writes one field of the employee record under its lock, with the
// employee area current, and makes the caller's area current again.
bool writeField(const char* name, const std::string& value) {
  WorkArea* a = employeeArea();
  if (!a || a->eof()) return false;
  WorkAreas& w = areas();
  // The caller's area number is taken before the switch so every way out, the rethrow included,
  // can select it again.
  const int caller = w.current();
  w.select(a->number());
  // When the lock is not had, nothing is written and false is returned, but the caller's area is
  // still made current below.
  bool ok = REC_LOCK(0);
  if (ok) {
    try {
      a->setField(name, Value(value));
      w.commitAll();
    } catch (...) {
      // Unlocks and reselects before rethrowing, so a failed write leaves neither a held lock nor
      // the employee area current.
      w.unlockAll();
      w.select(caller);
      throw;
    }
    w.unlockAll();
  }
  w.select(caller);
  return ok;
}

}  // namespace

std::string normalizedRights(std::string_view stored) {
  // Example: "12a4" gives "1204" followed by 38 zeros; anything past position 42 is dropped.
  std::string out(kRightsWidth, '0');
  for (std::size_t i = 0; i < kRightsWidth && i < stored.size(); ++i)
    if (kDigits.find(stored[i]) != std::string_view::npos) out[i] = stored[i];
  return out;
}

bool isRightsDigit(std::string_view digit) {
  // An empty text or "12" is refused: exactly one character is required.
  return digit.size() == 1 && kDigits.find(digit[0]) != std::string_view::npos;
}

EmployeeRecord currentEmployee() {
  EmployeeRecord r;
  WorkArea* a = employeeArea();
  // present stays false and every text stays empty.
  if (!a || a->eof()) return r;
  r.present = true;
  r.code = fieldText(*a, "CODE");
  r.name = fieldText(*a, "NAME");
  r.password = fieldText(*a, "PASS_W");
  r.rights = fieldText(*a, "TRUSTEE");
  return r;
}

bool saveRights(const std::string& rights) {
  const std::string value = normalizedRights(rights);
  // Read before the write so the code compared with CUSER is the record's own.
  const EmployeeRecord before = currentEmployee();
  if (!before.present || !writeField("TRUSTEE", value)) return false;
  // An empty CUSER never counts as a match, so a blank code does not set CTRUSTEE when nobody is
  // logged in.
  if (trim(before.code) == vars().text(kVarUser) && !vars().text(kVarUser).empty()) vars().set(kVarTrustee, value);
  return true;
}

PasswordChange changePassword(const std::string& oldTyped, const std::string& newTyped, const std::string& repeated) {
  const EmployeeRecord e = currentEmployee();
  if (!e.present) return PasswordChange::NoRecord;
  // All three are upper-cased and padded to the stored width before any comparison; "ab" becomes
  // "AB" plus four blanks.
  const std::string oldPass = padRight(upper(oldTyped), kPasswordWidth);
  const std::string newPass = padRight(upper(newTyped), kPasswordWidth);
  const std::string again = padRight(upper(repeated), kPasswordWidth);
  // The checks run in this order: repetition, blank new password, then the old password.
  if (newPass != again) return PasswordChange::RepeatDiffers;
  // A blank password would become a stored one that an empty login matches.
  if (trim(newPass).empty()) return PasswordChange::BlankNew;
  // When PASS_W is all blanks the typed old password is not checked at all.
  const bool noneSet = trim(e.password).empty();
  if (!noneSet && DECRYPT(e.password) != oldPass) return PasswordChange::WrongOld;
  // A write that fails, for instance when the lock is not had, reports NoRecord.
  return writeField("PASS_W", ENCRYPT(newPass)) ? PasswordChange::Changed : PasswordChange::NoRecord;
}

}  // namespace wb
