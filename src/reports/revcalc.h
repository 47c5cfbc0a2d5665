#pragma once
// REVCALC: one transaction line of the account reports and the amounts
// that take its effect out of today's balances, so that what is left after
// every record from a date on is the balance as it was on that date.
//
// The amounts are what UPSTATUS added when the record was saved (a
// positive amount raises the opening): weighings move stock by QTY and the
// party's account by DRCR (a hire only when AMOUNT - CASH - CHEQUE is not
// 0); payments and receipts lower BALANCE by CASH + CHEQUE + DRCR and
// BORROW by DRCR; loans raise BORROW by CASH + CHEQUE; production lines
// move stock by QTY times the unit's rate (0 or no unit: 1), rounded to
// cents as stored.
//
//   kind  source    TYPE  party column   stock   seller BEGIN/BBEGIN   customer BEGIN/BBEGIN
//    1    WDATA1    REC   FARMER         -QTY    -DRCR / 0
//    2    WDATA2    CAN   FARMER         +QTY    +DRCR / 0
//    3    WDATA3    INV   COMPANY        +QTY                          -DRCR / 0
//    4    WDATA4    RET   COMPANY        -QTY                          +DRCR / 0
//    5    WDATA5    SCL   COMPANY                                      -DRCR / 0
//    6    MONEY1    MON1  FARMER                 +(CASH+CHEQUE+DRCR) / +DRCR
//    7    MONEY2    MON2  COMPANY                                      +(CASH+CHEQUE+DRCR) / +DRCR
//    8    MONEY3    MON3  FARMER                 0 / -(CASH+CHEQUE)
//    9    MONEY4    MON4  COMPANY                                      0 / -(CASH+CHEQUE)
//   10    DETAIL3   STK1  -              -QTY*rate

#include <string>

#include "storage/core/date.h"

namespace wb {

class WorkArea;

// The code a line carries where it names no party or no product: ten Thai
// nines (Windows-874), after every real code.
std::string noneCode();

// The fields of a source record that REVCALC reads.
struct RevSource {
  std::string ticket;                 // TICKET, or DOC_NO of a production line
  Date date = kEmptyDate;             // DAYIN, DATE or DOC_DATE
  std::string company;                // the party (COMPANY)
  std::string product, whouse, unit;  // a production line's CODE is its product
  double qty = 0, amount = 0, cash = 0, drcr = 0, cheque = 0;
  double rate = 1;  // production: the unit's rate as it counts (0 and no unit give 1)
};

struct RevLine {
  std::string type, ticket;
  Date date = kEmptyDate;
  std::string farmer, company, product, whouse, unit;
  double qty = 0, cash = 0, drcr = 0, cheque = 0, borrow = 0;
};

struct RevAmounts {
  double stock = 0, sellerBegin = 0, sellerBbegin = 0, customerBegin = 0, customerBbegin = 0;
};

struct RevResult {
  RevLine line;
  RevAmounts back;
};

// The line and roll-back amounts of a record of `kind` (1-10).
RevResult revcalc(int kind, const RevSource& s);

// The source table of `kind`: "WDATA1" ... "WDATA5", "MONEY1" ... "MONEY4",
// "DETAIL3".
const char* revcalcTable(int kind);

// REVCALC over the open work areas: reads the current record of `source`
// (a table of `kind`; production lines look their unit up in `units`),
// appends its line to "detail" (the balance layout) and adds its amounts
// to BEGIN and BBEGIN of the rows of "stock" (product + warehouse),
// "apacc" (FARMER) and "aracc" (COMPANY), appending a row for a code that
// has none. The tables are the user's own, held exclusively: nothing is
// locked.
class RevCalc {
 public:
  // `units`: the open unit table; nullptr counts every rate 1.
  explicit RevCalc(WorkArea* units);
  void operator()(int kind, WorkArea& source);

 private:
  RevSource read(int kind, WorkArea& source);
  double rateOf(const std::string& unit);

  WorkArea *detail_, *stock_, *apacc_, *aracc_, *unit_;
  int source_ = -1;   // the area whose field numbers src_ holds
  int src_[11] = {};  // TICKET, date, party, PRODUCT, WHOUSE, UNIT, QTY, AMOUNT, CASH, DRCR, CHEQUE
  int out_[13] = {};  // the balance layout's fields in "detail"
};

}  // namespace wb
