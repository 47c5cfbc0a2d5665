// PROPRN and PRINTXT through the recording print backend: pages and
// sections, detail and I lines, the commands, the print-time values, the
// print counter and reprint audit, and every failure.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "doc_fixture.h"
#include "documents/reprint_audit.h"
#include "storage/core/text.h"

namespace wb::doc_test {
namespace {

// A template line: section, command, row and column (hundredths of an
// inch), then the expression (or second row, second column, file).
std::string L(char section, const char* command, int row, int col, const std::string& rest = "") {
  // Builds one fixed-width template line: section letter, command padded to five characters, then
  // row and column as five zero-padded digits, each followed by one space. For example, L('H',
  // "DTMAX", 8, 20) gives "H DTMAX 00008 00020 " with nothing after it.
  char head[32];
  std::snprintf(head, sizeof head, "%c %-5s %05d %05d ", section, command, row, col);
  return head + rest;
}
// Same layout as L with a second row and column, which LINE and IMAGE read as the far end or the
// height and width; the trailing text is the picture's file name.
std::string L2(char section, const char* command, int row, int col, int row2, int col2, const std::string& file = "") {
  char head[48];
  std::snprintf(head, sizeof head, "%c %-5s %05d %05d %05d %05d ", section, command, row, col, row2, col2);
  return head + file;
}

std::string lineName(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "L%02d", i);
  return b;
}

// The document of the three-page example: a header, a header for further
// pages, one detail line with a sum, a footer with the total.
class DocumentPages : public DocumentTest {
 protected:
  // Money1 holds eight detail lines a page (DTMAX 8), fed 20 hundredths of an inch apart. H prints
  // on the first page, S heads each later page, D prints each line with its running NI and adds
  // AMOUNT into sum 1, and F prints PSUM[1].
  void SetUp() override {
    DocumentTest::SetUp();
    writeTemplate("Money1", {
                                "* payment voucher, 8 lines a page, 1/5 inch apart",
                                L('H', "SAYR1", 50, 100, "\"VOUCHER \" + WDATA->TICKET"),
                                L('H', "DTMAX", 8, 20),
                                L('S', "SAYR1", 50, 100, "\"PAGE \" + LTRIM(STR(NPAGE))"),
                                L('D', "SAYR1", 100, 100, "TRIM(DETAIL->RECORD) + \"#\" + LTRIM(STR(NI))"),
                                L('D', "SUM01", 0, 0, "DETAIL->AMOUNT"),
                                L('F', "SAYR1", 400, 100, "\"TOTAL \" + LTRIM(STR(PSUM[1], 10, 2))"),
                            });
  }
};

TEST_F(DocumentPages, TwentyLinesAtEightAPagePrintThreePages) {
  addDocument("000042", "DOC-A");
  for (int i = 1; i <= 20; ++i) addLine("DOC-A", lineName(i), i);
  // The line belongs to DOC-B, so it must stay out of DOC-A's pages; had it printed, its NI would
  // be 21.
  addLine("DOC-B", "OTHER", 1000);  // another document's line
  PROPRN("Money1", true);

  // All three pages go out as a single print job.
  ASSERT_EQ(output.printed.size(), 1u);
  const auto& pages = output.pages();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(texts(pages[0]).front(), "VOUCHER 000042");
  EXPECT_EQ(texts(pages[1]).front(), "PAGE 2");
  EXPECT_EQ(texts(pages[2]).front(), "PAGE 3");
  // Twenty lines at eight a page fill 8, 8 and then 4. The total 1 + 2 + ... + 20 = 210 appears
  // only on the last page, and the voucher heading only on the first.
  const int perPage[] = {8, 8, 4};
  int n = 0;
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(findText(pages[p], "VOUCHER 000042") != nullptr, p == 0);
    EXPECT_EQ(findText(pages[p], "TOTAL 210.00") != nullptr, p == 2);
    for (int k = 1; k <= perPage[p]; ++k) {
      ++n;
      const PrintOp* op = findText(pages[p], lineName(n) + "#" + std::to_string(n));
      ASSERT_NE(op, nullptr) << n;
      // 1 inch down at 300 dpi, then a fifth of an inch (DTMAX's 20) per line.
      EXPECT_EQ(op->row, 300 + (k - 1) * 60);
      EXPECT_EQ(op->col, 300);
    }
  }
  // Checks that the other document's line was never read into DOC-A's detail.
  EXPECT_EQ(findText(pages[2], "OTHER#21"), nullptr);
}

