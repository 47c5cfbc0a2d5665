/*
 * Builds a work table of the party's open weighings from Data1 and Data2 and lets the operator
 * tick rows with "/" in CHECK. It then turns the ticked rows into lines of the current document.
 * openSelection recreates and fills the table and leaves it current. applySelection reads the
 * ticked rows first, then, inside one transaction, settles each through settledWeighing, appends a
 * line under a fresh link key, posts it with UPSTATUS and recomputes the document total. The
 * functions share the table only through the "DataSel" alias.
 */
#include "line_selection.h"

#include "ledger/balances.h"
#include "ledger/money_compare.h"
#include "ledger/record_guard.h"
#include "ledger/transaction.h"
#include "link_key.h"
#include "money_document.h"
#include "money_kinds.h"
#include "money_lines.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/core/error.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

constexpr int kWaitSeconds = 10;

WorkArea* selection() {
  WorkArea* a = areas().find(kSelectionAlias);
  return a && a->used() ? a : nullptr;
}

// Outstanding amount rounded to 2 decimals. For example, DRCR 500 and CLEAR 120.5 give 379.5,
// while DRCR 100 and CLEAR 100 give 0, so that weighing is left out.
double outstanding(const WorkArea& w) { return XROUND(w.field("DRCR").number() - w.field("CLEAR").number(), 2); }

void addRows(WorkArea& sel, const char* alias, const char* type, const std::string& party) {
  WorkArea& w = *areas().find(alias);
  areas().select(w.number());
  w.setOrder(3);
  // The seek key is COMPANY padded to its field width plus one blank. The loop ends at the first
  // record whose COMPANY+ACCOUNT differs, so only this party's records with a blank one-character
  // ACCOUNT are listed.
  const std::string key =
      padRight(party, static_cast<std::size_t>(w.fields()[static_cast<std::size_t>(w.fieldIndex("COMPANY"))].width)) +
      " ";
  for (w.seek(Value(key)); !w.eof() && w.field("COMPANY").text() + w.field("ACCOUNT").text() == key; w.skip(1)) {
    // Marked weighings, those whose STAT is not "2" and those with nothing outstanding are passed
    // over without ending the scan.
    if (w.deleted() || trim(w.field("STAT").text()) != "2" || outstanding(w) <= 0) continue;
    sel.appendBlank();
    sel.setField("TYPE", Value(type));
    sel.setField("CHECK", Value(" "));
    sel.setField("TICKET", w.field("TICKET"));
    sel.setField("DATE", w.field("DAYIN"));
    sel.setField("TIME", w.field("TMIN"));
    sel.setField("TOTAL", w.field("AMOUNT"));
    sel.setField("DRCR", w.field("DRCR"));
    // TOTAL keeps the weighing's full amount, while AMOUNT holds only the part still outstanding.
    sel.setField("AMOUNT", Value(outstanding(w)));
  }
}

}  // namespace

bool openSelection(int kind) {
  const MoneyKind& k = moneyKind(kind);
  WorkArea& d = wdataArea();
  // Without a current document there is no party, so no table is made.
  if (d.eof()) return false;
  const std::string party = d.field("COMPANY").text();
  closeSelection();
  const std::string name = workTableName("T_", vars().text("CUSER"));
  // An empty work-table name ends the opening with no message.
  if (name.empty()) return false;
  const std::string path = resolveFolder(vars().text("CDRV4")) + name;
  std::vector<DbfField> fields;
  for (const FieldDef& f : selectionWorkFields()) fields.push_back(DbfField{f.name, f.type, f.width, f.decimals, 0});
  WorkAreas& w = areas();
  try {
    createTable(path, fields);
    // Area 0 makes NET_USE open the table in a free area rather than over an open one.
    w.select(0);
    if (!NET_USE(path, true, kWaitSeconds, kSelectionAlias)) {
      prompter().alert(th(kMsgCannotOpen) + name, th(kTitleOpen));
      // The document area is made current again before every failing return.
      wdataArea();
      return false;
    }
    // The index on date, then ticket, gives the list its order.
    w.cur().createIndex(path, "dtos(Date)+Ticket");
  } catch (const RuntimeError&) {
    prompter().alert(th(kMsgCannotOpen) + name, th(kTitleOpen));
    wdataArea();
    return false;
  }
  WorkArea& sel = w.cur();
  addRows(sel, "Data1", k.firstType, party);
  addRows(sel, "Data2", k.secondType, party);
  sel.commit();
  areas().select(sel.number());
  sel.goTop();
  return true;
}

