#pragma once
// The edit buffer of a weighing screen: one named variable per field of
// the record, named "C" + the field name (CTICKET, CWIN ...; the party code
// is CFARMER in kinds 1 and 2, CCOMPANY in kinds 3-5). Display copies the
// current record into it; saving copies it into the record. Formulas and
// document templates read the same names.
//
// Besides the fields: CNET (net weight, never stored), the names of the
// party, product and warehouse, CVAR1 ... CVAR3, and the screen state
// CSTEP, CPOS, CTRK, CTRUSLEVEL, CSTAT and CRECP.

#include <string_view>
#include <vector>

namespace wb {

struct BufferField {
  const char* field;   // field of the weighing table
  const char* buffer;  // its named variable
  bool load;           // display copies the field into the buffer
  bool save;           // the save writes the buffer into the field
};

// The buffer of kind 1-5, in the order of the screen. QTY is saved but
// never loaded (always recomputed); kind 5 loads CHEQUE but never saves it.
const std::vector<BufferField>& bufferFields(int kind);

// The display-only and state values of the screen, in no special order.
const std::vector<const char*>& screenValueNames(int kind);

// TRDISP's data part, on the current record of "wdata" (blank and zero on
// the new-record position): loads the buffer, the names from the related
// code tables, recomputes (WEIGHCALC), sets the state text CSTAT ("สั่งลบ",
// "ชั่งเสร็จแล้ว", "รอชั่งออก" for a waiting record, blank on the new-record
// position) and the counter CRECP ("Rec.:12/345": the
// place in the current order, the records in the table), then asks the
// view to redraw. Ends with "wdata" selected.
void loadBuffer(int kind);

// Copies the buffer into the current record of "wdata": STAT := stat, every
// saved field, STAFF := CUSER. REQUIRES: the record is locked. Values are
// converted to the field's type (a number typed as text, a date as
// dd/mm/yyyy); texts longer than the field are cut.
void writeBuffer(int kind, std::string_view stat);

// True when every number of the buffer fits its field as the table on disk
// has it. Otherwise a run-time error (WidthOverflow) goes to the error
// handler and the answer is false: the save must stop before it writes.
bool bufferFitsRecord(int kind);

// Removes the buffer, the display and state values and the formula texts
// from the variable store (leaving a screen).
void releaseScreenValues(int kind);

// State texts (UTF-8).
inline constexpr const char* kStatDeleted = "สั่งลบ";
inline constexpr const char* kStatFinished = "ชั่งเสร็จแล้ว";
inline constexpr const char* kStatWaiting = "รอชั่งออก";

}  // namespace wb
