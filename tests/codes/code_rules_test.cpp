// The code tables' rules without a window: the duplicate check, where a
// lookup starts, the filter and find-next positioning, the deletion mark
// and the record writes.

#include "codes/code_rules.h"
#include "codes/code_records.h"
#include "codes/code_tables.h"
#include "storage/catalog/install_fixture.h"

namespace wb {
namespace {

using namespace install_test;

class CodeRules : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    create("PRODUCT");
    addRecords("PRODUCT", {{{"CODE", Value("P01")}, {"NAME", Value("RICE")}},
                           {{"CODE", Value("P02")}, {"NAME", Value("CORN")}},
                           {{"CODE", Value("P10")}, {"NAME", Value("RICE BRAN")}},
                           {{"CODE", Value("Q01")}, {"NAME", Value("RICE HUSK")}},
                           {{"CODE", Value("X9")}, {"NAME", Value("OLD")}}});
    ASSERT_TRUE(openCatalogTable(codeTable(3)));
    // X9 carries the deletion mark.
    ASSERT_TRUE(areas().cur().seek(Value("X9")));
    ASSERT_TRUE(REC_LOCK(0));
    areas().cur().markDeleted();
    areas().commitAll();
    areas().unlockAll();
    areas().cur().goTop();
  }
  std::string code() { return trimRight(areas().cur().field("CODE").text()); }
  void at(const char* c) { ASSERT_TRUE(areas().cur().seek(Value(c))) << c; }
  std::vector<std::string> texts() {
    std::vector<std::string> t;
    for (const auto& m : said.messages) t.push_back(m.text);
    return t;
  }
};

TEST_F(CodeRules, DuplicateCodesAreRefusedMarkedOnesIncluded) {
  at("P02");
  const std::uint32_t before = areas().cur().recno();
  struct Case {
    const char* oldCode;
    const char* newCode;
    bool ok;
  } cases[] = {
      {"P02", "P02", true},   // unchanged
      {"P02", "P03", true},   // free
      {"P02", "P0", true},    // only a prefix of existing codes
      {"P02", "P01", false},  // another record's
      {"", "Q01", false},     // adding
      {"P02", "X9", false},   // marked, not packed yet
      {"", "p01", false},     // lower case is the same code
  };
  for (const Case& c : cases) {
    said.messages.clear();
    EXPECT_EQ(CODCHK(padRight(c.oldCode, 10), padRight(c.newCode, 10)), c.ok) << c.newCode;
    EXPECT_EQ(areas().cur().recno(), before) << c.newCode;
    EXPECT_EQ(areas().cur().order(), 1);
    if (c.ok) {
      EXPECT_TRUE(said.messages.empty());
    } else {
      ASSERT_EQ(said.messages.size(), 1u) << c.newCode;
      EXPECT_EQ(said.messages[0].kind, MessageKind::Alert);
      EXPECT_EQ(said.messages[0].text, th(kMsgDuplicateCode));
      EXPECT_EQ(said.messages[0].title, th(kTitleWarning));
    }
  }
  // From the phantom record of an add it stays there.
  areas().cur().goBottom();
  areas().cur().skip(1);
  EXPECT_FALSE(CODCHK("", fullCodeKey("P01")));
  EXPECT_TRUE(areas().cur().eof());
}

TEST_F(CodeRules, LookupStartsExactlyThenByPrefixThenAtTheTop) {
  struct Case {
    const char* typed;
    LookupStart start;
    const char* filter;
    const char* current;
  } cases[] = {
      {"P01", LookupStart::Exact, "", "P01"}, {"p01       ", LookupStart::Exact, "", "P01"},
      {"X9", LookupStart::Exact, "", "X9"},  // marked records are still found
      {"P", LookupStart::Prefix, "P", "P01"}, {" p1 ", LookupStart::Prefix, "P1", "P10"},
      {"", LookupStart::Prefix, "", "P01"},  // the empty prefix: the first code
      {"Z", LookupStart::None, "", "P01"},    {"P01XXXXXXXXXXX", LookupStart::None, "", "P01"},  // wider than any code
  };
  for (const Case& c : cases) {
    areas().cur().goBottom();
    CodeLookup l = lookupCode(c.typed);
    EXPECT_EQ(l.start, c.start) << c.typed;
    EXPECT_EQ(l.filter, c.filter) << c.typed;
    EXPECT_EQ(code(), c.current) << c.typed;
  }
  EXPECT_TRUE(said.messages.empty());
}

TEST_F(CodeRules, FilterPositionsOrKeepsThePlaceWithItsMessage) {
  at("Q01");
  EXPECT_TRUE(seekCodePrefix("p1   "));
  EXPECT_EQ(code(), "P10");
  EXPECT_FALSE(seekCodePrefix("R"));
  EXPECT_EQ(code(), "P10");
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(said.messages[0].text, th(kMsgCodeNotFound));
  EXPECT_EQ(said.messages[0].title, th(kTitleCodeTable));
}

TEST_F(CodeRules, FilterOnAnEmptyTableSaysSoOnce) {
  areas().closeAll();
  create("UNIT");
  ASSERT_TRUE(openCatalogTable(codeTable(6)));
  EXPECT_FALSE(seekCodePrefix(""));
  EXPECT_TRUE(areas().cur().eof());
  EXPECT_EQ(texts(), std::vector<std::string>{th(kMsgCodeNotFound)});
}

