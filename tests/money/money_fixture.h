#pragma once
// A fresh installation (the weighing fixture's) with the money screens'
// helpers: open weighings to settle, documents made and settled as the
// operator makes them, and the ledger recomputed from scratch to compare
// the running balances with.

#include <string>
#include <vector>

#include "ledger/money_compare.h"
#include "money/line_selection.h"
#include "money/money_document.h"
#include "money/money_kinds.h"
#include "money/money_lines.h"
#include "money/money_tables.h"
#include "storage/core/date.h"
#include "weighing/core/weighing_fixture.h"

namespace wb::money_test {

using weighing_test::Row;

inline Date weighDay() { return makeDate(2024, 3, 1); }

class MoneyTest : public weighing_test::WeighingTest {
 protected:
  // A finished weighing with `drcr` of `amount` put on the party's account,
  // weighed in at 08:mm where mm is the ticket's last two digits.
  static Row weighing(const std::string& ticket, const std::string& party, double amount, double drcr,
                      double clear = 0) {
    return {{"STAT", Value("2")},
            {"TICKET", Value(ticket)},
            {"COMPANY", Value(party)},
            {"DAYIN", Value::date(weighDay())},
            {"TMIN", Value(timeOf(ticket))},
            {"AMOUNT", Value(amount)},
            {"CASH", Value(amount - drcr)},
            {"DRCR", Value(drcr)},
            {"CLEAR", Value(clear)},
            {"ACCOUNT", Value(moneyZero(drcr - clear) ? "1" : " ")}};
  }
  static std::string timeOf(const std::string& ticket) {
    return ticket.size() < 2 ? "08:00" : "08:" + ticket.substr(ticket.size() - 2);
  }

  // A line as the editor takes it, naming weighing `ticket`.
  static LineValues line(const char* type, const std::string& ticket, double amount) {
    LineValues v;
    v.type = type;
    v.ticket = ticket;
    v.date = weighDay();
    v.time = timeOf(ticket);
    v.amount = amount;
    return v;
  }

  void open(int kind = 1) {
    ASSERT_TRUE(openMoneyScreen(kind, 6));
    MNDISP(kind);
  }

  // A new document of `party`, saved empty; it is current afterwards.
  void newDocument(const std::string& party, int kind = 1) {
    ASSERT_TRUE(MNEDIT(kind, true));
    vars().set(moneyKind(kind).partyVar, Value(party));
    ASSERT_TRUE(MNSAVE(kind)) << messages();
  }

  // Edits the current document's settlement and saves it.
  bool settle(double cash, double drcr, double cheque, int kind = 1) {
    if (!MNEDIT(kind, false)) return false;
    vars().set("CCASH", Value(cash));
    vars().set("CDRCR", Value(drcr));
    vars().set("CCHEQUE", Value(cheque));
    return MNSAVE(kind);
  }

  // The record of `table` with `ticket`.
  Row find(const std::string& table, const std::string& ticket) {
    for (const Row& r : records(table))
      if (trim(r.at("TICKET").text()) == ticket) return r;
    ADD_FAILURE() << ticket << " not in " << table;
    return {};
  }
  double clear(const std::string& ticket, const char* table = "WDATA1") {
    return find(table, ticket).at("CLEAR").number();
  }
  std::string flag(const std::string& ticket, const char* table = "WDATA1") {
    return find(table, ticket).at("ACCOUNT").text();
  }
  double party(const char* field, const std::string& code = "F001", const char* table = "APACC") {
    return balance(table, code, "", field).value_or(0);
  }

  // Another workstation changes a stored field (or, for "*DELETED", the
  // mark) while this one works.
  void changeElsewhere(const char* table, std::uint32_t recno, const char* field, const Value& v) {
    WorkAreas& w = areas();
    const int before = w.current();
    w.select(0);
    ASSERT_TRUE(w.open(catalogTablePath(*findTable(table)), "OTHER", OpenMode::Shared));
    w.cur().goTo(recno);
    ASSERT_TRUE(w.cur().lockRecord());
    if (std::string(field) == "*DELETED")
      v.logical() ? w.cur().markDeleted() : w.cur().recall();
    else
      w.cur().setField(field, v);
    w.cur().commit();
    w.close("OTHER");
    w.select(before);
  }

  // Every message said so far, for failure output.
  std::string messages() const {
    std::string s;
    for (const auto& m : said.messages) s += toUtf8(m.title) + ": " + toUtf8(m.text) + "\n";
    return s;
  }
  bool saidText(const char* utf8) const {
    for (const auto& m : said.messages)
      if (m.text.rfind(th(utf8), 0) == 0) return true;
    return false;
  }

  // The ledger of kind `kind` recomputed from the stored records: each
  // weighing's CLEAR is the sum of the live lines naming it and its flag
  // follows; each party's BALANCE and BORROW are the opening values plus
  // the live weighings' account parts less the live documents'
  // settlements; each document's AMOUNT is the sum of its live lines.
  void expectLedgerSound(double openingBalance, double openingBorrow, const std::string& code = "F001", int kind = 1) {
    const MoneyKind& k = moneyKind(kind);
    const std::vector<Row> lines = records(k.lineTable);
    double balance = openingBalance, borrow = openingBorrow;
    for (int t = 0; t < 2; ++t) {
      const char* table = t == 0 ? k.data1 : k.data2;
      const char* type = t == 0 ? k.firstType : k.secondType;
      for (const Row& w : records(table)) {
        double settled = 0;
        for (const Row& l : lines)
          if (!l.at("*DELETED").logical() && trim(l.at("TYPE").text()) == type &&
              trim(l.at("TICKET").text()) == trim(w.at("TICKET").text()) &&
              l.at("DATE").dateValue() == w.at("DAYIN").dateValue() &&
              trim(l.at("TIME").text()) == trim(w.at("TMIN").text()))
            settled += l.at("AMOUNT").number();
        const std::string ticket = trim(w.at("TICKET").text());
        EXPECT_TRUE(moneyEqual(w.at("CLEAR").number(), settled))
            << ticket << " CLEAR " << w.at("CLEAR").number() << " lines " << settled;
        EXPECT_EQ(w.at("ACCOUNT").text(), moneyZero(w.at("DRCR").number() - w.at("CLEAR").number()) ? "1" : " ")
            << ticket;
        if (!w.at("*DELETED").logical() && trim(w.at("COMPANY").text()) == code)
          balance += (t == 0 ? 1 : -1) * w.at("DRCR").number();
      }
    }
    for (const Row& d : records(k.documentTable)) {
      double sum = 0;
      for (const Row& l : lines)
        if (!l.at("*DELETED").logical() && l.at("INDENT").text() == d.at("INDENT").text())
          sum += l.at("AMOUNT").number();
      EXPECT_TRUE(moneyEqual(d.at("AMOUNT").number(), sum)) << "document " << d.at("TICKET").text();
      if (d.at("*DELETED").logical() || trim(d.at("COMPANY").text()) != code) continue;
      balance -= d.at("CASH").number() + d.at("CHEQUE").number() + d.at("DRCR").number();
      borrow -= d.at("DRCR").number();
    }
    EXPECT_TRUE(moneyEqual(party("BALANCE", code, k.accountTable), balance))
        << party("BALANCE", code, k.accountTable) << " != " << balance;
    EXPECT_TRUE(moneyEqual(party("BORROW", code, k.accountTable), borrow))
        << party("BORROW", code, k.accountTable) << " != " << borrow;
  }
};

}  // namespace wb::money_test
