// The print loop through the recording backend: sections in order at
// group and block changes, pages and footers, accumulators and name slots,
// positions, frames, and failing expressions.

#include <gtest/gtest.h>

#include "report_fixture.h"

namespace wb::report_test {
namespace {

// Each section marks where it ran; H and F print without moving the line.
std::vector<std::string> markers() {
  // LO takes y then x in hundredths of an inch, so F sits ten inches down the page. Every other
  // section prints its marker on a new line through say.
  return {LO('H', "SAYR1", 10, 0, "\"H\""),
          say('G', "\"G:\"+TRIM(GRP)"),
          say('B', "\"B:\"+TRIM(BLK)"),
          say('D', "\"D:\"+TRIM(NAME)"),
          say('E', "\"E\""),
          say('S', "\"S\""),
          say('T', "\"T\""),
          LO('F', "SAYR1", 1000, 0, "\"F\"")};
}

// One run of the markers: the GROUP and BLOCK expressions, the records to add, and the texts
// expected in order, each followed by a space.
struct SectionCase {
  const char* name;
  const char* group;
  const char* block;
  std::vector<Item> items;
  const char* expected;
};

// Per run, H prints once and G and B print when their value starts. D prints for each record, E
// closes a block, S closes a group, and T prints once at the end. A group change also closes and
// reopens the block even when the block value stays the same, as the second case shows.
TEST_F(ReportEngineTest, SectionsRunInOrderAtEveryGroupAndBlockChange) {
  const SectionCase cases[] = {
      {"group equals block",
       "GRP",
       "GRP",
       {{"A", "x", "a1"}, {"A", "x", "a2"}, {"B", "x", "b1"}},
       "H G:A B:x D:a1 D:a2 E S G:B B:x D:b1 E S T "},
      {"group change under the same block",
       "GRP",
       "BLK",
       {{"A", "x", "a1"}, {"B", "x", "b1"}},
       "H G:A B:x D:a1 E S G:B B:x D:b1 E S T "},
      {"block change within a group",
       "GRP",
       "BLK",
       {{"A", "x", "a1"}, {"A", "y", "a2"}},
       "H G:A B:x D:a1 E B:y D:a2 E S T "},
      // "AB" = "ABC" is true without exactness; groups compare exactly.
      {"values compare exactly",
       "TRIM(NAME)",
       "TRIM(NAME)",
       {{"A", "x", "AB"}, {"A", "x", "ABC"}, {"A", "x", "ABC"}},
       "H G:A B:x D:AB E S G:A B:x D:ABC D:ABC E S T "},
      // The start state equals no value, not even an empty one.
      {"an empty first value starts a group", "\"\"", "\"\"", {{"A", "x", "a1"}}, "H G:A B:x D:a1 E S T "},
  };
  for (const SectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // TEST_F runs SetUp only once per test, so each case tears the fixture down and rebuilds it to
    // print from a table holding just its own items.
    TearDown();
    SetUp();
    add(c.items);
    const ReportResult r = print(c.group, c.block, markers());
    EXPECT_EQ(r.outcome, ReportOutcome::Printed);
    EXPECT_EQ(all(), c.expected);
  }
}

// With 130 records and 60 page lines, the first page spends one line on G and fits 59 details, the
// second fits 60, and the third the remaining 11 (59 + 60 + 11 = 130). H and F come from LO and
// take no line. NPAGE counts from 1, and the footer with its page number ends pages one and two
// only.
TEST_F(ReportEngineTest, PagesHoldPageLinesAndFooterEndsAllButTheLast) {
  std::vector<Item> items;
  for (int i = 1; i <= 130; ++i) items.push_back({"A", "x", "n" + std::to_string(i)});
  add(items);
  // One group line on the first page, then one line per record.
  const ReportResult r = print("GRP", "GRP",
                               {LO('H', "SAYR1", 10, 0, "\"H\"+LTRIM(STR(NPAGE))"), say('G', "\"G\""),
                                say('D', "\"D\""), LO('F', "SAYR1", 1000, 0, "\"F\"+LTRIM(STR(NPAGE))")});
  ASSERT_EQ(r.pages, 3);
  ASSERT_EQ(pages().size(), 3u);
  const int perPage[] = {59, 60, 11};
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    const auto t = texts(pages()[p]);
    EXPECT_EQ(std::count(t.begin(), t.end(), "D"), perPage[p]);
    EXPECT_EQ(t.front(), "H" + std::to_string(p + 1));
    EXPECT_EQ(std::count(t.begin(), t.end(), "F" + std::to_string(p + 1)), p < 2 ? 1 : 0);
  }
  EXPECT_EQ(r.records, 130);
}

// Every record fits on one page, so no F marker appears anywhere.
TEST_F(ReportEngineTest, OnePageReportHasNoFooter) {
  add({{"A", "x", "a"}, {"B", "x", "b"}});
  print("GRP", "BLK", markers());
  ASSERT_EQ(pages().size(), 1u);
  EXPECT_EQ(all().find('F'), std::string::npos);
}

// n1 100 selects slot 1 and the amounts are 1, 2, 4 and 8. Block A/x sums 3 over 2 records and A/y
// sums 4 over 1, so group A gives 7/3. Group B gives 8/1 for both its block and itself, and the
// report ends at 15/4. CSUB and NSUB restart per block, CSUM and NSUM per group.
TEST_F(ReportEngineTest, AccumulatorsSumPerBlockGroupAndReport) {
  add({{"A", "x", "a1", 1}, {"A", "x", "a2", 2}, {"A", "y", "a3", 4}, {"B", "x", "b1", 8}});
  print("GRP", "BLK",
        {P('D', "SM", "", 100, "AMT"),
         // Slot 31 does not exist: it adds nothing anywhere.
         P('D', "SM", "", 3100, "AMT * 1000"), say('E', "\"E\"+LTRIM(STR(CSUB[1]))+\"/\"+LTRIM(STR(NSUB))"),
         say('S', "\"S\"+LTRIM(STR(CSUM[1]))+\"/\"+LTRIM(STR(NSUM))"),
         say('T', "\"T\"+LTRIM(STR(CTOT[1]))+\"/\"+LTRIM(STR(NITEM))")});
  EXPECT_EQ(all(), "E3/2 E4/1 S7/3 E8/1 S8/1 T15/4 ");
}

// NA with n1 100 stores the trimmed name in slot 1 on every detail, so by T only the last record's
// value remains in CDNAME[1].
TEST_F(ReportEngineTest, NameSlotsKeepValuesForLaterSections) {
  add({{"A", "x", "first"}, {"A", "x", "last"}});
  // Slot 11 does not exist: the line stores nothing and fails nothing.
  print("GRP", "GRP",
        {P('D', "NA", "", 100, "TRIM(NAME)"), P('D', "NA", "", 1100, "\"nowhere\""), say('T', "CDNAME[1]")});
  EXPECT_EQ(all(), "last ");
  EXPECT_TRUE(handler.errors.empty());
}

// With CEJECT "Y" the change to group B closes page one with its footer before B starts page two;
// the last page still ends with T and no footer.
TEST_F(ReportEngineTest, EjectStartsEachGroupOnItsOwnPageWithFooter) {
  vars().set("CEJECT", std::string("Y"));
  add({{"A", "x", "a1"}, {"A", "x", "a2"}, {"B", "x", "b1"}});
  print("GRP", "GRP", markers());
  ASSERT_EQ(pages().size(), 2u);
  EXPECT_EQ(all(), "H G:A B:x D:a1 D:a2 E S F |H G:B B:x D:b1 E S T ");
}

// LEFTM is in hundredths of an inch at 300 dots an inch, so "50" adds 150 dots and "100" adds 300.
// Empty, non-numeric and negative values give no margin. The LF column 100 lands 300 dots right of
// the margin. LO at 100, 200 lands 300 dots down and 600 right, its row untouched by the margin.
TEST_F(ReportEngineTest, LeftMarginIsHundredthsOfAnInch) {
  const std::pair<const char*, int> cases[] = {{"50", 150}, {"100", 300}, {"", 0}, {"ABC", 0}, {"-10", 0}};
  for (const auto& [leftm, margin] : cases) {
    SCOPED_TRACE(leftm);
    TearDown();
    SetUp();
    add({{"A", "x", "a"}});
    print("GRP", "GRP", {P('D', "LF", "SAYR1", 100, "\"x\""), LO('D', "SAYR1", 100, 200, "\"o\"")},
          {std::string("I,LEFTM,") + leftm});
    ASSERT_EQ(pages().size(), 1u);
    const PrintOp* x = doc_test::findText(pages()[0], "x");
    const PrintOp* o = doc_test::findText(pages()[0], "o");
    ASSERT_TRUE(x && o);
    EXPECT_EQ(x->col, margin + 300);
    EXPECT_EQ(o->col, margin + 600);
    EXPECT_EQ(o->row, 300);
  }
}

TEST_F(ReportEngineTest, LinesFollowPageLinesAndFeed) {
  // 3508 dots of A4 at 300 dpi: 60 + 5 lines give 53 dots a line; a
  // negative feed counts 0 (58 dots).
  const std::pair<int, int> cases[] = {{5, 53}, {0, 58}, {-3, 58}};
  for (const auto& [feed, height] : cases) {
    SCOPED_TRACE(feed);
    TearDown();
    SetUp();
    style.feed = feed;
    add({{"A", "x", "a"}});
    print("GRP", "GRP",
          {say('D', "\"one\""), say('D', "\"two\""), P('D', "NF", "SAYR1", 0, "REPLINE(2)+\"three\""),
           say('D', "\"four\"")});
    ASSERT_EQ(pages().size(), 1u);
    const auto& page = pages()[0];
    EXPECT_EQ(doc_test::findText(page, "one")->row, height);
    EXPECT_EQ(doc_test::findText(page, "two")->row, 2 * height);
    // REPLINE moved the current line from 2 to 4.
    EXPECT_EQ(doc_test::findText(page, "three")->row, 4 * height);
    EXPECT_EQ(doc_test::findText(page, "four")->row, 5 * height);
  }
}

// A 70-line header overflows a 60-line page, and zero or negative page lines leave no room at all.
// Each page still takes one record, so three records make three pages, each ending with its own
// detail.
TEST_F(ReportEngineTest, EveryPageTakesARecordWhateverTheHeaderOrPageLines) {
  for (int pageLines : {60, 0, -5}) {
    SCOPED_TRACE(pageLines);
    TearDown();
    SetUp();
    style.pageLines = pageLines;
    add({{"A", "x", "a"}, {"A", "x", "b"}, {"A", "x", "c"}});
    std::vector<std::string> lines;
    // With 60 lines a page, a header of 70 lines leaves no room for records.
    for (int i = 0; i < 70; ++i) lines.push_back(say('H', "\"h\""));
    lines.push_back(say('D', "\"D:\"+TRIM(NAME)"));
    const ReportResult r = print("GRP", "GRP", lines);
    ASSERT_EQ(r.pages, 3);
    for (int p = 0; p < 3; ++p) {
      const auto t = texts(pages()[static_cast<std::size_t>(p)]);
      // "abc"[p] picks the name expected on page p.
      EXPECT_EQ(t.back(), std::string("D:") + "abc"[p]);
    }
  }
}

// The digit of LINE1, LINE2 or LINE3 picks a pen that SetUp sets to width 1, 2 or 3. n1 10 and 20
// become 30 and 60 dots, and n2 500 puts a horizontal rule's right end at 1500. The LV before NH
// draws nothing, so five rule lines yield four rules, all at rows that are multiples of 53.
TEST_F(ReportEngineTest, FramesDrawTheirRules) {
  add({{"A", "x", "a"}});
  print("GRP", "GRP",
        {P3('D', "LV", "LINE1", 5, 0),  // no frame yet: nothing
         P('D', "NH", "", 0), say('D', "\"row\""), P3('D', "LH", "LINE1", 10, 500), say('D', "\"row\""),
         P3('D', "LH", "LINE1", 10, 500), P3('D', "LV", "LINE2", 10, 0), P3('D', "LX", "LINE3", 20, 100, 300)});
  std::vector<PrintOp> rules;
  // Only Line operations are kept, in drawing order; texts are skipped.
  for (const PrintOp& op : pages()[0])
    if (op.kind == PrintOp::Kind::Line) rules.push_back(op);
  // Lines are 53 dots: the frame's top is line 1's top, each rule lies
  // under its line, the LX rule runs from under line 1 to under line 3.
  struct Rule {
    int top, left, bottom, right, pen;
  };
  const Rule want[] = {{159, 30, 159, 1500, 1}, {265, 30, 265, 1500, 1}, {53, 30, 265, 30, 2}, {106, 60, 212, 60, 3}};
  ASSERT_EQ(rules.size(), std::size(want));
  for (std::size_t i = 0; i < rules.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rules[i].row, want[i].top);
    EXPECT_EQ(rules[i].col, want[i].left);
    EXPECT_EQ(rules[i].row2, want[i].bottom);
    EXPECT_EQ(rules[i].col2, want[i].right);
    EXPECT_EQ(rules[i].pen.width, want[i].pen);
  }
}