TEST_F(DocumentPages, MarkedLinesAreSkippedAndTakeNoRoom) {
  addDocument("000043", "DOC-A");
  for (int i = 1; i <= 10; ++i) addLine("DOC-A", lineName(i), i, i == 3 || i == 10);
  PROPRN("Money1", true);

  // Eight lines remain: one page, the marked last line opens none.
  const auto& pages = output.pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(findText(pages[0], "L03#3"), nullptr);
  // NI counts only printed lines: with L03 skipped, L04 is the third printed line, so it reads
  // "#3" and sits in the third row, 300 + 2 * 60 = 420.
  const PrintOp* fourth = findText(pages[0], "L04#3");
  ASSERT_NE(fourth, nullptr);
  EXPECT_EQ(fourth->row, 300 + 2 * 60);
  EXPECT_NE(findText(pages[0], "L09#8"), nullptr);
  EXPECT_NE(findText(pages[0], "TOTAL 42.00"), nullptr);  // 55 - 3 - 10
}

TEST_F(DocumentPages, WithoutDetailOnlyHeaderAndFooter) {
  addDocument("000044", "DOC-A");
  addLine("DOC-A", "L01", 5);
  // Without the second argument no detail line prints, even though DOC-A has one. The sum is never
  // fed, so the footer shows 0.00.
  PROPRN("Money1");
  const auto& pages = output.pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(texts(pages[0]), (std::vector<std::string>{"VOUCHER 000044", "TOTAL 0.00"}));
}

TEST_F(DocumentPages, ANonPositiveDtmaxPrintsOneLineAPage) {
  // A DTMAX row of 0 still prints one line a page. Money2's H section has only DTMAX, so later
  // pages carry just the S text and a single line.
  writeTemplate("Money2", {L('H', "DTMAX", 0, 20), L('S', "SAYR1", 50, 100, "\"PAGE\""),
                           L('D', "SAYR1", 100, 100, "DETAIL->RECORD")});
  addDocument("000045", "DOC-A");
  for (int i = 1; i <= 3; ++i) addLine("DOC-A", lineName(i), i);
  PROPRN("Money2", true);
  ASSERT_EQ(output.pages().size(), 3u);
  // Checks that every operation on each page is a text; nothing else is drawn.
  for (const auto& page : output.pages()) EXPECT_EQ(texts(page).size(), page.size());
  EXPECT_EQ(texts(output.pages()[2]), (std::vector<std::string>{"PAGE", "L03"}));
}

// I lines take a line only when they print something, and those lines
// count against the lines of the page.
TEST_F(DocumentTest, ILinesTakeALineOnlyWhenTheyPrint) {
  writeTemplate("Stock1", {
                              L('H', "DTMAX", 4, 20), L('D', "SAYR1", 100, 100, "TRIM(DETAIL->RECORD)"),
                              L('I', "SAYR1", 100, 150, "TRIM(DETAIL->NOTE)"),
                              L('I', "SAYR1", 100, 150, "\"   \""),  // blank after trimming
                          });
  addDocument("000001", "P");
  addLine("P", "A", 1, false, "note A");
  addLine("P", "B", 1);
  addLine("P", "C", 1, false, "note C");
  addLine("P", "D", 1);
  PROPRN("Stock1", true);

  const auto& pages = output.pages();
  ASSERT_EQ(pages.size(), 2u);
  auto rowOf = [&](int p, const char* t) {
    const PrintOp* op = findText(pages[p], t);
    return op ? op->row : -1;
  };
  // Rows run 300, 360, 420, ... at 60 dots a line: A, its note, B (no note row), then C.
  EXPECT_EQ(rowOf(0, "A"), 300);
  EXPECT_EQ(rowOf(0, "note A"), 360);
  EXPECT_EQ(rowOf(0, "B"), 420);
  EXPECT_EQ(rowOf(0, "C"), 480);
  EXPECT_EQ(rowOf(0, "note C"), 540);  // the fifth line of a four-line page: the page is full
  EXPECT_EQ(rowOf(1, "D"), 300);
  EXPECT_EQ(findText(pages[0], "   "), nullptr);
}

