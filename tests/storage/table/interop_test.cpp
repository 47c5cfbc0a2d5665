// Tables of other engines of this format family: the peer fixtures read
// with every value as their manifests list it, and our tables read by
// Debian's python3-dbf.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "storage/table/work_areas.h"
#include "test_support.h"

namespace wb {
namespace {

using namespace testing_support;

// A field as the manifests write it.
std::string manifestText(const DbfField& f, const Value& v) {
  // Renders one field as the manifests write it: text quoted, numbers formatted at the field's
  // width and decimals and then trimmed, dates as DTOS gives them and trimmed, and any other type
  // as T or F.
  switch (f.type) {
    case 'C': {
      std::string s = "\"";
      for (unsigned char c : v.text()) {
        // Bytes outside printable ASCII, and the quote and backslash themselves, become \xHH in
        // uppercase hex, so multibyte and control bytes compare as plain text. For example, a tab
        // becomes \x09.
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          s += buf;
        } else {
          s += static_cast<char>(c);
        }
      }
      return s + "\"";
    }
    // A number that does not fit its field shows as ?, so it can never match the manifest.
    case 'N': return trim(formatNumber(v.number(), f.width, f.decimals).value_or("?"));
    case 'D': return trim(DTOS(v.dateValue()));
    default: return v.logical() ? "T" : "F";
  }
}

// Splits on every tab and keeps empty columns: "a\t\tb" gives a, an empty string and b. For the
// last piece the length is npos - start, which substr clamps to the rest of the line.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    auto tab = line.find('\t', start);
    out.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

TEST(PeerTables, EveryValueMatchesTheManifest) {
  for (const char* name : {"WDATA1", "STOCK", "KEYTEST"}) {
    SCOPED_TRACE(name);
    std::string base = test::peerFixture(std::string(name) + ".DBF");
    std::ifstream manifest(base + ".manifest.txt");
    ASSERT_TRUE(manifest) << base;
    WorkAreas w;
    ASSERT_TRUE(w.open(base, "peer", OpenMode::ReadOnly));
    WorkArea& a = w.cur();
    std::string line;
    std::uint32_t rows = 0, deleted = 0;
    int mismatches = 0;
    // Manifest lines are tab-separated. Lines starting with # are skipped, except #recno, which
    // lists each field as name:type:width:decimals from the third column on.
    while (std::getline(manifest, line)) {
      if (line.empty()) continue;
      std::vector<std::string> cols = splitTabs(line);
      if (line[0] == '#') {
        if (line.rfind("#recno", 0) == 0) {
          ASSERT_EQ(cols.size(), a.fields().size() + 2);
          for (std::size_t i = 0; i < a.fields().size(); ++i) {
            const DbfField& f = a.fields()[i];
            EXPECT_EQ(cols[i + 2],
                      f.name + ":" + f.type + ":" + std::to_string(f.width) + ":" + std::to_string(f.decimals));
          }
        }
        continue;
      }
      ++rows;
      auto recno = static_cast<std::uint32_t>(std::stoul(cols[0]));
      // The table is walked with goTop and skip, so the manifest rows must come in the area's
      // walking order. Deleted records are still visited and counted.
      if (rows == 1)
        a.goTop();
      else
        a.skip();
      ASSERT_EQ(a.recno(), recno);
      deleted += a.deleted();
      EXPECT_EQ(a.deleted(), cols[1] == "1") << recno;
      for (std::size_t i = 0; i < a.fields().size(); ++i) {
        std::string got = manifestText(a.fields()[i], a.field(static_cast<int>(i)));
        // Every mismatch is counted, but only the first nine are reported.
        if (got != cols[i + 2] && ++mismatches < 10)
          ADD_FAILURE() << "record " << recno << " field " << a.fields()[i].name << ": " << got
                        << " != " << cols[i + 2];
      }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(a.recordCount(), rows);
    // Stepping past the last manifest row must reach end of file, so the table holds no records
    // that the manifest leaves out.
    a.skip();
    EXPECT_TRUE(a.eof());
    if (std::string(name) == "WDATA1") {
      EXPECT_EQ(rows, 2994u);
      EXPECT_EQ(deleted, 93u);
    }
  }
}

// True only when python3 runs and imports dbf; both of its outputs are thrown away.
bool pythonDbfAvailable() { return std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") == 0; }

TEST(PythonDbf, ReadsOurTableWithTheSameValues) {
  if (!pythonDbfAvailable()) GTEST_SKIP() << "/usr/bin/python3 cannot import dbf";
  ScratchDir dir;
  std::string path = dir / "OURS.DBF";
  createTable(path,
              {fld("NAME", 'C', 20), fld("AMT", 'N', 12, 2), fld("CNT", 'N', 5), fld("DAY", 'D'), fld("OK", 'L')});
  // The rows cover Thai text, a negative amount and a negative count, the empty date, the largest
  // value that fits N 12,2, the largest count that fits N 5, an empty name, and deleted records.
  struct Row {
    std::string name;
    double amt;
    int cnt;
    Date day;
    bool ok, del;
  } rows[] = {
      {th("ข้าวโพด ไร่ ๙"), 1234.56, 7, makeDate(2024, 2, 29), true, false},
      {"plain ascii", -0.5, -12, kEmptyDate, false, true},
      {std::string(10, '\xF9'), 999999999.99, 0, makeDate(1999, 12, 31), true, false},
      {"", 0, 99999, makeDate(2000, 1, 1), false, true},
  };
  {
    WorkAreas w;
    ASSERT_TRUE(w.open(path, "o"));
    for (const Row& r : rows) {
      ASSERT_TRUE(w.cur().appendBlank());
      w.cur().setField("NAME", Value(r.name));
      w.cur().setField("AMT", Value(r.amt));
      w.cur().setField("CNT", Value(r.cnt));
      w.cur().setField("DAY", Value::date(r.day));
      w.cur().setField("OK", Value(r.ok));
      if (r.del) w.cur().markDeleted();
      // Each row is committed and unlocked before the next append.
      w.commitAll();
      w.unlockAll();
    }
  }
  std::string script = dir / "read.py";
  // The script opens the table read-only in code page cp874. It prints the record count, then for
  // each record the deletion flag, the trimmed name as UTF-8 hex, the amount with two decimals,
  // the count, the date as YYYYMMDD or empty, and T or F.
  writeFile(script,
            "import dbf, sys\n"
            "t = dbf.Table(sys.argv[1], codepage='cp874')\n"
            "t.open(dbf.READ_ONLY)\n"
            "print(len(t))\n"
            "for r in t:\n"
            "    d = r['day']\n"
            "    print('|'.join([('1' if dbf.is_deleted(r) else '0'), r['name'].rstrip().encode('utf-8').hex(),\n"
            "        '%.2f' % r['amt'], str(int(r['cnt'])), d.strftime('%Y%m%d') if d else '',\n"
            "        'T' if r['ok'] else 'F']))\n");
  std::string out = dir / "out.txt";
  // 2>&1 puts Python's errors into out, so a failed run shows them in the message.
  ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + path + " > " + out + " 2>&1").c_str()), 0)
      << readFile(out);
  std::istringstream got(readFile(out));
  std::string line;
  std::getline(got, line);
  EXPECT_EQ(line, "4");
  for (const Row& r : rows) {
    ASSERT_TRUE(std::getline(got, line));
    std::string hex;
    // The expected name is built the same way: trimmed, converted to UTF-8 and hex-encoded, so the
    // two encodings are compared without printing either one.
    for (unsigned char c : toUtf8(trimRight(r.name))) {
      char b[4];
      std::snprintf(b, sizeof b, "%02x", c);
      hex += b;
    }
    char amt[32];
    std::snprintf(amt, sizeof amt, "%.2f", r.amt);
    // The date is trimmed so that it can match the empty column the script prints for a missing
    // date.
    std::string want = std::string(r.del ? "1" : "0") + "|" + hex + "|" + amt + "|" + std::to_string(r.cnt) + "|" +
                       trim(DTOS(r.day)) + "|" + (r.ok ? "T" : "F");
    EXPECT_EQ(line, want);
  }
}

}  // namespace
}  // namespace wb
