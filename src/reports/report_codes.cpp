/*
 * Maps a report code to the tables, relations, form rows and range tests a report needs.
 * reportTables trims and upper-cases the code and refuses any length other than five unless it
 * starts with ACC or GLR. It then hands the code to build and drops the result when the
 * definition's FORMS is not the chosen form number. build tries the code families in a fixed order
 * and fills one ReportTables; COD codes also check FILES against the code table's file.
 * inTextRange is the prefix comparison that range tests use.
 */
#include "report_codes.h"

#include <cctype>

#include "revcalc.h"
#include "storage/catalog/catalog.h"
#include "storage/core/text.h"

namespace wb {

namespace {

// Code-table numbers for codeTable() and codeAlias(); only these four are named in this file.
constexpr int kSellers = 1, kCustomers = 2, kProducts = 3, kWarehouses = 5;

// A Code row whose bounds default to CCODBEG/CCODEND; a form's second and later code rows pass
// their own pair (CCOD2, CPRO or CWHO).
ReportRange codeRange(const char* label, int table, const char* from = "CCODBEG", const char* to = "CCODEND") {
  return {label, RangeKind::Code, table, from, to};
}
// Number and date rows never have a code table and always use the CDOC and CDAY variable pairs.
ReportRange numberRange() { return {"เลขที่", RangeKind::Number, 0, "CDOCBEG", "CDOCEND"}; }
ReportRange dateRange() { return {"วันที่", RangeKind::Date, 0, "CDAYBEG", "CDAYEND"}; }

// `date` asks for a date comparison of alias->field instead of a text one.
RangeTest test(const char* alias, const char* field, const char* from, const char* to, bool date = false) {
  return {alias, field, from, to, date};
}
// Always on "detail" and never a date; the trailing true sets orNone, so records holding the none
// code pass as well.
RangeTest testOrNone(const char* field, const char* from, const char* to) {
  return {"detail", field, from, to, false, true};
}

// Accepts exactly two ASCII digits: "07" gives 7, while "7" or "7A" give false and leave n as it
// was.
bool twoDigits(std::string_view s, int& n) {
  if (s.size() != 2 || !std::isdigit(static_cast<unsigned char>(s[0])) ||
      !std::isdigit(static_cast<unsigned char>(s[1])))
    return false;
  n = (s[0] - '0') * 10 + (s[1] - '0');
  return true;
}

// Only kSellers gets the seller label; every other table, customers included, gets the buyer
// label.
const char* partyLabel(int table) { return table == kSellers ? "ผู้ขาย" : "ผู้ซื้อ"; }

// Expects `code` already trimmed and in upper case, as reportTables passes it. The first family
// that matches returns, and an unknown code gives nothing.
std::optional<ReportTables> build(const std::string& code, const ReportInfo& info) {
  ReportTables t;
  // For a code shorter than three characters, substr returns the whole code, so no family prefix
  // matches.
  const std::string prefix = code.substr(0, 3);
  int nn = 0;
  // COD01 to COD12 pick code table nn; the rest must be exactly two digits, so "COD1" or "COD123"
  // fall through to the later families.
  if (prefix == "COD" && twoDigits(code.substr(3), nn) && nn >= 1 && nn <= 12) {
    const TableDef& table = codeTable(nn);
    // FILES must name the code table's own file (any case), otherwise the definition does not fit
    // and nothing is printed.
    if (!equalsNoCase(info.files, table.file)) return std::nullopt;
    t.form = 1;
    t.table = table.file;
    t.folderVar = table.folderVar;
    t.ranges = {codeRange("รหัส", nn)};
    t.tests = {test("detail", "CODE", "CCODBEG", "CCODEND")};
    return t;
  }
  // MON01 is the seller side (DETAIL1 under head MONEY1) and MON02 the customer side (DETAIL2
  // under MONEY2). A detail line reaches its head by date plus document number, and the head
  // reaches the party by COMPANY, so all three tests read "head" fields.
  if (code == "MON01" || code == "MON02") {
    const bool pay = code == "MON01";
    const int party = pay ? kSellers : kCustomers;
    t.form = 2;
    t.table = pay ? "DETAIL1" : "DETAIL2";
    t.folderVar = "CDRV2";
    t.exclusive = true;
    t.head = pay ? "MONEY1" : "MONEY2";
    t.codeTables = {party};
    t.relations = {{"detail", "head", "DTOS(DETAIL->DOC_DATE)+DETAIL->DOC_NO"},
                   {"head", codeAlias(party), "HEAD->COMPANY"}};
    t.ranges = {codeRange(partyLabel(party), party), numberRange(), dateRange()};
    t.tests = {test("head", "COMPANY", "CCODBEG", "CCODEND"), test("head", "TICKET", "CDOCBEG", "CDOCEND"),
               test("head", "DATE", "CDAYBEG", "CDAYEND", true)};
    return t;
  }
  // No head table here: MONEY3 and MONEY4 rows carry COMPANY, TICKET and DATE themselves, so the
  // tests read "detail".
  if (code == "MON03" || code == "MON04") {
    const int party = code == "MON03" ? kSellers : kCustomers;
    t.form = 2;
    t.table = code == "MON03" ? "MONEY3" : "MONEY4";
    t.folderVar = "CDRV2";
    t.exclusive = true;
    t.codeTables = {party};
    t.relations = {{"detail", codeAlias(party), "DETAIL->COMPANY"}};
    t.ranges = {codeRange(partyLabel(party), party), numberRange(), dateRange()};
    t.tests = {test("detail", "COMPANY", "CCODBEG", "CCODEND"), test("detail", "TICKET", "CDOCBEG", "CDOCEND"),
               test("detail", "DATE", "CDAYBEG", "CDAYEND", true)};
    return t;
  }
  // DETAIL3 lines join head STOCK1 and the product table; the tests use the detail's own DOC_NO
  // and DOC_DATE rather than head fields.
  if (code == "STK01") {
    t.form = 2;
    t.table = "DETAIL3";
    t.folderVar = "CDRV2";
    t.exclusive = true;
    t.head = "STOCK1";
    t.codeTables = {kProducts};
    t.relations = {{"detail", "head", "DTOS(DETAIL->DOC_DATE)+DETAIL->DOC_NO"},
                   {"detail", codeAlias(kProducts), "DETAIL->CODE"}};
    t.ranges = {codeRange("สินค้า", kProducts), numberRange(), dateRange()};
    t.tests = {test("detail", "CODE", "CCODBEG", "CCODEND"), test("detail", "DOC_NO", "CDOCBEG", "CDOCEND"),
               test("detail", "DOC_DATE", "CDAYBEG", "CDAYEND", true)};
    return t;
  }
  if (code == "STA01" || code == "STA02" || code == "STA03" || code == "STA04") {
    static const char* kTables[] = {"STOCK", "APACC", "ARACC", "ORACC"};
    static const int kParty[] = {kProducts, kSellers, kCustomers, kCustomers};
    // '1' to '4' in the last position give 0 to 3, one index into both parallel arrays: STA02
    // gives k = 1, APACC with sellers.
    const int k = code[4] - '1';
    t.form = 3;
    t.table = kTables[k];
    t.folderVar = "CDRV2";
    t.exclusive = true;
    // STA04 (ORACC) joins customers by COMPANY and products by PRODUCT, but only COMPANY is
    // range-tested; its one form row uses kParty[3], the customers.
    if (k == 3) {
      t.codeTables = {kCustomers, kProducts};
      t.relations = {{"detail", codeAlias(kCustomers), "DETAIL->COMPANY"},
                     {"detail", codeAlias(kProducts), "DETAIL->PRODUCT"}};
      t.tests = {test("detail", "COMPANY", "CCODBEG", "CCODEND")};
    } else {
      t.codeTables = {kParty[k]};
      t.relations = {{"detail", codeAlias(kParty[k]), "DETAIL->CODE"}};
      t.tests = {test("detail", "CODE", "CCODBEG", "CCODEND")};
    }
    t.ranges = {codeRange("รหัส", kParty[k])};
    return t;
  }
  // Any code starting with ACC gets the account work table, so `table` and folderVar stay empty.
  // The three code rows each have their own variable pair. testOrNone lets a record holding the
  // none code pass that code test, while the date test applies to every record.
  if (prefix == "ACC") {
    t.form = 4;
    t.work = ReportWork::Account;
    t.codeTables = {kSellers, kCustomers, kProducts};
    t.relations = {{"detail", codeAlias(kCustomers), "DETAIL->COMPANY"},
                   {"detail", codeAlias(kSellers), "DETAIL->FARMER"},
                   {"detail", codeAlias(kProducts), "DETAIL->PRODUCT"},
                   {"detail", "aracc", "DETAIL->COMPANY"},
                   {"detail", "apacc", "DETAIL->FARMER"},
                   {"detail", "stock", "DETAIL->PRODUCT+DETAIL->WHOUSE"}};
    t.ranges = {codeRange("ผู้ขาย", kSellers), codeRange("ผู้ซื้อ", kCustomers, "CCOD2BEG", "CCOD2END"),
                codeRange("สินค้า", kProducts, "CPROBEG", "CPROEND"), dateRange()};
    t.tests = {testOrNone("FARMER", "CCODBEG", "CCODEND"), testOrNone("COMPANY", "CCOD2BEG", "CCOD2END"),
               testOrNone("PRODUCT", "CPROBEG", "CPROEND"), test("detail", "DATE", "CDAYBEG", "CDAYEND", true)};
    return t;
  }
  // The period summary asks only for a date row and has no relations and no tests.
  if (prefix == "GLR") {
    t.form = 5;
    t.work = ReportWork::Summary;
    t.ranges = {dateRange()};
    return t;
  }
  // TRK01 to TRK05 walk WDATA1 to WDATA5; the last character of the code is appended to the table
  // name.
  if (prefix == "TRK" && code.size() == 5 && code[3] == '0' && code[4] >= '1' && code[4] <= '5') {
    const int kind = code[4] - '0';
    t.table = "WDATA" + std::string(1, code[4]);
    t.folderVar = "CDRV2";
    t.exclusive = true;
    // TRK05 is form 7 with customers only, and its dates are in DAYIN.
    if (kind == 5) {
      t.form = 7;
      t.codeTables = {kCustomers};
      t.relations = {{"detail", codeAlias(kCustomers), "DETAIL->COMPANY"}};
      t.ranges = {codeRange("ผู้จ้าง", kCustomers), numberRange(), dateRange()};
      t.tests = {test("detail", "COMPANY", "CCODBEG", "CCODEND"), test("detail", "TICKET", "CDOCBEG", "CDOCEND"),
                 test("detail", "DAYIN", "CDAYBEG", "CDAYEND", true)};
      return t;
    }
    // TRK01 and TRK02 relate to sellers, TRK03 and TRK04 to customers. All four also join products
    // and warehouses and test five ranges.
    const int party = kind <= 2 ? kSellers : kCustomers;
    t.form = 6;
    t.codeTables = {party, kProducts, kWarehouses};
    t.relations = {{"detail", codeAlias(party), "DETAIL->COMPANY"},
                   {"detail", codeAlias(kProducts), "DETAIL->PRODUCT"},
                   {"detail", codeAlias(kWarehouses), "DETAIL->WHOUSE"}};
    t.ranges = {codeRange("บริษัท", party), codeRange("สินค้า", kProducts, "CPROBEG", "CPROEND"),
                codeRange("คลัง", kWarehouses, "CWHOBEG", "CWHOEND"), numberRange(), dateRange()};
    t.tests = {test("detail", "COMPANY", "CCODBEG", "CCODEND"), test("detail", "TICKET", "CDOCBEG", "CDOCEND"),
               test("detail", "DAYIN", "CDAYBEG", "CDAYEND", true), test("detail", "PRODUCT", "CPROBEG", "CPROEND"),
               test("detail", "WHOUSE", "CWHOBEG", "CWHOEND")};
    return t;
  }
  return std::nullopt;
}

}  // namespace

// The code table's file name in lower case; build uses it as the child name of each relation to a
// code table.
std::string codeAlias(int table) { return lower(codeTable(table).file); }

std::optional<ReportTables> reportTables(std::string_view code, const ReportInfo& info) {
  const std::string c = upper(trim(code));
  // ACC and GLR codes may have any length. Every other code must be exactly five characters, so
  // "MON1" is refused before build runs.
  const bool computed = c.starts_with("ACC") || c.starts_with("GLR");
  if (c.size() != 5 && !computed) return std::nullopt;
  std::optional<ReportTables> t = build(c, info);
  // FORMS must equal the form number as text after trimming: form 2 needs "2", so "02" fails.
  if (!t || trim(info.forms) != std::to_string(t->form)) return std::nullopt;
  return t;
}

// Each bound is trimmed on the right and compared only with that many leading bytes of the value.
// With "A" to "B", "B0001" has prefix "B" <= "B" and passes, while "C…" fails. Empty bounds
// compare empty prefixes, which never fail either end.
bool inTextRange(std::string_view value, std::string_view from, std::string_view to) {
  const std::string f = trimRight(from), t = trimRight(to);
  // A value shorter than the bound is compared whole: "A" against from "AB" is less, so it fails.
  if (value.substr(0, f.size()) < std::string_view(f)) return false;
  return value.substr(0, t.size()) <= std::string_view(t);
}

}  // namespace wb
