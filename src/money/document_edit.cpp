/*
 * Keeps two file-scope memories for the document being edited: where the edit began, so a cancel
 * can go back there, and the record as it was shown. setPlace stores the place and copies its
 * record number into CPOS.
 */
#include "document_edit.h"

#include "ledger/balance_rows.h"
#include "ledger/screen_step.h"
#include "shell/core/consec.h"
#include "shell/core/sound.h"
#include "storage/catalog/opening.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "users/station_clock.h"
#include "weighing/core/step.h"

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

bool documentEditable(WorkArea& d, bool append) {
  if (append) return true;
  if (d.eof()) return false;
  // skip(0) re-reads the current record, so the deletion mark tested next is the one on disk now.
  d.skip(0);
  if (!d.deleted()) return true;
  prompter().alert(th(kMsgMarkedDeleted), th(kTitleNotAllowed));
  return false;
}

void numberNewDocument(const std::string& code) {
  vars().set("CTICKET", Value(CONSEC(code, "R")));
  vars().set("CDATE", Value::date(stationToday()));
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
  // A blank party gets no row. The code is stored right-trimmed, which is the same form
  // lockPartyRows searches for.
  if (trim(party).empty()) return;
  addToBalanceRow("Account", {{"CODE", trimRight(party)}}, {}, true);
}

void lockPartyRows(const std::string& a, const std::string& b) {
  lockBalanceRows("Account", {{{"CODE", trimRight(a)}}, {{"CODE", trimRight(b)}}});
}

}  // namespace wb
