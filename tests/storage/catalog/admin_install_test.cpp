// wbsys-admin init, verify, reindex, tables and eval --table, run as an
// administrator runs them.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>
#include <functional>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "install_fixture.h"

namespace wb {
namespace {

using namespace install_test;
namespace fs = std::filesystem;

// Result of one wbsys-admin run. status is the exit code, 124 for a run the timeout killed and -1
// for one that did not exit normally; out and err hold everything written to standard output and
// standard error.
struct AdminRun {
  int status;
  std::string out, err;
};

// Reads the whole file in binary mode so that bytes pass unchanged, because callers compare the
// result byte for byte with earlier reads.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stored password form, written out independently of the program:
// byte i of n is rotate-left(c XOR n, i mod 8).
std::string storedPassword(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // c is the byte XORed with the text length. For the six-byte "ABC   " the first byte 0x41
    // becomes 0x41 ^ 6 = 0x47.
    auto c = static_cast<unsigned char>(static_cast<unsigned char>(text[i]) ^ text.size());
    unsigned r = i % 8;
    // For r = 0 the right shift is (8 - 0) % 8 = 0, so c | c leaves the byte as it is. For c =
    // 0x47 at i = 3 the result, cut to eight bits, is 0x38 | 0x02 = 0x3A.
    out += static_cast<char>(static_cast<unsigned char>((c << r) | (c >> ((8 - r) % 8))));
  }
  return out;
}

// Runs the built wbsys-admin program as a separate process against a station folder under the
// scratch root, then reads the installation's tables back through the engine.
class AdminInstall : public InstallTest {
 protected:
  // Runs wbsys-admin with `args`; `input` goes to its standard input.
  AdminRun admin(const std::string& args, const std::string& input = "") {
    // The three redirection files sit in the scratch root and each run overwrites them, so every
    // result is read back before the next admin call.
    std::string in = root_ + "/stdin", out = root_ + "/stdout", err = root_ + "/stderr";
    // The temporary stream is destroyed at the end of this statement, which flushes the input to
    // disk before the shell opens it.
    std::ofstream(in) << input;
    // A command that waits for ever is killed and shows as status 124.
    int rc = std::system(
        ("timeout -s KILL 60 " + std::string(WB_ADMIN_BIN) + " " + args + " <" + in + " >" + out + " 2>" + err)
            .c_str());
    // With -s KILL, timeout reports a timed-out command as 137 (128 + signal 9) instead of 124.
    // Mapping it back lets callers test for 124 alone. A program that itself exits with 137 is
    // read the same way.
    if (WIFEXITED(rc) && WEXITSTATUS(rc) == 137) return AdminRun{124, readAll(out), readAll(err)};
    // A shell that did not exit normally gives -1, which matches no expected status.
    return AdminRun{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, readAll(out), readAll(err)};
  }
  std::string dir() const { return root_ + "/station"; }
  // The settings file that init writes; verify, reindex, eval and dump find the installation
  // through it.
  std::string settings() const { return dir() + "/TRUCK.INI"; }

  // Reads one table of the new installation through the engine.
  std::vector<std::map<std::string, std::string>> rows(const std::string& path) {
    std::vector<std::map<std::string, std::string>> out;
    // A table that fails to open counts as a test failure and yields no rows, instead of stopping
    // the test.
    auto t = DbfTable::open(path, OpenMode::ReadOnly);
    EXPECT_NE(t, nullptr) << path;
    if (!t) return out;
    std::string rec;
    // Records are numbered from 1 to recordCount. Each record is read whole, and every field is
    // cut out of it at its offset and width with trailing padding removed.
    for (std::uint32_t r = 1; r <= t->recordCount(); ++r) {
      t->readRecord(r, rec);
      std::map<std::string, std::string> row;
      for (const DbfField& f : t->fields())
        row[f.name] = trimRight(rec.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width)));
      out.push_back(row);
    }
    return out;
  }
};