// Of four records, "gone" is deleted, "huge" is in group B, which inRanges refuses, and "small"
// fails CONDI AMT > 10. That leaves "big" as the one record printed. Progress values must never go
// backwards and must finish at 100.
TEST_F(ReportEngineTest, DeletedRecordsAndConditionDecideWhatPrints) {
  add({{"A", "x", "gone", 50, true}, {"A", "x", "small", 5}, {"A", "x", "big", 20}, {"B", "x", "huge", 90}});
  std::vector<int> progress;
  std::vector<std::string> all = {"I,FILES,ITEMS", "I,FORMS,1",   "I,INDEX,GRP",
                                  "I,GROUP,GRP",   "I,BLOCK,GRP", "I,CONDI,AMT > 10"};
  all.push_back(say('D', "TRIM(NAME)"));
  ReportHooks hooks;
  // inRanges reads GRP from the record "detail" is on and admits group A only.
  hooks.inRanges = [] { return trim(areas().find("detail")->field("GRP").text()) == "A"; };
  hooks.progress = [&](int p) { progress.push_back(p); };
  const ReportResult r =
      REPSTART(parseReportDefinition(all), *areas().find("detail"), output, DocumentInfo{"T", {}}, style, hooks);
  EXPECT_EQ(r.records, 1);
  // this-> is needed because the local vector named all hides the fixture's all().
  EXPECT_EQ(this->all(), "big ");
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 100);
}

