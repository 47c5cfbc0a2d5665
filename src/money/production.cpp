/*
 * Runs the production document screen: it opens the tables, shows a document and its lines, saves
 * document headers, and adds or edits product lines whose quantities move stock balances. A
 * document edit goes SKEDIT1, then SKSAVE1 or cancelProduction, and each path ends in SKDISP1,
 * which refreshes the screen variables. A line change first checks widths with checkFits and
 * creates any missing stock row, then opens a Transaction. Inside it, lockLiveProduction locks the
 * document, the line is written and UPSTATUS with the line code applies (+1) or undoes (-1) the
 * line's stock effect. Locks are released before the unit commits. Lines hang off a document
 * through its INDENT, padded to 15 characters.
 */
#include "production.h"

#include <filesystem>

#include "document_edit.h"
#include "ledger/balance_rows.h"
#include "ledger/balances.h"
#include "ledger/record_guard.h"
#include "ledger/record_view.h"
#include "ledger/screen_step.h"
#include "ledger/transaction.h"
#include "link_key.h"
#include "money_document.h"
#include "money_lines.h"
#include "shell/core/consec.h"
#include "shell/core/number_helpers.h"
#include "shell/core/settings.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/catalog/table_check.h"
#include "storage/core/error.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/dbf_format.h"
#include "storage/table/work_areas.h"
#include "users/station_clock.h"
#include "weighing/core/step.h"