TEST_F(AdminInstall, InitCreatesAnInstallationThatVerifies) {
  // --password-stdin takes the password from the piped input, here "abc" with its newline.
  AdminRun init = admin("init " + dir() + " --admin admin --password-stdin", "abc\n");
  ASSERT_EQ(init.status, 0) << init.err;

  std::string ini = readAll(settings());
  // Each expected line is the key with the station folder inserted after the '='. With dir() =
  // /r/station, "Table=/tables/" becomes "Table=/r/station/tables/".
  for (const char* line : {"Table=/tables/", "Exe=/data/", "BackUp=/backup/", "Work=/work/"}) {
    std::string l = line;
    std::string want = l.substr(0, l.find('=') + 1) + dir() + l.substr(l.find('=') + 1);
    EXPECT_NE(ini.find(want), std::string::npos) << want << "\n" << ini;
  }
  auto employees = rows(dir() + "/tables/EMPLOYEE.DBF");
  ASSERT_EQ(employees.size(), 1u);
  EXPECT_EQ(employees[0]["CODE"], "ADMIN");
  // The expected stored form is that of the password upper-cased and padded to the six-character
  // field. Both sides are right-trimmed because rows() trims.
  EXPECT_EQ(employees[0]["PASS_W"], trimRight(storedPassword("ABC   ")));
  EXPECT_EQ(employees[0]["TRUSTEE"], std::string(42, '6'));
  auto consec = rows(dir() + "/tables/CONSEC.DBF");
  std::vector<std::string> codes;
  // Every running-number row starts at 1, and the codes appear in the order that
  // runningNumberCodes() gives.
  for (auto& r : consec) {
    codes.push_back(r["CODE"]);
    EXPECT_EQ(trim(r["CSNO"]), "1");
  }
  EXPECT_EQ(codes, runningNumberCodes());
  EXPECT_TRUE(rows(dir() + "/tables/FARMER.DBF").empty());  // no demo data

  AdminRun verify = admin("verify --settings " + settings());
  EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
  // Every table of the catalog with its index files.
  EXPECT_NE(verify.out.find("all 72 files are sound"), std::string::npos) << verify.out;
  // LOGGER is optional in the catalog, and a fresh installation's report does not mention it.
  EXPECT_EQ(verify.out.find("LOGGER"), std::string::npos);

  // An existing installation is not overwritten without --force.
  AdminRun again = admin("init " + dir() + " --admin other --password-stdin", "xyz\n");
  // Status 2 marks a refused command throughout these tests.
  EXPECT_EQ(again.status, 2);
  EXPECT_NE(again.err.find("already holds an installation"), std::string::npos) << again.err;
  // The refused init left the first employee as it was.
  EXPECT_EQ(rows(dir() + "/tables/EMPLOYEE.DBF")[0]["CODE"], "ADMIN");
  AdminRun forced = admin("init " + dir() + " --admin other --password-stdin --force", "xyz\n");
  EXPECT_EQ(forced.status, 0) << forced.err;
  // The admin name is stored upper-cased, so other becomes OTHER.
  EXPECT_EQ(rows(dir() + "/tables/EMPLOYEE.DBF")[0]["CODE"], "OTHER");
}

TEST_F(AdminInstall, VerifyReportsADeletedIndexAndReindexRepairsIt) {
  ASSERT_EQ(admin("init " + dir() + " --admin a --password-stdin", "pw\n").status, 0);
  // Removes WDATA1's second index file, the one with the working-order key.
  fs::remove(dir() + "/data/WDATA12.NTX");
  AdminRun verify = admin("verify --settings " + settings());
  // Status 1 means the check ran and found a problem. The report pads each verdict to a fixed
  // column, so MISSING is followed by two spaces and OK by seven.
  EXPECT_EQ(verify.status, 1);
  EXPECT_NE(verify.out.find("MISSING  " + dir() + "/data/WDATA12.NTX"), std::string::npos) << verify.out;
  EXPECT_NE(verify.out.find("OK       " + dir() + "/data/WDATA13.NTX"), std::string::npos) << verify.out;

  AdminRun reindex = admin("reindex --settings " + settings());
  EXPECT_EQ(reindex.status, 0) << reindex.out << reindex.err;
  // WDATA1 has three index files in the catalog (WDATA1, WDATA12 and WDATA13), and all three are
  // rebuilt, not only the missing one.
  EXPECT_NE(reindex.out.find("REBUILT  " + dir() + "/data/WDATA1.DBF  (3 index files)"), std::string::npos)
      << reindex.out;
  EXPECT_EQ(admin("verify --settings " + settings()).status, 0);
}

