// Several workstations (processes) adding, editing and marking product
// lines and deleting and undeleting their documents at once, on shared
// products and warehouses: the stock rows end as the live lines say.

#include <map>
#include <set>

#include "ledger/balances.h"
#include "ledger/record_delete.h"
#include "ledger/record_guard.h"
#include "money/production.h"
#include "money_fixture.h"
#include "shell/core/number_helpers.h"
#include "shell/core/screen_guard.h"
#include "stations.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"

namespace wb {
namespace {

using namespace money_test;

// The fixture adds nothing to MoneyTest; each station opens its own production screen.
class ProductionStations : public MoneyTest {};

// The current document becomes document `recno`, its line `n` (counted
// from its first) current when it has one.
void goToLine(std::uint32_t recno, int n) {
  // SKDISP1 redisplays from the document just reached, which leaves the line area on that
  // document's lines; a document without lines leaves it at eof and the key empty.
  wdataArea().goTo(recno);
  SKDISP1();
  WorkArea& l = lineArea();
  const std::string key = l.eof() ? std::string() : l.field("INDENT").text();
  // Skips at most n lines; stepping past the document's last line (eof or another INDENT)
  // redisplays, so the current line falls back to this document's own lines instead of another
  // document's.
  for (int i = 0; i < n && !l.eof(); ++i) {
    l.skip(1);
    if (l.eof() || l.field("INDENT").text() != key) {
      SKDISP1();
      break;
    }
  }
}

// The operator's press, again while the change was refused because another
// station kept a record it needed (the change was undone whole), on the
// same document and line.
template <class F>
void pressAgainWhileInUse(F&& press) {
  // Throws std::bad_cast unless the fixture's prompter is a RecordingPrompter.
  auto& said = dynamic_cast<RecordingPrompter&>(prompter());
  // Taken before the first press so that every retry goes back to the same document and line.
  const std::uint32_t document = wdataArea().recno(), line = lineArea().recno();
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (attempt > 0) {
      wdataArea().goTo(document);
      lineArea().goTo(line);
    }
    const std::size_t before = said.messages.size();
    guardedAction(press);
    // Ends on a press that said nothing or whose last new message is anything but
    // kMsgInUseElsewhere; only an in-use refusal is pressed again.
    if (said.messages.size() == before || said.messages.back().text != th(kMsgInUseElsewhere)) return;
  }
  // The station still goes on with its next step.
  ADD_FAILURE() << "still in use after 50 presses";
}

TEST_F(ProductionStations, StockRowsEqualTheLiveLinesOfLiveDocuments) {
  constexpr int kStations = 4, kSteps = 40, kDocuments = 3;
  addRecords("UNIT", {{{"CODE", Value("SACK")}, {"NAME", Value("SACK")}, {"RATE", Value(50.0)}}});
  // Each document below gets a 1 KG line, so this row stands at 3 before the stations start.
  addRecords("STOCK", {{{"CODE", Value("P001")}, {"WHOUSE", Value("W01")}, {"BALANCE", Value(0.0)}}});
  ASSERT_TRUE(openProductionScreen(6));
  for (int d = 0; d < kDocuments; ++d) {
    ASSERT_TRUE(SKEDIT1(true));
    vars().set("CREMARK1", Value("RUN " + std::to_string(d)));
    ASSERT_TRUE(SKSAVE1());
    ASSERT_TRUE(addProductLine({"P001", "W01", "KG", 1}));
  }
  closeProductionScreen();

  money_test::atOnce(
      kStations, [](int) { return openProductionScreen(6); },
      [](int station) {
        const char* products[] = {"P001", "P002"};
        const char* whouses[] = {"W01", "W02", "W03"};
        const char* units[] = {"KG", "SACK", "LOT", "NONE"};
        const double qtys[] = {10, -10, 0.335, 2.5, -0.335};
        // A seed of its own per station with a fixed linear congruential step makes every
        // station's sequence repeat from run to run; (seed >> 8) % n gives 0 to n-1.
        unsigned seed = 17u + static_cast<unsigned>(station) * 7919u;
        const auto next = [&](unsigned n) {
          seed = seed * 1103515245u + 12345u;
          return (seed >> 8) % n;
        };
        for (int s = 0; s < kSteps; ++s) {
          goToLine(1 + next(kDocuments), static_cast<int>(next(3)));
          // The next() calls in a braced list run left to right, so the draw order is fixed.
          const ProductLine v{products[next(2)], whouses[next(3)], units[next(4)], qtys[next(5)]};
          // Out of six: 0–1 add a line, 2 edits the current one, 3–4 switch its mark, 5 deletes or
          // undeletes the document.
          switch (next(6)) {
            case 0:
            case 1: pressAgainWhileInUse([&] { addProductLine(v); }); break;
            case 2:
              if (!lineArea().eof() && !lineArea().deleted()) {
                // Taken before the press so the edit compares against what this station was shown.
                const ProductLine seen = currentProductLine();
                pressAgainWhileInUse([&] { editProductLine(seen, v); });
              }
              break;
            case 3:
            case 4:
              if (!lineArea().eof()) pressAgainWhileInUse([] { MNDTDELE("STK_1"); });
              break;
            default:
              pressAgainWhileInUse([] {
                wdataArea();
                PDELETE("STK01");
              });
          }
        }
        return 0;
      });

  const std::map<std::string, double> rates = {{"KG", 1}, {"SACK", 50}, {"LOT", 1}, {"NONE", 1}};
  std::set<std::string> liveDocuments;
  for (const Row& d : records("STOCK1"))
    if (!d.at("*DELETED").logical()) liveDocuments.insert(d.at("INDENT").text());
  std::map<std::string, double> expected;
  for (const Row& l : records("DETAIL3")) {
    if (l.at("*DELETED").logical() || trim(l.at("CODE").text()).empty()) continue;
    EXPECT_TRUE(liveDocuments.count(l.at("INDENT").text())) << "a live line on a deleted document";
    if (!liveDocuments.count(l.at("INDENT").text())) continue;
    // Per line, quantity times unit rate, rounded to 2 decimals, as the stock effect is: 0.335 KG
    // adds 0.34, -10 SACK takes 500 from e.g. "P002/W03".
    expected[trim(l.at("CODE").text()) + "/" + trim(l.at("WHOUSE").text())] +=
        XROUND(l.at("QTY").number() * rates.at(trim(l.at("UNIT").text())), 2);
  }
  std::set<std::string> rows;
  for (const Row& r : records("STOCK")) {
    if (r.at("*DELETED").logical()) continue;
    const std::string key = trim(r.at("CODE").text()) + "/" + trim(r.at("WHOUSE").text());
    // A product and warehouse pair must have at most one live stock row.
    EXPECT_TRUE(rows.insert(key).second) << "two rows for " << key;
    EXPECT_EQ(XROUND(r.at("BALANCE").number(), 2), XROUND(expected[key], 2)) << key;
  }
  // A pair whose lines cancel out, such as 10 and -10, may have no row at all.
  for (const auto& [key, sum] : expected) EXPECT_TRUE(rows.count(key) || sum == 0) << "no row for " << key;
}

}  // namespace
}  // namespace wb
