/*
 * Holds a fixed table of audited fields and turns each row into two expression texts, the stored
 * value and the screen's new value, both in the row's display format. writeFieldChanges walks the
 * table in order, keeps the rows whose comma list contains the kind, and hands each pair to
 * AUDITADD under one key built from the kind and the stored ticket, with "wdata" selected before
 * every call. The table is built once on first use and kept afterwards.
 */
#include "change_audit.h"

#include "kind_codes.h"
#include "storage/core/text.h"
#include "storage/table/work_areas.h"
#include "users/audit.h"

namespace wb {

namespace {

constexpr const char* kTrkAll = "TRK01,TRK02,TRK03,TRK04,TRK05";
constexpr const char* kTrkGoods = "TRK01,TRK02,TRK03,TRK04";
constexpr const char* kMonAll = "MON01,MON02,MON03,MON04";

// A field may appear in two rows with disjoint kind lists, as COMPANY does for seller kinds and
// for customer kinds, so a kind gets one entry per field.
std::vector<ChangeRow> build() {
  using F = AuditFormat;
  // Kind lists shared by several rows below.
  const char* trkMon = "TRK01,TRK02,TRK03,TRK04,TRK05,MON01,MON02,MON03,MON04";
  const char* goodsMon = "TRK01,TRK02,TRK03,TRK04,MON01,MON02,MON03,MON04";
  const char* trkMon12 = "TRK01,TRK02,TRK03,TRK04,TRK05,MON01,MON02";
  return {
      {"เลขที่ใบชั่ง", "TICKET", "CTICKET", F::Text, trkMon},
      {"ทะเบียนรถ", "TRUCK", "CTRUCK", F::Text, kTrkAll},
      {"รหัสผู้ขาย", "COMPANY", "CFARMER", F::Text, "TRK01,TRK02,MON01,MON03"},
      {"รหัสลูกค้า", "COMPANY", "CCOMPANY", F::Text, "TRK03,TRK04,TRK05,MON02,MON04"},
      {"รหัสสินค้า", "PRODUCT", "CPRODUCT", F::Text, kTrkGoods},
      {"รหัสคลังสินค้า", "WHOUSE", "CWHOUSE", F::Text, kTrkGoods},
      {"รหัสหน่วยนับ", "UNIT", "CUNIT", F::Text, kTrkGoods},
      {"ค่าความชื้น", "MOISTURE", "CMOISTURE", F::Text, "TRK01,TRK02"},
      {"ค่าสิ่งเจือปน", "MIXTURE", "CMIXTURE", F::Text, "TRK01,TRK02"},
      {"ค่าคุณภาพ", "QUALITY", "CQUALITY", F::Text, "TRK03,TRK04"},
      {"หมายเหตุ 1", "REMARK1", "CREMARK1", F::Text, trkMon},
      {"หมายเหตุ 2", "REMARK2", "CREMARK2", F::Text, goodsMon},
      {"หมายเหตุ 3", "REMARK3", "CREMARK3", F::Text, goodsMon},
      {"หมายเหตุ 4", "REMARK4", "CREMARK4", F::Text, "TRK03,TRK04"},
      {"ปรับน้ำหนัก 1", "ADJ_W1", "CADJ_W1", F::Number2, kTrkGoods},
      {"ปรับน้ำหนัก 2", "ADJ_W2", "CADJ_W2", F::Number2, kTrkGoods},
      {"ปรับน้ำหนัก 3", "ADJ_W3", "CADJ_W3", F::Number2, kTrkGoods},
      {"ปรับเงิน 1", "ADJ_M1", "CADJ_M1", F::Number2, kTrkGoods},
      {"ปรับเงิน 2", "ADJ_M2", "CADJ_M2", F::Number2, kTrkGoods},
      {"ปรับเงิน 3", "ADJ_M3", "CADJ_M3", F::Number2, kTrkGoods},
      {"วันที่เอกสาร", "DATE", "CDATE", F::Date, kMonAll},
      {"วันที่ชั่งเข้า", "DAYIN", "CDAYIN", F::Date, kTrkAll},
      {"เวลาชั่งเข้า", "TMIN", "CTMIN", F::Text, kTrkAll},
      {"นน.ชั่งเข้า", "WIN", "CWIN", F::Number2, kTrkAll},
      {"วันที่ชั่งออก", "DAYOUT", "CDAYOUT", F::Date, kTrkAll},
      {"เวลาชั่งออก", "TMOUT", "CTMOUT", F::Text, kTrkAll},
      {"นน.ชั่งออก", "WOUT", "CWOUT", F::Number2, kTrkAll},
      {"ราคา", "PRICE", "CPRICE", F::Number3, kTrkGoods},
      {"เงินสด", "CASH", "CCASH", F::Number2, trkMon},
      {"ลงบัญชี", "DRCR", "CDRCR", F::Number2, trkMon12},
      {"เช็ค", "CHEQUE", "CCHEQUE", F::Number2, goodsMon},
      {"เลขที่เช็ค", "CHQ_NO", "CCHQ_NO", F::Text, goodsMon},
      {"ธนาคาร", "CHQ_BANK", "CCHQ_BANK", F::Text, goodsMon},
      {"อัตราหน่วย", "RATE", "CRATE", F::Number3, kTrkGoods},
      {"จำนวนเงิน", "AMOUNT", "CAMOUNT", F::Number2, trkMon},
      {"ประเภท", "DETAIL->TYPE", "CDTYPE", F::Text, "MON_1,MON_2"},
      {"อ้างถึง", "DETAIL->TICKET", "CDTICKET", F::Text, "MON_1,MON_2"},
      {"วันที่อ้างถึง", "DETAIL->DATE", "CDDATE", F::Date, "MON_1,MON_2"},
      {"เวลาอ้างถึง", "DETAIL->TIME", "CDTIME", F::Text, "MON_1,MON_2"},
      {"จำนวนเงิน", "DETAIL->AMOUNT", "CDAMOUNT", F::Number2, "MON_1,MON_2"},
      {"เลขเอกสาร", "DETAIL->DOC_NO", "WDATA->TICKET", F::Text, "MON_1,MON_2,STK_1"},
      {"วันที่เอกสาร", "DETAIL->DOC_DATE", "WDATA->DATE", F::Date, "MON_1,MON_2,STK_1"},
      {"รหัสสินค้า", "DETAIL->CODE", "CDCODE", F::Text, "STK_1"},
      {"รหัสคลังสินค้า", "DETAIL->WHOUSE", "CDWHOUSE", F::Text, "STK_1"},
      {"รหัสหน่วยนับ", "DETAIL->UNIT", "CDUNIT", F::Text, "STK_1"},
      {"จำนวน", "DETAIL->QTY", "CDQTY", F::Number2, "STK_1"},
  };
}

// Stored values without an alias are fields of the weighing table.
std::string qualified(const char* value) {
  std::string v(value);
  // Example: "PRICE" becomes "wdata->PRICE"; "DETAIL->TYPE" is kept as written.
  return v.find("->") == std::string::npos ? std::string(kWdata) + "->" + v : v;
}

std::string formatted(const std::string& expr, AuditFormat f) {
  switch (f) {
    // Dates are wrapped in DTOC and text rows pass through unchanged.
    case AuditFormat::Number2: return "STR(" + expr + ",10,2)";
    case AuditFormat::Number3: return "STR(" + expr + ",10,3)";
    case AuditFormat::Date: return "DTOC(" + expr + ")";
    default: return expr;
  }
}

// Compares whole comma-separated items, so "TRK0" never matches "TRK01". The loop runs while at <=
// size so the item after the last comma is checked: in "A,B" the second pass reads "B" and the
// third stops at 4.
bool rowHasKind(const ChangeRow& r, std::string_view kind) {
  std::string_view list(r.kinds);
  std::size_t at = 0;
  while (at <= list.size()) {
    std::size_t end = list.find(',', at);
    if (end == std::string_view::npos) end = list.size();
    if (list.substr(at, end - at) == kind) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

const std::vector<ChangeRow>& changeRows() {
  // Built on the first call and reused by every later one.
  static const std::vector<ChangeRow> rows = build();
  return rows;
}

std::string storedExpression(const ChangeRow& r) { return formatted(qualified(r.storedValue), r.format); }

// New expressions are not qualified: screen buffer names and aliased fields are used as written.
std::string newExpression(const ChangeRow& r) { return formatted(r.newValue, r.format); }

void writeFieldChanges(std::string_view kind) {
  WorkArea* w = areas().find(kWdata);
  // Without an open "wdata" nothing is written.
  if (!w || !w->used()) return;
  // Example: kind "TRK03" with the stored ticket gives "TRK03-" followed by the ticket text
  // untrimmed.
  const std::string key = std::string(kind) + "-" + w->field("TICKET").text();
  for (const ChangeRow& r : changeRows()) {
    if (!rowHasKind(r, kind)) continue;
    // "wdata" is made current before each entry and again at the end, whatever area AUDITADD
    // leaves current.
    areas().select(kWdata);
    AUDITADD(key, storedExpression(r), newExpression(r), th(r.descriptionUtf8), r.kinds);
  }
  areas().select(kWdata);
}

}  // namespace wb