TEST_F(AdminInstall, PasswordsTheLoginCannotTakeAreRefused) {
  struct Case {
    const char* args;
    const char* input;
    const char* error;
  };
  // Seven characters exceed the six-character password field. An empty line, no input at all, a
  // missing --password-stdin and an --admin without a value are each refused with status 2.
  const Case kCases[] = {
      {"--password-stdin", "1234567\n", "longer than 6"},
      {"--password-stdin", "\n", "empty"},
      {"--password-stdin", "", "no password"},
      {"", "abc\n", "--password-stdin"},  // not a terminal: never read silently from a pipe
      {"--password-stdin --admin", "abc\n", "needs a value"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.args) + " / " + c.input);
    // Cases that name --admin themselves keep their arguments, so --admin can be given with no
    // value; every other case gets --admin a in front.
    std::string args = std::string(c.args).find("--admin") != std::string::npos ? std::string(c.args)
                                                                                : "--admin a " + std::string(c.args);
    AdminRun r = admin("init " + dir() + " " + args, c.input);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    // No refusal writes the settings file.
    EXPECT_FALSE(fs::exists(settings()));
  }
}

TEST_F(AdminInstall, DemoStationAndAFormulaOnItsData) {
  // --demo fills the code tables with sample rows and adds the files checked below.
  AdminRun init = admin("init " + dir() + " --admin admin --password-stdin --demo", "abc\n");
  ASSERT_EQ(init.status, 0) << init.err;
  for (const char* f : {"tables/library/noimage.bmp", "tables/sounds/Number00.wav", "tables/DocFile.txt"})
    EXPECT_TRUE(fs::exists(dir() + "/" + f)) << f;
  auto farmers = rows(dir() + "/tables/FARMER.DBF");
  ASSERT_GE(farmers.size(), 3u);
  // F001 is the code that the weighing added below points at.
  EXPECT_EQ(farmers[0]["CODE"], "F001");
  for (const char* t : {"COMPANY", "PRODUCT", "WHOUSE", "UNIT", "TRUCKDT", "MOISTURE", "MIXTURE", "QUALITY", "REPLIST"})
    EXPECT_FALSE(rows(dir() + "/tables/" + t + ".DBF").empty()) << t;
  // std::stod throws on a RATE that holds no number, which fails the test.
  for (auto& u : rows(dir() + "/tables/UNIT.DBF")) EXPECT_GT(std::stod(u["RATE"]), 0) << u["CODE"];
  EXPECT_EQ(admin("verify --settings " + settings()).status, 0);

  // A weighing on the demo data, as a station would have saved it.
  vars().set("CDRV2", dir() + "/data/");
  data_ = dir() + "/data/";
  addRecords("WDATA1", {{{"STAT", Value("2")},
                         {"TICKET", Value("000001")},
                         {"TRUCK", Value("70-1234")},
                         {"COMPANY", Value("F001")},
                         {"PRODUCT", Value("P001")},
                         {"WHOUSE", Value("W01")},
                         {"MOISTURE", Value("M15")},
                         {"WIN", Value(25000.0)},
                         {"WOUT", Value(11500.0)},
                         {"DAYIN", Value::date(makeDate(2024, 3, 5))},
                         {"TMIN", Value("08:15")}}});
  // The formula reaches related tables through their aliases. The expected weight part, " 13500",
  // is 25000 - 11500 right-aligned in six characters.
  AdminRun eval = admin("eval --settings " + settings() +
                        " --table WDATA1 --record 1 'TRIM(farmer->NAME) + \"/\" + STR(CWIN - CWOUT, 6) + \"/\" + "
                        "STR(moisture->WEIGHT, 5, 1) + \"/\" + wdata->TICKET + \"/\" + TRIM(truckdt->DRIVER)'");
  EXPECT_EQ(eval.status, 0) << eval.err;
  EXPECT_EQ(eval.out, "นายสมชาย ใจดี/ 13500/ 15.0/000001/นายสมศักดิ์ ขับดี\n");
  // WDATA1 holds a single record, so record 9 is refused.
  AdminRun noRecord = admin("eval --settings " + settings() + " --table WDATA1 --record 9 'TICKET'");
  EXPECT_EQ(noRecord.status, 2);
  EXPECT_NE(noRecord.err.find("has no record 9"), std::string::npos) << noRecord.err;
  // A table name outside the catalog is refused with the same status.
  AdminRun unknown = admin("eval --settings " + settings() + " --table NOSUCH 'TICKET'");
  EXPECT_EQ(unknown.status, 2);

  // tables needs no settings. It lists the catalog's tables and their index files, and marks which
  // key is the working order.
  AdminRun tables = admin("tables");
  EXPECT_EQ(tables.status, 0);
  EXPECT_NE(tables.out.find("WDATA12.NTX"), std::string::npos);
  EXPECT_NE(tables.out.find("DTOS(DAYIN)+TMIN+TICKET  (working order)"), std::string::npos) << tables.out;
}

