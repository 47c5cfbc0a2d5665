/*
 * Shows, edits, saves, guards, deletes and undeletes a payment or receipt document: the current
 * record of the document work area, whose settlement lines are the "Detail" records sharing its
 * INDENT padded to 15 characters. MNEDIT records the stored total in gSeenAmount and the record's
 * seen state; MNSAVE checks the screen variables without locks, then inside a Transaction rereads
 * the document, takes out its old balance effect with UPSTATUS(-1), writes the fields and adds the
 * new effect with UPSTATUS(1). MNDISP runs after each change, syncing the lines' copies and the
 * total before redrawing. deleteDocument marks or recalls the document and its lines together.
 */
#include "money_document.h"

#include <map>

#include "document_edit.h"
#include "ledger/balances.h"
#include "ledger/money_compare.h"
#include "ledger/record_delete.h"
#include "ledger/record_guard.h"
#include "ledger/record_view.h"
#include "ledger/screen_step.h"
#include "ledger/transaction.h"
#include "link_key.h"
#include "money_kinds.h"
#include "money_lines.h"
#include "shell/core/consec.h"
#include "shell/core/date_helpers.h"
#include "shell/core/sound.h"
#include "storage/catalog/opening.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "users/audit.h"
#include "users/station_clock.h"
#include "weighing/core/step.h"