namespace wb {

namespace {

// kCode goes to numberNewDocument and takeRunningNumber; kLineCode goes to UPSTATUS for each
// line's stock effect.
constexpr const char* kCode = "STK01";
constexpr const char* kLineCode = "STK_1";
// An all-zero number counts as none: SKSAVE1 refuses it both as an existing document's number and
// as a freshly taken one.
constexpr const char* kNoNumber = "000000";
constexpr int kKeyWidth = 15;
constexpr const char* kRemarks[3] = {"REMARK1", "REMARK2", "REMARK3"};
constexpr const char* kRemarkDefaults[3] = {"หมายเหตุ", "", ""};

// Lines are found by seeking this padded INDENT; "A12" becomes "A12" followed by 12 spaces, which
// matches the stored key exactly.
std::string linkKey(const std::string& indent) { return padRight(indent, kKeyWidth); }

// Same rule as the money screens: path plus ".DBF" in its folder, any letter case, false when the
// folder cannot be read.
bool exists(const std::string& path) {
  // File names match in any letter case.
  const std::filesystem::path p(path + ".DBF");
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(p.parent_path(), ec))
    if (equalsNoCase(e.path().filename().string(), p.filename().string())) return true;
  return false;
}

void loadDocument() {
  WorkArea& d = wdataArea();
  VarStore& v = vars();
  // Fields are copied even at end of file. There CSTATUS shows the live status and CPOSITION reads
  // "Rec.:0/" plus the record count; otherwise a key position of 3 among 10 records reads
  // "Rec.:3/10".
  v.set("CTICKET", d.field("TICKET"));
  v.set("CDATE", d.field("DATE"));
  for (const char* r : kRemarks) v.set("C" + std::string(r), d.field(r));
  v.set("CSTATUS", Value(th(!d.eof() && d.deleted() ? kStatusDeleted : kStatusLive)));
  v.set("CPOSITION",
        Value("Rec.:" + std::to_string(d.eof() ? 0 : d.keyPosition()) + "/" + std::to_string(d.recordCount())));
}

// Every refusal caused by another station's change shows this one message under the save title.
void changedElsewhere() { prompter().alert(th(kMsgChangedElsewhere), th(kTitleSave)); }

// Locks the current document and reads it again; false (after the refusal)
// when it is gone or marked deleted. The lock stays with the caller.
bool lockLiveProduction() {
  WorkArea& d = wdataArea();
  // The record number is kept so that, after the lock, goTo reads the record again and sees
  // another station's writes; at end of file no lock is tried and the refusal follows.
  const std::uint32_t recno = d.recno();
  if (!d.eof() && REC_LOCK(0)) {
    d.goTo(recno);
    if (!d.eof() && !d.deleted()) return true;
    // A document marked deleted meanwhile gives its lock back, so a refusal leaves nothing locked.
    d.unlock();
  }
  changedElsewhere();
  return false;
}

void releaseAll() {
  // Locks are released line first, then document, the reverse of the order they were taken in.
  lineArea().unlock();
  wdataArea().unlock();
}

KeyFields stockRowOf(const ProductLine& v) {
  // Codes are trimmed on the right and uppercased, the same way writeLine stores them, so "ab "
  // and "AB" name one stock row.
  return {{"CODE", upper(trimRight(v.code))}, {"WHOUSE", upper(trimRight(v.whouse))}};
}

// The row a line is about to move is made before the unit when missing (an
// empty row changes no balance): made inside, it would need the table's
// file lock while the unit holds other rows.
void makeStockRow(const ProductLine& v) {
  WorkArea& s = balanceArea("Stock");
  const KeyFields key = stockRowOf(v);
  // The caller's current area is saved and restored around the seek; only the look-up itself needs
  // the stock area selected.
  const int before = areas().current();
  areas().select(s.number());
  const bool found = s.seek(Value(balanceKey(s, key)));
  areas().select(before);
  // A missing row is created with no amounts.
  if (!found) addToBalanceRow("Stock", key, {}, true);
}

// A quantity that QTY, as the table on disk has it, cannot hold, or a stock
// change or resulting balance that BALANCE cannot: a run-time error before
// anything is written. `replaced` is the line an edit takes out first.
void checkFits(const ProductLine& v, const ProductLine* replaced) {
  WorkArea& l = lineArea();
  const DbfField& q = l.fields()[static_cast<std::size_t>(l.fieldIndex("QTY"))];
  if (!formatNumber(v.qty, q.width, q.decimals))
    raise(ErrorKind::WidthOverflow, "Quantity does not fit QTY", l.alias(), "SK1DTEDIT");
  const KeyFields key = stockRowOf(v);
  // The new effect is rounded to 3 decimals, as writeLine stores QTY. The existing BALANCE of the
  // row is then added when the row exists.
  const double effect = stockEffect(v.unit, XROUND(v.qty, 3));
  WorkArea& s = balanceArea("Stock");
  const int before = areas().current();
  areas().select(s.number());
  double result = effect;
  if (s.seek(Value(balanceKey(s, key)))) result += s.field("BALANCE").number();
  areas().select(before);
  // An edit that stays on the same code and warehouse takes the old line's effect out first. For
  // example, balance 100, old effect 10 and new effect 15 give 100 + 15 - 10 = 105.
  if (replaced && upper(trimRight(replaced->code)) == key[0].second &&
      upper(trimRight(replaced->whouse)) == key[1].second)
    result -= stockEffect(replaced->unit, replaced->qty);
  const DbfField& b = s.fields()[static_cast<std::size_t>(s.fieldIndex("BALANCE"))];
  // Both the change alone and the resulting balance must fit BALANCE's width and decimals; either
  // failure raises before the Transaction opens.
  if (!formatNumber(effect, b.width, b.decimals) || !formatNumber(result, b.width, b.decimals))
    raise(ErrorKind::WidthOverflow, "Stock change does not fit BALANCE", s.alias(), "SK1DTEDIT");
}

void writeLine(WorkArea& l, const WorkArea& d, const ProductLine& v) {
  l.setField("CODE", Value(upper(trimRight(v.code))));
  // DOC_NO and DOC_DATE copy the document's TICKET and DATE; SKDISP1 rewrites any line whose
  // copies no longer match.
  l.setField("DOC_NO", d.field("TICKET"));
  l.setField("DOC_DATE", d.field("DATE"));
  l.setField("WHOUSE", Value(upper(trimRight(v.whouse))));
  l.setField("UNIT", Value(upper(trimRight(v.unit))));
  l.setField("QTY", Value(XROUND(v.qty, 3)));
}

bool sameLine(const ProductLine& a, const ProductLine& b) {
  // Text is compared case-sensitively after right-trimming and quantities at 3 decimals.
  // editProductLine uses this to tell whether a line changed since it was shown.
  return trimRight(a.code) == trimRight(b.code) && trimRight(a.whouse) == trimRight(b.whouse) &&
         trimRight(a.unit) == trimRight(b.unit) && XROUND(a.qty, 3) == XROUND(b.qty, 3);
}

}  // namespace