TEST_F(AdminInstall, DumpFindsACatalogTableByName) {
  ASSERT_EQ(admin("init " + dir() + " --admin admin --password-stdin --demo", "abc\n").status, 0);
  // The name is matched to FARMER.DBF without regard to case and located through the settings. The
  // dump by explicit path must give the same CSV.
  AdminRun byName = admin("dump Farmer --csv --settings " + settings());
  ASSERT_EQ(byName.status, 0) << byName.err;
  AdminRun byPath = admin("dump " + dir() + "/tables/FARMER.DBF --csv");
  EXPECT_EQ(byName.out, byPath.out);
  // rfind at position 0 checks that the output begins with this header: the record number, the
  // deletion flag, then the table's fields.
  EXPECT_EQ(byName.out.rfind("RECNO,DELETED,CODE,NAME", 0), 0u) << byName.out;
  EXPECT_NE(byName.out.find("F001"), std::string::npos);
  // A settings file that does not exist makes the lookup by name fail with status 2.
  EXPECT_EQ(admin("dump Farmer --settings " + dir() + "/missing.ini").status, 2);
}

// Each bad file through every command that reads tables: its own message,
// naming the file, and never a hang or a success.
TEST_F(AdminInstall, BadFilesAreRefusedByEveryCommandWithTheirReason) {
  ASSERT_EQ(admin("init " + dir() + " --admin admin --password-stdin --demo", "abc\n").status, 0);
  const std::string table = dir() + "/tables/FARMER.DBF";
  // FARMER's first catalog index, which lives in the same tables folder.
  const std::string index = dir() + "/tables/" + findTable("FARMER")->indexes[0].file + ".NTX";
  // Kept so the table can be restored later and so the test can prove the index file is never
  // rewritten.
  const std::string original = readAll(table);
  const std::string indexBytes = readAll(index);
  // Replaces the table's contents with the given bytes, truncating whatever was there.
  auto writeBytes = [&](const std::string& bytes) { std::ofstream(table, std::ios::binary) << bytes; };

  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* reason;   // in every command's message
    const char* verdict;  // verify's
  };
  const Case cases[] = {
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(table.c_str(), 0644), 0); }, "not a regular file", "REFUSED"},
      {"folder", [&] { fs::create_directory(table); }, "not a regular file", "REFUSED"},
      {"unreadable",
       [&] {
         writeBytes(original);
         // With no permission bits, an ordinary user can no longer open the table.
         fs::permissions(table, fs::perms::none);
       },
       "permission denied", "REFUSED"},
      {"header length one too large",
       [&] {
         std::string b = original;
         b[8] = static_cast<char>(b[8] + 1);  // every record is read one byte late
         writeBytes(b);
       },
       "header length ", "DAMAGED"},
      {"count beyond the file",
       [&] {
         std::string b = original;
         // Byte 4 is the low byte of the little-endian record count in the DBF header, and 99 is
         // far more records than the file holds.
         b[4] = 99;
         writeBytes(b);
       },
       "record count 99 beyond the end of the file", "DAMAGED"},
      {"garbled record",
       [&] {
         std::string b = original;
         // Bytes 8 and 9 hold the little-endian header length, which is where record 1 begins. Its
         // first byte is the deletion mark, and X is neither the blank nor the asterisk.
         b[static_cast<unsigned char>(b[8]) | (static_cast<unsigned char>(b[9]) << 8)] = 'X';  // record 1's mark
         writeBytes(b);
       },
       "record 1: bad deletion byte", "DAMAGED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears whatever the previous case left at the path (a file, a FIFO or a folder) before the
    // next damage is made.
    fs::remove_all(table);
    c.damage();
    // If the table still opens for reading, permissions are not enforced for this user and the
    // case cannot be tested.
    if (std::string(c.what) == "unreadable" && std::ifstream(table).is_open()) {
      // Permission bits do not keep this user (root) from reading.
      std::printf("skipped the unreadable table: this user reads files without read permission\n");
      // Gives the owner read and write permission back before skipping the case.
      fs::permissions(table, fs::perms::owner_read | fs::perms::owner_write);
      continue;
    }
    // For a garbled record, dump, walk and seek are expected to end with status 1; for every other
    // case they end with status 2.
    const bool garbled = std::string(c.what) == "garbled record";
    struct Command {
      std::string args;
      int status;
      // verify and reindex report on standard output, the other commands on standard error.
      bool toStdout;
    };
    const Command commands[] = {
        {"dump " + table, garbled ? 1 : 2, false},
        {"walk " + index + " --table " + table, garbled ? 1 : 2, false},
        {"seek " + index + " --table " + table + " F001", garbled ? 1 : 2, false},
        {"verify --settings " + settings(), 1, true},
        {"reindex --settings " + settings(), 1, true},
    };
    for (const Command& cmd : commands) {
      SCOPED_TRACE(cmd.args);
      AdminRun r = admin(cmd.args);
      // A command stopped by the 60-second timeout aborts the test instead of running the
      // remaining commands.
      ASSERT_NE(r.status, 124) << "hung";
      EXPECT_EQ(r.status, cmd.status) << r.out << r.err;
      const std::string& said = cmd.toStdout ? r.out : r.err;
      EXPECT_NE(said.find(table), std::string::npos) << said;
      EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    }
    AdminRun verify = admin("verify --settings " + settings());
    // verify pads the verdict to eight characters plus one space before the path, so REFUSED and
    // DAMAGED, seven letters each, get two spaces.
    EXPECT_NE(verify.out.find(std::string(c.verdict) + std::string(8 - std::strlen(c.verdict) + 1, ' ') + table),
              std::string::npos)
        << verify.out;
    AdminRun reindex = admin("reindex --settings " + settings());
    EXPECT_NE(reindex.out.find("REFUSED  " + table + "  (its index files are unchanged)"), std::string::npos)
        << reindex.out;
    // No command, reindex included, touched the index file of the damaged table.
    EXPECT_EQ(readAll(index), indexBytes);
    fs::remove_all(table);
  }
  // Restores the undamaged table, after which the whole installation verifies clean again.
  writeBytes(original);
  EXPECT_EQ(admin("verify --settings " + settings()).status, 0);
}

// A killed reindex leaves its temporary files; the next reindex removes them.
TEST_F(AdminInstall, ReindexRemovesTheFilesOfAKilledOne) {
  ASSERT_EQ(admin("init " + dir() + " --admin admin --password-stdin", "abc\n").status, 0);
  // A leftover named as a killed build leaves it: the index file name, .tmp, a number, an
  // underscore and a number.
  const std::string stray = dir() + "/data/WDATA12.NTX.tmp31337_2";
  std::ofstream(stray) << "half an index";
  AdminRun r = admin("reindex --settings " + settings());
  EXPECT_EQ(r.status, 0) << r.out;
  // reindex reports each removed leftover as a note and still succeeds.
  EXPECT_NE(r.out.find("note: removed WDATA12.NTX.tmp31337_2"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(stray));
}

}  // namespace
}  // namespace wb
