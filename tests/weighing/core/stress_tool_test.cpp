// wbsys-admin stress, run small as a program: stations killed at random
// leave the tables whole; and its checks catch a balance or a ticket that
// is wrong.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "shell/core/installation.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "support/scopes.h"
#include "support/scratch_dir.h"

namespace wb {
namespace {

// The admin program's exit status, with everything it wrote to standard output and standard error.
struct AdminRun {
  int status;
  std::string out, err;
};

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class StressTool : public ::testing::Test {
 protected:
  // Runs the admin binary through the shell with no input. Its output goes to two files in the
  // scratch folder, which each call overwrites and then reads back.
  AdminRun admin(const std::string& args) {
    const std::string out = scratch_ / "stdout", err = scratch_ / "stderr";
    // A run that hangs is killed and shows as status 124.
    const int rc = std::system(
        ("timeout -s KILL 120 " + std::string(WB_ADMIN_BIN) + " " + args + " </dev/null >" + out + " 2>" + err)
            .c_str());
    // A shell that did not exit normally gives -1. A run killed by timeout exits with 128 + 9 =
    // 137 and is reported as 124.
    const int status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return AdminRun{status == 137 ? 124 : status, readAll(out), readAll(err)};
  }
  // The installation folder the stress runs build; its TRUCK.INI is read by the later checks.
  std::string dir() const { return scratch_ / "station"; }

  test::ScratchDir scratch_{"wbstress"};
};

// Returns the number just before `name` at its first occurrence, or -1 when it is absent, so an
// expected count fails loudly.
int figure(const std::string& out, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(out, m, std::regex("(\\d+) " + name))) return -1;
  return std::stoi(m[1]);
}

TEST_F(StressTool, StationsAtOnceEndWithEveryCheckHolding) {
  // Three stations doing 40 saves each must report 120 saves in.
  const AdminRun r = admin("stress " + dir() + " --stations 3 --saves 40");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(figure(r.out, "saves in"), 120) << r.out;
  EXPECT_EQ(figure(r.out, "mismatches"), 0) << r.out << r.err;
  EXPECT_EQ(figure(r.out, "station errors"), 0) << r.out << r.err;
}

TEST_F(StressTool, KilledStationsLeaveEveryTableWhole) {
  const AdminRun r = admin("stress " + dir() + " --stations 3 --saves 40 --kill-every 1");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(figure(r.out, "saves in"), 120) << r.out;
  EXPECT_EQ(figure(r.out, "mismatches"), 0) << r.out << r.err;
  EXPECT_EQ(figure(r.out, "station errors"), 0) << r.out << r.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.out, m, std::regex("in ([0-9.]+) s"))) << r.out;
  // Kills are only demanded of runs that lasted at least two seconds.
  if (std::stod(m[1]) >= 2) {
    EXPECT_GE(figure(r.out, "kills"), 1) << r.out;
  }

  // The installation as any administrator finds it afterwards.
  const AdminRun verify = admin("verify --settings " + dir() + "/TRUCK.INI");
  EXPECT_EQ(verify.status, 0) << verify.out;
  // The verify run must not have had to recover anything the stress run left behind.
  EXPECT_EQ(verify.out.find("RECOVER"), std::string::npos) << "recovered already: " << verify.out;
}

// A finished weighing and its tables made wrong behind the engine's back:
// the checks of the end must say so.
TEST_F(StressTool, ChecksCatchWrongBalancesAndTickets) {
  const AdminRun made = admin("stress " + dir() + " --stations 2 --saves 30");
  ASSERT_EQ(made.status, 0) << made.out << made.err;

  struct Fault {
    const char* name;
    const char* table;
    const char* field;
    const char* said;  // in the mismatch described
  } const kFaults[] = {
      {"a stock balance one kilogram off", "STOCK", "BALANCE", "STOCK"},
      {"an account balance one baht off", "APACC", "BALANCE", "APACC"},
      {"a ticket given twice", "WDATA1", "TICKET", "twice"},
  };
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.name);
    // Each fault is made on a fresh copy, so faults never add up and the original stays sound for
    // the last check.
    const std::string copy = scratch_ / "copy";
    std::filesystem::remove_all(copy);
    std::filesystem::copy(dir(), copy, std::filesystem::copy_options::recursive);
    // The settings file names the original folders: the copy gets its own.
    std::ifstream in(copy + "/TRUCK.INI", std::ios::binary);
    std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // Each path prefix is replaced up to, but not including, its slash. The copy's path does not
    // contain the original's, so the scan ends.
    for (std::size_t at; (at = ini.find(dir() + "/")) != std::string::npos;) ini.replace(at, dir().size(), copy);
    std::ofstream(copy + "/TRUCK.INI", std::ios::binary) << ini;
    {
      test::ScopedProcessState state;
      ASSERT_TRUE(readInstallationSettings(copy + "/TRUCK.INI"));
      initShellStorage();
      const TableDef* t = findTable(fault.table);
      WorkAreas& w = areas();
      // Opened exclusively under its own alias, with every index attached, so the edit keeps the
      // indexes in step and only the balance or ticket is wrong.
      ASSERT_TRUE(w.open(catalogTablePath(*t), "BAD", OpenMode::Exclusive));
      WorkArea& a = w.cur();
      for (std::size_t i = 1; i <= t->indexes.size(); ++i) a.orderListAdd(catalogIndexPath(*t, static_cast<int>(i)));
      // The ticket fault copies record 1's ticket into record 2, and the other faults add 1 to
      // record 1's field, so both need two records.
      ASSERT_GE(a.recordCount(), 2u) << fault.table;
      if (std::string(fault.field) == "TICKET") {
        a.goTo(1);
        const Value first = a.field("TICKET");
        a.goTo(2);
        a.setField("TICKET", first);
      } else {
        a.goTo(1);
        a.setField(fault.field, Value(a.field(fault.field).number() + 1));
      }
      // The edits must be written before the separate check run reads the tables.
      w.commitAll();
      w.close("BAD");
    }

    // The check must fail with status 1 and name the table or the doubled ticket on standard
    // error.
    const AdminRun r = admin("stress " + copy + " --check-only");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_GE(figure(r.out, "mismatches"), 1) << r.out;
    EXPECT_NE(r.err.find(fault.said), std::string::npos) << r.err;
  }
  // The untouched original still passes, so the failures come from the faults alone.
  const AdminRun sound = admin("stress " + dir() + " --check-only");
  EXPECT_EQ(sound.status, 0) << sound.out << sound.err;
}

}  // namespace
}  // namespace wb