// Unlike the money screens, every table here has an index and is opened with OPEN. STOCK1 comes
// last so it is the area named "wdata", ordered by dtos(date)+Ticket.
std::vector<MoneyTable> productionTables() {
  return {
      {"EMPLOYEE", "Employee", "Employee", "EMPLOYEE", "code"},
      {"UNIT", "Unit", "Unit", "UNIT", "code"},
      {"WHOUSE", "WHouse", "WHouse", "WHOUSE", "code"},
      {"PRODUCT", "Product", "Product", "PRODUCT", "code"},
      {"AUDIT", "Audit", th("บันทึกการแก้ไข"), "AUDIT", "dtos(date)+time"},
      {"STOCK", "Stock", "Stock", "STOCK", "code+whouse"},
      {"DELLINE", "DelLine", findTable("DELLINE")->display, "DELLINE", "INDENT+RECORD"},
      {"DETAIL3", "Detail", th("รายการบันทึกการผลิต"), "DETAIL3", "Indent+Record"},
      {"STOCK1", "wdata", th("ข้อมูลบันทึกการผลิต"), "STOCK1", "dtos(date)+Ticket"},
  };
}

std::vector<std::string> productionScreenVariables() {
  // closeProductionScreen erases every name here, so a variable the screen sets must be listed to
  // be released.
  return {"CTICKET",   "CDATE",    "CREMARK1",   "CREMARK2", "CREMARK3", "CREMNAME1", "CREMNAME2",
          "CREMNAME3", "NITEM",    "CTRUSLEVEL", "LAPPEND",  "CPOS",     "CSTATUS",   "CPOSITION",
          "CDCODE",    "CDWHOUSE", "CDUNIT",     "CDQTY",    "CDNAME",   kStepVar};
}

bool openProductionScreen(int level) {
  WorkAreas& w = areas();
  w.closeAll();
  VarStore& v = vars();
  for (int i = 1; i <= 3; ++i)
    v.set("CREMNAME" + std::to_string(i),
          ReadScreenKey("Name", "Remark31" + std::to_string(i), th(kRemarkDefaults[i - 1])));
  v.set("CTRUSLEVEL", Value(level));
  v.set(kStepVar, Value(0));
  v.set("CPOS", Value(-1));
  v.set("LAPPEND", Value(false));
  v.set("NITEM", Value(0));

  const TableDef& deleted = *findTable("DELLINE");
  if (!exists(catalogTablePath(deleted))) createCatalogTable(deleted, resolveFolder(v.text(deleted.folderVar)));
  for (const MoneyTable& t : productionTables()) {
    const TableDef& def = *findTable(t.file);
    w.select(0);
    if (!OPEN(v.text(def.folderVar), t.file, t.key, false, t.openName, t.indexFile, t.alias)) {
      w.closeAll();
      return false;
    }
  }
  // Detail is related to Product on CODE, and wdata is selected last so the screen starts with the
  // documents current.
  w.select("Detail");
  w.cur().setRelation("Product", "CODE");
  w.select("wdata");
  w.cur().goBottom();
  return true;
}

void closeProductionScreen() {
  areas().closeAll();
  for (const std::string& n : productionScreenVariables()) vars().erase(n);
}

void SKDISP1(bool keepLine) {
  WorkArea& d = wdataArea();
  // skip(0) stays on the record and refreshes it from the table, so a mark set elsewhere is seen.
  if (!d.eof()) d.skip(0);
  WorkArea& l = lineArea();
  // The line position is kept before the scan below moves the line area.
  const RecordPlace remembered = placeOf(l);
  const std::string key = linkKey(d.eof() ? std::string() : d.field("INDENT").text());
  int live = 0;
  if (!d.eof()) {
    const Value ticket = d.field("TICKET"), date = d.field("DATE");
    areas().select(l.number());
    // Lines with this document's key are walked in index order. Unmarked ones are counted for
    // NITEM, and each line whose DOC_NO or DOC_DATE differs is rewritten under its own record
    // lock; after a renumbered save, every line still carrying the old number gets the new one.
    for (l.seek(Value(key)); !l.eof() && l.field("INDENT").text() == key; l.skip(1)) {
      if (!l.deleted()) ++live;
      if (l.field("DOC_NO").text() != ticket.text() || l.field("DOC_DATE").dateValue() != date.dateValue())
        withRecordLock(l, [&] {
          l.setField("DOC_NO", ticket);
          l.setField("DOC_DATE", date);
        });
    }
  }
  areas().select(l.number());
  bool kept = false;
  // The old line is kept only when asked, when it was not at the end and when it still carries
  // this document's key. Otherwise the table goes to the first line of the document, or to record
  // 0 when there is no document.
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
  loadDocument();
  vars().set("NITEM", Value(live));
  recordView().redisplay();
}

