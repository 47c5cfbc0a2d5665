#pragma once
// What every money document kind keeps while its current document ("wdata")
// is edited: where the edit began (CPOS; a cancel goes back there) and the
// record as it was seen then. One screen is open at a time (they are
// modal), so this memory is the process's.

#include <string>

#include "ledger/record_guard.h"

namespace wb {

class WorkArea;

// Remembers the document's place as the place to go back to (CPOS) and
// sets LAPPEND; a new document starts on the new-record position. The
// step itself is opened by the caller (CSTEP := 1) once its fields are set.
void beginDocumentEdit(WorkArea& d, bool append);
// Whether an edit may begin: a new document always, the current one only
// when there is one and it is not marked deleted (the operator is told).
bool documentEditable(WorkArea& d, bool append);
// A new document's number, the next of running number `code` as shown
// (taken only at the save), and the station's date.
void numberNewDocument(const std::string& code);
// The record as the edit saw it, taken by the caller once shown.
void seeDocument(const WorkArea& d);
const RecordState& documentSeen();

// After a save: the saved document becomes the place to go back to, the
// step closes (CSTEP := 0).
void endDocumentEdit(const WorkArea& d);
// Cancel: sound 11, back to where the edit began, the step closed.
void cancelDocumentEdit(WorkArea& d);

// An edit that moves a document from one party to another moves its effect
// between two rows of the balance table "Account". Two such edits in
// opposite directions on two workstations would each hold the row the
// other waits for; so, before the all-or-nothing unit, the new party's row
// is made when missing (an empty row changes no balance), and inside it,
// once the document is locked, both rows are locked in code order.
void makePartyRow(const std::string& party);
void lockPartyRows(const std::string& a, const std::string& b);

}  // namespace wb
