/*
 * Adds, edits, marks and unmarks the settlement lines of the current money document. Each change
 * checks its input without locks first, then inside a Transaction locks the document through
 * lockLiveDocument, then the line, then the settled weighing through settledWeighing with lock
 * set, moves balances with UPSTATUS, recomputes the total with retotal and ends with releaseAll.
 * Lines marked one by one are listed in "DelLine", which keeps a document undelete from reviving
 * them; unmarking a line takes it off that list.
 */
#include "money_lines.h"

#include "ledger/balances.h"
#include "ledger/money_compare.h"
#include "ledger/record_delete.h"
#include "ledger/record_guard.h"
#include "ledger/transaction.h"
#include "link_key.h"
#include "money_document.h"
#include "money_kinds.h"
#include "storage/catalog/opening.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "users/station_clock.h"
#include "weighing/core/step.h"

namespace wb {

namespace {

constexpr int kKeyWidth = 15;

// Gives an empty string for a field the table does not have.
std::string textOf(const WorkArea& a, const char* name) {
  return a.fieldIndex(name) >= 0 ? a.field(name).text() : std::string();
}

// Used to detect a line changed elsewhere since it was shown: text compared without trailing
// blanks, amount by moneyEqual.
bool sameLine(const LineValues& a, const LineValues& b) {
  return trimRight(a.type) == trimRight(b.type) && trimRight(a.ticket) == trimRight(b.ticket) && a.date == b.date &&
         trimRight(a.time) == trimRight(b.time) && moneyEqual(a.amount, b.amount);
}

void weighingMissing() { prompter().alert(th(kMsgWeighingMissing), th(kTitleSave)); }

// Releases what a refused or finished change holds, the document last.
void releaseAll() {
  for (const char* alias : {"Data1", "Data2"})
    if (WorkArea* a = areas().find(alias); a && a->used()) a->unlock();
  lineArea().unlock();
  wdataArea().unlock();
}

// The document's total from its live lines, stored under the lock the
// caller holds, and the screen's running values.
void retotal(const std::string& indent) {
  const LineTotal t = liveLineTotal(indent);
  storeTotal(t.amount);
  vars().set("CAMOUNT", Value(t.amount));
  vars().set("NITEM", Value(t.count));
}

// Only the first three characters of the type are stored.
void writeLine(WorkArea& l, const LineValues& v) {
  l.setField("TYPE", Value(v.type.substr(0, 3)));
  l.setField("TICKET", Value(v.ticket));
  l.setField("DATE", Value::date(v.date));
  l.setField("TIME", Value(v.time));
  l.setField("AMOUNT", Value(v.amount));
}

// Does nothing without an open "DelLine". Listing appends one entry; unlisting marks every
// unmarked entry matching the padded pair.
void listDeleted(const std::string& indent, const std::string& record, bool listed) {
  WorkArea* a = areas().find("DelLine");
  if (!a || !a->used()) return;
  areas().select(a->number());
  const std::string key = padRight(indent, kKeyWidth) + padRight(record, kKeyWidth);
  if (listed) {
    ADD_REC(0);
    a->setField("INDENT", Value(indent));
    a->setField("RECORD", Value(record));
    a->commit();
    a->unlock();
    return;
  }
  for (a->seek(Value(key)); !a->eof() && a->field("INDENT").text() + a->field("RECORD").text() == key; a->skip(1))
    if (!a->deleted()) withRecordLock(*a, [&] { a->markDeleted(); });
}

}  // namespace

// Falls back to selecting "Detail", which raises when no line table is open.
WorkArea& lineArea() {
  if (WorkArea* a = areas().find("Detail")) return *a;
  areas().select("Detail");  // raises: no line table is open
  return areas().cur();
}

bool listedDeleted(const std::string& indent, const std::string& record) {
  WorkArea* a = areas().find("DelLine");
  if (!a || !a->used()) return false;
  const std::string key = padRight(indent, kKeyWidth) + padRight(record, kKeyWidth);
  for (a->seek(Value(key)); !a->eof() && a->field("INDENT").text() + a->field("RECORD").text() == key; a->skip(1))
    if (!a->deleted()) return true;
  return false;
}

LineValues newLineValues() {
  LineValues v;
  v.date = stationToday();
  v.time = stationHourMinute();
  return v;
}

// A record at the end yields default values; where the table has QTY, it replaces AMOUNT as the
// amount.
LineValues currentLineValues() {
  const WorkArea& l = lineArea();
  LineValues v;
  if (l.eof()) return v;
  v.type = trimRight(textOf(l, "TYPE"));
  v.ticket = trimRight(textOf(l, "TICKET"));
  if (l.fieldIndex("DATE") >= 0) v.date = l.field("DATE").dateValue();
  v.time = trimRight(textOf(l, "TIME"));
  if (l.fieldIndex("AMOUNT") >= 0) v.amount = l.field("AMOUNT").number();
  if (l.fieldIndex("QTY") >= 0) v.amount = l.field("QTY").number();
  return v;
}

// An "OTH" line needs any non-zero amount, including a negative one; a settling line needs more
// than 0 after rounding to 2 places, so 0.004 is refused.
bool lineComplete(const LineValues& v) {
  if (trim(v.type).empty() || trim(v.ticket).empty() || v.date == kEmptyDate) return false;
  return v.type.substr(0, 3) == kOtherType ? !moneyZero(v.amount) : XROUND(v.amount, 2) > 0;
}

// The seek key is the date as DTOS, then the time padded to TMIN's width, then the ticket padded
// to TICKET's width, on order 2. A match counts only when unmarked, STAT is "2" and COMPANY is the
// party; with `lock` the record is locked and reread, and unlocked again when it does not count.
// The table is left on order 3 and the previous selection is restored.
WorkArea* settledWeighing(const LineValues& v, const std::string& party, bool lock) {
  const char* alias = weighingAliasOf(v.type);
  WorkArea* w = alias ? areas().find(alias) : nullptr;
  if (!w || !w->used()) return nullptr;
  const auto width = [&](const char* f) {
    return static_cast<std::size_t>(w->fields()[static_cast<std::size_t>(w->fieldIndex(f))].width);
  };
  const std::string key =
      DTOS(v.date) + padRight(trimRight(v.time), width("TMIN")) + padRight(trimRight(v.ticket), width("TICKET"));
  const int before = areas().current();
  areas().select(w->number());
  w->setOrder(2);
  bool found = w->seek(Value(key));
  if (found && lock) {
    REC_LOCK(0);
    w->skip(0);
  }
  found = found && !w->eof() && !w->deleted() && trim(w->field("STAT").text()) == "2" &&
          trim(w->field("COMPANY").text()) == trim(party);
  if (!found && lock) w->unlock();
  w->setOrder(3);
  areas().select(before);
  return found ? w : nullptr;
}

bool addLine(int kind, const LineValues& v) {
  const MoneyKind& k = moneyKind(kind);
  WorkArea& d = wdataArea();
  if (d.eof() || d.deleted() || !lineTypeAccepted(kind, v.type) || !lineComplete(v)) return false;
  const std::string party = d.field("COMPANY").text();
  const bool settles = settlesWeighing(v.type);
  // The check runs once unlocked to refuse early, and again with the lock after the document is
  // locked, so the weighing cannot change in between.
  if (settles && !settledWeighing(v, party, false)) {
    weighingMissing();
    return false;
  }
  // The line, the document's total and the balance rows go together or
  // not at all.
  Transaction unit;
  if (!lockLiveDocument()) return false;
  if (settles && !settledWeighing(v, party, true)) {
    releaseAll();
    weighingMissing();
    return false;
  }
  const std::string indent = d.field("INDENT").text();
  const Value number = d.field("TICKET"), date = d.field("DATE"), company = d.field("COMPANY");
  WorkArea& l = lineArea();
  std::uint32_t added = 0;
  // takeLinkKey supplies the line's RECORD key; the new record number is kept to return to it
  // after the callback.
  takeLinkKey(l, wdataArea(), indent, [&](const std::string& key) {
    areas().select(l.number());
    ADD_REC(0);
    l.setField("INDENT", Value(indent));
    l.setField("RECORD", Value(key));
    l.setField("DOC_NO", number);
    l.setField("DOC_DATE", date);
    l.setField("COMPANY", company);
    writeLine(l, v);
    added = l.recno();
  });
  // The new line is made current so UPSTATUS applies its effect.
  l.goTo(added);
  UPSTATUS(k.detailCode, 1);
  retotal(indent);
  releaseAll();
  unit.commit();
  lineArea().goTo(added);
  return true;
}

bool editLine(int kind, const LineValues& seen, const LineValues& v) {
  const MoneyKind& k = moneyKind(kind);
  WorkArea& d = wdataArea();
  WorkArea& l = lineArea();
  if (d.eof() || d.deleted()) return false;
  if (l.eof()) {
    prompter().alert(th(kMsgNoLines), th(kTitleNoLines));
    return false;
  }
  if (l.deleted()) {
    prompter().alert(th(kMsgMarkedDeleted), th(kTitleNotAllowed));
    return false;
  }
  if (!lineTypeAccepted(kind, v.type) || !lineComplete(v)) return false;
  const std::string party = d.field("COMPANY").text();
  const bool settles = settlesWeighing(v.type);
  if (settles && !settledWeighing(v, party, false)) {
    weighingMissing();
    return false;
  }
  const std::uint32_t line = l.recno();
  // The line, the document's total and the balance rows go together or
  // not at all.
  Transaction unit;
  if (!lockLiveDocument()) return false;
  areas().select(l.number());
  l.goTo(line);
  // The line is locked and reread; a gone, marked or altered line since it was shown refuses the
  // edit.
  if (l.eof() || !REC_LOCK(0) || l.deleted() || !sameLine(currentLineValues(), seen)) {
    releaseAll();
    prompter().alert(th(kMsgChangedElsewhere), th(kTitleNotAllowed));
    return false;
  }
  VarStore& vs = vars();
  vs.set("CDTYPE", Value(v.type));
  vs.set("CDTICKET", Value(v.ticket));
  vs.set("CDDATE", Value::date(v.date));
  vs.set("CDTIME", Value(v.time));
  vs.set("CDAMOUNT", Value(v.amount));
  // The old values' effect is removed before the new weighing is checked; a refusal goes back to
  // the unchanged line and adds that effect again.
  UPSTATUS(k.detailCode, -1);
  if (settles && !settledWeighing(v, party, true)) {
    l.goTo(line);
    UPSTATUS(k.detailCode, 1);
    releaseAll();
    weighingMissing();
    return false;
  }
  areas().select(l.number());
  l.goTo(line);
  l.setField("DOC_DATE", d.field("DATE"));
  l.setField("DOC_NO", d.field("TICKET"));
  writeLine(l, v);
  l.commit();
  UPSTATUS(k.detailCode, 1);
  retotal(d.field("INDENT").text());
  releaseAll();
  unit.commit();
  lineArea().goTo(line);
  return true;
}

bool switchLine(std::string_view detailCode, const LineValues& seen, bool seenDeleted) {
  const std::string code = upper(detailCode);
  // "STK_1" lines skip the weighing check and the retotal.
  const bool money = code != "STK_1";
  WorkArea& d = wdataArea();
  WorkArea& l = lineArea();
  if (d.eof() || l.eof()) return false;
  const std::uint32_t line = l.recno();
  // Production refuses under its own save title, the money documents under
  // theirs.
  const char* refusalTitle = money ? kTitleNotAllowed : kTitleSave;
  // The line, the document's total and the balance rows go together or
  // not at all.
  Transaction unit;
  if (!lockLiveDocument(refusalTitle)) return false;
  areas().select(l.number());
  l.goTo(line);
  if (l.eof() || !REC_LOCK(0) || l.deleted() != seenDeleted || !sameLine(currentLineValues(), seen)) {
    releaseAll();
    prompter().alert(th(kMsgChangedElsewhere), th(refusalTitle));
    return false;
  }
  const std::string indent = l.field("INDENT").text(), record = l.field("RECORD").text();
  if (seenDeleted) {
    const LineValues v = currentLineValues();
    if (money && settlesWeighing(v.type)) {
      WorkArea* w = settledWeighing(v, d.field("COMPANY").text(), true);
      if (!w || XROUND(w->field("CLEAR").number() + v.amount, 2) > XROUND(w->field("DRCR").number(), 2)) {
        releaseAll();
        prompter().alert(th(kMsgUndeleteRefused) + trim(v.ticket), th(kTitleNotAllowed));
        return false;
      }
    }
    areas().select(l.number());
    l.goTo(line);
    l.recall();
    l.commit();
    UPSTATUS(code, 1);
    listDeleted(indent, record, false);
  } else {
    UPSTATUS(code, -1, true);
    areas().select(l.number());
    l.goTo(line);
    l.markDeleted();
    l.commit();
    listDeleted(indent, record, true);
  }
  if (money) retotal(indent);
  releaseAll();
  unit.commit();
  lineArea().goTo(line);
  return true;
}

// The line is reread and its state captured before the confirmation, so switchLine can refuse a
// change made during the dialog.
bool MNDTDELE(std::string_view detailCode) {
  WorkArea& l = lineArea();
  if (wdataArea().eof() || l.eof()) return false;
  l.skip(0);
  const bool marked = l.deleted();
  const LineValues seen = currentLineValues();
  if (!prompter().noYes(th(marked ? kAskUnmarkLine : kAskMarkLine), th(kTitleConfirm))) return false;
  return switchLine(detailCode, seen, marked);
}

}  // namespace wb
