/*
 * Runs the loan screens of kinds 3 and 4. The screens open the party, employee, account, audit and
 * document tables, copy the current document into screen variables and write them back. editLoan
 * opens the step (CSTEP 1), saveLoan checks and writes inside one transaction and closes the step,
 * and cancelLoan goes back to where the edit began. gFormulas is filled by openLoanScreen, read by
 * MNPROCSAY and cleared by closeLoanScreen. A save first takes the stored document's balance
 * effect off with UPSTATUS -1, then posts the written values with +1.
 */
#include "loan_document.h"

#include <cmath>
#include <stdexcept>

#include "document_edit.h"
#include "ledger/balance_rows.h"
#include "ledger/balances.h"
#include "ledger/money_compare.h"
#include "ledger/record_guard.h"
#include "ledger/record_view.h"
#include "ledger/screen_step.h"
#include "ledger/transaction.h"
#include "shell/core/consec.h"
#include "shell/core/settings.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "users/station_clock.h"
#include "weighing/core/formula_eval.h"
#include "weighing/core/step.h"

namespace wb {

namespace {

// Entry 0 serves kind 3 and entry 1 serves kind 4; loanKind maps a kind onto them.
const LoanKind kKinds[2] = {
    {3, "MON03", "MONEY3", "ข้อมูลการให้ยืมเงิน", "APACC", "ApAcc", "FARMER", "Farmer", "CFARMER", "CFARNAME", 1, 6,
     "Money3", "23"},
    {4, "MON04", "MONEY4", "ข้อมูลการขอยืมเงิน", "ARACC", "ArAcc", "COMPANY", "Company", "CCOMPANY", "CCOMNAME", 2, 7,
     "Money4", "24"},
};

constexpr const char* kRemarkDefaults[3] = {"หมายเหตุ", "", ""};
// This number counts as none. An edited document holding it, or a running number taken as it,
// stops the save.
constexpr const char* kNoNumber = "000000";
const char* const kRemarks[3] = {"REMARK1", "REMARK2", "REMARK3"};

// The formulas of the open screen's settings (one screen is open at a time).
struct Formulas {
  std::string var[3], remark[3], amount;
};
Formulas gFormulas;

void setStep(int step) { vars().set(kStepVar, Value(step)); }

void refresh(const char* var) { recordView().refreshField(var); }

// The party table and the balance table on the party of the screen, so
// that formulas read its records; neither is written.
void standOnParty(const LoanKind& k) {
  const std::string code = trim(vars().text(k.partyVar));
  const int before = areas().current();
  for (const char* alias : {k.partyAlias, "Account"}) {
    WorkArea* a = areas().find(alias);
    if (!a || !a->used()) continue;
    areas().select(a->number());
    // When the code is not found, the area goes to the blank new-record position, so formulas see
    // blank fields rather than another party's.
    if (!seekCode(*a, code)) a->goTo(0);
  }
  areas().select(before);
}

}  // namespace

const LoanKind& loanKind(int kind) {
  if (kind < 3 || kind > 4) throw std::out_of_range("loan kind");
  return kKinds[kind - 3];
}

std::vector<std::string> loanScreenVariables(int kind) {
  const LoanKind& k = loanKind(kind);
  return {"CTICKET",   k.partyVar,  k.partyNameVar, "CREMARK1", "CREMARK2", "CREMARK3",   "CDATE",
          "CAMOUNT",   "CCASH",     "CDRCR",        "CCHEQUE",  "CCHQ_NO",  "CCHQ_BANK",  "CREMNAME1",
          "CREMNAME2", "CREMNAME3", "CVAR1",        "CVAR2",    "CVAR3",    "CTRUSLEVEL", "LAPPEND",
          "CPOS",      "CSTATUS",   "CPOSITION",    kStepVar};
}

bool openLoanScreen(int kind, int level) {
  const LoanKind& k = loanKind(kind);
  WorkAreas& w = areas();
  w.closeAll();
  VarStore& v = vars();
  const std::string n = k.settingsKey;
  for (int i = 1; i <= 3; ++i) {
    const std::string key = "Remark" + n + std::to_string(i);
    // Labels come from the "Name" section and formulas from "Variable". Each remark key ends with
    // the kind's settings key and the index, while the amount key has no index.
    v.set("CREMNAME" + std::to_string(i), ReadScreenKey("Name", key, th(kRemarkDefaults[i - 1])));
    gFormulas.remark[i - 1] = trim(ReadScreenKey("Variable", key, ""));
    gFormulas.var[i - 1] = trim(ReadScreenKey("Variable", "Var" + n + std::to_string(i), ""));
  }
  gFormulas.amount = trim(ReadScreenKey("Variable", "Amount" + n, ""));
  v.set("CTRUSLEVEL", Value(level));
  setStep(0);
  v.set("CPOS", Value(-1));
  v.set("LAPPEND", Value(false));
  for (const char* var : {"CVAR1", "CVAR2", "CVAR3"}) v.set(var, Value(0.0));

  struct Table {
    const char *file, *alias;
    std::string openName;
    const char *index, *key;
  };
  const Table tables[] = {
      {k.partyTable, k.partyAlias, k.partyAlias, k.partyTable, "code"},
      {"EMPLOYEE", "Employee", "Employee", "EMPLOYEE", "code"},
      {k.accountTable, "Account", k.accountOpenName, k.accountTable, "code"},
      {"AUDIT", "Audit", th("บันทึกการแก้ไข"), "AUDIT", "dtos(date)+time"},
      {k.documentTable, "wdata", th(k.documentOpenName), k.documentTable, "dtos(date)+ticket"},
  };
  for (const Table& t : tables) {
    const TableDef& def = *findTable(t.file);
    // Each table opens in a free area. One failure closes every table, including the ones already
    // open.
    w.select(0);
    if (!OPEN(v.text(def.folderVar), t.file, t.key, false, t.openName, t.index, t.alias)) {
      w.closeAll();
      return false;
    }
  }
  w.select("wdata");
  // The relation keeps the party area on the document's COMPANY, which showLoan reads the party
  // name from. The screen starts on the last document in index order.
  w.cur().setRelation(k.partyAlias, "COMPANY");
  w.cur().goBottom();
  return true;
}

void closeLoanScreen(int kind) {
  areas().closeAll();
  for (const std::string& n : loanScreenVariables(kind)) vars().erase(n);
  gFormulas = {};
}

void showLoan(int kind) {
  const LoanKind& k = loanKind(kind);
  WorkArea& d = wdataArea();
  if (!d.eof()) d.skip(0);
  VarStore& v = vars();
  v.set("CTICKET", d.field("TICKET"));
  v.set(k.partyVar, d.field("COMPANY"));
  std::string name;
  // The name stays empty when no party record matches the document.
  if (WorkArea* p = areas().find(k.partyAlias); p && p->used() && !p->eof()) name = p->field("NAME").text();
  v.set(k.partyNameVar, Value(name));
  for (const char* r : kRemarks) v.set("C" + std::string(r), d.field(r));
  v.set("CDATE", d.field("DATE"));
  for (const char* f : {"AMOUNT", "CASH", "CHEQUE", "CHQ_NO", "CHQ_BANK"}) v.set("C" + std::string(f), d.field(f));
  v.set("CDRCR", Value(0.0));
  v.set("CSTATUS", Value(th(!d.eof() && d.deleted() ? "สั่งลบ" : "ปกติ")));
  // The position is shown as, for example, "Rec.:3/10", with 0 in place of the position when there
  // is no current document.
  v.set("CPOSITION",
        Value("Rec.:" + std::to_string(d.eof() ? 0 : d.keyPosition()) + "/" + std::to_string(d.recordCount())));
  wdataArea();
  recordView().redisplay();
}

bool editLoan(int kind, bool append) {
  const LoanKind& k = loanKind(kind);
  // No edit can begin while a step is already open.
  if (screenStep() != 0) return false;
  WorkArea& d = wdataArea();
  if (!documentEditable(d, append)) return false;
  beginDocumentEdit(d, append);
  showLoan(kind);
  if (append) numberNewDocument(k.code);
  seeDocument(d);
  setStep(1);
  recordView().redisplay();
  return true;
}

bool saveLoan(int kind) {
  const LoanKind& k = loanKind(kind);
  if (screenStep() == 0) return false;
  VarStore& v = vars();
  const bool append = v.get("LAPPEND").logical();
  const std::string party = trim(v.text(k.partyVar));
  const std::string ticket = trim(v.text("CTICKET"));
  // An edited document needs a real ticket. A new one gets its number only at the save, so its
  // ticket is not checked here.
  if (party.empty() || (!append && (ticket.empty() || ticket == kNoNumber)) ||
      v.get("CDATE").dateValue() == kEmptyDate) {
    prompter().alert(th("การระบุข้อมูลยังไม่ครบถ้วน"), th(kTitleSave));
    return false;
  }
  v.set("CDRCR", Value(0.0));
  const double amount = v.number("CAMOUNT"), cash = v.number("CCASH"), cheque = v.number("CCHEQUE");
  // The plain sum too: a negative part would let BORROW move by other than
  // the amount.
  if (!moneyEqual(std::fabs(cash) + std::fabs(cheque), amount) || !moneyEqual(cash + cheque, amount)) {
    prompter().alert(th("บันทึกการจ่ายเงินยังไม่ถูกต้อง"), th(kTitleSave));
    return false;
  }
  WorkArea& d = wdataArea();
  std::string number = ticket;
  if (append) {
    // The running number is taken only now. A failure, or the number "000000", ends the save
    // before the unit begins.
    const std::optional<std::string> taken = takeRunningNumber(k.code, true);
    wdataArea();
    if (!taken || *taken == kNoNumber) return false;
    number = *taken;
  }
  // The new party's row is made outside the unit, and only when the edit moves the document to
  // another party.
  if (!append && party != trim(d.field("COMPANY").text())) makePartyRow(party);
  wdataArea();
  // The document and its balance rows reach the tables together or not at all.
  Transaction unit;
  if (append) {
    ADD_REC(0);
  } else {
    // When the document changed since it was shown, the save stops and none of the fields below is
    // written.
    if (!lockUnchanged(d, documentSeen())) return false;
    lockPartyRows(d.field("COMPANY").text(), party);
    // UPSTATUS -1 must run while the record still holds its old values, because it takes off the
    // old document's effect before the fields are overwritten.
    UPSTATUS(k.code, -1);
    wdataArea();
  }
  d.setField("TICKET", Value(number));
  d.setField("COMPANY", Value(v.text(k.partyVar)));
  for (const char* r : kRemarks) d.setField(r, v.get("C" + std::string(r)));
  d.setField("DATE", v.get("CDATE"));
  d.setField("AMOUNT", Value(amount));
  d.setField("CASH", Value(cash));
  // Loan documents always store DRCR as 0.
  d.setField("DRCR", Value(0.0));
  d.setField("CHEQUE", Value(cheque));
  d.setField("CHQ_NO", Value(upper(v.text("CCHQ_NO"))));
  d.setField("CHQ_BANK", Value(upper(v.text("CCHQ_BANK"))));
  d.setField("STAFF", Value(v.text("CUSER")));
  d.commit();
  // The new values are posted only after the commit, so UPSTATUS reads what was written.
  UPSTATUS(k.code, 1);
  wdataArea();
  d.unlock();
  unit.commit();
  endDocumentEdit(d);
  showLoan(kind);
  return true;
}

void cancelLoan(int kind) {
  cancelDocumentEdit(wdataArea());
  showLoan(kind);
}

bool MNPROCSAY(int kind, int left) {
  const LoanKind& k = loanKind(kind);
  VarStore& v = vars();
  standOnParty(k);
  for (int i = 0; i < 3; ++i) {
    if (gFormulas.var[i].empty()) continue;
    const std::string var = "CVAR" + std::to_string(i + 1);
    // The extra variables are evaluated with ValueType::Nil, remarks as text and the amount as a
    // number.
    v.set(var, evalFormula(gFormulas.var[i], v.get(var), ValueType::Nil));
  }
  for (int i = 0; i < 3; ++i) {
    // Remark i is evaluated only when left is not above i. For example, left 1 skips remark 1 and
    // evaluates remarks 2 and 3.
    if (left > i || gFormulas.remark[i].empty()) continue;
    const std::string var = "C" + std::string(kRemarks[i]);
    v.set(var, evalFormula(gFormulas.remark[i], v.get(var), ValueType::Text));
    refresh(var.c_str());
  }
  if (!gFormulas.amount.empty()) v.set("CAMOUNT", evalFormula(gFormulas.amount, v.get("CAMOUNT"), ValueType::Number));
  refresh("CAMOUNT");
  const double amount = v.number("CAMOUNT");
  // When cash, DRCR and cheque do not add up to the amount, the whole amount goes to cash. For
  // example, amount 500 with cash 200 and cheque 200 becomes cash 500 and cheque 0.
  if (!moneyEqual(v.number("CCASH") + v.number("CDRCR") + v.number("CCHEQUE"), amount)) {
    v.set("CCASH", Value(amount));
    v.set("CDRCR", Value(0.0));
    v.set("CCHEQUE", Value(0.0));
    refresh("CCASH");
    refresh("CCHEQUE");
  }
  // The document area is current again after standOnParty and the evaluations.
  wdataArea();
  return true;
}

}  // namespace wb
