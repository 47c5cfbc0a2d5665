// `wbsys-admin eval` run as a separate process, as administrators and the
// end-to-end tests use it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Outcome {
  // -1 when popen fails or the process did not exit normally; otherwise the exit code.
  int status = -1;
  std::string out;  // stdout and stderr together
};

// Wraps s in single quotes for the shell and turns each quote into '\'' (close, escaped quote,
// reopen). For example a'b becomes 'a'\''b', so each argument reaches the program as one word.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the eval subcommand through the shell with popen and reads stdout to the end before pclose.
// stderr is merged in only with withStderr; otherwise it is discarded, so out holds stdout alone.
Outcome admin(const std::vector<std::string>& args, bool withStderr = false) {
  std::string cmd = quote(WBSYS_ADMIN_PATH) + " eval";
  for (const auto& a : args) cmd += " " + quote(a);
  cmd += withStderr ? " 2>&1" : " 2>/dev/null";
  Outcome r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// --set takes name=value: d: marks a date, quotes mark text, .T. marks a logical and a bare number
// is numeric. The "--set=name=value" form is accepted too. Division by zero prints 0 rather than
// failing.
TEST(AdminEval, PrintsOneLinePerType) {
  struct Case {
    std::vector<std::string> args;
    const char* want;
  } cases[] = {
      {{"1+2"}, "3\n"},
      {{"10/4"}, "2.5\n"},
      {{"1/0"}, "0\n"},
      {{"1=1"}, ".T.\n"},
      {{"'AB'='ABC'"}, ".F.\n"},
      {{"DTOC(d)", "--set", "d=d:05/03/2024"}, "05/03/2024\n"},
      {{"d+30", "--set", "d=d:05/03/2024"}, "04/04/2024\n"},
      {{"x+\"ก\"", "--set", "x=\"ข\""}, "ขก\n"},
      {{"LEN(x)", "--set", "x=\"ข้าว\""}, "4\n"},
      {{"qty*price", "--set", "qty=1200.5", "--set", "price=-2"}, "-2401\n"},
      {{"TRANSFORM(w, \"99,999\")", "--set=w=12345"}, "12,345\n"},
      {{"ok", "--set", "ok=.T."}, ".T.\n"},
      {{"CDECCOR", "--setting", "Decimal=N"}, "N\n"},
      {{"CDECCOR", "--setting", "cdeccor=Y"}, "Y\n"},
  };
  for (const auto& c : cases) {
    Outcome r = admin(c.args);
    EXPECT_EQ(r.status, 0) << c.args[0];
    EXPECT_EQ(r.out, c.want) << c.args[0];
  }
}

TEST(AdminEval, SeesThePublicFunctionsAndSettings) {
  EXPECT_EQ(admin({"XROUND(-2.5,0)"}).out, "-3\n");
  EXPECT_EQ(admin({"XROUND(-2.5,0)", "--setting", "Decimal=N"}).out, "-2\n");
  EXPECT_EQ(admin({"ZERO(7,6)"}).out, "000007\n");
  EXPECT_EQ(admin({"BAHT(21)"}).out, "(ยี่สิบเอ็ดบาทถ้วน)\n");
  EXPECT_EQ(admin({"CPAGEL"}).out, "60\n");  // every setting exists with its default
}

// Status 1 means the expression failed to compile or evaluate. Status 2 means bad arguments: a
// missing or extra expression, or a bad --set or --setting.
TEST(AdminEval, ErrorsGoToStderrWithANonZeroStatus) {
  Outcome r = admin({"1 + nosuch"}, true);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Variable does not exist: NOSUCH"), std::string::npos) << r.out;
  // Position 5 is the 1-based byte offset of "nosuch" in "1 + nosuch".
  EXPECT_NE(r.out.find("(position 5)"), std::string::npos) << r.out;
  EXPECT_EQ(admin({"1 + nosuch"}).out, "");  // nothing on stdout

  r = admin({"(1"}, true);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Syntax error"), std::string::npos) << r.out;

  // Usage errors: text outside the Thai code page, values of no type, bad names.
  EXPECT_EQ(admin({"\"\xF0\x9F\x98\x80\""}).status, 2);
  EXPECT_EQ(admin({"x", "--set", "x=abc"}).status, 2);
  EXPECT_EQ(admin({"x", "--set", "x=d:31/02/2024"}).status, 2);
  EXPECT_EQ(admin({"x", "--set", "1x=5"}).status, 2);
  EXPECT_EQ(admin({"x", "--setting", "NoSuchKey=1"}).status, 2);
  EXPECT_EQ(admin({}).status, 2);
  EXPECT_EQ(admin({"1", "2"}).status, 2);
}

}  // namespace
