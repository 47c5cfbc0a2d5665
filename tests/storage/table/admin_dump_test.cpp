// wbsys-admin dump, run as administrators run it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "storage/table/work_areas.h"
#include "test_support.h"

namespace wb {
namespace {

using namespace testing_support;

// Outcome of one run of the admin tool: its exit code (or -1 if it did not exit normally) and all
// the text it wrote to each stream.
struct DumpRun {
  int status;
  std::string out, err;
};

// Runs the tool through the shell, sends its output into two files in the scratch directory, then
// reads them back. args reach the shell unquoted, so callers quote paths that hold special
// characters themselves.
DumpRun dump(const ScratchDir& dir, const std::string& args) {
  std::string out = dir / "stdout", err = dir / "stderr";
  int rc = std::system((std::string(WB_ADMIN_BIN) + " dump " + args + " >" + out + " 2>" + err).c_str());
  return DumpRun{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, readFile(out), readFile(err)};
}

// CSV ends each line with CR LF, doubles quotes inside a quoted field and writes dates as
// YYYYMMDD. The second record, blank and deleted, has empty C, N and D columns but F for the
// logical field.
TEST(AdminDump, CsvAndListingOfATable) {
  ScratchDir dir;
  std::string path = dir / "T.DBF";
  createTable(path, {fld("NAME", 'C', 12), fld("AMT", 'N', 8, 2), fld("DAY", 'D'), fld("OK", 'L')});
  {
    WorkAreas w;
    ASSERT_TRUE(w.open(path, "t", OpenMode::Exclusive));
    WorkArea& a = w.cur();
    a.appendBlank();
    a.setField("NAME", Value(th("ข้าว, \"ดี\"")));
    a.setField("AMT", Value(-3.5));
    a.setField("DAY", Value::date(makeDate(2024, 3, 1)));
    a.setField("OK", Value(true));
    a.appendBlank();
    // The areas close at the end of this block, so the tool sees both records.
    a.markDeleted();
  }
  DumpRun csv = dump(dir, path + " --csv");
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out,
            "RECNO,DELETED,NAME,AMT,DAY,OK\r\n"
            "1,0,\"ข้าว, \"\"ดี\"\"\",-3.50,20240301,T\r\n"
            "2,1,,,,F\r\n");
  // Without --csv the tool prints a listing: a RECNO column, a D column with * for deleted
  // records, and a count line at the end.
  DumpRun list = dump(dir, path);
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find("RECNO  D  NAME"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("      1     ข้าว, \"ดี\"         -3.50  20240301  T\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("      2  *"), std::string::npos);
  EXPECT_NE(list.out.find("(2 records, 4 fields)"), std::string::npos);
}

// Each failure exits with 2, names the file on stderr and prints nothing on stdout.
TEST(AdminDump, BadFilesFailNamingTheFile) {
  ScratchDir dir;
  writeFile(dir / "NOT.DBF", "just some text, not a table\n");
  for (std::string p : {dir / "NOT.DBF", dir / "MISSING.DBF"}) {
    DumpRun r = dump(dir, p);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(p), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  std::string held = dir / "HELD.DBF";
  createTable(held, {fld("A", 'C', 1)});
  // w stays open until the test ends, so the table is still held exclusively while the tool runs
  // and must be refused as in use.
  WorkAreas w;
  ASSERT_TRUE(w.open(held, "h", OpenMode::Exclusive));
  DumpRun r = dump(dir, held + " --csv");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("in use"), std::string::npos) << r.err;
}

// Thai vowels and tone marks above and below the line take no column, so
// the columns after a Thai text line up; counts of one read in the singular.
TEST(AdminDump, ListingAlignsThaiByDisplayWidth) {
  ScratchDir dir;
  std::string path = dir / "T.DBF";
  createTable(path, {fld("NAME", 'C', 6), fld("CODE", 'C', 2)});
  {
    WorkAreas w;
    ASSERT_TRUE(w.open(path, "t", OpenMode::Exclusive));
    w.cur().appendBlank();
    w.cur().setField("NAME", Value(th("น้ำ")));  // three letters, two columns
    w.cur().setField("CODE", Value(std::string("AB")));
  }
  DumpRun list = dump(dir, path);
  EXPECT_EQ(list.status, 0) << list.err;
  // Worked widths: NAME is 6 wide and น้ำ takes 2 columns, so 4 blanks pad it and 2 more separate
  // it from CODE, giving the 6 blanks before AB. RECNO is right-aligned in 7 columns.
  EXPECT_EQ(list.out,
            "  RECNO  D  NAME    CODE\n"
            "      1     น้ำ      AB\n"
            "(1 record, 2 fields)\n");

  std::string one = dir / "ONE.DBF";
  createTable(one, {fld("A", 'C', 1)});
  // An empty table with one field reads "1 field" but "0 records".
  EXPECT_NE(dump(dir, one).out.find("(0 records, 1 field)"), std::string::npos);
}

TEST(AdminDump, NamesAreCheckedAndShownSafely) {
  ScratchDir dir;
  // A bare argument that is not a path is looked up as a table name, and the error points the user
  // to the tables command.
  DumpRun unknown = dump(dir, "nosuchtable");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown table 'nosuchtable'"), std::string::npos) << unknown.err;
  EXPECT_NE(unknown.err.find("'wbsys-admin tables'"), std::string::npos) << unknown.err;

  // A name with a line break and an escape sequence, and a value with a bell.
  std::string path = dir / "A\nB\x1B[2J.DBF";
  createTable(path, {fld("NAME", 'C', 4)});
  {
    WorkAreas w;
    ASSERT_TRUE(w.open(path, "t", OpenMode::Exclusive));
    w.cur().appendBlank();
    w.cur().setField("NAME", Value(std::string("a\ab")));
  }
  // Single quotes keep the shell from splitting the name at its line break.
  DumpRun list = dump(dir, "'" + path + "'");
  EXPECT_EQ(list.status, 0) << list.err;
  // A control byte in a value is shown as a \x escape instead of being written raw.
  EXPECT_NE(list.out.find("a\\x07b"), std::string::npos) << list.out;
  std::string broken = readFile(path);
  // Byte 8 is the low byte of the header length. Raising it from 66 to 67 makes the header
  // disagree with its single field, and the error names the file with its control bytes escaped.
  broken[8] = static_cast<char>(broken[8] + 1);
  writeFile(path, broken);
  DumpRun refused = dump(dir, "'" + path + "'");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("A\\x0AB\\x1B[2J.DBF: damaged: header length 67 does not match the 1 field (66)"),
            std::string::npos)
      << refused.err;
  EXPECT_TRUE(refused.out.empty());
}

TEST(AdminDump, PeerTableInCsv) {
  ScratchDir dir;
  std::string path = test::peerFixture("WDATA1.DBF");
  DumpRun r = dump(dir, path + " --csv");
  ASSERT_EQ(r.status, 0) << r.err;
  std::size_t lines = 0;
  for (char c : r.out) lines += c == '\n';
  // The 2995 lines are the header line plus the 2994 records that the interop test counts in this
  // fixture.
  EXPECT_EQ(lines, 2995u);
  EXPECT_NE(r.out.find("\r\n18,0,O,000018,82-7738,๙๙๙๙๙๙๙๙๙๙,CASSAVA,"), std::string::npos);
  // Inside a quoted field only the quote is doubled; a backslash passes through unchanged.
  EXPECT_NE(r.out.find(",\"quote \"\" and back\\slash\","), std::string::npos);
}

}  // namespace
}  // namespace wb
