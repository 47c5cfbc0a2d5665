// The printed audit list: a column report of the entries of a date range,
// laid out on the recording print job.

#include <set>

#include "doc_fixture.h"
#include "documents/audit_trail.h"
#include "documents/column_report.h"
#include "users/station_clock.h"

namespace wb {
namespace {

using doc_test::DocumentTest;
using doc_test::texts;

class AuditTrail : public DocumentTest {
 protected:
  void entry(const char* date, const std::string& time, const std::string& ticket, const std::string& descrip = "d") {
    WorkArea& a = *areas().find("audit");
    ASSERT_TRUE(a.appendBlank());
    a.setField("DATE", Value::date(CTOD(date)));
    a.setField("TIME", Value(time));
    a.setField("TICKET", Value(ticket));
    a.setField("STAFF", Value(std::string("CLERK")));
    a.setField("DESCRIP", Value(descrip));
    a.setField("OLDDATA", Value(std::string("old")));
    a.setField("NEWDATA", Value(std::string("new")));
    a.commit();
    a.unlock();
  }
  static std::string timeOf(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", 8 + i / 60, i % 60, i % 7);
    return buf;
  }
};

TEST_F(AuditTrail, PrintsTheRangeOnPagesWithTitleHeaderAndFooters) {
  // Report fonts of a readable size on the 300-dpi page.
  for (const char* h : {"CHEIGHT1", "CHEIGHT2", "CHEIGHT3"}) vars().set(h, std::string("-40"));
  entry("16/06/2026", "09:00:00", "OUT-BEFORE");
  entry("19/06/2026", "23:59:59", "OUT-AFTER");  // a day after the range
  for (int i = 0; i < 100; ++i) entry(i % 2 ? "18/06/2026" : "17/06/2026", timeOf(i), "IN-" + std::to_string(i));
  entry("18/06/2026", "10:20:30", "TRK01-000123", th("เปลี่ยนหมายเหตุของการชั่งครั้งนี้"));
  entry("16/06/2026", "23:59:59", "OUT-EARLY");

  ASSERT_TRUE(printAuditTrail({CTOD("17/06/2026"), CTOD("18/06/2026")}));
  ASSERT_EQ(output.printed.size(), 1u);
  EXPECT_EQ(output.printed[0].jobName, kAuditTrailName);
  const auto& pages = output.pages();
  ASSERT_GE(pages.size(), 2u);

  const std::string title = th("รายงานบันทึกการแก้ไขข้อมูล ช่วงวันที่ ") + "17/06/2026" + th(" ถึง ") + "18/06/2026";
  const std::string header = th("วันที่ ") + "19/06/2026 , " + stationTime().substr(0, 5);
  std::set<std::string> tickets;
  const int limit = RecordingPrintJob().pageHeight() - 300;  // the bottom margin of 1 inch at 300 dpi
  for (std::size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const std::vector<std::string> t = texts(pages[p]);
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(t[0], title);
    EXPECT_EQ(t[1], header);
    EXPECT_EQ(t[2], th("วันที่"));  // the column headings follow
    EXPECT_EQ(t.back(), th("หน้า ") + std::to_string(p + 1));
    const PrintOp* title0 = doc_test::findText(pages[p], title);
    EXPECT_EQ(title0->align, Align::Centre);
    for (const PrintOp& op : pages[p]) {
      if (op.kind != PrintOp::Kind::Text || op.text == t.back()) continue;
      EXPECT_LT(op.row, limit) << op.text;  // no row runs into the bottom margin
      if (op.text.starts_with("IN-") || op.text.starts_with("OUT-") || op.text.starts_with("TRK"))
        tickets.insert(op.text);
    }
  }
  // Every entry of the range once, none outside it; the 12-character key
  // wraps in its 10-character column and keeps its last digits.
  EXPECT_EQ(tickets.size(), 101u);
  EXPECT_TRUE(tickets.count("IN-0") && tickets.count("IN-99") && tickets.count("TRK01-0001"));
  for (const char* out : {"OUT-BEFORE", "OUT-AFTER", "OUT-EARLY"}) EXPECT_FALSE(tickets.count(out)) << out;

  // The wrapped cells: both lines of a row on the same page, one below the
  // other; TIME as hh:mm.
  for (const auto& page : pages) {
    const PrintOp* head = doc_test::findText(page, "TRK01-0001");
    if (!head) continue;
    const PrintOp* tail = doc_test::findText(page, "23");
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->col, head->col);
    EXPECT_GT(tail->row, head->row);
    EXPECT_NE(doc_test::findText(page, "10:20"), nullptr);
    EXPECT_EQ(doc_test::findText(page, "10:20:30"), nullptr);
    const PrintOp* remark = doc_test::findText(page, th("เปลี่ยนหมายเหตุของ"));
    EXPECT_NE(remark, nullptr);  // the long remark's first 15 characters, the rest below
  }
}

TEST_F(AuditTrail, WrapKeepsThaiMarksWithTheirCharacterAndLosesNothing) {
  RecordingPrintJob job;
  const FontDesc f;
  const int w10 = job.textWidth("0123456789", f);
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"TRK01-000123", {"TRK01-0001", "23"}},
      {"ABC   ", {"ABC"}},
      {"", {""}},
      {"0123456789", {"0123456789"}},
  };
  for (const auto& c : cases) {
    const auto lines = ColumnReport::wrap(job, c.text, f, w10);
    EXPECT_EQ(lines, c.lines) << c.text;
  }
  // A Thai text longer than the column: ten characters a line, each with
  // its marks, and nothing lost.
  const std::string word = th("ที่");  // one character that takes room, two marks
  std::string longText;
  for (int i = 0; i < 12; ++i) longText += word;
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += word;
  EXPECT_EQ(ColumnReport::wrap(job, longText, f, w10), (std::vector<std::string>{ten, word + word}));
}

}  // namespace
}  // namespace wb
