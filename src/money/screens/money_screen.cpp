/*
 * Builds the payment (kind 1) and receipt (kind 2) screens on DocumentScreen, each with a list of
 * settlement lines from the Detail table. The kind's guard, PAYCHECK, decides whether the operator
 * may leave the document, and a refused save can name the field to focus. The line buttons open
 * MNDTEDIT to add or edit a line, and the third runs MNDTDELE under the error handler. Each of the
 * three payment rows redraws all three payment fields after it runs.
 */
#include "money_screen.h"

#include <string>

#include "document_screen.h"
#include "documents/proprn.h"
#include "line_dialogs.h"
#include "money/money_document.h"
#include "money/money_kinds.h"
#include "money/money_lines.h"
#include "money/money_tables.h"
#include "shell/core/screen_guard.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "weighing/core/payment.h"

namespace wb {

namespace {

const QColor kBrightGreen(0, 255, 0);
const QColor kBrightRed(255, 0, 0);

struct ScreenTexts {
  const char* title;
  const char* partyLabel;
  const char* payTips[3];
  int payLabelWidth;
};
const ScreenTexts kTexts[2] = {
    {"  ส่วนบันทึกข้อมูลการจ่ายเงิน", "จ่ายให้", {"จ่ายเงินสด", "หักจากเงินกู้", "จ่ายเช็ค"}, 50},
    {"  ส่วนบันทึกข้อมูลการรับเงิน", "รับจาก", {"รับเงินสด", "หักเงินกู้", "รับเช็ค"}, 58},
};

// The line list's columns fit the list (256 wide, less its scroll bar).
std::vector<ui::BrowseColumn> lineColumns() {
  // The widths add up to 240.
  return {{th("  ประเภท"), "TYPE", 34},
          {th("  เลขเอกสาร"), "TICKET", 62},
          {th("   วันที่"), "DTOC(DATE)", 58},
          {th("จำนวนเงิน  "), "TRANSFORM(AMOUNT,'999,999,999.99')", 86, Qt::AlignRight}};
}

DocumentActions moneyActions(int kind) {
  const MoneyKind& k = moneyKind(kind);
  DocumentActions a;
  a.show = [kind](bool keepLine) { MNDISP(kind, keepLine); };
  a.edit = [kind](bool append) { return MNEDIT(kind, append); };
  a.save = [kind](std::string& focus) { return MNSAVE(kind, &focus); };
  a.cancel = [kind] { cancelEdit(kind); };
  a.guard = [] { return PAYCHECK(); };
  a.remove = [kind] { deleteDocument(kind); };
  a.print = [&k] { PROPRN(k.templateName, true); };
  // closeCancelsEdit stays false, so a close during an edit is refused until the edit is saved or
  // cancelled.
  a.searchList = k.searchList;
  return a;
}

void layOut(DocumentScreen& doc, int kind) {
  const MoneyKind& k = moneyKind(kind);
  const ScreenTexts& t = kTexts[kind - 1];
  RecordScreen& s = doc.screen();
  s.label(5, 10, th("เลขที่"));
  s.field(5, 70, "CTICKET", "@9", kNumberGroup);
  s.label(5, 130, th("วันที่"));
  s.field(5, 190, "CDATE", "", kHeaderGroup);
  s.label(20, 10, th(t.partyLabel));
  doc.newDocumentFocus(&s.codeField(20, 70, k.partyVar, {k.pickerTable, k.partyNameVar, k.partyAlias}, kHeaderGroup,
                                    k.partyAlias, [] {}));
  s.field(20, 130, k.partyNameVar, "", kNeverEdited, 118);
  for (int i = 0; i < 3; ++i) {
    s.label(35 + 15 * i, 10, vars().text("CREMNAME" + std::to_string(i + 1)));
    s.field(35 + 15 * i, 70, ("CREMARK" + std::to_string(i + 1)).c_str(), "", kHeaderGroup, 178);
  }
  doc.lines(85, 2, 256, 105, "Detail", lineColumns(), 200,
            {[kind] { MNDTEDIT(kind, true); }, [kind] { MNDTEDIT(kind, false); },
             [&k] { guardedAction([&] { MNDTDELE(k.detailCode); }); }});
  s.label(200, 130, th("รวมเงิน"));
  // The total is shown only; it cannot be typed in.
  s.field(200, 190, "CAMOUNT", "999,999,999.99", kNeverEdited).centred();
  s.dialog().label(220, 0, "", 260, 2).frame();
  const char* payLabels[3] = {"เงินสด", "หักเงินกู้", "เช็ค"};
  const char* payVars[3] = {"CCASH", "CDRCR", "CCHEQUE"};
  for (int i = 0; i < 3; ++i) {
    s.label(230 + 15 * i, 15, th(payLabels[i]), t.payLabelWidth);
    // Row i runs payment method i + 1: cash 1, loan deduction 2, cheque 3.
    s.button(230 + 15 * i, 15, 12, 12, " ", kHeaderGroup, [&s, i] {
       guardedAction([&] { PAYBUTTON(1, i + 1); });
       // All three payment fields are redrawn, not only the row that was pressed.
       for (const char* b : {"CCASH", "CDRCR", "CCHEQUE"}) s.refreshField(b);
     }).tooltip(th(t.payTips[i]));
    s.field(230 + 15 * i, 70, payVars[i], "999,999,999.99", kHeaderGroup, 58, [&s, i] {
       PAYMENT(1, i + 1);
       for (const char* b : {"CCASH", "CDRCR", "CCHEQUE"}) s.refreshField(b);
     }).centred();
  }
  s.field(260, 130, "CCHQ_NO", "@!", kHeaderGroup);
  s.field(260, 190, "CCHQ_BANK", "@!", kHeaderGroup);
  s.statusText(235, 135, 45, "CSTATUS", kBrightRed);
  s.statusText(235, 195, 45, "CPOSITION", kBrightGreen);
  doc.tools(285);
}

}  // namespace

void runMoneyScreen(int kind, int level) {
  runWithTables([&] { return openMoneyScreen(kind, level); },
                [&] {
                  // The dialog is 520 by 610, taller than the loan screen's, to fit the line list.
                  DocumentScreen doc(kTexts[kind - 1].title, 520, 610, level, moneyActions(kind));
                  layOut(doc, kind);
                  doc.run();
                },
                [&] { closeMoneyScreen(kind); });
}

// Kind 1 is the payment screen and kind 2 the receipt screen.
void MNPROC1(int level) { runMoneyScreen(1, level); }
void MNPROC2(int level) { runMoneyScreen(2, level); }

}  // namespace wb
