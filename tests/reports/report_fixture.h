/*
 * Builds a scratch ITEMS table with GRP, BLK, NAME and AMT, opens it as the "detail" work area,
 * and prints report definitions over it through a recording output. The helpers write print lines
 * in the definition's fixed columns. print() puts the five required information lines first and
 * calls REPSTART with the fixture's style, output and hooks, and all() flattens what was recorded.
 * Tests call add() before print(), and may call TearDown and SetUp mid-test to start over.
 */
#pragma once
// A small table walked as "detail" and definitions written line by line,
// printed through the recording backend.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/doc_fixture.h"
#include "reports/report_engine.h"
#include "storage/core/text.h"
#include "storage/table/work_areas.h"

namespace wb::report_test {

using doc_test::RecordingHandler;
using doc_test::RecordingOutput;
using doc_test::texts;

// Print lines in the definition's columns.
inline std::string P(char section, const char* cmd, const char* sub, int n1, const std::string& expr = "") {
  char head[32];
  // Pads the command to two characters and the sub-command to five, so the number and expression
  // start in fixed columns; n1 is in hundredths, so 100 is written "00100".
  std::snprintf(head, sizeof head, "%c,%-2s,%-5s,%05d,", section, cmd, sub, n1);
  return head + expr;
}
inline std::string P3(char section, const char* cmd, const char* sub, int n1, int n2, int n3 = 0) {
  char head[48];
  std::snprintf(head, sizeof head, "%c,%-2s,%-5s,%05d,%05d,%05d", section, cmd, sub, n1, n2, n3);
  return head;
}
inline std::string LO(char section, const char* sub, int y, int x, const std::string& expr) {
  char head[48];
  // LO writes y before x, and its expression starts after the second number.
  std::snprintf(head, sizeof head, "%c,LO,%-5s,%05d,%05d,", section, sub, y, x);
  return head + expr;
}
// A detail line printing `expr` one line down at the left.
inline std::string say(char section, const std::string& expr) { return P(section, "LF", "SAYR1", 0, expr); }

struct Item {
  std::string grp, blk, name;
  double amt = 0;
  bool deleted = false;
};

class ReportEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initShellStorage();
    registerShellFunctions();
    createTable(scratch_ / "ITEMS",
                {{"GRP", 'C', 3, 0, 0}, {"BLK", 'C', 3, 0, 0}, {"NAME", 'C', 10, 0, 0}, {"AMT", 'N', 10, 2, 0}});
    areas().select(0);
    ASSERT_TRUE(areas().open(scratch_ / "ITEMS", "detail"));
    // 60 page lines plus a feed of 5 give 53-dot lines on A4 at 300 dpi. Pen n gets width n + 1,
    // so LINE1 to LINE3 can be told apart.
    style.pageLines = 60;
    style.feed = 5;
    for (int n = 0; n < 3; ++n) {
      style.fonts[n].height = -20;
      style.pens[n].width = n + 1;
    }
  }
  void TearDown() override { areas().closeAll(); }

  void add(const std::vector<Item>& items) {
    WorkArea& a = *areas().find("detail");
    for (const Item& i : items) {
      ASSERT_TRUE(a.appendBlank());
      a.setField("GRP", Value(i.grp));
      a.setField("BLK", Value(i.blk));
      a.setField("NAME", Value(i.name));
      a.setField("AMT", Value(i.amt));
      if (i.deleted) a.markDeleted();
    }
    // Commit and unlock come once, after every item has been written.
    a.commit();
    a.unlock();
  }

  // Prints a definition: information lines for GROUP and BLOCK, then the
  // print lines.
  ReportResult print(const std::string& group, const std::string& block, const std::vector<std::string>& lines,
                     const std::vector<std::string>& more = {}, const ReportHooks& hooks = {}) {
    // Lines in `more` follow these, so a repeated information key there overrides them, since the
    // later line wins.
    std::vector<std::string> all = {"I,FILES,ITEMS", "I,FORMS,1", "I,INDEX,GRP", "I,GROUP," + group,
                                    "I,BLOCK," + block};
    all.insert(all.end(), more.begin(), more.end());
    all.insert(all.end(), lines.begin(), lines.end());
    return REPSTART(parseReportDefinition(all), *areas().find("detail"), output, DocumentInfo{"TEST", {}}, style,
                    hooks);
  }

  const std::vector<std::vector<PrintOp>>& pages() const { return output.pages(); }
  // Every text of the report, pages joined by "|".
  std::string all() const {
    std::string s;
    for (std::size_t p = 0; p < pages().size(); ++p) {
      if (p) s += "|";
      // Every text is followed by a space, which is why expected strings end with one.
      for (const std::string& t : texts(pages()[p])) s += t + " ";
    }
    return s;
  }

  ReportStyle style;
  RecordingOutput output;
  RecordingHandler handler;

 private:
  test::ScratchDir scratch_{"wbreport"};
  // Declared after handler, so handler is built before being installed and is destroyed only after
  // errors_ has gone.
  test::ScopedErrorHandler errors_{&handler};
  test::ScopedProcessState state_;
};

}  // namespace wb::report_test