// The only record is deleted, so the run ends with NoData and no output job is ever begun.
TEST_F(ReportEngineTest, NoQualifyingRecordBeginsNoJob) {
  add({{"A", "x", "gone", 1, true}});
  const ReportResult r = print("GRP", "GRP", markers());
  EXPECT_EQ(r.outcome, ReportOutcome::NoData);
  EXPECT_EQ(output.begun, 0);
}

// Three records pass three failing lines yet raise only three errors. Each failing line asks the
// handler once and prints nothing afterwards, while TRIM(NAME) prints on every record.
TEST_F(ReportEngineTest, FailingLineAsksOnceThenPrintsNothing) {
  add({{"A", "x", "a"}, {"A", "x", "b"}, {"A", "x", "c"}});
  const ReportResult r =
      print("GRP", "GRP",
            {say('D', "NOSUCH + \"!\""), say('D', "123"), say('D', "TRIM(NAME)"), P('D', "SM", "", 100, "NAME")});
  EXPECT_EQ(r.outcome, ReportOutcome::Printed);
  EXPECT_EQ(all(), "a b c ");
  // The unknown name, the number where a text belongs, the text to sum.
  ASSERT_EQ(handler.errors.size(), 3u);
  EXPECT_EQ(handler.errors[0].kind, ErrorKind::UnknownName);
  EXPECT_EQ(handler.errors[1].kind, ErrorKind::TypeMismatch);
  EXPECT_EQ(handler.errors[2].kind, ErrorKind::TypeMismatch);
}