bool SKEDIT1(bool append) {
  // An edit starts only from step 0; CSTEP is set to 1 below and SKSAVE1 refuses at step 0.
  if (screenStep() != 0) return false;
  WorkArea& d = wdataArea();
  if (!documentEditable(d, append)) return false;
  beginDocumentEdit(d, append);
  // The screen is refreshed from the current document before a new one is numbered and before
  // seeDocument records the start.
  SKDISP1();
  if (append) numberNewDocument(kCode);
  seeDocument(d);
  vars().set(kStepVar, Value(1));
  recordView().redisplay();
  return true;
}

bool SKSAVE1(std::string* focus) {
  if (screenStep() == 0) return false;
  VarStore& v = vars();
  const bool append = v.get("LAPPEND").logical();
  const std::string ticket = trim(v.text("CTICKET"));
  // The checks run in order: remark 1, then the number (only for an existing document), then the
  // date. The first gap names the focus, so an empty remark and an empty date give "CREMARK1".
  const char* missing = trim(v.text("CREMARK1")).empty()                     ? "CREMARK1"
                        : !append && (ticket.empty() || ticket == kNoNumber) ? "CTICKET"
                        : v.get("CDATE").dateValue() == kEmptyDate           ? "CDATE"
                                                                             : nullptr;
  if (missing) {
    prompter().alert(th(kMsgIncompleteDoc), th(kTitleSave));
    if (focus) *focus = missing;
    return false;
  }
  std::string number = ticket;
  // The running number is taken only after the checks pass, so an incomplete document uses none;
  // no number, or an all-zero one, refuses.
  if (append) {
    const std::optional<std::string> taken = takeRunningNumber(kCode, true);
    if (!taken || *taken == kNoNumber) return false;
    number = *taken;
  }
  WorkArea& d = wdataArea();
  // The new document is appended and written whole, or not at all (a number
  // taken above stays used, as a weighing's does).
  Transaction unit;
  if (append) {
    // takeLinkKey supplies the new document's INDENT. The appended record gets TICKET and INDENT
    // at once and is then completed below like an existing document.
    takeLinkKey(lineArea(), d, std::string(), [&](const std::string& key) {
      areas().select(d.number());
      ADD_REC(0);
      d.setField("TICKET", Value(number));
      d.setField("INDENT", Value(key));
      d.commit();
    });
    wdataArea();
  } else {
    // An existing document is found again at the place seen when the edit began, then locked and
    // reread.
    returnTo(d, documentSeen().place);
    if (!lockLiveProduction()) return false;
  }
  // These fields are written for new and existing documents alike; STAFF comes from CUSER.
  d.setField("TICKET", Value(number));
  for (const char* r : kRemarks) d.setField(r, v.get("C" + std::string(r)));
  d.setField("DATE", v.get("CDATE"));
  d.setField("STAFF", Value(v.text("CUSER")));
  d.commit();
  d.unlock();
  unit.commit();
  endDocumentEdit(d);
  SKDISP1();
  return true;
}

void cancelProduction() {
  cancelDocumentEdit(wdataArea());
  SKDISP1();
}

ProductLine currentProductLine() {
  const WorkArea& l = lineArea();
  ProductLine v;
  // At end of file the line is empty with quantity 0. Text is right-trimmed but keeps its case.
  if (l.eof()) return v;
  v.code = trimRight(l.field("CODE").text());
  v.whouse = trimRight(l.field("WHOUSE").text());
  v.unit = trimRight(l.field("UNIT").text());
  v.qty = l.field("QTY").number();
  return v;
}

