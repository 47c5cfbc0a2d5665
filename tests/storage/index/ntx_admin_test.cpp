// wbsys-admin walk and seek on the peer fixtures.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "ntx_test_util.h"

namespace wb {
namespace {

// Result of one tool run: status is the exit code, or -1 when popen failed or the shell did not
// exit normally; out is everything read from the pipe.
struct AdminRun {
  int status;
  std::string out;
};

// A command that hangs is killed after 30 s (status 137). With
// `withStderr`, standard error is part of the output.
AdminRun admin(const std::string& args, bool withStderr = false) {
  // The command goes through the shell with args pasted in as they are, so a case needing quotes
  // carries them inside args, as the STOCK seek case does. Without withStderr, standard error is
  // discarded so it never mixes into the compared output.
  std::string cmd = "timeout -s KILL 30 " + std::string(WBSYS_BINARY_DIR) + "/tools/admin/wbsys-admin " + args +
                    (withStderr ? " 2>&1" : " 2>/dev/null");
  AdminRun r{-1, {}};
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Keeps only entry lines: empty lines and lines starting with '#', such as the header facts, are
// dropped so the tool's output and the manifest compare on entries alone. Each kept line ends with
// a newline, so a missing final newline on either side does not matter.
std::string entriesOnly(std::istream& in) {
  std::string line, out;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') out += line + "\n";
  return out;
}

TEST(AdminWalk, PrintsTheManifestOfEveryFixture) {
  // Each pair is an index fixture and the table it is walked with; several indexes share one
  // table.
  const char* pairs[][2] = {{"WDATA1", "WDATA1"},  {"WDATA12", "WDATA1"},  {"WDATA13", "WDATA1"},
                            {"STOCK", "STOCK"},    {"DATEKEY", "KEYTEST"}, {"DESCDT", "KEYTEST"},
                            {"INTKEY", "KEYTEST"}, {"NUMKEY", "KEYTEST"},  {"UNIQFOR", "KEYTEST"}};
  for (auto& p : pairs) {
    AdminRun r = admin("walk " + test::peerFixture(std::string(p[0]) + ".NTX") + " --table " +
                       test::peerFixture(std::string(p[1]) + ".DBF"));
    EXPECT_EQ(r.status, 0) << p[0];
    std::ifstream want(test::peerFixture(std::string(p[0]) + ".NTX.manifest.txt"));
    std::istringstream got(r.out);
    EXPECT_EQ(entriesOnly(got), entriesOnly(want)) << p[0];
    // The entry comparison ignores '#' lines, so this checks separately that the header facts are
    // printed.
    EXPECT_NE(r.out.find("# keyexpr "), std::string::npos);
  }
}

// Each case compares the tool's exact output line. For WDATA12, a hard seek of 20240104 gives eof,
// while the soft seek lands on the same entry that 20240105 finds, so the soft seek stops at the
// next day's first weighing.
TEST(AdminSeek, AnswersAsTheProgramSeeks) {
  struct Case {
    const char* ntx;
    const char* dbf;
    const char* args;
    const char* out;
  };
  const Case cases[] = {
      // Partial date key: the first weighing of the day.
      {"WDATA12", "WDATA1", "20240105", "found 30\n"},
      {"WDATA12", "WDATA1", "20240104", "eof\n"},
      {"WDATA12", "WDATA1", "20240104 --soft", "notfound 30\n"},
      {"WDATA12", "WDATA1", "29990101 --soft", "eof\n"},
      {"NUMKEY", "KEYTEST", "-0.01", "found 2\n"},
      {"NUMKEY", "KEYTEST", "-99999999.99", "found 9\n"},
      {"INTKEY", "KEYTEST", "-350", "found 382\n"},
      {"DATEKEY", "KEYTEST", "20240229", "found 7\n"},
      {"STOCK", "STOCK", "'P0037     \\xC5\\xD2'", "found 4\n"},
      {"STOCK", "STOCK", "P0037", "found 1\n"},
  };
  for (const Case& c : cases) {
    AdminRun r = admin("seek " + test::peerFixture(std::string(c.ntx) + ".NTX") + " --table " +
                       test::peerFixture(std::string(c.dbf) + ".DBF") + " " + c.args);
    EXPECT_EQ(r.status, 0) << c.ntx << " " << c.args;
    EXPECT_EQ(r.out, c.out) << c.ntx << " " << c.args;
  }
  // A seek value that is not a number, on a numeric key, must end with status 2, the same status
  // the damaged-file and non-regular-file tests expect.
  EXPECT_EQ(
      admin("seek " + test::peerFixture("NUMKEY.NTX") + " --table " + test::peerFixture("KEYTEST.DBF") + " abc").status,
      2);
}

// Walks a copy of STOCK.NTX with one byte changed and no table; passing needs status 2, not a
// crash or the 137 of a hang.
TEST(AdminWalk, DamagedIndexIsAnErrorNotACrash) {
  test::ScratchDir dir;
  std::string path = dir.file("BAD.NTX");
  {
    std::ifstream in(test::peerFixture("STOCK.NTX"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    bytes[1024] = '\x7F';  // a key count beyond the page
    // The temporary ofstream is flushed and closed at the end of this statement, so the file is
    // complete before the tool reads it.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  AdminRun r = admin("walk " + path);
  EXPECT_EQ(r.status, 2);
}

// An index file's name that is a FIFO or a folder is refused, not waited on
// (a hang shows as status 137, killed by the harness).
TEST(AdminWalk, IndexThatIsNoRegularFileIsRefusedAtOnce) {
  test::ScratchDir dir;
  std::string fifo = dir.file("FIFO.NTX"), folder = dir.file("DIR.NTX");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  for (const std::string& path : {fifo, folder}) {
    // The seek gets no --table, so the refusal has to come from checking the index path itself
    // before anything else is read.
    for (const std::string& cmd : {"walk " + path, "seek " + path + " abc"}) {
      SCOPED_TRACE(cmd);
      AdminRun r = admin(cmd, true);
      EXPECT_EQ(r.status, 2) << r.out;
      EXPECT_NE(r.out.find(path + ": not a regular file"), std::string::npos) << r.out;
    }
  }
}

}  // namespace
}  // namespace wb