TEST_F(ReportEngineTest, QuitOnAFailingLineStopsTheReportUnfinished) {
  // Answers Quit to every question and ends the run by throwing from quit.
  struct Quits : ErrorHandler {
    int asked = 0;
    ErrorAnswer handle(const ErrorInfo&) override {
      ++asked;
      return ErrorAnswer::Quit;
    }
    [[noreturn]] void quit(const ErrorInfo& e) override { throw RuntimeError(e); }
  } quits;
  // Replaces the fixture's recording handler for the rest of this test.
  test::ScopedErrorHandler scope(&quits);
  add({{"A", "x", "a"}, {"A", "x", "b"}});
  // The T line fails only after both details were laid out, so the begun job is recorded as not
  // produced and with no pages.
  const ReportResult r = print("GRP", "GRP", {say('D', "TRIM(NAME)"), say('T', "NOSUCH")});
  EXPECT_EQ(r.outcome, ReportOutcome::Stopped);
  EXPECT_EQ(quits.asked, 1);
  ASSERT_EQ(output.printed.size(), 1u);
  EXPECT_FALSE(output.printed[0].produced);
  EXPECT_TRUE(output.printed[0].pages.empty());  // never finished, never shown
}

// The operator closing the preview while pages are still laid out.
TEST_F(ReportEngineTest, StopHookEndsTheReportUnfinished) {
  std::vector<Item> items;
  for (int i = 1; i <= 130; ++i) items.push_back({"A", "x", "n" + std::to_string(i)});
  add(items);
  int asked = 0;
  ReportHooks hooks;
  // stop is consulted until it first answers true, on its 71st call, and never again. With 60
  // details to a page, that falls on page two.
  hooks.stop = [&asked] { return ++asked > 70; };  // on the second page
  const ReportResult r = print("GRP", "GRP", {say('D', "TRIM(NAME)"), say('T', "\"T\"")}, {}, hooks);
  EXPECT_EQ(r.outcome, ReportOutcome::Stopped);
  EXPECT_EQ(asked, 71);
  ASSERT_EQ(output.printed.size(), 1u);
  EXPECT_FALSE(output.printed[0].produced);
  EXPECT_TRUE(output.printed[0].pages.empty());
}

// NPAGE holds the user's own value before the run and gets it back afterwards; CTOT does not
// outlive the report.
TEST_F(ReportEngineTest, ReportValuesAreGoneAfterwards) {
  vars().set("NPAGE", std::string("mine"));
  add({{"A", "x", "a"}});
  print("GRP", "GRP", markers());
  EXPECT_EQ(vars().text("NPAGE"), "mine");
  EXPECT_FALSE(vars().has("CTOT"));
}

}  // namespace
}  // namespace wb::report_test
