// Workstations saving, editing, deleting and undeleting loans of both
// kinds at once, for parties with and without a balance row: one row per
// party, BORROW the sum of the live documents, unique numbers, sound
// indexes; a delete racing an edit of one document leaves BORROW as stored.

#include <map>
#include <set>

#include "ledger/record_delete.h"
#include "ledger/record_guard.h"
#include "money/loan_document.h"
#include "money_fixture.h"
#include "stations.h"

namespace wb {
namespace {

using namespace money_test;

class LoanStations : public MoneyTest {
 protected:
  // BORROW of each party of kind `kind` is the CASH + CHEQUE of its live
  // documents plus its opening; one row per party; numbers unique.
  void expectBorrowSound(int kind, const std::map<std::string, double>& opening) {
    const LoanKind& k = loanKind(kind);
    std::map<std::string, double> want = opening;
    std::set<std::string> tickets;
    for (const Row& d : records(k.documentTable)) {
      EXPECT_TRUE(tickets.insert(trim(d.at("TICKET").text())).second) << "number " << d.at("TICKET").text();
      EXPECT_EQ(d.at("DRCR").number(), 0);
      EXPECT_TRUE(moneyEqual(d.at("AMOUNT").number(), d.at("CASH").number() + d.at("CHEQUE").number()));
      if (!d.at("*DELETED").logical())
        want[trim(d.at("COMPANY").text())] += d.at("CASH").number() + d.at("CHEQUE").number();
    }
    for (const auto& [code, borrow] : want) {
      const std::optional<double> stored = balance(k.accountTable, code, "", "BORROW");  // one row at most
      EXPECT_TRUE(moneyEqual(stored.value_or(0), borrow)) << code << ": " << stored.value_or(0) << " != " << borrow;
    }
    for (const FileCheck& c : verifyCatalogTable(*findTable(k.documentTable), resolveFolder(vars().text("CDRV2"))))
      EXPECT_EQ(c.verdict, Verdict::Ok) << c.path;
    for (const FileCheck& c : verifyCatalogTable(*findTable(k.accountTable), resolveFolder(vars().text("CDRV2"))))
      EXPECT_EQ(c.verdict, Verdict::Ok) << c.path;
  }
};

int kindOf(int station) { return station % 2 == 0 ? 3 : 4; }

// Saves a new loan; false only when a save that must succeed did not.
bool newLoan(int kind, const std::string& party, double cash, double cheque) {
  if (!editLoan(kind, true)) return false;
  vars().set(loanKind(kind).partyVar, Value(party));
  vars().set("CAMOUNT", Value(cash + cheque));
  vars().set("CCASH", Value(cash));
  vars().set("CCHEQUE", Value(cheque));
  return saveLoan(kind);
}

// Edits document `recno` if it is live; another station's delete may
// refuse the edit or its save, which is no failure.
void editLoanAt(int kind, std::uint32_t recno, double cash, double cheque, const std::string& party) {
  WorkArea& d = wdataArea();
  d.goTo(recno);
  showLoan(kind);
  if (!editLoan(kind, false)) return;
  vars().set(loanKind(kind).partyVar, Value(party));
  vars().set("CAMOUNT", Value(cash + cheque));
  vars().set("CCASH", Value(cash));
  vars().set("CCHEQUE", Value(cheque));
  if (!saveLoan(kind)) cancelLoan(kind);
}

void toggleAt(int kind, std::uint32_t recno) {
  wdataArea().goTo(recno);
  showLoan(kind);
  PDELETE(loanKind(kind).code);
}

TEST_F(LoanStations, SavesEditsDeletesAndUndeletesAtOnce) {
  // F001 and C001 have rows; the others get theirs from the first save.
  addRecords("APACC", {{{"CODE", Value("F001")}, {"BORROW", Value(100.0)}}});
  addRecords("ARACC", {{{"CODE", Value("C001")}, {"BORROW", Value(200.0)}}});
  addRecords("FARMER", {{{"CODE", Value("F003")}}});
  addRecords("COMPANY", {{{"CODE", Value("C003")}}});
  constexpr int kStations = 4, kRounds = 6;
  atOnce(
      kStations, [](int i) { return openLoanScreen(kindOf(i), 6); },
      [](int i) {
        const int kind = kindOf(i);
        const char* parties[2][3] = {{"F001", "F002", "F003"}, {"C001", "C002", "C003"}};
        const char* const* p = parties[kind - 3];
        for (int r = 0; r < kRounds; ++r) {
          if (!newLoan(kind, p[(i + r) % 3], 100.0 * (r + 1), 10.0 * i)) return 1;
          const std::uint32_t count = wdataArea().recordCount();
          // Document 1 of each kind: one station edits it while the
          // other deletes and undeletes it.
          if (i < 2)
            editLoanAt(kind, 1, 50.0 * (r + 1), 5.0 * i, p[r % 3]);
          else
            toggleAt(kind, 1);
          editLoanAt(kind, 1 + (r * 7 + i) % count, 30.0 * r, 1.0, p[(r + 1) % 3]);
          if (r % 2) toggleAt(kind, 1 + (r * 3 + i) % count);
        }
        return 0;
      });
  expectBorrowSound(3, {{"F001", 100}});
  expectBorrowSound(4, {{"C001", 200}});
}

}  // namespace
}  // namespace wb