TEST_F(DocumentTest, LinesOutsideTheSectionsAreIgnored) {
  // Only lines whose first letter is a section are read. A known section with an unknown command
  // (NOTHI), or a Say with an unusable font number (SAYR7), prints nothing and raises no error.
  writeTemplate("Ticket11", {
                                "* a comment",
                                " SAYR1 00010 00010 \"blank first\"",
                                "X SAYR1 00010 00010 \"other letter\"",
                                "",
                                L('H', "SAYR1", 10, 10, "\"kept\""),
                                L('H', "NOTHI", 10, 10, "\"unknown command\""),
                                L('F', "SAYR7", 10, 10, "\"no such font\""),
                            });
  addDocument("000001", "");
  PROPRN("Ticket11");
  ASSERT_EQ(output.pages().size(), 1u);
  EXPECT_EQ(texts(output.pages()[0]), std::vector<std::string>{"kept"});
  EXPECT_TRUE(handler.errors.empty());
}

TEST_F(DocumentTest, CommandsPlaceTextsLinesAndPictures) {
  // Font settings with suffix 5 are what SAYx2 prints with; CPEN3 gives the pen width of LINE3.
  vars().set("CFONT5", std::string("Tahoma"));
  vars().set("CWIDTH5", std::string("12"));
  vars().set("CHEIGHT5", std::string("44"));
  vars().set("CPEN3", std::string("7"));
  std::filesystem::create_directories(root_ + "/tables/library");
  // Writes a file that holds only the two bytes "BM" under tables/library. The IMAGE line naming
  // logo.bmp must find it there.
  std::ofstream(root_ + "/tables/library/logo.bmp") << "BM";
  writeTemplate("Print12", {
                               L('H', "SAYR2", 100, 200, "\"start\""),
                               L('H', "SAYL2", 100, 700, "\"end\""),
                               L('H', "SAYC2", 100, 400, "\"centre\""),
                               L('H', "SAYL1", 100, 1, "\"too far left\""),
                               L('H', "SAYC1", 100, 2, "\"centred at the edge\""),
                               L2('H', "LINE3", 150, 50, 150, 750),
                               L2('H', "IMAGE", 10, 20, 75, 150, "C:\\WBSYS\\LIBRARY\\logo.bmp"),
                               L2('H', "IMAGE", 10, 20, 75, 150, "missing.bmp"),
                               L2('H', "IMAGE", 10, 20, 75, 150, "..\\..\\secret.bmp"),
                               L('H', "DTMAX", 5, 25),
                               L('D', "SAYR1", 200, 100, "DETAIL->RECORD"),
                               L2('D', "LINE1", 210, 100, 210, 700),
                           });
  addDocument("000001", "K");
  addLine("K", "A", 1);
  addLine("K", "B", 1);
  PROPRN("Print12", true);

  const auto& page = output.pages().at(0);
  const PrintOp* start = findText(page, "start");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->align, Align::Left);
  // At 300 dpi, column 200 becomes 600 dots and row 100 becomes 300. SAYR anchors the text's start
  // (Align::Left), SAYL its end (Right, 700 -> 2100) and SAYC its centre (400 -> 1200).
  EXPECT_EQ(start->col, 600);
  EXPECT_EQ(start->row, 300);
  EXPECT_EQ(start->font, (FontDesc{"Tahoma", 12, 44}));
  EXPECT_EQ(findText(page, "end")->align, Align::Right);
  EXPECT_EQ(findText(page, "end")->col, 2100);
  EXPECT_EQ(findText(page, "centre")->align, Align::Centre);
  EXPECT_EQ(findText(page, "centre")->col, 1200);
  // Never further left than the page edge.
  EXPECT_EQ(findText(page, "too far left")->align, Align::Left);
  // SAYL1 at column 1 (3 dots) would end its text left of the page edge. It comes back
  // left-aligned from column 0 instead.
  EXPECT_EQ(findText(page, "too far left")->col, 0);
  EXPECT_EQ(findText(page, "centred at the edge")->col, 0);
  // Font 1 is the setting Font4 with its defaults.
  EXPECT_EQ(findText(page, "A")->font, (FontDesc{"EucrosiaUPC", 8, 30}));

  std::vector<PrintOp> lines, pictures;
  for (const PrintOp& op : page) {
    if (op.kind == PrintOp::Kind::Line) lines.push_back(op);
    if (op.kind == PrintOp::Kind::Bitmap) pictures.push_back(op);
  }
  // The three lines are LINE3 in the header and LINE1 in each of the two detail lines.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].pen.width, 7);
  // LINE3 runs from (150, 50) to (150, 750) in hundredths, which at 300 dpi is (450, 150) to (450,
  // 2250).
  EXPECT_EQ((std::vector<int>{lines[0].row, lines[0].col, lines[0].row2, lines[0].col2}),
            (std::vector<int>{450, 150, 450, 2250}));
  // A rule in a detail line moves whole with its line: DTMAX's feed 25 is 75 dots.
  EXPECT_EQ(lines[1].pen.width, 1);
  // The first detail line's rule is at row 210, which is 630 dots. The second line's rule and text
  // (row 200, 600 dots) are each one feed of 75 dots lower: 705 and 675.
  EXPECT_EQ(lines[1].row, 630);
  EXPECT_EQ(lines[2].row, 705);
  EXPECT_EQ(lines[2].row2, 705);
  EXPECT_EQ(findText(page, "B")->row, 675);

  // The picture is found among the bitmaps whatever path the template gives;
  // it is scaled to width 150 and height 75. Missing ones and names that
  // leave the folder draw nothing.
  ASSERT_EQ(pictures.size(), 1u);
  // Row 10 and column 20 become 30 and 60 dots. The IMAGE's second row (75) is the height and its
  // second column (150) the width, so 225 and 450 dots.
  EXPECT_EQ((std::vector<int>{pictures[0].row, pictures[0].col, pictures[0].width, pictures[0].height}),
            (std::vector<int>{30, 60, 450, 225}));
  EXPECT_EQ(std::filesystem::path(pictures[0].text).filename(), "logo.bmp");
}

