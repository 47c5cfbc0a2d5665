/*
 * Creates a scratch data folder holding an empty EMPLOYEE catalog table and points CDRV1 at it,
 * for the login and rights tests to fill with rows. add opens the table exclusively under its own
 * alias with the first index attached, appends each person, commits and closes, so code under test
 * then opens the file as written on disk. The destructor closes all work areas before the scratch
 * folder member is destroyed.
 */
#pragma once
// A scratch installation holding only the employee table, for the login
// and rights tests (here and in the shell's screen tests).

#include <filesystem>
#include <string>
#include <vector>

#include "shell/core/installation.h"
#include "shell/core/password_transform.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/catalog/table_check.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "support/scratch_dir.h"

namespace wb::test_users {

struct Employee {
  std::string code;  // Windows-874
  std::string name;
  std::string password;  // as typed; "" for none set (6 blanks stored)
  std::string trustee;
  bool deleted = false;
};

class EmployeeFolder {
 public:
  EmployeeFolder() : path_(scratch_.path()) {
    initShellStorage();
    vars().set("CDRV1", path_ + "/");
    createCatalogTable(*findTable("EMPLOYEE"), path_ + "/");
  }
  ~EmployeeFolder() { areas().closeAll(); }
  const std::string& path() const { return path_; }

  void add(const std::vector<Employee>& people) {
    const TableDef& t = *findTable("EMPLOYEE");
    WorkAreas& w = areas();
    w.select(0);
    w.open(path_ + "/" + t.file, "EMPFIX", OpenMode::Exclusive);
    WorkArea& a = w.cur();
    // With the index attached, each appended row is entered into the index as well.
    a.orderListAdd(path_ + "/" + t.indexes.front().file);
    for (const Employee& e : people) {
      a.appendBlank();
      a.setField("CODE", Value(e.code));
      a.setField("NAME", Value(e.name));
      // A password is upper-cased and padded to six before ENCRYPT; "abc" becomes "ABC   " first;
      // an empty one is stored as six blanks without encrypting.
      a.setField("PASS_W", Value(e.password.empty() ? std::string(6, ' ') : ENCRYPT(padRight(upper(e.password), 6))));
      a.setField("TRUSTEE", Value(e.trustee));
      if (e.deleted) a.markDeleted();
    }
    w.commitAll();
    w.close("EMPFIX");
  }

 private:
  test::ScratchDir scratch_{"wbusers"};
  std::string path_;
};

}  // namespace wb::test_users
