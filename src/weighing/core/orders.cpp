/*
 * Ties a weighing's remark 4 to the "Order" balance table. The key is CCOMPANY + CPRODUCT + the
 * first 10 characters of the remark. findOrder takes the price of an exactly matching order.
 * Otherwise it collects that party's orders for a picker through POPORDER, or refuses when the
 * party has none, and chooseOrder applies the picked row. saleCheck reports a sale that the
 * order's outstanding weight or amount cannot cover. orderArea selects "Order", so every path
 * calls wdataArea to select "wdata" again before returning.
 */
#include "orders.h"

#include <algorithm>

#include "ledger/balance_rows.h"
#include "ledger/money_compare.h"
#include "ledger/record_guard.h"
#include "ledger/record_view.h"
#include "shell/core/number_helpers.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

constexpr std::size_t kOrderCodeWidth = 10;

WorkArea& orderArea() {
  WorkArea& o = balanceArea("Order");
  areas().select(o.number());
  return o;
}

std::string remark4() { return vars().text("CREMARK4"); }
// Only the first 10 characters are the order code: "PO12345678-A" gives "PO12345678", and a
// shorter remark is kept whole.
std::string orderCode(const std::string& remark) { return remark.substr(0, std::min(remark.size(), kOrderCodeWidth)); }

KeyFields bufferOrder() {
  return {{"COMPANY", vars().text("CCOMPANY")}, {"PRODUCT", vars().text("CPRODUCT")}, {"CODE", orderCode(remark4())}};
}

// The customer and product part of the order key.
std::string partyKey(const WorkArea& o) {
  return balanceKey(o, {{"COMPANY", vars().text("CCOMPANY")}, {"PRODUCT", vars().text("CPRODUCT")}});
}

// Compares with trailing blanks ignored; eof never counts as the same party.
bool sameParty(const WorkArea& o) {
  return !o.eof() && trimRight(o.field("COMPANY").text()) == trimRight(vars().text("CCOMPANY")) &&
         trimRight(o.field("PRODUCT").text()) == trimRight(vars().text("CPRODUCT"));
}

// The order of the buffer, current in "Order" when found.
bool seekBufferOrder(WorkArea& o) { return o.seek(Value(balanceKey(o, bufferOrder()))); }

OrderRow rowOf(const WorkArea& o) {
  OrderRow r;
  r.recno = o.recno();
  r.code = o.field("CODE").text();
  r.date = o.field("DATE").dateValue();
  r.price = o.field("PRICE").number();
  r.orderedWeight = o.field("ORWEIGHT").number();
  r.orderedAmount = o.field("ORAMOUNT").number();
  // Outstanding means ordered minus delivered, for both weight and amount.
  r.outstandingWeight = r.orderedWeight - o.field("WEIGHT").number();
  r.outstandingAmount = r.orderedAmount - o.field("AMOUNT").number();
  r.deleted = o.deleted();
  return r;
}

void takePrice(double price) {
  vars().set("CPRICE", Value(price));
  recordView().refreshField("CPRICE");
}

// Returns false so that callers can return its result directly.
bool noOrder() {
  wdataArea();
  prompter().alert(th(kMsgNoOrder), th(kTitleOrderCheck));
  return false;
}

// Remark 4 as the current record of "wdata" stores it ("" on the new-record
// position).
std::string storedRemark4() {
  WorkArea& w = wdataArea();
  if (w.eof() || w.fieldIndex("REMARK4") < 0) return std::string();
  return w.field("REMARK4").text();
}

}  // namespace

OrderLookup findOrder() {
  OrderLookup out;
  // With a blank remark 4 there is nothing to look up, and `out` is returned as built.
  if (trim(remark4()).empty()) return out;
  const std::string stored = storedRemark4();
  WorkArea& o = orderArea();
  const bool exact = seekBufferOrder(o);
  // A deleted order is accepted only when the record already stores this very remark, so an
  // existing record can be saved again unchanged.
  if (exact && (!o.deleted() || trim(remark4()) == trim(stored))) {
    const double price = o.field("PRICE").number();
    wdataArea();
    takePrice(price);
    return out;
  }
  if (!exact) {
    // First looks near the typed code within the party, then at the party's first order, and
    // refuses when neither seek lands on this party.
    o.seek(Value(partyKey(o) + trim(remark4())), true);
    if (!sameParty(o)) o.seek(Value(partyKey(o)), true);
    if (!sameParty(o)) {
      out.answer = OrderLookup::Refuse;
      noOrder();
      return out;
    }
  }
  // Remembers where the search stopped, so `start` marks that row in the list.
  const std::uint32_t reached = o.recno();
  out.answer = OrderLookup::List;
  for (o.seek(Value(partyKey(o)), true); sameParty(o); o.skip(1)) {
    if (o.recno() == reached) out.start = out.rows.size();
    out.rows.push_back(rowOf(o));
  }
  wdataArea();
  return out;
}

bool chooseOrder(const OrderRow& row) {
  if (row.deleted) {
    prompter().beep();
    return false;
  }
  vars().set("CREMARK4", row.code);
  recordView().refreshField("CREMARK4");
  takePrice(row.price);
  wdataArea();
  return true;
}

bool POPORDER(const OrderPicker& pick) {
  const OrderLookup found = findOrder();
  switch (found.answer) {
    case OrderLookup::Accept: return true;
    case OrderLookup::Refuse: return false;
    case OrderLookup::List: break;
  }
  // With no picker the answer is false.
  const bool chosen = pick && pick(found.rows, found.start);
  wdataArea();
  return chosen;
}

bool orderOfBufferExists() {
  const bool found = seekBufferOrder(orderArea());
  if (!found) return noOrder();
  wdataArea();
  return true;
}

bool saleCheck() {
  WorkArea& o = orderArea();
  if (!seekBufferOrder(o)) {
    wdataArea();
    return false;
  }
  // What is left of the order, before this record is counted.
  double weight = o.field("ORWEIGHT").number() - o.field("WEIGHT").number();
  double amount = o.field("ORAMOUNT").number() - o.field("AMOUNT").number();
  WorkArea& w = wdataArea();
  // The record's own share is in the delivered totals only while it is
  // finished, unmarked and names this very order.
  if (!w.eof() && trim(w.field("STAT").text()) == "2" && !w.deleted() &&
      trimRight(w.field("COMPANY").text()) == trimRight(vars().text("CCOMPANY")) &&
      trimRight(w.field("PRODUCT").text()) == trimRight(vars().text("CPRODUCT")) &&
      trimRight(orderCode(w.field("REMARK4").text())) == trimRight(orderCode(remark4()))) {
    weight += w.field("QTY").number();
    amount += w.field("AMOUNT").number();
  }
  weight -= vars().number("CQTY");
  amount -= vars().number("CAMOUNT");
  // For example, 1000 ordered and 900 delivered, including this finished record's own 100, leave
  // 200. A CQTY of 150 leaves 50, which passes while the amount also stays positive. A CQTY of 250
  // leaves -50, so the alert shows and the true answer marks the sale as over the order.
  if (XROUND(weight, 2) > 0 && XROUND(amount, 2) > 0) return false;
  prompter().alert(th(kMsgSaleOverOrder), th(kTitleSaleCheck));
  return true;
}

}  // namespace wb
