#pragma once
// The loan documents: kind 3, money lent or advanced to a seller (table
// MONEY3, running numbers and balance rule "MON03"), and kind 4, money
// borrowed from a customer (MONEY4, "MON04"). A document has no lines; its
// amount is typed or computed by the settings' formulas and is settled in
// cash and cheque only; saving it moves the party's BORROW by
// CASH + CHEQUE through UPSTATUS.
//
// The document is the current record of "wdata" on the open screen. No
// lock is held while the operator edits; a save locks the document and
// reads it again first.

#include <string>
#include <vector>

namespace wb {

struct LoanKind {
  int kind;
  const char* code;              // "MON03": running numbers, balance rule, audit, delete
  const char* documentTable;     // "MONEY3"
  const char* documentOpenName;  // UTF-8
  const char* accountTable;      // "APACC", opened as "Account"
  const char* accountOpenName;
  const char* partyTable;    // "FARMER"
  const char* partyAlias;    // "Farmer"
  const char* partyVar;      // "CFARMER"
  const char* partyNameVar;  // "CFARNAME"
  int pickerTable;           // code table of the party (POPCODE)
  int searchList;            // PROCMOVE code of the search list
  const char* templateName;  // printed document "Money3"
  const char* settingsKey;   // "23": [Name] Remark231, [Variable] Var231, Amount23
};

// REQUIRES: kind is 3 or 4 (std::out_of_range otherwise).
const LoanKind& loanKind(int kind);

// Closes every open table, reads the remark labels (CREMNAME1-3) and the
// seven formulas, sets the screen state (CTRUSLEVEL := level, CSTEP := 0,
// CPOS := -1, LAPPEND, CVAR1-3 := 0), opens the party table, Employee,
// the balance table as "Account", Audit and the documents as "wdata" (a
// failure shows the opening's message, closes everything again and returns
// false), relates the party table to the document and goes to the last
// document.
bool openLoanScreen(int kind, int level);
// Closes every table and releases the screen's variables.
void closeLoanScreen(int kind);
std::vector<std::string> loanScreenVariables(int kind);

// MNDISP3/MNDISP4: the current document's values into the screen
// variables (CDRCR always 0), CSTATUS ("ปกติ"/"สั่งลบ"), CPOSITION
// ("Rec.:n/m"); redraws the screen. The stored amount is shown as stored.
void showLoan(int kind);

// MNEDIT3/MNEDIT4: starts the edit of a new document (`append`: the number
// preview and today's date) or of the current one (refused for a document
// marked deleted: "ข้อมูลนี้ถูกสั่งลบ"). CSTEP := 1.
bool editLoan(int kind, bool append);

// MNSAVE3/MNSAVE4: checks and saves the edit; true when saved (CSTEP := 0,
// the document shown). Refusals write nothing and keep the edit: party,
// number or date empty, number "000000" ("การระบุข้อมูลยังไม่ครบถ้วน");
// cash + cheque not the amount, also in absolute values
// ("บันทึกการจ่ายเงินยังไม่ถูกต้อง"); no running number to give; the
// document marked deleted or gone since the edit began. Of two edits of
// one document the later wins.
bool saveLoan(int kind);

// Cancel: sound 11, back to where the edit began.
void cancelLoan(int kind);

// MNPROCSAY: the formulas after field `left` was left (0 party, 1-3 the
// remarks, 4 the amount): the user variables, the remarks after `left`,
// the amount, then the whole amount into cash when the settlement no
// longer makes it. The party table and "Account" stand on the party's
// records meanwhile (no balance row is made; without one its fields are
// 0). Always true.
bool MNPROCSAY(int kind, int left);

}  // namespace wb
