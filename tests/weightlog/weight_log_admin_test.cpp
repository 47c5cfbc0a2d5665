// wbsys-admin weight-log verify, show and export over a small log, found
// through the installation's settings or named with --log.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/scratch_dir.h"
#include "weightlog/weight_log.h"

namespace wb {
namespace {

// status is the program's exit code, or −1 when the shell was killed or didn't exit normally. out
// and err hold what it wrote.
struct AdminRun {
  int status;
  std::string out, err;
};

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class WeightLogAdmin : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings file names the scratch folder as Exe, so the tool run from that folder finds
    // WEIGHT.LOG there without --log.
    std::ofstream(dir_ / "TRUCK.INI") << "[Path]\r\nExe=" << dir_.path() << "/\r\n";
    const struct {
      const char *date, *ticket, *direction, *weight;
      bool manual;
    } weights[] = {
        {"20261201", "000001", "IN", "15230", false},
        {"20261201", "000001", "OUT", "6110", true},
        {"20261203", "000002", "IN", "20050", false},
        {"20261205", "000002", "OUT", "7020", false},
    };
    for (const auto& w : weights) {
      WeightEntry e;
      e.date = w.date;
      e.time = "10:00:00";
      e.station = "SCALE-1";
      e.user = "CLERK";
      e.kind = "TRK01";
      e.ticket = w.ticket;
      e.direction = w.direction;
      e.weight = w.weight;
      e.unit = "KG";
      // The indicator entries get a port, a frame format and a raw frame; manual entries have
      // none.
      e.source = std::string(w.manual ? kSourceManual : kSourceIndicator);
      if (!w.manual) {
        e.port = "COM1";
        e.frameFormat = "F1";
        e.rawFrame = std::string("\x1b[2J") + w.weight;  // a terminal escape must not come out as sent
      }
      // Four entries across three dates, numbered 1 to 4 in this order; the verify and export
      // tests count on these numbers.
      ASSERT_TRUE(appendWeightEntry(log(), e).ok());
    }
  }
  std::string log() const { return dir_ / "WEIGHT.LOG"; }

  AdminRun admin(const std::string& args) {
    const std::string out = dir_ / "stdout", err = dir_ / "stderr";
    // Runs the real wbsys-admin through the shell inside the scratch folder, with no input and
    // both output streams sent to files. timeout kills the run after 60 seconds.
    const int rc = std::system(("cd " + dir_.path() + " && timeout -s KILL 60 " + std::string(WB_ADMIN_BIN) + " " +
                                args + " </dev/null >" + out + " 2>" + err)
                                   .c_str());
    // WEXITSTATUS is read only when WIFEXITED holds, so a killed run gives −1 instead of a
    // meaningless code.
    return AdminRun{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, readAll(out), readAll(err)};
  }

  test::ScratchDir dir_{"wlog-admin"};
};

TEST_F(WeightLogAdmin, VerifyPassesAnIntactLogAndNamesTheEntryOfAChangedByte) {
  AdminRun ok = admin("weight-log verify");  // the settings file of the current folder names the log
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_NE(ok.out.find("4 entries, the chain intact"), std::string::npos) << ok.out;

  std::string content = readAll(log());
  const std::size_t at = content.find("\t20050\t");
  ASSERT_NE(at, std::string::npos);
  content[at + 2] = '1';  // 20050 -> 21050
  std::ofstream(log(), std::ios::binary | std::ios::trunc) << content;
  AdminRun bad = admin("weight-log verify --log " + log());
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("entry 3 (line 4): altered"), std::string::npos) << bad.err;
  // The two entries before the altered one still chain correctly, and the tool reports them as
  // intact.
  EXPECT_NE(bad.out.find("2 entries intact before the break"), std::string::npos) << bad.out;
}