TEST_F(DocumentTest, PrintTimeValuesLiveForOnePrinting) {
  // NI is set as a text here, so the check after printing shows that the screen's value comes back
  // unchanged.
  vars().set("NI", std::string("the screen's own NI"));
  output.dpi = 180;
  writeTemplate("Ticket12", {
                                L('H', "SAYR1", 10, 10,
                                  "STR(NVGRAPH,3)+STR(NHGRAPH,4)+STR(CLINEMAX,2)+STR(CLINEFEED,3)+STR(NPAGE,2)+"
                                  "STR(NI,2)+STR(NV,2)+STR(LEN(PSUM),3)+OPRN"),
                                L('H', "SAYR1", 10, 10, "CHLINE"),
                            });
  vars().set("CHLINE", th("โรงสีตัวอย่าง"));
  addDocument("000001", "");
  PROPRN("Ticket12");
  ASSERT_EQ(output.pages().size(), 1u);
  // STR pads each number on the left to its width: STR(NHGRAPH,4) is " 180", STR(NPAGE,2) is " 1".
  // With no DTMAX the values read 8 lines and a feed of 36. There are 40 sums, and OPRN holds the
  // printing's title, which also becomes the job name.
  EXPECT_EQ(texts(output.pages()[0]),
            (std::vector<std::string>{"180 180 8 36 1 0 0 40" + th("  ส่วนการพิมพ์เอกสาร"), th("โรงสีตัวอย่าง")}));
  EXPECT_EQ(output.printed[0].jobName, th("  ส่วนการพิมพ์เอกสาร"));
  EXPECT_EQ(vars().text("NI"), "the screen's own NI");
  // Each print-time name exists only while printing. Afterwards it is erased, and a name that
  // existed before, such as NI, is restored.
  for (const char* gone : {"OPRN", "NVGRAPH", "CLINENO", "CLINEMAX", "CLINEFEED", "NPAGE", "PSUM"})
    EXPECT_FALSE(vars().has(gone)) << gone;
  // Three rising tones open every printing.
  ASSERT_EQ(sound.played.size(), 3u);
  EXPECT_EQ(sound.played[0].hertz, 200);
  EXPECT_EQ(sound.played[2].hertz, 400);
  EXPECT_EQ(sound.played[1].milliseconds, 165);
}

