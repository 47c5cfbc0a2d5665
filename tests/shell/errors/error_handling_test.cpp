// The error handler: its quiet outcomes, the buttons it honours, the end of
// the program, and the Error.log it writes.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../storage/catalog/install_fixture.h"
#include "shell/core/error_handling.h"
#include "shell/core/error_log.h"
#include "storage/expr/expr.h"
#include "storage/table/table_error.h"
#include "support/scopes.h"

namespace wb {
namespace {

using namespace install_test;

// The exit callback throws this so a test can see the exit code without ending the process.
struct Exited {
  int code;
};

// Records every report it is shown and gives back the preset answer; during, when set, runs while
// the dialog is showing, to raise a second error.
class FakeDialog : public ErrorDialog {
 public:
  ErrorAnswer answer = ErrorAnswer::Quit;
  std::function<void()> during;
  std::vector<ErrorReport> shown;
  ErrorAnswer ask(const ErrorReport& r) override {
    shown.push_back(r);
    if (during) during();
    return answer;
  }
};

std::string readAll(const std::string& path) {
  // Binary mode keeps the CR bytes that the line-ending checks look for.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ErrorHandling : public InstallTest {
 protected:
  // Error.log is written to the current folder, so each test switches to an empty folder and
  // TearDown switches back.
  void SetUp() override {
    InstallTest::SetUp();
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::create_directories(root_ + "/cwd");
    std::filesystem::current_path(root_ + "/cwd");
  }
  void TearDown() override {
    std::filesystem::current_path(oldCwd_);
    InstallTest::TearDown();
  }
  // The subsystem, subcode and description are fixed, which gives the message line "Error
  // DBFNTX/1001  Test failure".
  static ErrorInfo error(ErrorKind kind, bool retry, bool def, int genCode = 0) {
    ErrorInfo e;
    e.kind = kind;
    e.genCode = genCode;
    e.subsystem = "DBFNTX";
    e.subCode = 1001;
    e.description = "Test failure";
    e.canRetry = retry;
    e.canDefault = def;
    return e;
  }
  FakeDialog dialog;
  // The exit callback throws Exited instead of ending the process.
  SystemErrorHandler handler{&dialog, [](int code) { throw Exited{code}; }};
  std::filesystem::path oldCwd_;
};

TEST_F(ErrorHandling, QuietOutcomesNeitherAskNorLog) {
  struct Case {
    ErrorInfo e;
    bool netErr;
  };
  // Divide by zero ends quietly with Default; a sharing conflict, a permission failure and a
  // locked append, each with a default allowed and the matching genCode, also return Default but
  // set the net error flag.
  const Case kCases[] = {
      {error(ErrorKind::DivideByZero, false, false), false},
      {error(ErrorKind::SharingConflict, false, true, kGenOpen), true},
      {error(ErrorKind::Permission, false, true, kGenOpen), true},
      {error(ErrorKind::AppendLocked, false, true, kGenAppendLock), true},
  };
  for (const Case& c : kCases) {
    areas().setNetErr(false);
    EXPECT_EQ(handler.handle(c.e), ErrorAnswer::Default) << static_cast<int>(c.e.kind);
    EXPECT_EQ(areas().netErr(), c.netErr);
  }
  EXPECT_TRUE(dialog.shown.empty());
  EXPECT_FALSE(std::filesystem::exists("Error.log"));

  // Without a default to continue with, a refused open is a real error.
  dialog.answer = ErrorAnswer::Quit;
  // The same sharing conflict without a default to continue with is shown to the user and answered
  // normally.
  EXPECT_EQ(handler.handle(error(ErrorKind::SharingConflict, true, false, kGenOpen)), ErrorAnswer::Quit);
  EXPECT_EQ(dialog.shown.size(), 1u);
}

TEST_F(ErrorHandling, OnlyOfferedAnswersCount) {
  struct Case {
    bool canRetry, canDefault, mainLoop;
    ErrorAnswer pressed, result;
  };
  // An answer counts only if it was offered: Retry needs canRetry and a running main loop, Default
  // needs canDefault; anything else becomes Quit. The dialog always receives the flags as given.
  const Case kCases[] = {
      {true, false, true, ErrorAnswer::Retry, ErrorAnswer::Retry},
      {true, false, false, ErrorAnswer::Retry, ErrorAnswer::Quit},  // no main window yet
      {false, false, true, ErrorAnswer::Retry, ErrorAnswer::Quit},  // a failed write is not repeated
      {false, true, true, ErrorAnswer::Default, ErrorAnswer::Default},
      {true, false, true, ErrorAnswer::Default, ErrorAnswer::Quit},
      {true, true, true, ErrorAnswer::Quit, ErrorAnswer::Quit},
  };
  for (const Case& c : kCases) {
    dialog.shown.clear();
    dialog.answer = c.pressed;
    handler.setMainLoopRunning(c.mainLoop);
    EXPECT_EQ(handler.handle(error(ErrorKind::Io, c.canRetry, c.canDefault)), c.result);
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.shown[0].canRetry, c.canRetry);
    EXPECT_EQ(dialog.shown[0].canDefault, c.canDefault);
    EXPECT_EQ(dialog.shown[0].messageLine, "Error DBFNTX/1001  Test failure");
  }
}

// quit closes every open table, so FARMER has no area afterwards, and exits with code 1.
TEST_F(ErrorHandling, QuitClosesTheTablesAndEndsWithCodeOne) {
  create("FARMER");
  ASSERT_TRUE(OPEN(vars().text("CDRV1"), "FARMER", "CODE", false, "x", "FARMER"));
  try {
    handler.quit(error(ErrorKind::Io, false, false));
    FAIL() << "quit returned";
  } catch (const Exited& x) {
    EXPECT_EQ(x.code, 1);
  }
  EXPECT_EQ(areas().areaNumber("FARMER"), 0);
}

// A second error raised while the first dialog is open ends the program with code 1 and gets no
// dialog of its own.
TEST_F(ErrorHandling, AnErrorWhileTheDialogShowsEndsTheProgram) {
  dialog.during = [&] { handler.handle(error(ErrorKind::Corrupt, true, true)); };
  try {
    handler.handle(error(ErrorKind::Io, true, true));
    FAIL() << "handle returned";
  } catch (const Exited& x) {
    EXPECT_EQ(x.code, 1);
  }
  EXPECT_EQ(dialog.shown.size(), 1u);  // the second error got no dialog
}

// A formula naming a variable that does not exist, evaluated for display:
// the log has every section, CR LF line ends and no secret.
TEST_F(ErrorHandling, ErrorLogOfAFailedExpression) {
  create("FARMER");
  ASSERT_TRUE(OPEN(vars().text("CDRV1"), "FARMER", "CODE", false, "x", "FARMER"));
  vars().set("CWIN", Value(12340.0));
  // CPASSW must be kept out of the log by its name alone, CPIN by markSecret; the same PIN also
  // appears as a call-frame parameter and must be hidden there too.
  vars().set("CPASSW", Value("S3CR3T"));  // a password buffer, by its name
  vars().set("CPIN", Value("471147"));
  vars().markSecret("CPIN");
  dialog.answer = ErrorAnswer::Default;
  Value v;
  {
    // The handler is installed only inside this block.
    test::ScopedErrorHandler scoped(&handler);
    // Pushes a frame named TRSAVE1 with two parameters, which the log's call list and parameter
    // lines must show.
    WB_CALL_FRAME("TRSAVE1", {{"typed", Value("471147")}, {"kind", Value(1.0)}});
    EvalContext ctx;
    // With Default answered, evaluateOr gives back the fallback 0.
    v = evaluateOr("CWIN + NOSUCHNAME", ctx, Value(0.0));
  }
  EXPECT_EQ(v, Value(0.0));

  ASSERT_EQ(dialog.shown.size(), 1u);
  EXPECT_TRUE(dialog.shown[0].canDefault);
  EXPECT_FALSE(dialog.shown[0].canRetry);
  const std::string path = (std::filesystem::current_path() / "Error.log").string();
  EXPECT_EQ(dialog.shown[0].logPath, path);
  std::string log = readAll(path);
  ASSERT_FALSE(log.empty());

  for (const char* section : {"Application\r\n===========\r\n", "Stack Calls\r\n===========\r\n",
                              "System\r\n======\r\n", "Variables in use\r\n================\r\n",
                              "Linked RDDs\r\n===========\r\n", "DataBases in use\r\n================\r\n",
                              "Classes in use:\r\n===============\r\n", "Memory Analysis\r\n===============\r\n"})
    EXPECT_NE(log.find(section), std::string::npos) << section;
  // Every LF must follow a CR, and the log must end with CR LF.
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i] == '\n') {
      ASSERT_TRUE(i > 0 && log[i - 1] == '\r') << "bare LF at " << i;
    }
  }
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");

  for (const char* secret : {"S3CR3T", "471147"}) EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  for (const char* expected :
       {"   Error description: Error BASE/", "NOSUCHNAME", "   Called from: expression => CWIN + NOSUCHNAME(",
        "   Called from: error_handling_test.cpp => TRSAVE1(", "   TRSAVE1", "     Param   2:    N    1", "CWIN",
        "12340", "CPASSW", "(64 bits)", "   Hardware memory: ", "RddName: DBFNTX", "=> FARMER", "=> CODE",
        "   Dynamic memory consume:", "   Free System resources: not available"})
    EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
}

TEST_F(ErrorHandling, ErrorLogGoesToTheWorkFolderWhenTheCurrentOneCannotBeWritten) {
  // A current folder that no longer exists cannot be written, even by root.
  std::filesystem::create_directories(root_ + "/gone");
  // The folder is removed after entering it, so the current folder no longer exists and the log
  // falls back to the work folder.
  std::filesystem::current_path(root_ + "/gone");
  std::filesystem::remove(root_ + "/gone");
  dialog.answer = ErrorAnswer::Quit;
  handler.handle(error(ErrorKind::Io, false, false));
  EXPECT_EQ(handler.lastLogPath(), root_ + "/work/Error.log");
  EXPECT_TRUE(std::filesystem::exists(root_ + "/work/Error.log"));
  // Returns to a folder that exists before TearDown restores the original one.
  std::filesystem::current_path(root_);
}

}  // namespace
}  // namespace wb
