/*
 * Dispatches each kind code to one rule that turns the current record of "wdata" or "detail" into
 * signed additions to Stock, Account and Order rows, or into a change of a settled weighing's
 * CLEAR. UPSTATUS checks the kind, skips the new-record position, runs goods, hire, moneyDocument,
 * production or settlement, then may write the field audit and makes the record's area current
 * again. Balance rows change only through addToBalanceRow and weighings through withRecordLock, so
 * each is locked only while it changes. The direction d multiplies every amount, so the additive
 * rules cancel when an unchanged record is taken out and put back.
 */
#include "balances.h"

#include <algorithm>

#include "balance_rows.h"
#include "change_audit.h"
#include "kind_codes.h"
#include "money_compare.h"
#include "record_guard.h"
#include "shell/core/number_helpers.h"
#include "shell/core/settings.h"
#include "storage/core/error.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/table/dbf_format.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

constexpr const char* kDetail = "detail";

double num(const WorkArea& a, const char* field) { return a.field(field).number(); }
std::string text(const WorkArea& a, const char* field) { return a.field(field).text(); }

// The open-item flag of a weighing: "1" when nothing of its account part
// is open.
void setOpenItemFlag(WorkArea& a) {
  // Example: DRCR 500 and CLEAR 500 give "1"; CLEAR 499.99 leaves 0.01 open and gives " ".
  withRecordLock(a, [&] { a.setField("ACCOUNT", Value(moneyZero(num(a, "DRCR") - num(a, "CLEAR")) ? "1" : " ")); });
}

void addToAccount(const std::string& party, double amount) {
  // With create true, a party without an Account row gets one at balance 0 before the amount is
  // added.
  addToBalanceRow("Account", {{"CODE", party}}, {{"BALANCE", amount}}, true);
}

void goods(int kind, int d) {
  WorkArea& w = wdataArea();
  // Stock grows for kinds 1 and 4 and shrinks for 2 and 3; the party's account grows for 1 and 3
  // and shrinks for 2 and 4, each times d. Example: a sale (3) put in with d = +1 gives stockSign
  // -1 and partySign +1.
  const double stockSign = kind == 1 || kind == 4 ? d : -d;
  const double partySign = kind == 1 || kind == 3 ? d : -d;
  const std::string product = text(w, "PRODUCT");
  const std::string company = text(w, "COMPANY");
  const double qty = num(w, "QTY");
  // Only the part of DRCR not yet cleared moves the account: DRCR 1000 with CLEAR 400 moves 600.
  const double open = num(w, "DRCR") - num(w, "CLEAR");

  addToBalanceRow("Stock", {{"CODE", product}, {"WHOUSE", text(w, "WHOUSE")}}, {{"BALANCE", qty * stockSign}}, true);
  // A fully cleared weighing leaves the account alone and never creates its row.
  if (!moneyZero(open)) addToAccount(company, open * partySign);
  setOpenItemFlag(w);

  // The order the record names as stored: an edit that removes or adds
  // the order number then takes out and puts back exactly what it moved.
  const std::string order = w.fieldIndex("REMARK4") >= 0 ? text(w, "REMARK4") : std::string();
  // Order rows move only for kinds 3 and 4, with the CORCTRL setting "1" and a non-blank order
  // code; a table without REMARK4 gives an empty code and skips this.
  if ((kind == 3 || kind == 4) && settingIs("CORCTRL", "1") && !trim(order).empty()) {
    // Only the first 10 characters of REMARK4 key the order row.
    const KeyFields key = {{"COMPANY", company}, {"PRODUCT", product}, {"CODE", order.substr(0, 10)}};
    const Deltas change = {{"WEIGHT", qty * partySign}, {"AMOUNT", num(w, "AMOUNT") * partySign}};
    // With create false a missing order row is not made; the operator is told, and the stock and
    // account changes above stand.
    if (!addToBalanceRow("Order", key, change, false))
      prompter().alert(th(kMsgOrderMissing) + trim(order) + th(kMsgOrderCustomer) + trim(company) +
                           th(kMsgOrderProduct) + trim(product),
                       th(kTitleOrderMissing));
  }
}

void hire(int d) {
  WorkArea& w = wdataArea();
  // The account moves only when CASH plus CHEQUE do not cover AMOUNT, and then by the open part
  // DRCR - CLEAR. Example: AMOUNT 1000 paid as CASH 1000 moves nothing.
  if (!moneyZero(num(w, "AMOUNT") - num(w, "CASH") - num(w, "CHEQUE")))
    addToAccount(text(w, "COMPANY"), (num(w, "DRCR") - num(w, "CLEAR")) * d);
  setOpenItemFlag(w);
}

void moneyDocument(int kind, int d) {
  WorkArea& w = wdataArea();
  const double cash = num(w, "CASH"), cheque = num(w, "CHEQUE"), drcr = num(w, "DRCR");
  Deltas change;
  // The kind is the last digit of the MON code. Example: MON01 with CASH 100, CHEQUE 50, DRCR 20
  // and d = +1 adds -170 to BALANCE and -20 to BORROW.
  if (kind <= 2)
    change = {{"BALANCE", -(cash + cheque + drcr) * d}, {"BORROW", -drcr * d}};
  else
    change = {{"BORROW", (cash + cheque) * d}};
  addToBalanceRow("Account", {{"CODE", text(w, "COMPANY")}}, change, true);
}

