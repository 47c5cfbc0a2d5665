#include "document_edit.h"

#include "ledger/balance_rows.h"
#include "ledger/screen_step.h"
#include "shell/core/sound.h"
#include "storage/catalog/opening.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

RecordPlace gCancelPlace;
RecordState gSeen;

void setPlace(const WorkArea& d) {
  gCancelPlace = placeOf(d);
  vars().set("CPOS", Value(static_cast<double>(d.recno())));
}

}  // namespace

void beginDocumentEdit(WorkArea& d, bool append) {
  setPlace(d);
  vars().set("LAPPEND", Value(append));
  if (append) d.goTo(0);
}

void seeDocument(const WorkArea& d) { gSeen = recordState(d); }
const RecordState& documentSeen() { return gSeen; }

void endDocumentEdit(const WorkArea& d) {
  setPlace(d);
  vars().set(kStepVar, Value(0));
}

void cancelDocumentEdit(WorkArea& d) {
  TSOUND(11);
  returnTo(d, gCancelPlace);
  vars().set(kStepVar, Value(0));
}

void makePartyRow(const std::string& party) {
  if (trim(party).empty()) return;
  addToBalanceRow("Account", {{"CODE", trimRight(party)}}, {}, true);
}

void lockPartyRows(const std::string& a, const std::string& b) {
  const int before = areas().current();
  WorkArea& rows = balanceArea("Account");
  areas().select(rows.number());
  std::string codes[2] = {trimRight(a), trimRight(b)};
  if (codes[1] < codes[0]) std::swap(codes[0], codes[1]);
  for (const std::string& c : codes)
    if (seekCode(rows, c)) REC_LOCK(0);
  areas().select(before);
}

}  // namespace wb