bool productLineComplete(const ProductLine& v) {
  // The quantity is rounded to 3 decimals first, so 0.0004 counts as 0 and the line is incomplete.
  return !trim(v.code).empty() && !trim(v.whouse).empty() && !trim(v.unit).empty() && XROUND(v.qty, 3) != 0;
}

bool productLineEditable() {
  WorkArea& l = lineArea();
  if (wdataArea().eof() || l.eof()) {
    prompter().alert(th(kMsgNoLines), th(kTitleNoLines));
    return false;
  }
  // The line is refreshed before the mark is read, so a deletion made at another station refuses
  // the edit.
  l.skip(0);
  if (l.deleted()) {
    prompter().alert(th(kMsgMarkedDeleted), th(kTitleNotAllowed));
    return false;
  }
  return true;
}

bool addProductLine(const ProductLine& v) {
  WorkArea& d = wdataArea();
  // An incomplete line or a missing document returns false without a message.
  if (d.eof() || !productLineComplete(v)) return false;
  // Width checks and stock-row creation come before the Transaction; a width failure raises with
  // nothing written.
  checkFits(v, nullptr);
  makeStockRow(v);
  // The line and its stock change go together or not at all.
  Transaction unit;
  if (!lockLiveProduction()) return false;
  const std::string indent = d.field("INDENT").text();
  WorkArea& l = lineArea();
  std::uint32_t added = 0;
  // takeLinkKey gives the line its RECORD key under the document's INDENT; its record number is
  // kept so the line can be made current again afterwards.
  takeLinkKey(l, wdataArea(), indent, [&](const std::string& key) {
    areas().select(l.number());
    ADD_REC(0);
    l.setField("INDENT", Value(indent));
    l.setField("RECORD", Value(key));
    writeLine(l, d, v);
    l.commit();
    added = l.recno();
  });
  areas().select(l.number());
  l.goTo(added);
  // UPSTATUS +1 applies the new line's stock effect while the document lock is still held, so a
  // delete cannot slip in between.
  UPSTATUS(kLineCode, 1);
  releaseAll();
  unit.commit();
  // NITEM is incremented rather than recounted, since exactly one live line was added.
  vars().set("NITEM", Value(vars().number("NITEM") + 1));
  lineArea().goTo(added);
  return true;
}

bool editProductLine(const ProductLine& seen, const ProductLine& v) {
  WorkArea& d = wdataArea();
  WorkArea& l = lineArea();
  if (d.eof() || !productLineEditable() || !productLineComplete(v)) return false;
  checkFits(v, &seen);
  // The line's record number is kept before the Transaction, so the same line is found again under
  // the locks.
  const std::uint32_t line = l.recno();
  makeStockRow(v);
  // Undo, rewrite and apply go together or not at all.
  Transaction unit;
  if (!lockLiveProduction()) return false;
  areas().select(l.number());
  l.goTo(line);
  // The line must still exist, take its lock, be unmarked and equal the shown values; otherwise
  // both locks are released and the edit is refused.
  if (l.eof() || !REC_LOCK(0) || l.deleted() || !sameLine(currentProductLine(), seen)) {
    releaseAll();
    changedElsewhere();
    return false;
  }
  // The old and new stock rows are held together after the document and line locks, keeping the
  // lock order document, line, stock rows.
  holdBalanceRows("Stock", {stockRowOf(l), stockRowOf(v)});
  VarStore& vs = vars();
  // The editor's variables take the normalised new values before the undo runs.
  vs.set("CDCODE", Value(upper(trimRight(v.code))));
  vs.set("CDWHOUSE", Value(upper(trimRight(v.whouse))));
  vs.set("CDUNIT", Value(upper(trimRight(v.unit))));
  vs.set("CDQTY", Value(XROUND(v.qty, 3)));
  // The old effect is undone while the line still holds its old values. The line is then
  // positioned again, rewritten, and the new effect applied with +1.
  UPSTATUS(kLineCode, -1);
  areas().select(l.number());
  l.goTo(line);
  writeLine(l, wdataArea(), v);
  l.commit();
  UPSTATUS(kLineCode, 1);
  releaseAll();
  unit.commit();
  lineArea().goTo(line);
  return true;
}

}  // namespace wb