TEST_F(DocumentTest, BahtSpellsAmountsInTemplates) {
  writeTemplate("Money3", {L('H', "SAYR1", 10, 10, "BAHT(WDATA->AMOUNT)")});
  addDocument("000001", "");
  // The record is locked before the field is set and unlocked after the commit.
  wdata().lockRecord();
  wdata().setField("AMOUNT", Value(1234567.89));
  wdata().commit();
  wdata().unlock();
  PROPRN("Money3");
  // 1,234,567.89 comes back spelled in words for baht and satang, in parentheses.
  EXPECT_EQ(texts(output.pages().at(0)),
            std::vector<std::string>{th("(หนึ่งล้านสองแสนสามหมื่นสี่พันห้าร้อยหกสิบเจ็ดบาทแปดสิบเก้าสตางค์)")});
}

// An expression that fails, or yields the wrong type, goes to the error
// handler; its Default prints nothing for that line and the rest prints.
TEST_F(DocumentTest, FailingExpressionsGoToTheErrorHandler) {
  writeTemplate("Print11", {
                               L('H', "SAYR1", 10, 10, "NOSUCHNAME"),
                               L('H', "SAYR1", 20, 10, "WDATA->AMOUNT"),  // a number, not a text
                               L('H', "SUM01", 0, 0, "\"text\""),         // a text, not a number
                               L('H', "SAYR1", 30, 10, "\"printed\""),
                           });
  addDocument("000001", "");
  PROPRN("Print11");
  // Each failing line reports one error and prints nothing; the fourth line still prints.
  ASSERT_EQ(handler.errors.size(), 3u);
  EXPECT_EQ(handler.errors[0].kind, ErrorKind::UnknownName);
  EXPECT_EQ(handler.errors[1].kind, ErrorKind::TypeMismatch);
  EXPECT_EQ(handler.errors[1].exprText, "WDATA->AMOUNT");
  EXPECT_EQ(handler.errors[2].kind, ErrorKind::TypeMismatch);
  EXPECT_EQ(texts(output.pages().at(0)), std::vector<std::string>{"printed"});
  // A printing with expression errors still counts once.
  EXPECT_EQ(printCount(), 1);
}

// ---- print counter and reprint audit --------------------------------------

class PrintCounter : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    // Each test prints a one-line ticket of the document's TICKET field.
    writeTemplate("Ticket12", {L('H', "SAYR1", 10, 10, "WDATA->TICKET")});
  }
};

TEST_F(PrintCounter, TheFirstPrintIsNotLoggedTheSecondIs) {
  addDocument("000125", "");
  PROPRN("Ticket12");
  EXPECT_EQ(printCount(), 1);
  // The first printing counts but is no reprint, so the audit stays empty.
  EXPECT_TRUE(auditEntries().empty());

  PROPRN("Ticket12");
  EXPECT_EQ(printCount(), 2);
  auto entries = auditEntries();
  ASSERT_EQ(entries.size(), 1u);
  // The audit entry names the template in ticket and the document's ticket in olddata; newdata is
  // at least 10 characters, all blank.
  EXPECT_EQ(entries[0].ticket, "Ticket12");
  EXPECT_EQ(entries[0].olddata, "000125");
  EXPECT_GE(entries[0].newdata.size(), 10u);
  EXPECT_EQ(trim(entries[0].newdata), "");
  // The count is written two characters wide, so 2 reads " 2" after the text's own trailing space.
  EXPECT_EQ(entries[0].descrip, th("พิมพ์ครั้งที่ ") + " 2");
  EXPECT_EQ(entries[0].staff, "CLERK");
  EXPECT_EQ(entries[0].time.size(), 8u);  // hh:mm:ss
  // Printing leaves the current work area on wdata.
  EXPECT_EQ(areas().cur().alias(), "wdata");
}

TEST_F(PrintCounter, FromNinetyNineTheCounterStaysAndEveryPrintIsLogged) {
  // A count of 98 goes to 99 on the first printing and stays there. Each printing counts as a
  // reprint, so all three are logged, and "99" fills both places of the count.
  addDocument("000126", "", 98);
  for (int i = 0; i < 3; ++i) PROPRN("Ticket12");
  EXPECT_EQ(printCount(), 99);
  auto entries = auditEntries();
  ASSERT_EQ(entries.size(), 3u);
  for (const auto& e : entries) EXPECT_EQ(e.descrip, th("พิมพ์ครั้งที่ 99"));
}