TEST_F(CodeRules, FindNextStaysWithinTheFilterAndNeverWraps) {
  at("P01");
  // From P01, the next code beginning with P whose code+name holds RICE.
  EXPECT_TRUE(searchNextCode("P", "rice"));
  EXPECT_EQ(code(), "P10");
  // Q01 holds RICE too but does not begin with P.
  EXPECT_FALSE(searchNextCode("P", "rice"));
  EXPECT_EQ(code(), "P10");
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(said.messages[0].kind, MessageKind::Alert);
  EXPECT_EQ(said.messages[0].text, th(kMsgSearchNotFound));
  EXPECT_EQ(said.messages[0].title, th(kTitleCodeSearch));
  // Without a filter it runs on to the end of the table.
  EXPECT_TRUE(searchNextCode("", "RICE"));
  EXPECT_EQ(code(), "Q01");
  // The code is searched as well as the name; the current record is never tested.
  at("P01");
  EXPECT_TRUE(searchNextCode("", "01"));
  EXPECT_EQ(code(), "Q01");
  said.messages.clear();
  EXPECT_FALSE(searchNextCode("", "   "));
  EXPECT_EQ(code(), "Q01");
  EXPECT_TRUE(said.messages.empty());
}

TEST_F(CodeRules, TheDeletionMarkTogglesOnlyOnYes) {
  at("P02");
  said.answers = {false};
  EXPECT_FALSE(toggleDeletionMark());
  EXPECT_FALSE(areas().cur().deleted());
  ASSERT_EQ(said.messages.size(), 1u);
  EXPECT_EQ(said.messages[0].kind, MessageKind::NoYes);
  EXPECT_EQ(said.messages[0].text, th(kAskMark));
  EXPECT_EQ(said.messages[0].title, th(kTitleConfirm));

  said.answers = {true};
  EXPECT_TRUE(toggleDeletionMark());
  EXPECT_TRUE(areas().cur().deleted());
  EXPECT_EQ(said.messages.back().text, th(kAskMark));
  // Written and released: another opening of the file sees it at once.
  auto other = DbfTable::open(pathOf("PRODUCT") + ".DBF", OpenMode::Shared);
  std::string rec;
  ASSERT_TRUE(other->readRecord(areas().cur().recno(), rec));
  EXPECT_EQ(rec[0], '*');
  EXPECT_TRUE(other->lockRecord(areas().cur().recno()));
  other->unlockAll();

  said.answers = {true};
  EXPECT_TRUE(toggleDeletionMark());
  EXPECT_FALSE(areas().cur().deleted());
  EXPECT_EQ(said.messages.back().text, th(kAskUnmark));

  // Past the last record there is nothing to ask about.
  said.messages.clear();
  areas().cur().goBottom();
  areas().cur().skip(1);
  EXPECT_FALSE(toggleDeletionMark());
  EXPECT_TRUE(said.messages.empty());
}

TEST_F(CodeRules, WritesChangeOnlyTheFieldsGiven) {
  at("P02");
  ASSERT_TRUE(writeCodeRecord(false, {{"NAME", Value("MAIZE")}}));
  EXPECT_EQ(code(), "P02");
  ASSERT_TRUE(writeCodeRecord(true, {{"CODE", Value("P05")}, {"NAME", Value("SOY")}, {"PRICE1", Value(12.5)}}));
  EXPECT_EQ(code(), "P05");
  // The new record is in the index and nothing stays locked.
  areas().cur().goTop();
  ASSERT_TRUE(areas().cur().seek(Value("P05")));
  EXPECT_EQ(areas().cur().field("PRICE1").number(), 12.5);
  ASSERT_TRUE(areas().cur().seek(Value("P02")));
  EXPECT_EQ(trimRight(areas().cur().field("NAME").text()), "MAIZE");
  auto other = DbfTable::open(pathOf("PRODUCT") + ".DBF", OpenMode::Shared);
  EXPECT_TRUE(other->lockFile());
  other->unlockAll();
  for (const FileCheck& f : verifyCatalogTable(codeTable(3), tables_))
    EXPECT_EQ(f.verdict, Verdict::Ok) << f.path << (f.problems.empty() ? "" : f.problems[0]);
  // Editing needs a current record.
  areas().select("Product");
  areas().cur().goBottom();
  areas().cur().skip(1);
  EXPECT_FALSE(writeCodeRecord(false, {{"NAME", Value("X")}}));
}

TEST(CodeTables, RightsPositionsAndLevels) {
  for (int n = 1; n <= kCodeTableCount; ++n) {
    EXPECT_EQ(codeTableInfo(n).number, n);
    EXPECT_EQ(codeTableInfo(n).rightsPosition, 16 + n);
    EXPECT_EQ(std::string(codeTableInfo(n).keyText).substr(0, codeTable(n).alias.size()), codeTable(n).alias);
  }
  EXPECT_THROW(codeTableInfo(0), std::out_of_range);
  EXPECT_THROW(codeTableInfo(13), std::out_of_range);
  struct Case {
    int level;
    bool add, edit, del;
  } cases[] = {{0, false, false, false}, {1, false, false, false}, {2, false, false, false}, {3, true, false, false},
               {4, true, true, false},   {5, true, true, true},    {6, true, true, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(mayAddCodes(c.level, true), c.add) << c.level;
    EXPECT_EQ(mayEditCodes(c.level, true), c.edit) << c.level;
    EXPECT_EQ(mayDeleteCodes(c.level, true), c.del) << c.level;
    EXPECT_FALSE(mayAddCodes(c.level, false) || mayEditCodes(c.level, false) || mayDeleteCodes(c.level, false));
  }
  vars().set("CTRUSTEE", std::string(18, '6') + "X" + "4");
  EXPECT_EQ(codeTableLevel(2), 6);
  EXPECT_EQ(codeTableLevel(3), 0);  // a letter
  EXPECT_EQ(codeTableLevel(4), 4);
  EXPECT_EQ(codeTableLevel(5), 0);  // beyond the end
  vars().erase("CTRUSTEE");
}

}  // namespace
}  // namespace wb