TEST_F(WeightLogAdmin, ShowPrintsOneWeighingsEntriesEscaped) {
  AdminRun r = admin("weight-log show --ticket TRK01-000001");
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string first, second, more;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_FALSE(std::getline(lines, more)) << r.out;
  // The first line begins with the entry number, date, time, direction, weight, unit, source and
  // kind-ticket. The raw frame is printed as hex, so the escape byte 1b appears as text and never
  // raw.
  EXPECT_EQ(first.rfind("1 20261201 10:00:00 IN 15230 KG INDICATOR TRK01-000001", 0), 0u) << first;
  EXPECT_NE(first.find("port COM1 format F1 frame 1b5b324a3135323330"), std::string::npos) << first;
  EXPECT_EQ(second.rfind("2 20261201 10:00:00 OUT 6110 KG MANUAL", 0), 0u) << second;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);

  EXPECT_EQ(admin("weight-log show --ticket TRK01-000009").out, "no entries for TRK01-000009\n");
  // A ticket given without its kind is a usage error and exits with status 2; an unknown ticket
  // exits normally and says it has no entries.
  EXPECT_EQ(admin("weight-log show --ticket 000001").status, 2);
}

TEST_F(WeightLogAdmin, ExportWritesTheRangeAsCsv) {
  const std::string csv = dir_ / "out.csv";
  AdminRun r = admin("weight-log export " + csv + " --from 01/12/2026 --to 03/12/2026");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(readAll(csv));
  std::vector<std::string> rows;
  for (std::string l; std::getline(lines, l);) rows.push_back(l);
  // The range includes both days it names: entries 1 and 2 on 1 December and entry 3 on 3
  // December. Entry 4, on 5 December, is left out.
  ASSERT_EQ(rows.size(), 4u);  // the heading and the three entries of 1 and 3 December
  EXPECT_EQ(rows[0].rfind("number,date,time,station,user,kind,ticket,direction,weight", 0), 0u);
  EXPECT_EQ(rows[3].rfind("3,20261203,10:00:00,SCALE-1,CLERK,TRK01,000002,IN,20050,KG,INDICATOR,COM1,F1,", 0), 0u)
      << rows[3];
  // Without --yes, an export onto an existing file is refused with status 2.
  EXPECT_EQ(admin("weight-log export " + csv + " --from 01/12/2026 --to 03/12/2026").status, 2);  // exists
  // Even with --yes, a range that starts after it ends is refused with status 2.
  EXPECT_EQ(admin("weight-log export " + csv + " --from 04/12/2026 --to 03/12/2026 --yes").status, 2);
}

TEST_F(WeightLogAdmin, RepairSetsATornEndAsideAndSaysSo) {
  const std::string whole = readAll(log());
  std::ofstream(log(), std::ios::binary | std::ios::app) << "5\t20261206\t10:0";
  EXPECT_EQ(admin("weight-log verify").status, 1);

  AdminRun r = admin("weight-log repair");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("line 6, 15 bytes"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("WEIGHT.LOG.torn-1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("4 whole entries kept"), std::string::npos) << r.out;
  EXPECT_EQ(readAll(log()), whole);
  EXPECT_EQ(readAll(log() + ".torn-1"), "5\t20261206\t10:0");
  EXPECT_EQ(admin("weight-log verify").status, 0);
  // A second repair on the now-whole log finds nothing and says so.
  EXPECT_NE(admin("weight-log repair").out.find("nothing to repair"), std::string::npos);

  // A break before the end is not the repair's: nothing changes.
  std::string altered = whole;
  altered[altered.find("\t20050\t") + 2] = '1';
  // The alteration in entry 3 comes before the torn end, so repair refuses with the same message
  // as verify and writes nothing.
  std::ofstream(log(), std::ios::binary | std::ios::trunc) << altered << "5\t2026";
  AdminRun refused = admin("weight-log repair --log " + log());
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("entry 3 (line 4): altered"), std::string::npos) << refused.err;
  EXPECT_EQ(readAll(log()), altered + "5\t2026");
}

}  // namespace
}  // namespace wb
