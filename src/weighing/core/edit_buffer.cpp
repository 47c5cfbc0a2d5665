/*
 * Maps each weighing kind's record fields to named buffer variables and moves values between them.
 * The tables are built once per process by bufferFields, and every other function walks them.
 * loadBuffer fills the buffer from the current "wdata" record, adds related names, recomputes and
 * sets the status and counter. bufferFitsRecord must succeed before writeBuffer, which converts
 * each saved buffer to its field's type and stores it. releaseScreenValues erases everything the
 * screen used.
 */
#include "edit_buffer.h"

#include <map>

#include "ledger/record_guard.h"
#include "ledger/record_view.h"
#include "storage/core/error.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/dbf_format.h"
#include "storage/table/work_areas.h"
#include "weigh_calc.h"
#include "weighing_kinds.h"

namespace wb {

namespace {

// A goods kind's list depends on its flags. Moisture kinds take MOISTURE and MIXTURE, the others
// take QUALITY, and quality kinds add REMARK4. The party variable comes from the kind, and QTY
// alone is saved without being loaded.
std::vector<BufferField> goodsFields(int kind) {
  const WeighingKind& k = weighingKind(kind);
  std::vector<BufferField> f = {
      {"TICKET", "CTICKET", true, true},   {"TRUCK", "CTRUCK", true, true},   {"COMPANY", k.partyBuffer, true, true},
      {"PRODUCT", "CPRODUCT", true, true}, {"WHOUSE", "CWHOUSE", true, true}, {"UNIT", "CUNIT", true, true},
  };
  if (k.moisture) {
    f.push_back({"MOISTURE", "CMOISTURE", true, true});
    f.push_back({"MIXTURE", "CMIXTURE", true, true});
  } else {
    f.push_back({"QUALITY", "CQUALITY", true, true});
  }
  f.insert(
      f.end(),
      {{"REMARK1", "CREMARK1", true, true}, {"REMARK2", "CREMARK2", true, true}, {"REMARK3", "CREMARK3", true, true}});
  if (k.quality) f.push_back({"REMARK4", "CREMARK4", true, true});
  f.insert(f.end(),
           {{"ADJ_W1", "CADJ_W1", true, true}, {"ADJ_W2", "CADJ_W2", true, true},     {"ADJ_W3", "CADJ_W3", true, true},
            {"ADJ_M1", "CADJ_M1", true, true}, {"ADJ_M2", "CADJ_M2", true, true},     {"ADJ_M3", "CADJ_M3", true, true},
            {"DAYIN", "CDAYIN", true, true},   {"TMIN", "CTMIN", true, true},         {"WIN", "CWIN", true, true},
            {"DAYOUT", "CDAYOUT", true, true}, {"TMOUT", "CTMOUT", true, true},       {"WOUT", "CWOUT", true, true},
            {"PRICE", "CPRICE", true, true},   {"QTY", "CQTY", false, true},          {"AMOUNT", "CAMOUNT", true, true},
            {"CASH", "CCASH", true, true},     {"DRCR", "CDRCR", true, true},         {"CHEQUE", "CCHEQUE", true, true},
            {"CHQ_NO", "CCHQ_NO", true, true}, {"CHQ_BANK", "CCHQ_BANK", true, true}, {"RATE", "CRATE", true, true}});
  return f;
}

// The hire table has no product, warehouse, quality or price fields; CHEQUE is loaded but never
// saved.
std::vector<BufferField> hireFields() {
  return {{"TICKET", "CTICKET", true, true},   {"TRUCK", "CTRUCK", true, true},   {"COMPANY", "CCOMPANY", true, true},
          {"REMARK1", "CREMARK1", true, true}, {"DAYIN", "CDAYIN", true, true},   {"TMIN", "CTMIN", true, true},
          {"WIN", "CWIN", true, true},         {"DAYOUT", "CDAYOUT", true, true}, {"TMOUT", "CTMOUT", true, true},
          {"WOUT", "CWOUT", true, true},       {"AMOUNT", "CAMOUNT", true, true}, {"CASH", "CCASH", true, true},
          {"DRCR", "CDRCR", true, true},       {"CHEQUE", "CCHEQUE", true, false}};
}

// The value of a buffer in the type of `f`, whatever type the screen left
// in the variable.
Value asFieldType(const DbfField& f, const Value& v) {
  // Numbers accept text through textToNumber and anything else as 0. Dates accept text through
  // CTOD and anything else as the empty date. Logicals are true only for a true logical. Other
  // field types take text as is, nil as "" and other values in display form.
  switch (f.type) {
    case 'N':
      if (v.isNumber()) return v;
      if (v.isText()) return Value(textToNumber(v.text()));
      return Value(0.0);
    case 'D':
      if (v.isDate()) return v;
      if (v.isText()) return Value::date(CTOD(v.text()));
      return Value::date(kEmptyDate);
    case 'L': return Value(v.isLogical() && v.logical());
    default:
      if (v.isText()) return v;
      if (v.isNil()) return Value(std::string());
      return Value(v.toDisplay());
  }
}

// The name of the related code table's current record, blank when the
// table is not open or stands on no record.
std::string relatedName(const char* alias) {
  // Any of the four conditions gives "", including a table without a NAME field.
  WorkArea* a = areas().find(alias);
  if (!a || !a->used() || a->eof() || a->fieldIndex("NAME") < 0) return std::string();
  return a->field("NAME").text();
}

}  // namespace

const std::vector<BufferField>& bufferFields(int kind) {
  // Built on first use. Slots 0-3 are goods kinds 1-4 and slot 4 is kind 5, so `kind - 1` picks
  // the slot.
  static const std::vector<BufferField> tables[5] = {goodsFields(1), goodsFields(2), goodsFields(3), goodsFields(4),
                                                     hireFields()};
  weighingKind(kind);  // range check
  return tables[kind - 1];
}

const std::vector<const char*>& screenValueNames(int kind) {
  static const std::vector<const char*> goodsIn = {"CNET",  "CFARNAME", "CPRONAME",   "CWHONAME", "CVAR1",
                                                   "CVAR2", "CVAR3",    "CTRUSLEVEL", "CSTEP",    "CPOS",
                                                   "CTRK",  "CSTAT",    "CRECP"};
  static const std::vector<const char*> goodsOut = {"CNET",  "CCOMNAME", "CPRONAME",   "CWHONAME", "CVAR1",
                                                    "CVAR2", "CVAR3",    "CTRUSLEVEL", "CSTEP",    "CPOS",
                                                    "CTRK",  "CSTAT",    "CRECP"};
  static const std::vector<const char*> hire = {"CNET",  "CCOMNAME", "CVAR1", "CVAR2", "CVAR3", "CTRUSLEVEL",
                                                "CSTEP", "CPOS",     "CTRK",  "CSTAT", "CRECP"};
  const WeighingKind& k = weighingKind(kind);
  // Kinds that are not goods get the hire list. Moisture kinds use the list with CFARNAME, the
  // others the one with CCOMNAME.
  if (!k.goods) return hire;
  return k.moisture ? goodsIn : goodsOut;
}

void loadBuffer(int kind) {
  const WeighingKind& k = weighingKind(kind);
  WorkArea& a = wdataArea();
  VarStore& v = vars();
  for (const BufferField& f : bufferFields(kind))
    if (f.load) v.set(f.buffer, a.field(f.field));
  v.set(k.partyNameBuffer, relatedName(k.partyAlias));
  if (k.goods) {
    v.set("CPRONAME", relatedName("product"));
    v.set("CWHONAME", relatedName("whouse"));
  }
  // Runs after the buffer and names are in place, so derived values are computed from the loaded
  // record.
  WEIGHCALC(kind, true, 0);

  // No status for the new-record position or a record of neither state.
  std::string stat;
  const std::string stored = a.eof() ? std::string() : trim(a.field("STAT").text());
  // The deletion mark wins over the stored STAT, so a deleted finished record shows the deleted
  // text.
  if (!a.eof() && a.deleted())
    stat = th(kStatDeleted);
  else if (stored == "2")
    stat = th(kStatFinished);
  else if (stored == "1")
    stat = th(kStatWaiting);
  v.set("CSTAT", stat);
  // Key position 12 in a table of 345 records gives "Rec.:12/345".
  v.set("CRECP", "Rec.:" + std::to_string(a.keyPosition()) + "/" + std::to_string(a.recordCount()));
  recordView().redisplay();
}

void writeBuffer(int kind, std::string_view stat) {
  WorkArea& a = wdataArea();
  const auto& fields = a.fields();
  // Fields missing from the table are skipped; every value is converted to the field's own type
  // first.
  auto put = [&](const char* name, const Value& value) {
    int i = a.fieldIndex(name);
    if (i < 0) return;  // a table of an older layout without it
    a.setField(i, asFieldType(fields[static_cast<std::size_t>(i)], value));
  };
  // STAT goes first, then the saved buffers, then STAFF from the current user variable.
  put("STAT", Value(std::string(stat)));
  for (const BufferField& f : bufferFields(kind))
    if (f.save) put(f.field, vars().get(f.buffer));
  put("STAFF", Value(vars().text("CUSER")));
}

bool bufferFitsRecord(int kind) {
  WorkArea& a = wdataArea();
  for (const BufferField& f : bufferFields(kind)) {
    if (!f.save) continue;
    int i = a.fieldIndex(f.field);
    if (i < 0) continue;
    const DbfField& d = a.fields()[static_cast<std::size_t>(i)];
    if (d.type != 'N') continue;
    // Only numeric fields are checked. The first value that formatNumber cannot fit in the field's
    // width and decimals ends the loop, and the fields after it are not checked.
    double n = asFieldType(d, vars().get(f.buffer)).number();
    if (formatNumber(n, d.width, d.decimals)) continue;
    return runGuarded(
        [&]() -> bool {
          raise(ErrorKind::WidthOverflow,
                "Data width error: " + numberToPlainText(n) + " does not fit field " + d.name + " (" +
                    std::to_string(d.width) + "," + std::to_string(d.decimals) + ")",
                a.table().path(), "save");
        },
        false, false, true);
  }
  return true;
}

void releaseScreenValues(int kind) {
  VarStore& v = vars();
  // Erases the buffers, then the screen's display and state values, then the fixed list of formula
  // and name texts.
  for (const BufferField& f : bufferFields(kind)) v.erase(f.buffer);
  for (const char* n : screenValueNames(kind)) v.erase(n);
  for (const char* n : {"SQTY",      "SPRICE",    "SAMOUNT",   "SREM1",     "SREM2",     "SREM3",     "SREM4",
                        "SADJ1",     "SADJ2",     "SADJ3",     "SADJ4",     "SADJ5",     "SADJ6",     "SVAR1",
                        "SVAR2",     "SVAR3",     "CREMNAME1", "CREMNAME2", "CREMNAME3", "CREMNAME4", "CADJNAME1",
                        "CADJNAME2", "CADJNAME3", "CADJNAME4", "CADJNAME5", "CADJNAME6"})
    v.erase(n);
}

}  // namespace wb
