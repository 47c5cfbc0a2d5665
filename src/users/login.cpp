#include "login.h"

#include "shell/core/password_transform.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/core/error.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

// Looks the user up in the open employee table (the current area).
bool check(WorkArea& a, const std::string& name, const std::string& password) {
  const int codeField = a.fieldIndex("CODE");
  const int nameField = a.fieldIndex("NAME");
  const int passField = a.fieldIndex("PASS_W");
  const int rightsField = a.fieldIndex("TRUSTEE");
  if (codeField < 0 || nameField < 0 || passField < 0 || rightsField < 0) return false;
  const std::size_t width = static_cast<std::size_t>(a.fields()[static_cast<std::size_t>(codeField)].width);
  // Matched over the whole width of CODE: a shorter key would find the
  // first code that merely begins with it.
  if (name.empty() || name.size() > width) return false;
  if (!a.seek(Value(padRight(name, width))) || a.eof() || a.deleted()) return false;
  if (password.size() > kPasswordWidth) return false;
  const std::string stored(a.fieldBytes(passField));
  if (ENCRYPT(padRight(password, kPasswordWidth)) != stored) return false;
  vars().set(kVarUser, trim(a.fieldBytes(codeField)));
  vars().set(kVarLogin, trim(a.fieldBytes(nameField)));
  vars().set(kVarTrustee, std::string(a.fieldBytes(rightsField)));
  return true;
}

}  // namespace

bool USERCHK(const std::string& userName, const std::string& password) {
  const std::string name = trimRight(upper(userName));
  const std::string pass = upper(password);
  const TableDef* employees = findTable("EMPLOYEE");
  if (!employees || !openCatalogTable(*employees)) return false;
  const std::string alias = employees->alias;
  // A damaged table or index goes to the error handler; its Default refuses
  // the login.
  bool ok = runGuarded([&] { return check(areas().cur(), name, pass); }, false, true, true);
  areas().close(alias);
  return ok;
}

}  // namespace wb
