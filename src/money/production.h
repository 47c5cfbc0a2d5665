#pragma once
// Production documents (STOCK1 as "wdata") and their product lines (DETAIL3
// as "Detail"): each live line of a live document moves the stock of its
// product in its warehouse (UPSTATUS "STK_1"); the document itself moves
// nothing. Delete and undelete of a document are PDELETE("STK01"); the
// line delete switch is MNDTDELE("STK_1") (money_lines.h).
//
// No lock is held while the operator edits. Every change locks the
// document and reads it again first and refuses ("ข้อมูลถูกแก้ไขจากเครื่อง
// อื่นแล้ว ...", title "  ส่วนบันทึกข้อมูล") when it was marked deleted
// meanwhile; the lock is held until the line's stock change is done, so a
// delete (which takes the same lock first) never leaves a live line on a
// deleted document. Locks go in one order: document, line, stock rows.

#include <string>
#include <vector>

#include "money_tables.h"

namespace wb {

// The tables SKPROC1 opens, in order; the documents come last, under
// "wdata". The deleted-lines table is made when an installation lacks it.
std::vector<MoneyTable> productionTables();

// Closes every open table, reads the remark labels ([Name] Remark311-313),
// sets the screen state (CTRUSLEVEL := level, CSTEP := 0, CPOS := -1,
// LAPPEND, NITEM), opens the tables (a failure shows the opening's message,
// closes everything again and returns false), relates Product to the
// line's CODE and goes to the last document.
bool openProductionScreen(int level);
void closeProductionScreen();
std::vector<std::string> productionScreenVariables();

// SKDISP1: the current document into the screen variables, CSTATUS,
// CPOSITION; gives every line of the document whose DOC_NO or DOC_DATE
// differs the document's TICKET and DATE; NITEM := its live lines. The line
// table ends on the line current before when `keepLine` and it is one of
// the document's, else on its first line. Redraws the screen.
void SKDISP1(bool keepLine = false);

// SKEDIT1: the edit of a new document (`append`: the number preview and
// today's date) or of the current one (refused for a marked document:
// "ข้อมูลนี้ถูกสั่งลบ"). CSTEP := 1.
bool SKEDIT1(bool append);

// SKSAVE1: true when saved (CSTEP := 0, the document shown). Refusals write
// nothing and keep the edit: remark 1, number or date empty
// ("การระบุข้อมูลยังไม่ครบถ้วน", `focus` names the variable); no running
// number to give; the document marked deleted since the edit began.
bool SKSAVE1(std::string* focus = nullptr);

// Cancel: sound 11, back to where the edit began.
void cancelProduction();

// One product line as the editor shows it (CDCODE, CDWHOUSE, CDUNIT, CDQTY).
struct ProductLine {
  std::string code;
  std::string whouse;
  std::string unit;
  double qty = 0;
};
ProductLine currentProductLine();
// Product, warehouse and unit given, the quantity not 0 (3 decimals).
bool productLineComplete(const ProductLine& v);

// Whether the current line may be opened in the editor: false (after the
// message) when the document has no line ("ไม่มีข้อมูลในตารางรหัส !") or
// the line is marked deleted ("ข้อมูลนี้ถูกสั่งลบ").
bool productLineEditable();

// One accepted pass of the editor adding a line to the current document;
// false when nothing was written (after a message, except for an
// incomplete line). A quantity too wide for QTY raises
// RuntimeError(WidthOverflow) before anything is written.
bool addProductLine(const ProductLine& v);

// The accepted edit of the current line, shown as `seen`: undone (with the
// audit of the changed fields), rewritten and applied again under the
// document's and the line's locks. Refused for a line marked or changed
// since it was shown.
bool editProductLine(const ProductLine& seen, const ProductLine& v);

// Messages and titles (UTF-8).
inline constexpr const char* kTitleProduction = "  ส่วนบันทึกข้อมูลการผลิต";
inline constexpr const char* kTitleAddLine = "  เพิ่มรายการใหม่";
inline constexpr const char* kTitleEditLine = "  แก้ไขรายการเดิม";

}  // namespace wb
