/*
 * searchList describes the search list for codes 5-8: its columns, the row-text expression
 * searched and the search button's column. PROCMOVE either moves the "wdata" pointer or hands such
 * a list to the record view. It then calls wdataArea, so "wdata" ends up selected.
 */
#include "navigation.h"

#include <stdexcept>

#include "ledger/record_guard.h"
#include "ledger/record_view.h"
#include "storage/core/text.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

SearchColumn col(const char* heading, const char* expr, int width = 110, bool right = false) {
  return {th(heading), expr, width, right};
}

}  // namespace

SearchList searchList(int code) {
  SearchList l;
  l.code = code;
  l.title = th(kTitleSearchList);
  // Code 5 keeps 125, and codes 6-8 use 120.
  l.searchButtonColumn = code == 5 ? 125 : 120;
  switch (code) {
    case 5:
      l.columns = {col("  เลขที่", "TICKET"), col("    วันที่", "DTOC(DAYIN)"), col("  เวลา", "TMIN"),
                   col("   ทะเบียนรถ", "TRUCK"), col("น้ำหนักเข้า ", "TRANSFORM(WIN,\"99,999\")", 110, true)};
      l.rowText = "TICKET+DTOC(DAYIN)+TMIN+TRUCK+TRANSFORM(WIN,\"99,999\")";
      break;
    case 6:
    case 7: {
      // Code 6 shows the seller's name through FARMER, code 7 the customer's through COMPANY; both
      // show the COMPANY code column.
      const bool pay = code == 6;
      l.columns = {col(" เลขที่", "TICKET"), col("    วันที่", "DTOC(DATE)"), col("   รหัส", "COMPANY"),
                   col(pay ? "    ชื่อผู้ขาย" : "    ชื่อลูกค้า", pay ? "FARMER->NAME" : "COMPANY->NAME"),
                   col("จำนวนเงิน", "TRANSFORM(AMOUNT,\"999,999,999.99\")", 110, true)};
      l.rowText = std::string("TICKET+DTOC(DATE)+COMPANY+") + (pay ? "FARMER->NAME" : "COMPANY->NAME") +
                  "+TRANSFORM(AMOUNT,\"999,999,999.99\")";
      break;
    }
    case 8:
      l.columns = {col(" เลขที่", "TICKET", 200), col("    วันที่", "DTOC(DATE)", 200),
                   col("          รายการ", "REMARK1", 200)};
      l.rowText = "TICKET+DTOC(DATE)+REMARK1";
      break;
    default: throw std::out_of_range("search list code");
  }
  return l;
}

void PROCMOVE(int code) {
  WorkArea& a = wdataArea();
  switch (code) {
    case 1:
      // Skipping past the last record reaches eof, and the step back makes the last record current
      // again.
      a.skip(1);
      if (a.eof()) a.skip(-1);
      break;
    case 2:
      // At bof nothing moves, so the first record stays current.
      if (!a.bof()) a.skip(-1);
      break;
    case 3: a.goBottom(); break;
    case 4: a.goTop(); break;
    case 5:
    case 6:
    case 7:
    case 8: recordView().showSearchList(searchList(code)); break;
    default: break;
  }
  // Called only to select "wdata" again.
  wdataArea();
}

}  // namespace wb
