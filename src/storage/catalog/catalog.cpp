/*
 * Builds the installation's table catalog once, on the first call to catalogTables(), from small
 * field constructors and two table builders: code() for CDRV1 tables keyed by CODE, and data() for
 * CDRV2 tables with their own index lists. Every lookup here (findTable, codeTable, weighingTable,
 * moneyTable, indexOf) reads that one static vector, so codeTable's numbering rests on the push
 * order in build(). The per-user work-table layouts, the rule that names them and the
 * running-number codes are kept here as well.
 */
#include "catalog.h"

#include <stdexcept>

#include "storage/core/text.h"

namespace wb {

namespace {

// Widths chosen for new installations, in one place. Each fits the widest
// mask or entry field that shows the field: amounts "999,999,999.99" with a
// sign (N14.2), prices "99,999.999" (N13.3), weights "99,999" (N8.0), the
// truck plate as the truck dialog takes it (20).
constexpr int kCode = 10;
constexpr int kName = 40;
constexpr int kAddr = 40;
constexpr int kRemark = 30;
constexpr int kRemarks = 40;
constexpr int kTruck = 20;
constexpr int kChqNo = 15;
constexpr int kChqBank = 20;
constexpr int kStaff = 10;
constexpr int kAuditText = 40;

// Shorthands for FieldDef in its member order (name, type, width, decimals); a date field is
// always 8 wide with no decimals.
FieldDef C(const char* n, int w) { return {n, 'C', w, 0}; }
FieldDef N(const char* n, int w, int d) { return {n, 'N', w, d}; }
FieldDef D(const char* n) { return {n, 'D', 8, 0}; }

// Width 14 with 2 decimals leaves 11 characters before the point: a sign and ten digits.
FieldDef money(const char* n) { return N(n, 14, 2); }

// Shared by all five WDATA tables. STAT, TRUCK, DAYIN, TMIN, TICKET, COMPANY and ACCOUNT are named
// in the index keys of build() and OPENTRK, so renaming one of them breaks those keys.
std::vector<FieldDef> weighingFields() {
  return {C("STAT", 1),          C("TICKET", 6),          C("TRUCK", kTruck),
          C("COMPANY", kCode),   C("PRODUCT", kCode),     C("WHOUSE", kCode),
          C("UNIT", kCode),      C("MOISTURE", kCode),    C("MIXTURE", kCode),
          C("QUALITY", kCode),   C("REMARK1", kRemark),   C("REMARK2", kRemark),
          C("REMARK3", kRemark), C("REMARK4", kRemark),   D("DAYIN"),
          C("TMIN", 5),          N("WIN", 8, 0),          D("DAYOUT"),
          C("TMOUT", 5),         N("WOUT", 8, 0),         N("ADJ_W1", 12, 2),
          N("ADJ_W2", 12, 2),    N("ADJ_W3", 12, 2),      N("ADJ_M1", 12, 2),
          N("ADJ_M2", 12, 2),    N("ADJ_M3", 12, 2),      N("RATE", 10, 3),
          N("QTY", 12, 2),       N("PRICE", 13, 3),       money("AMOUNT"),
          money("CASH"),         money("DRCR"),           money("CHEQUE"),
          C("CHQ_NO", kChqNo),   C("CHQ_BANK", kChqBank), money("CLEAR"),
          C("ACCOUNT", 1),       C("STAFF", kStaff),      N("PRINT", 2, 0)};
}

// Shared by MONEY1 to MONEY4, whose key DTOS(DATE)+TICKET needs the DATE and TICKET fields.
std::vector<FieldDef> moneyFields() {
  return {C("TICKET", 6),        D("DATE"),
          C("COMPANY", kCode),   C("REMARK1", kRemark),
          C("REMARK2", kRemark), C("REMARK3", kRemark),
          money("AMOUNT"),       money("CASH"),
          money("DRCR"),         money("CHEQUE"),
          C("CHQ_NO", kChqNo),   C("CHQ_BANK", kChqBank),
          C("STAFF", kStaff),    C("INDENT", 15),
          N("PRINT", 2, 0)};
}

// Shared by DETAIL1 and DETAIL2; their key INDENT+RECORD joins two C15 fields into a 30-character
// key.
std::vector<FieldDef> detailFields() {
  return {C("INDENT", 15), C("RECORD", 15), C("DOC_NO", 6), D("DOC_DATE"), C("COMPANY", kCode),
          C("TYPE", 3),    C("TICKET", 6),  D("DATE"),      C("TIME", 5),  money("AMOUNT")};
}

// Every code table starts with CODE C10 and NAME C40; `more` is appended after them in its own
// order.
std::vector<FieldDef> codeFields(std::vector<FieldDef> more) {
  std::vector<FieldDef> f = {C("CODE", kCode), C("NAME", kName)};
  f.insert(f.end(), more.begin(), more.end());
  return f;
}

// Shared by FARMER and COMPANY.
std::vector<FieldDef> partyFields() {
  return codeFields({C("ADDR1", kAddr), C("ADDR2", kAddr), C("ADDR3", kAddr), C("REMARK1", kRemark),
                     C("REMARK2", kRemark), C("REMARK3", kRemark)});
}

// Shared by MOISTURE, MIXTURE and QUALITY.
std::vector<FieldDef> gradeFields() {
  return codeFields({N("PRICE", 13, 3), N("WEIGHT", 10, 2), C("REMARKS", kRemarks)});
}

// A code table lives in the CDRV1 folder with one index on CODE; workingOrder keeps its default of
// 1. The UTF-8 display literal goes through th(), since TableDef::display holds Windows-874.
TableDef code(const char* file, const char* alias, const char* display, std::vector<FieldDef> f,
              bool optional = false) {
  TableDef t;
  t.file = file;
  t.folderVar = "CDRV1";
  t.alias = alias;
  t.display = th(display);
  // The index file has the table's own name, so FARMER.DBF gets FARMER.NTX beside it.
  t.indexes = {{file, "CODE"}};
  t.fields = std::move(f);
  t.optional = optional;
  return t;
}

// A data table lives in the CDRV2 folder with the caller's index files; `working` picks the
// controlling order, and optional stays false.
TableDef data(const char* file, const char* alias, const char* display, std::vector<IndexDef> idx,
              std::vector<FieldDef> f, int working = 1) {
  TableDef t;
  t.file = file;
  t.folderVar = "CDRV2";
  t.alias = alias;
  t.display = th(display);
  t.indexes = std::move(idx);
  t.workingOrder = working;
  t.fields = std::move(f);
  return t;
}

// The first twelve push_backs must stay the code tables 1 to 12 in their numbering, because
// codeTable(n) returns element n - 1 without checking the name.
std::vector<TableDef> build() {
  std::vector<TableDef> t;
  t.push_back(code("FARMER", "Farmer", "ตารางรหัสผู้ขาย", partyFields()));
  t.push_back(code("COMPANY", "Company", "ตารางรหัสลูกค้า", partyFields()));
  t.push_back(code("PRODUCT", "Product", "ตารางรหัสสินค้า",
                   codeFields({N("PRICE1", 13, 3), N("PRICE2", 13, 3), N("PRICE3", 13, 3), C("UNIT1", kCode),
                               C("UNIT2", kCode), C("UNIT3", kCode), C("REMARKS", kRemarks)})));
  t.push_back(code("EMPLOYEE", "Employee", "ตารางรหัสพนักงาน", codeFields({C("PASS_W", 6), C("TRUSTEE", 42)})));
  t.push_back(code("WHOUSE", "WHouse", "ตารางรหัสคลังสินค้า", codeFields({C("REMARKS", kRemarks)})));
  t.push_back(code("UNIT", "Unit", "ตารางรหัสหน่วยนับ", codeFields({N("RATE", 10, 3), C("REMARKS", kRemarks)})));
  t.push_back(code("TRUCKDT", "TruckDt", "ตารางรหัสทะเบียนรถ",
                   codeFields({C("DRIVER", kName), N("WEIGHT", 8, 0), C("REMARKS", kRemarks)})));
  t.push_back(code("MOISTURE", "Moisture", "ตารางรหัสความชื้น", gradeFields()));
  t.push_back(code("MIXTURE", "Mixture", "ตารางรหัสสิ่งเจือปน", gradeFields()));
  t.push_back(code("QUALITY", "Quality", "ตารางรหัสคุณภาพ", gradeFields()));
  t.push_back(code("CONSEC", "Consec", "ตารางรหัสเลขลำดับ", codeFields({N("CSNO", 10, 0), C("REMARKS", kRemarks)})));
  t.push_back(code("REPLIST", "RepList", "ตารางรหัสรายงาน", codeFields({})));
  // LOGGER comes thirteenth, so codeTable cannot reach it, and it is the one table marked
  // optional.
  t.push_back(code("LOGGER", "Logger", "ตารางบันทึก", codeFields({}), true));

  // One name for each of WDATA1 to WDATA5, read as kWeighNames[k - 1]; the array needs as many
  // entries as the loop below runs.
  static const char* kWeighNames[] = {"แฟ้มข้อมูลชั่งซื้อ", "แฟ้มข้อมูลชั่งส่งคืน", "แฟ้มข้อมูลชั่งขาย", "แฟ้มข้อมูลชั่งรับคืน",
                                      "แฟ้มข้อมูลชั่งรับจ้าง"};
  // For k = 2 this gives WDATA2 with index files WDATA2, WDATA22 and WDATA23. Working order 2 is
  // DTOS(DAYIN)+TMIN+TICKET, the same keys, suffixes and controlling order that OPENTRK uses when
  // openCatalogTable sends a three-index table there.
  for (int k = 1; k <= 5; ++k) {
    std::string f = "WDATA" + std::to_string(k);
    t.push_back(data(f.c_str(), "wdata", kWeighNames[k - 1],
                     {{f, "STAT+TRUCK"}, {f + "2", "DTOS(DAYIN)+TMIN+TICKET"}, {f + "3", "COMPANY+ACCOUNT"}},
                     weighingFields(), 2));
  }
  // The money tables take the default alias "wdata", as the weighing tables do. Opening one of
  // them under that alias therefore closes whatever area already holds it.
  static const char* kMoneyNames[] = {"แฟ้มข้อมูลการจ่ายเงิน", "แฟ้มข้อมูลการรับเงิน", "แฟ้มข้อมูลการให้กู้ยืม", "แฟ้มข้อมูลการกู้ยืม"};
  for (int k = 1; k <= 4; ++k) {
    std::string f = "MONEY" + std::to_string(k);
    t.push_back(data(f.c_str(), "wdata", kMoneyNames[k - 1], {{f, "DTOS(DATE)+TICKET"}}, moneyFields()));
  }
  t.push_back(data("DETAIL1", "Detail", "แฟ้มรายการจ่ายเงิน", {{"DETAIL1", "INDENT+RECORD"}}, detailFields()));
  t.push_back(data("DETAIL2", "Detail", "แฟ้มรายการรับเงิน", {{"DETAIL2", "INDENT+RECORD"}}, detailFields()));
  // The lines marked deleted one by one (not by their document's delete),
  // which an undelete of the document leaves marked.
  t.push_back(
      data("DELLINE", "DelLine", "แฟ้มรายการที่สั่งลบ", {{"DELLINE", "INDENT+RECORD"}}, {C("INDENT", 15), C("RECORD", 15)}));
  t.push_back(data("STOCK1", "Wdata", "แฟ้มข้อมูลการผลิต", {{"STOCK1", "DTOS(DATE)+TICKET"}},
                   {C("TICKET", 6), D("DATE"), C("INDENT", 15), C("REMARK1", kRemark), C("REMARK2", kRemark),
                    C("REMARK3", kRemark), C("STAFF", kStaff), N("PRINT", 2, 0)}));
  t.push_back(data("DETAIL3", "Detail", "แฟ้มรายการผลิต", {{"DETAIL3", "INDENT+RECORD"}},
                   {C("INDENT", 15), C("RECORD", 15), C("DOC_NO", 6), D("DOC_DATE"), C("CODE", kCode),
                    C("WHOUSE", kCode), C("UNIT", kCode), N("QTY", 13, 3)}));
  t.push_back(data("STOCK", "Stock", "แฟ้มยอดคงเหลือสินค้า", {{"STOCK", "CODE+WHOUSE"}},
                   {C("CODE", kCode), C("WHOUSE", kCode), money("BALANCE"), money("BEGIN")}));
  // Both balance tables share one layout and differ only in alias and display name.
  for (const char* f : {"APACC", "ARACC"}) {
    // True only for "APACC"; "ARACC" has 'R' second.
    bool ap = f[0] == 'A' && f[1] == 'P';
    t.push_back(data(f, ap ? "ApAcc" : "ArAcc", ap ? "แฟ้มยอดบัญชีผู้ขาย" : "แฟ้มยอดบัญชีลูกค้า", {{f, "CODE"}},
                     {C("CODE", kCode), money("BALANCE"), money("BORROW"), money("BEGIN"), money("BBEGIN")}));
  }
  t.push_back(data("ORACC", "Order", "แฟ้มใบสั่งซื้อ", {{"ORACC", "COMPANY+PRODUCT+CODE"}},
                   {C("CODE", kCode), D("DATE"), C("COMPANY", kCode), C("PRODUCT", kCode), N("PRICE", 13, 3),
                    N("ORWEIGHT", 12, 0), money("ORAMOUNT"), N("WEIGHT", 14, 2), money("AMOUNT")}));
  // TIME is C8 here, against C5 in the detail and selection layouts; the key is the date text
  // followed by that time.
  t.push_back(data("AUDIT", "Audit", "บันทึกการแก้ไข", {{"AUDIT", "DTOS(DATE)+TIME"}},
                   {D("DATE"), C("TIME", 8), C("TICKET", 15), C("STAFF", kStaff), C("OLDDATA", kAuditText),
                    C("NEWDATA", kAuditText), C("DESCRIP", kAuditText)}));
  return t;
}

}  // namespace

// The function-local static is built on the first call, and the language makes that first build
// happen once across threads. Every later call returns the same vector, so the pointers findTable
// returns stay valid for the rest of the program.
const std::vector<TableDef>& catalogTables() {
  static const std::vector<TableDef> tables = build();
  return tables;
}

// Linear scan that returns the first entry whose file matches regardless of case, so "wdata3"
// finds WDATA3.
const TableDef* findTable(std::string_view file) {
  for (const auto& t : catalogTables())
    if (equalsNoCase(t.file, file)) return &t;
  return nullptr;
}

const TableDef& codeTable(int number) {
  // Only 1 to 12 are accepted: 1 gives element 0 (FARMER) and 12 gives REPLIST; any other value
  // throws out_of_range.
  if (number < 1 || number > 12) throw std::out_of_range("code table number");
  return catalogTables()[static_cast<std::size_t>(number - 1)];
}

const TableDef& weighingTable(int kind) {
  if (kind < 1 || kind > 5) throw std::out_of_range("weighing kind");
  // The result is dereferenced without a check, which relies on build() always adding WDATA1 to
  // WDATA5.
  return *findTable("WDATA" + std::to_string(kind));
}

const TableDef& moneyTable(int kind) {
  if (kind < 1 || kind > 4) throw std::out_of_range("money kind");
  // The same reliance on build() always adding MONEY1 to MONEY4.
  return *findTable("MONEY" + std::to_string(kind));
}

const IndexDef& indexOf(const TableDef& t, int n) {
  // n is 1-based: indexOf(WDATA2's entry, 3) returns WDATA23 with COMPANY+ACCOUNT. A table with no
  // indexes throws for every n.
  if (n < 1 || n > static_cast<int>(t.indexes.size())) throw std::out_of_range("index number");
  return t.indexes[static_cast<std::size_t>(n - 1)];
}

// One wide character column holds each line of a report definition or document template.
std::vector<FieldDef> lineTableFields() { return {C("CODE", 200)}; }

// The numbers of the report tables are wider than the amounts they come
// from: a line holds any N 14.2 amount, a summary row a year's sums.
static FieldDef reportNumber(const char* n) { return N(n, 16, 2); }

// The code columns are written as 10 here rather than kCode, so they do not follow a change of
// kCode.
std::vector<FieldDef> balanceWorkFields() {
  return {C("TYPE", 10),         D("DATE"),
          C("TICKET", 6),        C("COMPANY", 10),
          C("FARMER", 10),       C("PRODUCT", 10),
          C("WHOUSE", 10),       C("UNIT", 10),
          reportNumber("QTY"),   reportNumber("CASH"),
          reportNumber("DRCR"),  reportNumber("CHEQUE"),
          reportNumber("BORROW")};
}

std::vector<FieldDef> summaryWorkFields() {
  return {C("CODE", 10),          C("DESCRIPT", 80),   reportNumber("CASH"),    reportNumber("DRCR"),
          reportNumber("CHEQUE"), reportNumber("QTY"), reportNumber("BALANCE"), reportNumber("BORROW")};
}

// Mirrors STOCK's fields, but with the wider report numbers.
std::vector<FieldDef> stockCopyFields() {
  return {C("CODE", 10), C("WHOUSE", 10), reportNumber("BALANCE"), reportNumber("BEGIN")};
}

// Mirrors the fields of APACC and ARACC, with the wider report numbers.
std::vector<FieldDef> accountCopyFields() {
  return {C("CODE", 10), reportNumber("BALANCE"), reportNumber("BORROW"), reportNumber("BEGIN"),
          reportNumber("BBEGIN")};
}

// The amounts here are N12.2, narrower than the N14.2 money fields of the source tables.
std::vector<FieldDef> selectionWorkFields() {
  return {C("TYPE", 3), C("CHECK", 1),     C("TICKET", 6),   D("DATE"),
          C("TIME", 5), N("TOTAL", 12, 2), N("DRCR", 12, 2), N("AMOUNT", 12, 2)};
}

// The two "D_" entries share a prefix and an alias, so a lookup by prefix alone finds only the
// first one; a caller has to pick the layout by position.
const std::vector<WorkTableDef>& workTables() {
  static const std::vector<WorkTableDef> tables = {
      {"R_", "RepPrn", lineTableFields(), ""},
      {"P_", "DocPrn", lineTableFields(), ""},
      // The report definition supplies the key of both "D_" layouts.
      {"D_", "detail", balanceWorkFields(), ""},
      {"D_", "detail", summaryWorkFields(), ""},
      {"T_", "DataSel", selectionWorkFields(), "dtos(Date)+Ticket"},
      // Copies of the balance tables the account reports roll back.
      {"S_", "stock", stockCopyFields(), "CODE+WHOUSE"},
      {"AP_", "apacc", accountCopyFields(), "CODE"},
      {"AR_", "aracc", accountCopyFields(), "CODE"},
  };
  return tables;
}

// The name is built from the trimmed user code without changing its case, so prefix "R_" with user
// " ab1 " gives "R_ab1". An empty result means refusal, and callers must check for it before using
// the name as a file.
std::string workTableName(std::string_view prefix, std::string_view user) {
  std::string u = trim(user);
  if (u.empty() || u == "." || u == "..") return {};
  // Control bytes, DEL and the three path separators are refused, while bytes from 0x80 upward
  // pass, so Windows-874 letters stay allowed.
  for (unsigned char c : u)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return {};
  return std::string(prefix) + u;
}

// Built once, in this fixed order: five TRK codes, four MON codes and one STK code.
const std::vector<std::string>& runningNumberCodes() {
  static const std::vector<std::string> codes = {"TRK01", "TRK02", "TRK03", "TRK04", "TRK05",
                                                 "MON01", "MON02", "MON03", "MON04", "STK01"};
  return codes;
}

}  // namespace wb