void settlement(std::string_view kind, int d) {
  WorkArea& line = balanceArea(kDetail);
  const std::string type = trim(text(line, "TYPE"));
  const char* alias = nullptr;
  // REC and INV lines settle weighings in Data1, CAN and RET in Data2; any other type returns
  // without change or message.
  if (type == "REC" || type == "INV")
    alias = "Data1";
  else if (type == "CAN" || type == "RET")
    alias = "Data2";
  if (!alias) return;
  WorkArea& data = balanceArea(alias);
  const double amount = num(line, "AMOUNT");
  // The weighing by its working order: DTOS(DAYIN) + TMIN + TICKET.
  std::string key = DTOS(line.field("DATE").dateValue());
  key += padRight(trimRight(text(line, "TIME")),
                  static_cast<std::size_t>(data.fields()[static_cast<std::size_t>(data.fieldIndex("TMIN"))].width));
  key += padRight(trimRight(text(line, "TICKET")),
                  static_cast<std::size_t>(data.fields()[static_cast<std::size_t>(data.fieldIndex("TICKET"))].width));
  // The seek runs in order 2, whose key is built above; order 3 is set afterwards whether or not
  // the weighing was found.
  data.setOrder(2);
  areas().select(data.number());
  if (data.seek(Value(key))) {
    withRecordLock(data, [&] {
      // Taking out 300 from a CLEAR of 200 leaves 0, not -100.
      data.setField("CLEAR", Value(std::max(num(data, "CLEAR") + amount * d, 0.0)));
      data.setField("ACCOUNT", Value(moneyZero(num(data, "DRCR") - num(data, "CLEAR")) ? "1" : " "));
    });
  } else {
    // The title carries the kind code of the call.
    prompter().alert(th(kMsgWeighingMissing), th(kTitleUpdateStatus) + std::string(kind));
  }
  data.setOrder(3);
}

void production(int d) {
  WorkArea& line = balanceArea(kDetail);
  const double effect = stockEffect(text(line, "UNIT"), num(line, "QTY")) * d;
  // A change too wide for the row cannot be stored truthfully: stop before
  // the row is touched (the caller's unit rolls back what came before).
  WorkArea& stock = balanceArea("Stock");
  const DbfField& f = stock.fields()[static_cast<std::size_t>(stock.fieldIndex("BALANCE"))];
  // When the effect cannot be written within BALANCE's width and decimals, the error is raised
  // before the Stock row changes.
  if (!formatNumber(effect, f.width, f.decimals))
    raise(ErrorKind::WidthOverflow, "Stock change does not fit BALANCE", stock.alias(), "UPSTATUS");
  addToBalanceRow("Stock", stockRowOf(line), {{"BALANCE", effect}}, true);
}

}  // namespace

double stockEffect(std::string_view unit, double qty) {
  double rate = 1;
  // Without an open unit table, or when the unit is not found or its RATE is 0, the rate stays 1;
  // the caller's area is selected again after the seek.
  if (WorkArea* u = areas().find("unit"); u && u->used()) {
    const int before = areas().current();
    areas().select(u->number());
    if (seekCode(*u, unit))
      if (double r = num(*u, "RATE"); r != 0) rate = r;
    areas().select(before);
  }
  // Example: QTY 3 at RATE 0.333 gives 0.999, stored as 1.00.
  return XROUND(qty * rate, 2);
}

KeyFields stockRowOf(const WorkArea& line) { return {{"CODE", text(line, "CODE")}, {"WHOUSE", text(line, "WHOUSE")}}; }

void UPSTATUS(std::string_view kindCode, int direction, bool quiet) {
  const std::string kind = upper(trimRight(kindCode));
  // Any negative direction counts as -1; zero and positive count as +1.
  const int d = direction < 0 ? -1 : 1;
  const int weighing = weighingKindOf(kind);
  const bool money = kind == "MON01" || kind == "MON02" || kind == "MON03" || kind == "MON04";
  const bool detail = kind == "MON_1" || kind == "MON_2" || kind == "STK_1";
  // An unknown kind only alerts the operator; no balance changes.
  if (!weighing && !money && !detail) {
    prompter().alert(th(kMsgNoRule) + std::string(kindCode), th(kTitleNoRule));
    return;
  }
  // The new-record position has no effect (and must not create rows of
  // blank codes).
  if (WorkArea* a = areas().find(detail ? kDetail : kWdata); a && a->used() && a->eof()) return;
  if (weighing == 5)
    hire(d);
  else if (weighing)
    goods(weighing, d);
  else if (money)
    moneyDocument(kind[4] - '0', d);
  else if (kind == "STK_1")
    production(d);
  else
    settlement(kind, d);
  if (!quiet && d < 0 && beginsWithNoCase(settingText("CAUDITR"), "Y")) writeFieldChanges(kind);
  // The record's area ends current, whichever areas the rule selected.
  areas().select(detail ? kDetail : kWdata);
}

}  // namespace wb
