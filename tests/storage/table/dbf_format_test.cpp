/*
 * Checks the low-level table format: fixed-width number formatting, the encoding and decoding of
 * each field type, the checks on field definitions, and the header checks made when a table file
 * opens. Field lists first pass through normalizeFields, which uppercases names and types and
 * fixes offsets and date widths; encodeField and decodeField then work on those fields.
 * sampleTable builds a small valid file that the header tests damage one spot at a time. Each
 * damaged file must fail as Corrupt, name the file, and stay unchanged on disk.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "storage/table/dbf_format.h"
#include "storage/table/dbf_table.h"
#include "test_support.h"

namespace wb {
namespace {

using namespace testing_support;

// Each case gives a value, a width and a decimal count. Negative zero prints as zero and halves
// round away from zero. Worked overflow: 99.996 at 2 decimals rounds to 100.00, which is 6
// characters in a width of 5.
TEST(FormatNumber, RoundsLikeStrAndRefusesOverflow) {
  struct Case {
    double v;
    int width, dec;
    const char* want;  // nullptr: does not fit
  } cases[] = {
      {12.5, 6, 2, " 12.50"},
      {-0.001, 6, 2, "  0.00"},  // negative zero is written as zero
      {-0.0, 4, 0, "   0"},
      {1.005, 6, 2, "  1.01"},  // the decimal value, not its binary neighbour
      {2.675, 6, 2, "  2.68"},
      {-2.5, 3, 0, " -3"},  // half away from zero
      {0.5, 1, 0, "1"},
      {0.05, 3, 0, "  0"},
      {999999999.99, 12, 2, "999999999.99"},
      {-99999999.99, 12, 2, "-99999999.99"},
      {1000000000.0, 12, 2, nullptr},
      {-999999999.99, 12, 2, nullptr},
      {99.996, 5, 2, nullptr},  // rounds up to 100.00
      {100, 2, 0, nullptr},
      {99, 2, 0, "99"},
      {123456789012.0, 14, 0, "  123456789012"},
      {0.1 + 0.2, 5, 2, " 0.30"},
      {std::nan(""), 10, 2, nullptr},
  };
  // value_or shows a wrongly refused case as readable text. The failure message is built only when
  // the check fails, that is when got holds a value, so dereferencing it there is fine.
  for (const Case& c : cases) {
    auto got = formatNumber(c.v, c.width, c.dec);
    if (c.want)
      EXPECT_EQ(got.value_or("<overflow>"), c.want) << c.v;
    else
      EXPECT_FALSE(got) << c.v << " gave " << *got;
  }
}

TEST(FieldCodec, EncodesEachTypeAndRejectsBadValues) {
  auto fields = normalizeFields({fld("name", 'C', 5), fld("amt", 'N', 8, 2), fld("day", 'D'), fld("ok", 'L')}, "t.dbf");
  // 16 bytes are enough for the widest field here, which is 8.
  char buf[16];
  struct Case {
    int field;
    Value v;
    std::string bytes;
  } ok[] = {
      {0, Value("ab"), "ab   "},
      {0, Value("abcdefg"), "abcde"},
      {0, Value(th("ข้าว")), th("ข้าว") + " "},
      {1, Value(-0.004), "    0.00"},
      {1, Value(-12.345), "  -12.35"},
      {2, Value::date(makeDate(2024, 2, 29)), "20240229"},
      {2, Value::date(kEmptyDate), "        "},
      {3, Value(true), "T"},
      {3, Value(false), "F"},
  };
  // Each case is encoded, compared byte for byte at the field's width, and decoded again. Text is
  // not compared back because decoding keeps the padding blanks, and numbers are compared only to
  // within the rounding of two decimals.
  for (const Case& c : ok) {
    const DbfField& f = fields[static_cast<std::size_t>(c.field)];
    encodeField(f, c.v, buf, "t.dbf");
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(f.width)), c.bytes);
    Value back = decodeField(f, c.bytes);
    if (f.type == 'N') {
      EXPECT_NEAR(back.number(), c.v.number(), 0.005);
    } else if (f.type != 'C') {
      EXPECT_EQ(back, c.v);
    }
  }
  EXPECT_EQ(decodeField(fields[0], "ab   "), Value("ab   "));  // text keeps its blanks
  // Blank and star-filled numbers decode as zero, and an impossible month or day decodes as the
  // empty date. A logical is true for y and false for a blank.
  EXPECT_EQ(decodeField(fields[1], "        "), Value(0.0));
  EXPECT_EQ(decodeField(fields[1], "********"), Value(0.0));
  EXPECT_EQ(decodeField(fields[2], "20241340"), Value::date(kEmptyDate));
  EXPECT_EQ(decodeField(fields[3], " "), Value(false));
  EXPECT_EQ(decodeField(fields[3], "y"), Value(true));

  // 123456.00 needs 9 characters in a field 8 wide. The message names the field by its normalized
  // name AMT, although it was defined as amt.
  auto e = expectError(ErrorKind::WidthOverflow, [&] { encodeField(fields[1], Value(123456.0), buf, "t.dbf"); });
  EXPECT_EQ(e.fileName, "t.dbf");
  EXPECT_NE(e.description.find("AMT"), std::string::npos);
  expectError(ErrorKind::TypeMismatch, [&] { encodeField(fields[0], Value(1.0), buf, "t.dbf"); });
  expectError(ErrorKind::TypeMismatch, [&] { encodeField(fields[1], Value("1"), buf, "t.dbf"); });
  expectError(ErrorKind::TypeMismatch, [&] { encodeField(fields[2], Value("20240101"), buf, "t.dbf"); });
  expectError(ErrorKind::TypeMismatch, [&] { encodeField(fields[3], Value(), buf, "t.dbf"); });
}

TEST(FieldList, RejectsInvalidDefinitions) {
  // Each list breaks one rule: no fields, a name starting with a digit, a name too long, a name
  // with a blank, two names differing only in case, an unsupported type, a width of zero or too
  // large, or decimals that leave no room in the width.
  std::vector<std::vector<DbfField>> bad = {
      {},
      {fld("1ABC", 'C', 5)},
      {fld("TOOLONGNAME1", 'C', 5)},
      {fld("A B", 'C', 5)},
      {fld("A", 'C', 5), fld("a", 'N', 5)},
      {fld("A", 'M', 10)},
      {fld("A", 'C', 0)},
      {fld("A", 'C', 255)},
      {fld("A", 'N', 21)},
      {fld("A", 'N', 4, 3)},
  };
  for (auto& f : bad) expectError(ErrorKind::Generic, [&] { normalizeFields(f, "x.dbf"); });
  // Worked normalization: the date width 3 becomes 8, and the third field starts at 19, after the
  // 1-byte deletion flag, CODE's 10 bytes and the date's 8.
  auto ok = normalizeFields({fld("code", 'c', 10), fld("d", 'D', 3), fld("n", 'N', 12, 2)}, "x");
  EXPECT_EQ(ok[0].name, "CODE");
  EXPECT_EQ(ok[0].type, 'C');
  EXPECT_EQ(ok[1].width, 8);
  EXPECT_EQ(ok[2].offset, 19);
}

// A valid two-field table with two records, as bytes.
std::string sampleTable() {
  auto fields = normalizeFields({fld("CODE", 'C', 4), fld("QTY", 'N', 5, 1)}, "s");
  std::string t = buildDbfHeader(fields, 2, Ymd{2024, 1, 2});
  // Records are 10 bytes: the deletion flag (a blank here, * for the second record), CODE padded
  // to 4, and QTY right-aligned in 5.
  t += " A     1.5";
  t += "*B    -2.0";
  t += kDbfEofMark;
  return t;
}

TEST(DbfHeader, BadFilesAreClearErrorsNamingTheFile) {
  ScratchDir dir;
  struct Case {
    const char* what;
    std::string (*mutate)(std::string);
  } cases[] = {
      {"too short", [](std::string) { return std::string("\x03\x7c\x01"); }},
      {"version",
       [](std::string t) {
         t[0] = '\x8b';
         return t;
       }},
      {"text file", [](std::string) { return std::string(200, 'x'); }},
      {"header length",
       [](std::string t) {
         // Bytes 8 and 9 hold the header length, low byte first. Byte 10, used by the next case,
         // is the record length, and byte 4 is the record count.
         t[8] = '\xff';
         t[9] = '\x7f';
         return t;
       }},
      {"record length",
       [](std::string t) {
         t[10] = 12;
         return t;
       }},
      {"count beyond end",
       [](std::string t) {
         // The header claims 3 records while the file holds only 2.
         t[4] = 3;
         return t;
       }},
      {"truncated record",
       [](std::string t) {
         // Cutting 4 bytes removes the end mark and the last 3 bytes of record 2.
         t.resize(t.size() - 4);
         return t;
       }},
      {"unknown type",
       [](std::string t) {
         // Field descriptors start at byte 32 and take 32 bytes each, with the type at offset 11.
         // 32 + 64 is therefore the byte just after the second descriptor, where the terminator
         // belongs.
         t[32 + 11] = 'M';
         return t;
       }},
      {"date width",
       [](std::string t) {
         t[32 + 32 + 11] = 'D';
         return t;
       }},
      {"no terminator",
       [](std::string t) {
         t[32 + 64] = 'X';
         return t;
       }},
      {"empty name",
       [](std::string t) {
         t[32] = '\0';
         return t;
       }},
  };
  for (const Case& c : cases) {
    std::string path = dir / "BAD.DBF";
    std::string bytes = c.mutate(sampleTable());
    writeFile(path, bytes);
    // Both open modes must refuse the file, and the file must be unchanged afterwards.
    for (OpenMode m : {OpenMode::Shared, OpenMode::Exclusive}) {
      auto e = expectError(ErrorKind::Corrupt, [&] { DbfTable::open(path, m); });
      EXPECT_EQ(e.fileName, path) << c.what;
      EXPECT_NE(std::string(RuntimeError(e).what()).find("BAD.DBF"), std::string::npos) << c.what;
    }
    EXPECT_EQ(readFile(path), bytes) << c.what << ": nothing may be written";
  }
  // Both endings of a good file are accepted.
  std::string good = sampleTable();
  for (bool withMark : {true, false}) {
    std::string path = dir / "GOOD.DBF";
    // Without its last byte the file lacks the end-of-file mark, and it must still open.
    writeFile(path, withMark ? good : good.substr(0, good.size() - 1));
    auto t = DbfTable::open(path, OpenMode::Shared);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->recordCount(), 2u);
    std::string rec;
    ASSERT_TRUE(t->readRecord(2, rec));
    EXPECT_EQ(rec, "*B    -2.0");
    EXPECT_FALSE(t->readRecord(3, rec));
  }
}

TEST(DbfHeader, RecordCountComesFromTheFileSize) {
  // Engines that append without rewriting the header leave a smaller count.
  ScratchDir dir;
  std::string t = sampleTable();
  // The header claims one record, yet two are counted from the file size.
  t[4] = 1;
  writeFile(dir / "T.DBF", t);
  auto tab = DbfTable::open(dir / "T.DBF", OpenMode::Shared);
  EXPECT_EQ(tab->recordCount(), 2u);
}

}  // namespace
}  // namespace wb
