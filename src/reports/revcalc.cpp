/*
 * Turns one source record into a report line and the amounts that take it back out of today's
 * balances. revcalc is a plain mapping by kind (1-10) from a RevSource to a RevResult. RevCalc
 * reads the current record of an open area into a RevSource, caching field numbers per area, and
 * calls revcalc. It then appends the line to "detail" and adds the amounts through addBack to the
 * user's "stock", "apacc" and "aracc" copies. kTypes and kTables are indexed by kind - 1, and
 * kLayout gives the order in which operator() writes the line's values.
 */
#include "revcalc.h"

#include <stdexcept>

#include "ledger/balance_rows.h"
#include "ledger/money_compare.h"
#include "shell/core/number_helpers.h"
#include "storage/core/error.h"
#include "storage/core/text.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

constexpr const char* kTypes[] = {"REC", "CAN", "INV", "RET", "SCL", "MON1", "MON2", "MON3", "MON4", "STK1"};
constexpr const char* kTables[] = {"WDATA1", "WDATA2", "WDATA3", "WDATA4", "WDATA5",
                                   "MONEY1", "MONEY2", "MONEY3", "MONEY4", "DETAIL3"};
constexpr const char* kLayout[] = {"TYPE", "DATE", "TICKET", "COMPANY", "FARMER", "PRODUCT", "WHOUSE",
                                   "UNIT", "QTY",  "CASH",   "DRCR",    "CHEQUE", "BORROW"};

WorkArea& area(std::string_view alias) { return balanceArea(alias); }

// Raises instead of returning -1, so a table without an expected column stops the build before
// anything is written to a missing field.
int fieldOf(const WorkArea& a, const char* name) {
  const int i = a.fieldIndex(name);
  if (i < 0) raise(ErrorKind::UnknownName, std::string("Field does not exist: ") + name, a.alias(), "REVCALC");
  return i;
}

// Adds to BEGIN (and BBEGIN) of the row of `key` in a copy held
// exclusively, appending the row when the code has none.
void addBack(WorkArea& a, const std::string& code, const std::string* whouse, double begin, double bbegin) {
  const int c = fieldOf(a, "CODE");
  // Padded to the field width so the seek matches the stored key. Example: a CODE of width 10
  // turns "A1" into "A1" plus eight spaces, then the padded warehouse is appended.
  std::string key = padRight(code, static_cast<std::size_t>(a.fields()[static_cast<std::size_t>(c)].width));
  int w = -1;
  if (whouse) {
    w = fieldOf(a, "WHOUSE");
    key += padRight(*whouse, static_cast<std::size_t>(a.fields()[static_cast<std::size_t>(w)].width));
  }
  // A code with no row gets a new one, so its BEGIN holds only the amounts rolled back for it.
  if (!a.seek(Value(key))) {
    if (!a.appendBlank()) raise(ErrorKind::Generic, "Cannot append to the balance copy", a.alias(), "REVCALC");
    a.setField(c, Value(code));
    if (whouse) a.setField(w, Value(*whouse));
  }
  a.setField("BEGIN", Value(a.field("BEGIN").number() + begin));
  // The stock copy is always passed 0 here, so its BBEGIN is never touched.
  if (bbegin != 0) a.setField("BBEGIN", Value(a.field("BBEGIN").number() + bbegin));
}

}  // namespace

std::string noneCode() { return th("๙๙๙๙๙๙๙๙๙๙"); }

const char* revcalcTable(int kind) {
  if (kind < 1 || kind > 10) throw std::out_of_range("REVCALC kind");
  return kTables[kind - 1];
}

RevResult revcalc(int kind, const RevSource& s) {
  if (kind < 1 || kind > 10) throw std::out_of_range("REVCALC kind");
  RevResult r;
  RevLine& l = r.line;
  RevAmounts& b = r.back;
  l.type = kTypes[kind - 1];
  l.ticket = s.ticket;
  l.date = s.date;
  const std::string none = noneCode();
  // Kinds 1, 2, 6 and 8 name the party as FARMER, the others as COMPANY; a production line (kind
  // 10) names neither and carries noneCode in both.
  const bool seller = kind == 1 || kind == 2 || kind == 6 || kind == 8;
  l.farmer = kind != 10 && seller ? s.company : none;
  l.company = kind != 10 && !seller ? s.company : none;
  l.product = none;
  // Only the goods kinds carry product, warehouse and unit; hires and money documents keep
  // noneCode as the product and leave warehouse and unit empty.
  if (kind <= 4 || kind == 10) {
    l.product = s.product;
    l.whouse = s.whouse;
    l.unit = s.unit;
  }
  if (kind <= 5) {
    // A hire moves no goods, and its line shows neither quantity nor cheque.
    l.qty = kind == 5 ? 0 : s.qty;
    l.cash = s.cash;
    l.drcr = s.drcr;
    l.cheque = kind == 5 ? 0 : s.cheque;
    const double sign = kind == 1 || kind == 4 ? -1 : 1;  // stock in is taken out again
    if (kind <= 4) b.stock = sign * s.qty;
    if (kind == 1 || kind == 2) b.sellerBegin = (kind == 1 ? -1 : 1) * s.drcr;
    if (kind == 3 || kind == 4) b.customerBegin = (kind == 3 ? -1 : 1) * s.drcr;
    // A hire moves the account only when part of it is left unpaid.
    if (kind == 5 && !moneyZero(s.amount - s.cash - s.cheque)) b.customerBegin = -s.drcr;
  } else if (kind <= 9) {
    l.cash = s.cash;
    l.cheque = s.cheque;
    const double paid = s.cash + s.cheque;
    // Example kind 6: CASH 100, CHEQUE 50, DRCR 20 gives sellerBegin 170, sellerBbegin 20 and a
    // line BORROW of 20.
    if (kind <= 7) {
      l.borrow = s.drcr;
      (kind == 6 ? b.sellerBegin : b.customerBegin) = paid + s.drcr;
      (kind == 6 ? b.sellerBbegin : b.customerBbegin) = s.drcr;
    } else {
      (kind == 8 ? b.sellerBbegin : b.customerBbegin) = -paid;
    }
  } else {
    // Example: QTY 3 at rate 2.5 gives 7.5; a rate of 0 counts as 1 and gives 3.
    l.qty = XROUND(s.qty * (s.rate == 0 ? 1 : s.rate), 2);
    b.stock = -l.qty;
  }
  return r;
}