void MNFILLCHK(int mode) {
  WorkArea* sel = selection();
  if (!sel || sel->recordCount() == 0) return;
  const std::uint32_t here = sel->recno();
  auto set = [&](int m) {
    const bool on = sel->field("CHECK").text() == "/";
    // Modes 2 and 4 turn a row on, 3 and 5 turn it off, and any other mode switches it.
    const bool want = m == 2 || m == 4 ? true : m == 3 || m == 5 ? false : !on;
    if (want != on) sel->setField("CHECK", Value(want ? "/" : " "));
  };
  if (mode >= 1 && mode <= 3) {
    if (!sel->eof()) set(mode);
  } else if (mode >= 4 && mode <= 6) {
    for (sel->goTop(); !sel->eof(); sel->skip(1)) set(mode);
  }
  sel->commit();
  sel->goTo(here);
}

std::vector<std::string> applySelection(int kind) {
  const MoneyKind& k = moneyKind(kind);
  std::vector<std::string> skipped;
  WorkArea* sel = selection();
  if (!sel) return skipped;
  struct Row {
    LineValues v;
  };
  std::vector<Row> rows;
  // The ticked rows are collected before the unit begins, because the appends below move other
  // areas.
  for (sel->goTop(); !sel->eof(); sel->skip(1)) {
    if (sel->field("CHECK").text() != "/") continue;
    Row r;
    r.v.type = trimRight(sel->field("TYPE").text());
    r.v.ticket = trimRight(sel->field("TICKET").text());
    r.v.date = sel->field("DATE").dateValue();
    r.v.time = trimRight(sel->field("TIME").text());
    rows.push_back(r);
  }
  WorkArea& d = wdataArea();
  if (rows.empty() || d.eof()) return skipped;
  // Every line, the weighings it settles, their balance rows and the
  // document's total go together or not at all.
  Transaction unit;
  // When the document cannot be locked, no line is made and no ticket is reported as skipped.
  if (!lockLiveDocument()) return skipped;
  const std::string party = d.field("COMPANY").text();
  const std::string indent = d.field("INDENT").text();
  const Value number = d.field("TICKET"), date = d.field("DATE"), company = d.field("COMPANY");
  WorkArea& l = lineArea();
  for (Row& r : rows) {
    WorkArea* w = settledWeighing(r.v, party, true);
    // A weighing that cannot be found or has nothing outstanding now is unlocked when found and
    // reported as skipped. This is what keeps two lists from settling one weighing twice.
    if (!w || outstanding(*w) <= 0) {
      if (w) w->unlock();
      skipped.push_back(r.v.ticket);
      continue;
    }
    // The line takes the amount outstanding now, not the snapshot's amount.
    r.v.amount = outstanding(*w);
    std::uint32_t added = 0;
    takeLinkKey(l, wdataArea(), indent, [&](const std::string& key) {
      areas().select(l.number());
      ADD_REC(0);
      l.setField("INDENT", Value(indent));
      l.setField("RECORD", Value(key));
      l.setField("DOC_NO", number);
      l.setField("DOC_DATE", date);
      l.setField("COMPANY", company);
      l.setField("TYPE", Value(r.v.type));
      l.setField("TICKET", Value(r.v.ticket));
      l.setField("DATE", Value::date(r.v.date));
      l.setField("TIME", Value(r.v.time));
      l.setField("AMOUNT", Value(r.v.amount));
      added = l.recno();
    });
    // takeLinkKey restores the area that was current before it, so the line area is put back on
    // the new line before UPSTATUS posts it.
    l.goTo(added);
    UPSTATUS(k.detailCode, 1);
    w->unlock();
  }
  // The total comes from every live line of the document, not only the lines added here.
  const LineTotal t = liveLineTotal(indent);
  storeTotal(t.amount);
  vars().set("CAMOUNT", Value(t.amount));
  vars().set("NITEM", Value(t.count));
  wdataArea().unlock();
  unit.commit();
  if (!skipped.empty()) {
    std::string list;
    for (const std::string& s : skipped) list += (list.empty() ? "" : ", ") + s;
    prompter().alert(th(kMsgSkippedTickets) + list, th(kTitleSkipped));
  }
  wdataArea();
  return skipped;
}

void closeSelection() {
  if (selection()) areas().close(kSelectionAlias);
}

}  // namespace wb
