// Definition lines, the report codes' tables and the range ends.

#include <gtest/gtest.h>

#include "reports/report_codes.h"
#include "reports/report_definition.h"

namespace wb {
namespace {

// Information lines accept a lower-case section letter, keep their value trimmed and upper-cased,
// and a repeated key keeps its last value. Lines starting with "*", an unknown section letter or
// an unknown command are dropped, so only four of the nine print lines survive.
TEST(ReportDefinition, ReadsInformationAndPrintLinesByColumn) {
  const ReportDefinition d = parseReportDefinition({
      "I,FILES,wdata1",
      "i,group,  detail->company  ",
      "I,GROUP,COMPANY",  // the later line wins
      "I,BLOCK,PRODUCT",
      "I,FORMS,6",
      "I,INDEX,company+product",
      "* a remark",
      "d,LF,SAYL2,01250,TRIM(NAME)   ",
      "H,LO,SAYC3,00050,00400,\"TITLE\"",
      "S,SM,     ,00300,AMOUNT",
      "T,LX,LINE2,00010,00100,00300",
      "X,LF,SAYR1,00100,\"no section\"",
      "D,ZZ,SAYR1,00100,\"no command\"",
  });
  EXPECT_EQ(d.info.files, "WDATA1");
  EXPECT_EQ(d.info.group, "COMPANY");
  EXPECT_EQ(d.info.index, "COMPANY+PRODUCT");
  EXPECT_TRUE(d.info.complete());
  ASSERT_EQ(d.lines.size(), 4u);
  EXPECT_EQ(d.lines[0].section, 'D');
  EXPECT_EQ(d.lines[0].command, ReportCommand::LF);
  // SAYL maps to End alignment and its digit sets style 2; n1 is in hundredths, so 01250 reads as
  // 12.5.
  EXPECT_EQ(d.lines[0].align, ReportAlign::End);
  EXPECT_EQ(d.lines[0].style, 2);
  EXPECT_DOUBLE_EQ(d.lines[0].n1, 12.5);
  EXPECT_EQ(d.lines[0].expression, "TRIM(NAME)");
  EXPECT_EQ(d.lines[1].align, ReportAlign::Centre);
  // With LO the two numbers 00050 and 00400 read as 0.5 and 4, and the expression begins after the
  // second number.
  EXPECT_DOUBLE_EQ(d.lines[1].n1, 0.5);
  EXPECT_DOUBLE_EQ(d.lines[1].n2, 4);
  EXPECT_EQ(d.lines[1].expression, "\"TITLE\"");  // from column 24
  EXPECT_DOUBLE_EQ(d.lines[2].n1, 3);
  EXPECT_EQ(d.lines[2].expression, "AMOUNT");
  // An LX line takes three numbers and no expression; its LINE digit becomes the style, as SAY's
  // digit does.
  EXPECT_EQ(d.lines[3].style, 2);
  EXPECT_DOUBLE_EQ(d.lines[3].n3, 3);
  EXPECT_TRUE(d.lines[3].expression.empty());
}

// Each of the five required keys is left out in turn and then given again with only blanks as its
// value; both ways must leave the information incomplete.
TEST(ReportDefinition, IncompleteWithoutAnyRequiredLine) {
  const std::vector<std::string> full = {"I,FILES,X", "I,FORMS,1", "I,INDEX,CODE", "I,GROUP,CODE", "I,BLOCK,CODE"};
  EXPECT_TRUE(parseReportDefinition(full).info.complete());
  for (std::size_t skip = 0; skip < full.size(); ++skip) {
    std::vector<std::string> lines = full;
    lines.erase(lines.begin() + static_cast<long>(skip));
    EXPECT_FALSE(parseReportDefinition(lines).info.complete()) << full[skip];
    // Every key here has five letters, so substr(0, 8) keeps exactly "I,KEY," with nothing after
    // it.
    lines.push_back(full[skip].substr(0, 8) + "   ");  // given but blank
    EXPECT_FALSE(parseReportDefinition(lines).info.complete()) << full[skip];
  }
}

// COD codes are refused when FILES names another table, and TRK01 when FORMS names another form.
// TRK04 takes its table from the code alone, since FILES "ANY" still yields WDATA4. "cod05 " shows
// that lower case and a trailing blank are accepted. Codes past a family's numbers, short codes
// and unknown prefixes are refused.
TEST(ReportCodes, TheCodeAlonePicksFormAndTables) {
  struct Case {
    const char* code;
    const char* files;
    const char* forms;
    int form;  // 0: refused
    const char* table;
  };
  const Case cases[] = {
      {"COD01", "FARMER", "1", 1, "FARMER"},   {"cod05 ", "WHOUSE", "1", 1, "WHOUSE"},
      {"COD01", "COMPANY", "1", 0, ""},  // FILES names another table
      {"COD13", "FARMER", "1", 0, ""},         {"COD1", "FARMER", "1", 0, ""},
      {"MON01", "DETAIL1", "2", 2, "DETAIL1"}, {"MON04", "MONEY4", "2", 2, "MONEY4"},
      {"STK01", "DETAIL3", "2", 2, "DETAIL3"}, {"STA01", "STOCK", "3", 3, "STOCK"},
      {"STA04", "ORACC", "3", 3, "ORACC"},     {"STA05", "STOCK", "3", 0, ""},
      {"TRK01", "WDATA1", "6", 6, "WDATA1"},   {"TRK04", "ANY", "6", 6, "WDATA4"},
      {"TRK05", "WDATA5", "7", 7, "WDATA5"},   {"TRK06", "WDATA6", "6", 0, ""},
      {"TRK01", "WDATA1", "7", 0, ""},  // FORMS names another form
      {"XYZ01", "WDATA1", "6", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ReportInfo info;
    info.files = c.files;
    info.forms = c.forms;
    const auto t = reportTables(c.code, info);
    // A case is accepted exactly when it gives a nonzero form; refused cases check nothing
    // further.
    ASSERT_EQ(t.has_value(), c.form != 0);
    if (!t) continue;
    EXPECT_EQ(t->form, c.form);
    EXPECT_EQ(t->table, c.table);
  }
  // TRK02 is given FORMS alone with FILES left empty; it must still be accepted, be marked
  // exclusive, and carry five ranges and five tests.
  ReportInfo trk;
  trk.forms = "6";
  const auto t = reportTables("TRK02", trk);
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->exclusive);
  ASSERT_EQ(t->ranges.size(), 5u);
  EXPECT_EQ(t->ranges[0].codeTable, 1);  // sellers
  EXPECT_EQ(t->tests.size(), 5u);
}

// Both ends are inclusive. "to" is compared only over its own length, so a longer value sharing
// its prefix is in. Empty ends admit everything. Bytes above 0x7F order like any others, so 0xA2
// lies past 0xA1.
TEST(ReportCodes, RangeEndsAreIncluded) {
  struct Case {
    const char* value;
    const char* from;
    const char* to;
    bool in;
  };
  const Case cases[] = {
      {"F001      ", "F001", "F009", true},  {"F009      ", "F001", "F009", true},
      {"F010      ", "F001", "F009", false}, {"F000      ", "F001", "F009", false},
      {"F0091     ", "F001", "F009", true},  // "to" is compared over its own length
      {"F001      ", "", "", true},          {"000123", "000123", "000123", true},
      {"000124", "000000", "000123", false}, {"\xA1\xA2", "\xA1", "\xA1", true},  // Thai bytes above 0x7F
      {"\xA2", "\xA1", "\xA1", false},
  };
  // The value and both ends are streamed so a failure names its case.
  for (const Case& c : cases) EXPECT_EQ(inTextRange(c.value, c.from, c.to), c.in) << c.value << c.from << c.to;
}

}  // namespace
}  // namespace wb