RevCalc::RevCalc(WorkArea* units)
    : detail_(&area("detail")), stock_(&area("stock")), apacc_(&area("apacc")), aracc_(&area("aracc")), unit_(units) {
  // The "detail" field numbers are resolved once, so each append only sets fields by number.
  for (int i = 0; i < 13; ++i) out_[i] = fieldOf(*detail_, kLayout[i]);
}

double RevCalc::rateOf(const std::string& unit) {
  // Without an open unit table every rate is 1.
  if (!unit_ || !unit_->used()) return 1;
  const int before = areas().current();
  // seekCode runs with the unit area current, and the caller's current area is restored
  // afterwards.
  areas().select(unit_->number());
  double rate = 1;
  if (seekCode(*unit_, unit))
    if (const double r = unit_->field("RATE").number(); r != 0) rate = r;
  areas().select(before);
  return rate;
}

RevSource RevCalc::read(int kind, WorkArea& a) {
  // Field numbers are looked up again only when the area changes; consecutive records of one table
  // reuse them.
  if (source_ != a.number()) {
    const bool weighing = kind <= 5, money = kind >= 6 && kind <= 9;
    // Same order as src_. A column a kind lacks stays -1, and the lambdas below read it as an
    // empty text or 0.
    const char* names[11] = {weighing || money ? "TICKET" : "DOC_NO",
                             weighing ? "DAYIN"
                             : money  ? "DATE"
                                      : "DOC_DATE",
                             money || weighing ? "COMPANY" : nullptr,
                             weighing ? "PRODUCT"
                             : money  ? nullptr
                                      : "CODE",
                             money ? nullptr : "WHOUSE",
                             money ? nullptr : "UNIT",
                             money ? nullptr : "QTY",
                             money || weighing ? "AMOUNT" : nullptr,
                             money || weighing ? "CASH" : nullptr,
                             money || weighing ? "DRCR" : nullptr,
                             money || weighing ? "CHEQUE" : nullptr};
    for (int i = 0; i < 11; ++i) src_[i] = names[i] ? fieldOf(a, names[i]) : -1;
    source_ = a.number();
  }
  auto text = [&](int i) { return src_[i] < 0 ? std::string() : trimRight(a.fieldBytes(src_[i])); };
  auto number = [&](int i) { return src_[i] < 0 ? 0.0 : a.field(src_[i]).number(); };
  RevSource s;
  s.ticket = text(0);
  const Value d = a.field(src_[1]);
  s.date = d.isDate() ? d.dateValue() : kEmptyDate;
  s.company = text(2);
  s.product = text(3);
  s.whouse = text(4);
  s.unit = text(5);
  s.qty = number(6);
  s.amount = number(7);
  s.cash = number(8);
  s.drcr = number(9);
  s.cheque = number(10);
  // Only production lines look up a rate; every other kind keeps the default of 1.
  if (kind == 10) s.rate = rateOf(s.unit);
  return s;
}

void RevCalc::operator()(int kind, WorkArea& source) {
  const RevResult r = revcalc(kind, read(kind, source));
  const RevLine& l = r.line;
  WorkArea& d = *detail_;
  // The line is appended before any copy is changed.
  if (!d.appendBlank()) raise(ErrorKind::Generic, "Cannot append to the report table", d.alias(), "REVCALC");
  const Value values[13] = {Value(l.type),    Value::date(l.date), Value(l.ticket), Value(l.company), Value(l.farmer),
                            Value(l.product), Value(l.whouse),     Value(l.unit),   Value(l.qty),     Value(l.cash),
                            Value(l.drcr),    Value(l.cheque),     Value(l.borrow)};
  for (int i = 0; i < 13; ++i) d.setField(out_[i], values[i]);
  const RevAmounts& b = r.back;
  // An amount of zero skips its copy entirely, so no empty row is appended for a code with nothing
  // to roll back.
  if (b.stock != 0) addBack(*stock_, l.product, &l.whouse, b.stock, 0);
  if (b.sellerBegin != 0 || b.sellerBbegin != 0) addBack(*apacc_, l.farmer, nullptr, b.sellerBegin, b.sellerBbegin);
  if (b.customerBegin != 0 || b.customerBbegin != 0)
    addBack(*aracc_, l.company, nullptr, b.customerBegin, b.customerBbegin);
}

}  // namespace wb
