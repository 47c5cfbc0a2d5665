/*
 * Builds the loan screens for kinds 3 and 4 on DocumentScreen. loanActions maps the tools to the
 * loan document functions, layOut places the fields, and runLoanScreen opens the kind's tables,
 * runs the screen and closes them. Unlike the money screens there are no lines and no leave guard,
 * and closing during an edit cancels it. After a new document is saved, the operator is asked
 * whether to print it.
 */
#include "loan_screen.h"

#include <string>

#include "document_screen.h"
#include "documents/proprn.h"
#include "ledger/record_delete.h"
#include "money/loan_document.h"
#include "shell/core/screen_guard.h"
#include "storage/core/prompter.h"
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
  const char* payTips[2];
};
// Indexed by kind - 3, so only kinds 3 and 4 are valid.
const ScreenTexts kTexts[2] = {
    {"  ส่วนบันทึกข้อมูลการให้กู้หรือให้เบิกเงินล่วงหน้า", "ผู้ขอกู้เงิน", {"จ่ายเงินสด", "จ่ายเช็ค"}},
    {"  ส่วนบันทึกข้อมูลการขอกู้หรือขอยืมเงินล่วงหน้า", "กู้/ยืมจาก", {"รับเงินสด", "รับเช็ค"}},
};

DocumentActions loanActions(int kind) {
  const LoanKind& k = loanKind(kind);
  DocumentActions a;
  a.show = [kind](bool) { showLoan(kind); };
  a.edit = [kind](bool append) { return editLoan(kind, append); };
  // A loan save never names a focus field, so after a refused save the focus stays where it was.
  a.save = [kind](std::string&) { return saveLoan(kind); };
  a.cancel = [kind] { cancelLoan(kind); };
  a.remove = [&k] { PDELETE(k.code); };
  a.print = [&k] { PROPRN(k.templateName); };
  // Only a newly added document leads to the print question; saving an edited one does not.
  a.saved = [&k](bool wasNew) {
    if (wasNew && prompter().yesNo(th("พิมพ์เอกสารนี้"), th("  ส่วนการพิมพ์เอกสาร"))) PROPRN(k.templateName);
  };
  a.searchList = k.searchList;
  a.closeCancelsEdit = true;
  return a;
}

void layOut(DocumentScreen& doc, int kind) {
  const LoanKind& k = loanKind(kind);
  const ScreenTexts& t = kTexts[kind - 3];
  RecordScreen& s = doc.screen();
  // formulas(left) builds a field's exit handler that runs MNPROCSAY with that field's place: 0
  // for the party, 1 to 3 for the remarks, 4 for the amount.
  auto formulas = [kind](int left) { return [kind, left] { MNPROCSAY(kind, left); }; };
  s.label(5, 10, th("เลขที่"));
  s.field(5, 70, "CTICKET", "@9", kNumberGroup);
  s.label(5, 130, th("วันที่"));
  s.field(5, 190, "CDATE", "", kHeaderGroup);
  s.label(20, 10, th(t.partyLabel));
  doc.newDocumentFocus(&s.codeField(20, 70, k.partyVar, {k.pickerTable, k.partyNameVar, k.partyAlias}, kHeaderGroup,
                                    k.partyAlias, formulas(0)));
  s.field(20, 130, k.partyNameVar, "", kNeverEdited, 118);
  for (int i = 0; i < 3; ++i) {
    // Remark labels are taken from CREMNAME1 to CREMNAME3 when the screen is laid out.
    s.label(35 + 15 * i, 10, vars().text("CREMNAME" + std::to_string(i + 1)));
    s.field(35 + 15 * i, 70, ("CREMARK" + std::to_string(i + 1)).c_str(), "", kHeaderGroup, 178, formulas(i + 1));
  }
  s.label(80, 10, th("จำนวนเงิน"));
  // Unlike the money screens, the amount is entered here and belongs to the header group.
  s.field(80, 70, "CAMOUNT", "999,999,999.99", kHeaderGroup, 58, formulas(4)).centred();
  s.dialog().label(100, 0, "", 260, 2).frame();
  const char* payLabels[2] = {"เงินสด", "เช็ค"};
  const char* payVars[2] = {"CCASH", "CCHEQUE"};
  for (int i = 0; i < 2; ++i) {
    // Cash is payment method 1 and cheque method 3; method 2, used on the money screens for the
    // loan deduction, has no row here.
    const int method = i == 0 ? 1 : 3;
    s.label(110 + 15 * i, 15, th(payLabels[i]));
    s.button(110 + 15 * i, 15, 12, 12, " ", kHeaderGroup, [method] {
       guardedAction([&] { PAYBUTTON(3, method); });
     }).tooltip(th(t.payTips[i]));
    s.field(110 + 15 * i, 70, payVars[i], "999,999,999.99", kHeaderGroup, 58, [method] {
       PAYMENT(3, method);
     }).centred();
  }
  s.field(125, 130, "CCHQ_NO", "@!", kHeaderGroup);
  s.field(125, 190, "CCHQ_BANK", "@!", kHeaderGroup);
  s.statusText(110, 135, 48, "CSTATUS", kBrightRed);
  s.statusText(110, 195, 48, "CPOSITION", kBrightGreen);
  doc.tools(145);
}

}  // namespace

void runLoanScreen(int kind, int level) {
  runWithTables([&] { return openLoanScreen(kind, level); },
                [&] {
                  // The dialog is 520 by 340 and gets its title from the kind's text entry.
                  DocumentScreen doc(kTexts[kind - 3].title, 520, 340, level, loanActions(kind));
                  layOut(doc, kind);
                  doc.run();
                },
                [&] { closeLoanScreen(kind); });
}

void MNPROC3(int level) { runLoanScreen(3, level); }
void MNPROC4(int level) { runLoanScreen(4, level); }

}  // namespace wb
