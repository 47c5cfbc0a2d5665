/*
 * Holds the fixed table lists for backup, purge and restore. Each list is built on its first call
 * as a function-local static and returned by reference. Transaction tables pair each file with a
 * one-character backup suffix, the date field that selects its records, and a TableMode. Balance
 * and code tables pair a file with its caption. DateRange::text formats a range for display.
 */
#include "table_sets.h"

namespace wb {

const std::vector<TransactionTable>& transactionTables() {
  // WDATA1 to WDATA5 select by DAYIN in Weighing mode, the money and production headers by DATE in
  // Header mode, and the detail lines by DOC_DATE in Lines mode. Suffixes run '1' to '9' then 'A'
  // to 'D', one per table. WDATA3's notice caption differs from its purge caption, and STOCK1's
  // purge question names something other than its captions.
  static const std::vector<TransactionTable> list = {
      {"WDATA1", '1', "DAYIN", TableMode::Weighing, "ข้อมูลการชั่งรับเข้า", "ข้อมูลการชั่งรับเข้า", "ข้อมูลการชั่งรับเข้า"},
      {"WDATA2", '2', "DAYIN", TableMode::Weighing, "ข้อมูลการชั่งส่งคืน", "ข้อมูลการชั่งส่งคืน", "ข้อมูลการชั่งส่งคืน"},
      {"WDATA3", '3', "DAYIN", TableMode::Weighing, "ข้อมูลการชั่งส่งออก", "ข้อมูลการชั่งส่งของ", "ข้อมูลการชั่งส่งของ"},
      {"WDATA4", '4', "DAYIN", TableMode::Weighing, "ข้อมูลการชั่งรับคืน", "ข้อมูลการชั่งรับคืน", "ข้อมูลการชั่งรับคืน"},
      {"WDATA5", '5', "DAYIN", TableMode::Weighing, "ข้อมูลการรับจ้างชั่ง", "ข้อมูลการรับจ้างชั่ง", "ข้อมูลการรับจ้างชั่ง"},
      {"MONEY1", '6', "DATE", TableMode::Header, "ข้อมูลการจ่ายเงิน", "ข้อมูลการจ่ายเงิน", "ข้อมูลการจ่ายเงิน"},
      {"MONEY2", '7', "DATE", TableMode::Header, "ข้อมูลการรับเงิน", "ข้อมูลการรับเงิน", "ข้อมูลการรับเงิน"},
      {"MONEY3", '8', "DATE", TableMode::Header, "ข้อมูลการให้ยืมเงิน", "ข้อมูลการให้ยืมเงิน", "ข้อมูลการให้ยืมเงิน"},
      {"MONEY4", '9', "DATE", TableMode::Header, "ข้อมูลการขอยืมเงิน", "ข้อมูลการขอยืมเงิน", "ข้อมูลการขอยืมเงิน"},
      {"STOCK1", 'A', "DATE", TableMode::Header, "ข้อมูลการผลิตสินค้า", "ข้อมูลการผลิตสินค้า", "ข้อมูลการปรับปรุง"},
      {"DETAIL1", 'B', "DOC_DATE", TableMode::Lines, "รายการจ่ายเงิน", "รายการจ่ายเงิน", "รายการจ่ายเงิน"},
      {"DETAIL2", 'C', "DOC_DATE", TableMode::Lines, "รายการรับเงิน", "รายการรับเงิน", "รายการรับเงิน"},
      {"DETAIL3", 'D', "DOC_DATE", TableMode::Lines, "รายการผลิตสินค้า", "รายการผลิตสินค้า", "รายการผลิตสินค้า"},
  };
  return list;
}

// Whole files copied along with a transaction backup, in this order.
const std::vector<WholeTable>& balanceTables() {
  static const std::vector<WholeTable> list = {
      {"STOCK", "ข้อมูลยอดบัญชีสินค้า"}, {"APACC", "ข้อมูลยอดบัญชีผู้ขาย"}, {"ARACC", "ข้อมูลยอดบัญชีลูกค้า"}, {"ORACC", "ข้อมูลใบสั่งซื้อ"}};
  return list;
}

const std::vector<WholeTable>& codeTables() {
  static const std::vector<WholeTable> list = {
      {"FARMER", "ตารางรหัสผู้ขาย"},      {"COMPANY", "ตารางรหัสลูกค้า"},    {"PRODUCT", "ตารางรหัสสินค้า"},
      {"EMPLOYEE", "ตารางรหัสพนักงาน"},  {"WHOUSE", "ตารางรหัสคลังสินค้า"},  {"UNIT", "ตารางรหัสหน่วยนับ"},
      {"TRUCKDT", "ตารางรหัสทะเบียนรถ"}, {"MOISTURE", "ตารางรหัสความชื้น"}, {"MIXTURE", "ตารางรหัสสิ่งเจือปน"},
      {"QUALITY", "ตารางรหัสคุณภาพ"},    {"CONSEC", "ตารางรหัสเลขลำดับ"},  {"REPLIST", "ตารางรหัสรายงาน"}};
  return list;
}

// With DTOC giving dd/mm/yyyy, a range from 1 to 31 January 2000 reads "01/01/2000-31/01/2000".
std::string DateRange::text() const { return DTOC(from) + "-" + DTOC(to); }

}  // namespace wb