namespace wb {

namespace {

// Lines keep INDENT padded to this width, so every seek and every loop's equality test against the
// line's INDENT use the padded form built by linkKey.
constexpr int kKeyWidth = 15;
// A save refuses this number for an existing document, and gives up without writing when the
// running-number series yields it for a new one.
constexpr const char* kNoNumber = "000000";

// The stored total when the edit began (one screen is open at a time).
double gSeenAmount = 0;

// The matching screen variables carry a "C" prefix, e.g. REMARK1 is edited through CREMARK1.
const char* const kRemarks[3] = {"REMARK1", "REMARK2", "REMARK3"};

std::string linkKey(const std::string& indent) { return padRight(indent, kKeyWidth); }

double num(const WorkArea& a, const char* f) { return a.field(f).number(); }

void setStep(int step) { vars().set(kStepVar, Value(step)); }

// Copies the document's fields into their C-prefixed screen variables. The party name comes from
// the party alias only when that area is open and not at its end, otherwise it is empty. With no
// current record the position reads "Rec.:0/n", e.g. "Rec.:0/12" on a table of 12 records.
void loadDocument(int kind) {
  const MoneyKind& k = moneyKind(kind);
  WorkArea& d = wdataArea();
  VarStore& v = vars();
  v.set("CTICKET", d.field("TICKET"));
  v.set(k.partyVar, d.field("COMPANY"));
  std::string name;
  if (WorkArea* p = areas().find(k.partyAlias); p && p->used() && !p->eof()) name = p->field("NAME").text();
  v.set(k.partyNameVar, Value(name));
  for (int i = 0; i < 3; ++i) v.set("C" + std::string(kRemarks[i]), d.field(kRemarks[i]));
  v.set("CDATE", d.field("DATE"));
  for (const char* f : {"AMOUNT", "CASH", "DRCR", "CHEQUE", "CHQ_NO", "CHQ_BANK"})
    v.set("C" + std::string(f), d.field(f));
  // A document counts as deleted only when there is a current record and it is marked.
  v.set("CSTATUS", Value(th(!d.eof() && d.deleted() ? kStatusDeleted : kStatusLive)));
  const std::uint32_t count = d.recordCount();
  v.set("CPOSITION", Value("Rec.:" + std::to_string(d.eof() ? 0 : d.keyPosition()) + "/" + std::to_string(count)));
}

// Whether the document has a live line that settles a weighing.
bool hasLiveWeighingLines(const std::string& indent) {
  // Saves and restores the selected area, and stops at the first unmarked line whose type settles
  // a weighing; "OTH" lines never count.
  WorkArea& l = lineArea();
  const int before = areas().current();
  areas().select(l.number());
  bool found = false;
  const std::string key = linkKey(indent);
  for (l.seek(Value(key)); !found && !l.eof() && l.field("INDENT").text() == key; l.skip(1))
    found = !l.deleted() && settlesWeighing(l.field("TYPE").text());
  areas().select(before);
  return found;
}

// Another live document of the kind with this number.
bool numberTaken(const std::string& ticket, std::uint32_t self) {
  // Walks the whole table in natural order (order 0) and compares trimmed numbers, so " 123" and
  // "123 " collide; `self` excludes the record being edited and marked documents never count. The
  // order and position are restored before returning.
  WorkArea& d = wdataArea();
  const RecordPlace here = placeOf(d);
  const int order = d.order();
  d.setOrder(0);
  bool taken = false;
  for (d.goTop(); !taken && !d.eof(); d.skip(1))
    taken = d.recno() != self && !d.deleted() && trim(d.field("TICKET").text()) == trim(ticket);
  d.setOrder(order);
  returnTo(d, here);
  return taken;
}

// Inside a unit that holds locks the wait is bounded (LockWaitGivenUp).
void lockFileWaiting(WorkArea& a) {
  // The area is selected first because FILE_LOCK acts on the selected area.
  areas().select(a.number());
  FILE_LOCK(0);
}

}  // namespace

LineTotal liveLineTotal(const std::string& indent) {
  LineTotal t;
  WorkArea& l = lineArea();
  const int before = areas().current();
  areas().select(l.number());
  const std::string key = linkKey(indent);
  for (l.seek(Value(key)); !l.eof() && l.field("INDENT").text() == key; l.skip(1)) {
    if (l.deleted()) continue;
    t.amount += l.field("AMOUNT").number();
    ++t.count;
  }
  areas().select(before);
  return t;
}

// Does nothing with no current record or when the totals are equal by moneyEqual; otherwise writes
// AMOUNT through withRecordLock.
void storeTotal(double total) {
  WorkArea& d = wdataArea();
  if (d.eof() || moneyEqual(num(d, "AMOUNT"), total)) return;
  withRecordLock(d, [&] { d.setField("AMOUNT", Value(total)); });
}

// The record number is kept before locking so the same record is reread after REC_LOCK; a gone or
// marked record releases the lock just taken before the message.
bool lockLiveDocument(const char* title) {
  WorkArea& d = wdataArea();
  const std::uint32_t recno = d.recno();
  if (!d.eof() && REC_LOCK(0)) {
    d.goTo(recno);
    if (!d.eof() && !d.deleted()) return true;
    d.unlock();
  }
  prompter().alert(th(kMsgChangedElsewhere), th(title));
  return false;
}

// skip(0) rereads the current document so the comparisons below see what the table holds, and the
// line position is remembered before the walk moves it.
void MNDISP(int kind, bool keepLine) {
  WorkArea& d = wdataArea();
  if (!d.eof()) d.skip(0);
  WorkArea& l = lineArea();
  const RecordPlace remembered = placeOf(l);
  const std::string indent = d.eof() ? std::string() : d.field("INDENT").text();
  const std::string key = linkKey(indent);
  LineTotal total;
  if (!d.eof()) {
    const Value ticket = d.field("TICKET"), date = d.field("DATE"), company = d.field("COMPANY");
    areas().select(l.number());
    for (l.seek(Value(key)); !l.eof() && l.field("INDENT").text() == key; l.skip(1)) {
      if (!l.deleted()) {
        total.amount += num(l, "AMOUNT");
        ++total.count;
      }
      // Every line of the document, marked or not, whose copy of number, date or party differs is
      // rewritten under its own lock, so a changed document number, date or party reaches all its
      // lines.
      if (l.field("DOC_NO").text() != ticket.text() || l.field("DOC_DATE").dateValue() != date.dateValue() ||
          l.field("COMPANY").text() != company.text())
        withRecordLock(l, [&] {
          l.setField("DOC_NO", ticket);
          l.setField("DOC_DATE", date);
          l.setField("COMPANY", company);
        });
    }
    if (!moneyEqual(num(d, "AMOUNT"), total.amount)) {
      // Under the document's lock the lines are summed again: another
      // workstation may have changed one since the walk.
      areas().select(d.number());
      REC_LOCK(0);
      total = liveLineTotal(indent);
      d.setField("AMOUNT", Value(total.amount));
      d.commit();
      d.unlock();
    }
  }
  // The remembered line is kept only when asked, when it was not at the end and when it still
  // carries this document's key; otherwise the table goes to the document's first line, or to
  // record 0 when there is no document.
  areas().select(l.number());
  bool kept = false;
  if (keepLine && !remembered.atEnd && !d.eof()) {
    l.goTo(remembered.recno);
    kept = !l.eof() && l.field("INDENT").text() == key;
  }
  if (!kept) {
    if (d.eof())
      l.goTo(0);
    else
      l.seek(Value(key));
  }
  wdataArea();
  loadDocument(kind);
  // NITEM counts only unmarked lines and stays 0 when there is no document.
  vars().set("NITEM", Value(total.count));
  recordView().redisplay();
}

// Refused unless the screen is at step 0. MNDISP runs before the number preview so the screen
// starts from the stored document, and gSeenAmount holds the stored total (0 with no record) that
// MNSAVE compares later.
bool MNEDIT(int kind, bool append) {
  const MoneyKind& k = moneyKind(kind);
  if (screenStep() != 0) return false;
  WorkArea& d = wdataArea();
  if (!documentEditable(d, append)) return false;
  beginDocumentEdit(d, append);
  MNDISP(kind);
  if (append) numberNewDocument(k.code);
  seeDocument(d);
  gSeenAmount = d.eof() ? 0 : num(d, "AMOUNT");
  setStep(1);
  recordView().redisplay();
  return true;
}

bool MNSAVE(int kind, std::string* focus) {
  const MoneyKind& k = moneyKind(kind);
  if (screenStep() == 0) return false;
  VarStore& v = vars();
  const bool append = v.get("LAPPEND").logical();
  const std::string party = trim(v.text(k.partyVar));
  const std::string ticket = trim(v.text("CTICKET"));
  // A new document may have an empty number because the series supplies one below.
  if (party.empty() || (!append && ticket.empty()) || v.get("CDATE").dateValue() == kEmptyDate) {
    prompter().alert(th(kMsgIncompleteDoc), th(kTitleSave));
    return false;
  }
  const double total = v.number("CAMOUNT");
  // CDRCR is part of the settlement sum. Example: amount 1000, cash 600, cheque 400, CDRCR 0
  // passes; cash 600 and cheque 300 are refused.
  if (!moneyEqual(v.number("CCASH") + v.number("CDRCR") + v.number("CCHEQUE"), total)) {
    prompter().alert(th(kMsgSettlementWrong), th(kTitleSave));
    return false;
  }
  if (!append && ticket == kNoNumber) {
    prompter().alert(th(kMsgIncompleteDoc), th(kTitleSave));
    return false;
  }
  WorkArea& d = wdataArea();
  // Only a changed number is looked up, and the record being edited is excluded, so saving an
  // unchanged number never collides with itself.
  if (!append && ticket != trim(d.field("TICKET").text()) && numberTaken(ticket, documentSeen().place.recno)) {
    prompter().alert(th(kMsgNumberTaken), th(kTitleSave));
    if (focus) *focus = "CTICKET";
    return false;
  }

  std::string number = ticket;
  if (append) {
    // The number is taken before the Transaction opens, so a later refusal leaves it used; this
    // path returns false without a message of its own.
    const std::optional<std::string> taken = takeRunningNumber(k.code, true);
    wdataArea();
    if (!taken || *taken == kNoNumber) return false;
    number = *taken;
  }
  // A changed party gets makePartyRow before the Transaction opens.
  if (!append && party != trim(d.field("COMPANY").text())) makePartyRow(party);
  wdataArea();
  // The document and its balance rows reach the tables together or not at
  // all (a number taken above stays used, as a weighing's does).
  Transaction unit;
  if (append) {
    // takeLinkKey hands the callback a link key; the appended record becomes current with TICKET
    // and INDENT set before the shared field writes below.
    takeLinkKey(lineArea(), d, std::string(), [&](const std::string& key) {
      areas().select(d.number());
      ADD_REC(0);
      d.setField("TICKET", Value(number));
      d.setField("INDENT", Value(key));
      d.commit();
    });
    wdataArea();
  } else {
    // The document is locked and compared with the state seen when the edit began; a difference
    // refuses the save.
    if (!lockUnchanged(d, documentSeen())) return false;
    // A total different from gSeenAmount means lines changed on another workstation since the edit
    // began.
    if (!moneyEqual(num(d, "AMOUNT"), gSeenAmount)) {
      d.unlock();
      prompter().alert(th(kMsgChangedElsewhere), th(kTitleSave));
      return false;
    }
    // The lines settle weighings checked against the document's party, so the party may change
    // only when no unmarked settling line exists.
    if (trim(d.field("COMPANY").text()) != party && hasLiveWeighingLines(d.field("INDENT").text())) {
      d.unlock();
      prompter().alert(th(kMsgPartyLocked), th(kTitleNotAllowed));
      return false;
    }
    // The old party's and the new party's rows are locked, then the stored values' effect is taken
    // out before the fields are overwritten; the UPSTATUS(1) after commit adds the new values'
    // effect.
    lockPartyRows(d.field("COMPANY").text(), party);
    UPSTATUS(k.code, -1);
  }
  wdataArea();
  d.setField("TICKET", Value(number));
  d.setField("COMPANY", Value(v.text(k.partyVar)));
  for (const char* r : kRemarks) d.setField(r, v.get("C" + std::string(r)));
  d.setField("DATE", v.get("CDATE"));
  d.setField("AMOUNT", Value(total));
  for (const char* f : {"CASH", "DRCR", "CHEQUE"}) d.setField(f, Value(v.number("C" + std::string(f))));
  // Cheque number and bank are stored in upper case.
  d.setField("CHQ_NO", Value(upper(v.text("CCHQ_NO"))));
  d.setField("CHQ_BANK", Value(upper(v.text("CCHQ_BANK"))));
  d.setField("STAFF", Value(v.text("CUSER")));
  d.commit();
  UPSTATUS(k.code, 1);
  wdataArea();
  d.unlock();
  // The unit commits after the document lock is released; endDocumentEdit and MNDISP then return
  // the screen to step 0 and redraw.
  unit.commit();
  endDocumentEdit(d);
  MNDISP(kind);
  return true;
}

void cancelEdit(int kind) {
  cancelDocumentEdit(wdataArea());
  MNDISP(kind);
}

// True with no current record or a marked one. Example: amount 500 with cash 200, CDRCR 0 and
// cheque 200 shows the message and returns false.
bool PAYCHECK() {
  WorkArea& d = wdataArea();
  if (d.eof()) return true;
  d.skip(0);
  if (d.deleted() || moneyEqual(num(d, "AMOUNT"), num(d, "CASH") + num(d, "DRCR") + num(d, "CHEQUE"))) return true;
  prompter().alert(th(kMsgGuard), th(kTitleGuard));
  return false;
}

bool deleteDocument(int kind) {
  const MoneyKind& k = moneyKind(kind);
  if (screenStep() != 0) return false;
  WorkArea& d = wdataArea();
  if (d.eof()) return false;
  d.skip(0);
  // The state is read before the confirmation; lockUnchanged compares it after the question, so a
  // change made during the dialog refuses the action.
  const RecordState seen = recordState(d);
  const bool undelete = seen.deleted;
  if (!prompter().noYes(th(undelete ? kAskUndelete : kAskDelete), th(kTitleConfirm))) return false;
  // The document, its lines, their balance rows and the audit entry go
  // together or not at all.
  Transaction unit;
  if (!lockUnchanged(d, seen)) return false;
  const std::string indent = d.field("INDENT").text();
  const std::string party = d.field("COMPANY").text();
  const std::string key = linkKey(indent);
  WorkArea& l = lineArea();

  // The lines the change concerns, by record number.
  std::vector<std::uint32_t> lines;
  areas().select(l.number());
  // A delete takes the unmarked lines; an undelete takes the marked ones not listed in DelLine,
  // that is, not marked one by one.
  for (l.seek(Value(key)); !l.eof() && l.field("INDENT").text() == key; l.skip(1))
    if (undelete ? l.deleted() && !listedDeleted(indent, l.field("RECORD").text()) : !l.deleted())
      lines.push_back(l.recno());

  // Both weighing tables are locked whole after the document, keeping the document, line, weighing
  // lock order.
  if (undelete) {
    // All or nothing: the weighing tables are locked whole while every
    // line is checked, so none changes between the check and the revival.
    for (const char* alias : {"Data1", "Data2"}) lockFileWaiting(*areas().find(alias));
    // Amounts are summed per weighing record so several lines on one weighing are checked
    // together. Example: CLEAR 300, DRCR 1000, two lines of 400: the first gives 700 and passes,
    // the second gives 1100 and is refused.
    std::map<std::pair<const WorkArea*, std::uint32_t>, double> settling;
    std::string refused;
    for (std::uint32_t r : lines) {
      areas().select(l.number());
      l.goTo(r);
      const LineValues v = currentLineValues();
      if (!settlesWeighing(v.type)) continue;
      const WorkArea* w = settledWeighing(v, party, false);
      bool ok = w != nullptr;
      if (ok) {
        double& sum = settling[{w, w->recno()}];
        sum += v.amount;
        ok = XROUND(w->field("CLEAR").number() + sum, 2) <= XROUND(w->field("DRCR").number(), 2);
      }
      if (!ok) refused += (refused.empty() ? "" : ", ") + trim(v.ticket);
    }
    // A refusal releases the weighing tables and the document and writes nothing; the message
    // lists every refused ticket, comma-separated.
    if (!refused.empty()) {
      for (const char* alias : {"Data1", "Data2"}) areas().find(alias)->unlock();
      d.unlock();
      prompter().alert(th(kMsgUndeleteRefused) + refused, th(kTitleNotAllowed));
      return false;
    }
    // The document is recalled first, then each line is locked, recalled and its balance effect
    // added again.
    areas().select(d.number());
    d.recall();
    d.commit();
    for (std::uint32_t r : lines) {
      areas().select(l.number());
      l.goTo(r);
      REC_LOCK(0);
      l.recall();
      l.commit();
      UPSTATUS(k.detailCode, 1);
      l.unlock();
    }
    for (const char* alias : {"Data1", "Data2"}) areas().find(alias)->unlock();
    // The total is recomputed from the lines now live before the document's own effect is added
    // back.
    const LineTotal t = liveLineTotal(indent);
    wdataArea();
    d.setField("AMOUNT", Value(t.amount));
    d.commit();
    UPSTATUS(k.code, 1);
  } else {
    // On delete the document's effect is removed first, then each line's before it is marked, and
    // the marked document keeps AMOUNT 0.
    UPSTATUS(k.code, -1, true);
    for (std::uint32_t r : lines) {
      areas().select(l.number());
      l.goTo(r);
      REC_LOCK(0);
      UPSTATUS(k.detailCode, -1, true);
      areas().select(l.number());
      l.markDeleted();
      l.commit();
      l.unlock();
    }
    wdataArea();
    d.setField("AMOUNT", Value(0.0));
    d.markDeleted();
    d.commit();
  }
  wdataArea();
  const std::string ticket = d.field("TICKET").text();
  d.unlock();
  // The audit entry is keyed by the kind code and the ticket, e.g. "MON01-" followed by the
  // number.
  auditAddTexts(std::string(k.code) + "-" + ticket, ticket, std::string(10, ' '),
                th(undelete ? kAuditUndeleted : kAuditDeleted), k.code);
  unit.commit();
  wdataArea();
  return true;
}

}  // namespace wb
