// USERCHK against a real employee table.

#include <gtest/gtest.h>

#include "employee_table.h"
#include "storage/core/prompter.h"
#include "users/login.h"

namespace wb {
namespace {

using test_users::Employee;
using test_users::EmployeeFolder;

// Each test starts with an empty variable store, a recording prompter in place of the current one,
// and a fresh employee folder.
class Login : public ::testing::Test {
 protected:
  void SetUp() override {
    vars().clear();
    // setPrompter hands back the prompter it replaces; old_ keeps it so TearDown can restore it
    // before said_ is destroyed with the fixture.
    old_ = setPrompter(&said_);
    folder_ = std::make_unique<EmployeeFolder>();
    // Rows give the code, name, password, rights string and, for GONE only, a deleted flag.
    // ADMINISTRA is ten characters long. CLERK's rights are 16 characters, the others 42. NOPASS
    // has an empty password.
    folder_->add({
        {"ADMIN", th("ผู้ดูแลระบบ"), "secret", std::string(42, '6')},
        {"ADMINISTRA", th("ชื่อเต็มความกว้าง"), "long", std::string(42, '1')},
        {"CLERK", th("พนักงานชั่ง"), "abc", "1111111111111101"},
        {"NOPASS", th("ยังไม่ตั้งรหัส"), "", std::string(42, '6')},
        {"GONE", th("ลาออกแล้ว"), "gone", std::string(42, '6'), true},
    });
    // The user variable exists but is empty, so a non-empty value afterwards can only come from an
    // accepted login.
    vars().set(kVarUser, std::string());
  }
  // Undoes SetUp in reverse order, so the next test starts with an empty store and the earlier
  // prompter.
  void TearDown() override {
    folder_.reset();
    setPrompter(old_);
    vars().clear();
  }

  RecordingPrompter said_;
  Prompter* old_ = nullptr;
  std::unique_ptr<EmployeeFolder> folder_;
};

// The password is stored as "abc" but typed as "ABC   ", so the check must ignore letter case and
// trailing blanks. CLERK's 16-character rights come back padded with blanks to 42, and an area
// number of 0 shows the employee table was closed again.
TEST_F(Login, AcceptedUserSetsTheIdentityAndClosesTheTable) {
  // As the dialog delivers them: 15 and 6 characters, blank-padded.
  ASSERT_TRUE(USERCHK(padRight("clerk", 15), "ABC   "));
  EXPECT_EQ(vars().text(kVarUser), "CLERK");
  EXPECT_EQ(vars().text(kVarLogin), th("พนักงานชั่ง"));
  EXPECT_EQ(vars().text(kVarTrustee), padRight("1111111111111101", 42));
  EXPECT_EQ(areas().areaNumber("Employee"), 0);
  EXPECT_TRUE(said_.messages.empty());
}

// One login attempt: the name and password typed, whether it must succeed, and the reason printed
// when an expectation fails.
struct Case {
  const char* name;
  const char* password;
  bool accepted;
  const char* why;
};

TEST_F(Login, WhoGetsIn) {
  const Case cases[] = {
      {"ADMIN", "SECRET", true, "right password"},
      {"admin", "secret", true, "lower-case name and password"},
      {"ADMIN          ", "secret", true, "trailing blanks of the name do not count"},
      {"ADMINISTRA", "LONG", true, "a name filling the code's whole width"},
      {"ADMIN", "SECRE", false, "wrong password"},
      {"ADMIN", "", false, "no password typed"},
      {"ADM", "SECRET", false, "a prefix of a code is no user"},
      {"ADMINISTRAT", "LONG", false, "longer than the code's width: refused, not cut"},
      {"ADMINISTRATOR", "LONG", false, "longer still"},
      {" ADMIN", "SECRET", false, "leading blanks count"},
      {"NOPASS", "", false, "no password set: nothing typed matches"},
      {"NOPASS", "      ", false, "no password set: blanks do not match either"},
      {"GONE", "GONE", false, "deleted employee"},
      {"NOBODY", "SECRET", false, "not an employee"},
      {"", "", false, "empty name"},
  };
  for (const Case& c : cases) {
    // Emptied before every case, so a user left over from an earlier accepted case cannot make a
    // refused one look accepted.
    vars().set(kVarUser, std::string());
    EXPECT_EQ(USERCHK(c.name, c.password), c.accepted) << c.why;
    // Acceptance is checked twice: through the return value and through the user variable being
    // set.
    EXPECT_EQ(!vars().text(kVarUser).empty(), c.accepted) << c.why;
    EXPECT_EQ(areas().areaNumber("Employee"), 0) << c.why;
  }
}

// CDRV1 is pointed at a folder that does not exist. The login must fail with exactly one message,
// which carries the not-found text and, on its own line, the full path of EMPLOYEE.DBF.
TEST_F(Login, MissingEmployeeTableFailsWithTheOpeningMessage) {
  vars().set("CDRV1", folder_->path() + "/nowhere/");
  EXPECT_FALSE(USERCHK("ADMIN", "SECRET"));
  ASSERT_EQ(said_.messages.size(), 1u);
  EXPECT_NE(said_.messages[0].text.find(th(kMsgFileNotFound)), std::string::npos);
  // The start-up says which file it looked for.
  EXPECT_NE(said_.messages[0].text.find("\n" + folder_->path() + "/nowhere/EMPLOYEE.DBF"), std::string::npos)
      << said_.messages[0].text;
  EXPECT_TRUE(vars().text(kVarUser).empty());
}

}  // namespace
}  // namespace wb
