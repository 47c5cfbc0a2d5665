#pragma once
// A small installation for the shell's screen tests: a settings file whose
// table folder holds the employee table, the pictures and sounds of demo/
// and the notice file; one process-wide GuardedApplication on the offscreen
// platform.

#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <memory>

#include "shell/core/settings.h"
#include "shell/screens/error_dialog.h"
#include "shell/screens/station.h"
#include "storage/core/var_store.h"
#include "support/fixture_paths.h"
#include "users/employee_table.h"

namespace wb::test_screens {

inline void ensureApp() {
  if (QApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "shell_screens_tests";
  static char* argv[] = {name, nullptr};
  new GuardedApplication(argc, argv);
}

inline QString u8(const char* s) { return QString::fromUtf8(s); }

// The people of every test: ADMIN (all rights), CLERK (no reports:
// position 15 is 0), NOPASS (no password set) and GONE (deleted).
class Station : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureApp();
    vars().clear();
    employees_ = std::make_unique<test_users::EmployeeFolder>();
    employees_->add({
        {"ADMIN", th("ผู้ดูแลระบบ"), "secret", std::string(42, '6')},
        {"CLERK", th("พนักงานชั่ง"), "abc", std::string(14, '3') + "0" + std::string(27, '3')},
        {"NOPASS", th("ยังไม่ตั้งรหัส"), "", std::string(42, '6')},
        {"GONE", th("ลาออกแล้ว"), "gone", std::string(42, '6'), true},
    });
    namespace fs = std::filesystem;
    const fs::path demo = test::demoDir();
    const fs::path tables = employees_->path();
    fs::copy(demo / "library", tables / "library", fs::copy_options::recursive);
    fs::copy(demo / "sounds", tables / "sounds", fs::copy_options::recursive);
    fs::copy_file(demo / "DocFile.txt", tables / "DocFile.txt");
    ini_ = (tables / "TRUCK.INI").string();
    initUserInterface();
    LoadSettings(ini_);
    vars().set("CDRV1", tables.string() + "/");
    vars().set("CDRV2", tables.string() + "/");
    vars().set("CDRV4", tables.string() + "/");
    SAVEINI();
    loadStationSettings(ini_);
  }
  void TearDown() override {
    employees_.reset();
    vars().clear();
  }

  // Changes one setting in the file (MAIN reads the file again).
  void setSetting(const char* global, const std::string& value) {
    vars().set(global, value);
    ASSERT_TRUE(SAVEINI());
  }
  // Logs a user in without the dialog.
  void loggedIn(const std::string& code, const std::string& trustee) {
    vars().set("CUSER", code);
    vars().set("CLOGIN", code);
    vars().set("CTRUSTEE", trustee);
  }
  std::string tables() const { return employees_->path(); }

  std::unique_ptr<test_users::EmployeeFolder> employees_;
  std::string ini_;
};

}  // namespace wb::test_screens
