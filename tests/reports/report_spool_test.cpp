// Pages spooled to a file read back as they were drawn, page by page, while
// later pages are still being written; the file goes with the spool.

#include <gtest/gtest.h>

#include <filesystem>

#include "reports/report_spool.h"
#include "support/scratch_dir.h"

namespace wb {
namespace {

std::string describe(const PrintOp& op) {
  const auto& f = op.font;
  return std::to_string(static_cast<int>(op.kind)) + " " + std::to_string(op.row) + "," + std::to_string(op.col) + "," +
         std::to_string(op.row2) + "," + std::to_string(op.col2) + " " + std::to_string(op.width) + "x" +
         std::to_string(op.height) + " [" + op.text + "] " + f.face + "/" + std::to_string(f.width) + "/" +
         std::to_string(f.height) + (f.bold ? "b" : "") + (f.italic ? "i" : "") + (f.underline ? "u" : "") + " a" +
         std::to_string(static_cast<int>(op.align)) + " c" + std::to_string(op.colour.red) + "." +
         std::to_string(op.colour.green) + "." + std::to_string(op.colour.blue) + " p" + std::to_string(op.pen.width) +
         "." + std::to_string(op.pen.colour.blue) + "." + std::to_string(static_cast<int>(op.pen.style));
}

std::vector<std::string> describe(const std::vector<PrintOp>& ops) {
  std::vector<std::string> out;
  for (const PrintOp& op : ops) out.push_back(describe(op));
  return out;
}

// Three pages of every kind of operation, fonts and pens repeating.
void draw(PrintJob& job) {
  FontDesc plain{"Tahoma", 0, -20};
  FontDesc heading{"Angsana New", 12, 40, true, false, true};
  PenSpec thin, dashed{3, {0, 0, 255}, PenStyle::Dash};
  for (int p = 0; p < 3; ++p) {
    job.startPage();
    job.text(10, 20, "\xCB\xB9\xE9\xD2 " + std::to_string(p + 1), heading, Align::Centre);
    job.line(50, 0, 50, 900, dashed);
    for (int i = 0; i < 5; ++i) job.text(60 + i * 20, 30, "row " + std::to_string(i), plain, Align::Right, {9, 8, 7});
    job.line(60, 0, 160, 0, thin);
    if (p == 1) job.bitmap(200, 40, 120, 60, "/pictures/logo.bmp");
    if (p == 2) job.text(300, 30, std::string(), plain);
    job.endPage();
  }
}

TEST(ReportSpool, PagesReadBackAsDrawnWhileLaterOnesAreWritten) {
  test::ScratchDir dir{"wbspool"};
  const std::string path = reportSpoolPath(dir.path() + "/", "CLERK");
  EXPECT_EQ(path, dir.path() + "/S_CLERK.SPL");
  RecordingPrintJob recorded(120, 992, 1403);
  draw(recorded);
  const auto expected = recorded.pages();
  {
    ReportSpool spool(path);
    ASSERT_TRUE(spool.ok());
    std::vector<std::vector<std::string>> seen;  // each page as it was announced
    SpoolPrintJob job(spool, 120, 992, 1403, [&](int pages) {
      seen.push_back(describe(spool.page(pages - 1)));
      EXPECT_TRUE(spool.page(pages).empty());
    });
    draw(job);
    EXPECT_TRUE(job.finish());
    ASSERT_EQ(spool.pages(), 3);
    ASSERT_EQ(seen.size(), 3u);
    for (int p = 0; p < 3; ++p) {
      SCOPED_TRACE(p);
      EXPECT_EQ(seen[static_cast<std::size_t>(p)], describe(expected[static_cast<std::size_t>(p)]));
      EXPECT_EQ(describe(spool.page(p)), describe(expected[static_cast<std::size_t>(p)]));  // again, in any order
    }
    EXPECT_TRUE(job.ops().empty());  // nothing kept in memory
    EXPECT_TRUE(std::filesystem::exists(path));
    // The same user's report on another workstation finds the file taken
    // and leaves these pages alone.
    {
      ReportSpool other(path);
      EXPECT_FALSE(other.ok());
      EXPECT_TRUE(other.busy());
    }
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(describe(spool.page(2)), describe(expected[2]));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ReportSpool, AFileThatCannotBeMadeFailsTheJob) {
  test::ScratchDir dir{"wbspool"};
  ReportSpool spool(dir.path() + "/no/such/folder/S_CLERK.SPL");
  EXPECT_FALSE(spool.ok());
  SpoolPrintJob job(spool, 120, 992, 1403);
  job.text(0, 0, "x", FontDesc{});
  job.endPage();
  EXPECT_FALSE(job.finish());
  EXPECT_EQ(spool.pages(), 0);
  // A user code that would leave the folder names no file.
  for (const char* user : {"../X", "", "A/B"}) EXPECT_EQ(reportSpoolPath("/w/", user), "") << user;
  EXPECT_FALSE(ReportSpool(reportSpoolPath("/w/", "../X")).ok());
}

}  // namespace
}  // namespace wb
