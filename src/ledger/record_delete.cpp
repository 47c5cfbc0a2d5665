#include "record_delete.h"

#include <string>

#include "balances.h"
#include "kind_codes.h"
#include "money_compare.h"
#include "record_guard.h"
#include "screen_step.h"
#include "storage/catalog/opening.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/table/work_areas.h"
#include "transaction.h"
#include "users/audit.h"

namespace wb {

namespace {

constexpr const char* kDetail = "detail";

// "MON_1" for "MON01": the first three characters, "_", the last one.
std::string detailCode(const std::string& kind) { return kind.substr(0, 3) + "_" + kind.substr(4, 1); }

bool hasLines(const std::string& kind) { return kind == "MON01" || kind == "MON02" || kind == "STK01"; }
bool summedLines(const std::string& kind) { return kind == "MON01" || kind == "MON02"; }

// Runs `each` on every detail line of the document, the line current in
// "detail". Returns the total of the AMOUNT of the lines live afterwards
// when `sum`.
template <class F>
double forEachLine(const std::string& indent, bool sum, F&& each) {
  WorkArea* d = areas().find(kDetail);
  if (!d || !d->used()) return 0;
  areas().select(d->number());
  double total = 0;
  const std::string key =
      padRight(indent, static_cast<std::size_t>(d->fields()[static_cast<std::size_t>(d->fieldIndex("INDENT"))].width));
  for (d->seek(Value(key)); !d->eof() && d->field("INDENT").text() == key; d->skip(1)) {
    each(*d);
    areas().select(d->number());
    if (sum && !d->deleted()) total += d->field("AMOUNT").number();
  }
  return total;
}

// A line marked on its own (listed in "DelLine" while that table is open)
// stays marked when its document is brought back.
bool markedOnItsOwn(const WorkArea& line) {
  WorkArea* list = areas().find("DelLine");
  if (!list || !list->used()) return false;
  const std::string key = line.field("INDENT").text() + line.field("RECORD").text();
  for (list->seek(Value(key)); !list->eof() && list->field("INDENT").text() + list->field("RECORD").text() == key;
       list->skip(1))
    if (!list->deleted()) return true;
  return false;
}

void setMark(WorkArea& a, bool mark) {
  withRecordLock(a, [&] {
    if (mark)
      a.markDeleted();
    else
      a.recall();
  });
}

}  // namespace

void PDELETE(std::string_view kindCode) {
  const std::string kind = upper(trimRight(kindCode));
  if (screenStep() != 0) return;  // never while a step is open
  WorkArea& w = wdataArea();
  if (w.eof()) return;  // nothing on the new-record position
  const bool weighing = weighingKindOf(kind) != 0;
  const RecordState seen = recordState(w);
  if (weighing && !moneyZero(seen.clear)) {
    prompter().alert(th(kMsgSettled), th(kTitleNotAllowed));
    return;
  }
  const bool undelete = seen.deleted;
  if (!prompter().noYes(th(undelete ? kAskUndelete : kAskDelete), th(kTitleConfirm))) return;
  try {
    // The mark, the balances and the audit entry go together or not at all.
    Transaction unit;
    if (!lockUnchanged(w, seen)) return;

    const bool balances = kind != "STK01" && (!weighing || seen.stat == "2");
    const std::string indent = w.fieldIndex("INDENT") >= 0 ? w.field("INDENT").text() : std::string();
    const std::string detail = hasLines(kind) ? detailCode(kind) : std::string();
    if (detail == "STK_1") {
      // The lines of one document may share stock rows with another's
      // lines in any order: the rows are taken in key order first.
      std::vector<KeyFields> rows;
      forEachLine(indent, false, [&](WorkArea& line) {
        if (undelete ? line.deleted() && !markedOnItsOwn(line) : !line.deleted()) rows.push_back(stockRowOf(line));
      });
      holdBalanceRows("Stock", rows);
    }
    if (undelete) {
      w.recall();
      w.commit();
      if (!detail.empty()) {
        double total = forEachLine(indent, summedLines(kind), [&](WorkArea& line) {
          if (!line.deleted() || markedOnItsOwn(line)) return;
          setMark(line, false);
          UPSTATUS(detail, 1);
        });
        if (summedLines(kind)) {
          areas().select(w.number());
          w.setField("AMOUNT", Value(total));
          w.commit();
        }
      }
      wdataArea();
      if (balances) UPSTATUS(kind, 1);
    } else {
      if (balances) UPSTATUS(kind, -1, true);
      if (!detail.empty()) {
        forEachLine(indent, false, [&](WorkArea& line) {
          if (line.deleted()) return;
          UPSTATUS(detail, -1, true);
          setMark(line, true);
        });
        if (summedLines(kind)) {
          areas().select(w.number());
          w.setField("AMOUNT", Value(0.0));
        }
      }
      wdataArea();
      w.markDeleted();
      w.commit();
    }
    const std::string ticket = w.field("TICKET").text();
    w.unlock();
    auditAddTexts(kind + "-" + ticket, ticket, std::string(10, ' '), th(undelete ? kAuditUndeleted : kAuditDeleted),
                  kind);
    unit.commit();
  } catch (const LockWaitGivenUp&) {
    // Undone already: the operator may try again.
    tellInUseElsewhere();
    return;
  }
  wdataArea();
}

}  // namespace wb