TEST_F(PrintCounter, ReprintsAreLoggedWithoutAnOpenAuditTable) {
  // Closes the audit table before the reprint.
  areas().close("audit");
  addDocument("000127", "", 1);
  PROPRN("Ticket12");
  // The reprint writes its entry but leaves the audit table as it found it, closed. It is opened
  // here only to read the entry back.
  EXPECT_EQ(areas().find("audit"), nullptr);
  ASSERT_TRUE(openCatalogTable(*findTable("AUDIT"), false, "audit"));
  ASSERT_EQ(auditEntries().size(), 1u);
  EXPECT_EQ(auditEntries()[0].descrip, reprintDescription(2));
}

TEST_F(PrintCounter, ACancelledPrinterChoicePrintsAndCountsNothing) {
  // The output refuses the printing, as when the user cancels the printer choice.
  output.refuse = true;
  addDocument("000128", "", 1);
  PROPRN("Ticket12");
  // The printing was begun once, yet the count stays at 1, nothing is logged and no message is
  // shown.
  EXPECT_EQ(output.begun, 1);
  EXPECT_EQ(printCount(), 1);
  EXPECT_TRUE(auditEntries().empty());
  EXPECT_TRUE(said.messages.empty());
}

// ---- failures ---------------------------------------------------------------

TEST_F(PrintCounter, EveryFailureIsToldAndChangesNothing) {
  // Every failure message carries this title.
  const std::string title = th("  ส่วนการพิมพ์เอกสาร");
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* document;
    std::string message;
  };
  const Case cases[] = {
      {"record marked deleted",
       [&] {
         wdata().lockRecord();
         wdata().markDeleted();
         wdata().commit();
         wdata().unlock();
       },
       "Ticket12", th("  ข้อมูลถูกสั่งลบ")},
      {"no template", [] {}, "Ticket99", th("ไม่พบฟอร์ม ") + "Ticket99"},
      {"a name that leaves the folder", [] {}, "../Ticket12", th("ไม่พบฟอร์ม ") + "../Ticket12"},
      {"template table held elsewhere",
       [&] {
         areas().select(0);
         // Opening work/P_CLERK under the alias HELD occupies the template table that the clerk's
         // printing would use, so the printing finds it not ready.
         ASSERT_TRUE(areas().open(root_ + "/work/P_CLERK", "HELD"));
       },
       "Ticket12", th("  แฟ้มการพิมพ์ไม่พร้อม")},
      {"no user to name the table", [] { vars().set("CUSER", std::string("")); }, "Ticket12", th("  แฟ้มการพิมพ์ไม่พร้อม")},
  };
  // The template table exists once a document has printed.
  addDocument("000001", "");
  // This first printing creates the template table that the later cases rely on.
  PROPRN("Ticket12");
  // Each failing case must leave this count of begun printings unchanged.
  const int printedBefore = output.begun;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    areas().close("wdata");
    // Each case starts from a freshly created DOCS table: the old file is deleted and the table
    // recreated. PRINT is the two-digit counter field, which is why it stops at 99.
    std::filesystem::remove(root_ + "/data/DOCS.DBF");
    createTable(
        root_ + "/data/DOCS",
        {{"TICKET", 'C', 6, 0, 0}, {"INDENT", 'C', 15, 0, 0}, {"AMOUNT", 'N', 12, 2, 0}, {"PRINT", 'N', 2, 0, 0}});
    areas().select(0);
    ASSERT_TRUE(areas().open(root_ + "/data/DOCS", "wdata"));
    addDocument("000200", "", 1);
    // CUSER is reset to CLERK each time, since one case blanks it.
    vars().set("CUSER", std::string("CLERK"));
    said.messages.clear();
    sound.played.clear();
    c.arrange();
    PROPRN(c.document);
    // Closing HELD keeps the next case from finding the table occupied.
    areas().close("HELD");
    ASSERT_EQ(said.messages.size(), 1u);
    EXPECT_EQ(said.messages[0].text, c.message);
    EXPECT_EQ(said.messages[0].title, title);
    EXPECT_EQ(output.begun, printedBefore);
    // No tones were played, so a failure is found and reported before the tones start.
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(printCount(), 1);
    EXPECT_TRUE(auditEntries().empty());
    EXPECT_TRUE(handler.errors.empty());
  }
}

}  // namespace
}  // namespace wb::doc_test
