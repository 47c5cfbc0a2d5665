/*
 * Edits the four balance files through screens described once in a static table. openBalanceScreen
 * opens the screen's code tables and its file under kStatusAlias, relating each name column to its
 * code table. BalanceEdit::begin then copies a record, or the blank one past the end when adding,
 * into buffer variables named "S" plus the field, keeping its raw bytes and values. save checks
 * the buffers, then inside a Transaction locks the record, or the whole file for a new key. It
 * refuses when another writer changed what the edit depends on or took the key, otherwise writes
 * the changed fields and commits.
 */
#include "balance_editors.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "ledger/balance_rows.h"
#include "ledger/record_guard.h"
#include "ledger/transaction.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/expr/expr.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

// Code table numbers as passed to codeTable, used by the screens' lookups and their lists of
// tables to open.
constexpr int kSellers = 1, kCustomers = 2, kProducts = 3, kWarehouses = 5;

std::string money(const char* field) { return std::string("TRANSFORM(") + field + ",'999,999,999.99')"; }
std::string whole(const char* field) { return std::string("TRANSFORM(") + field + ",'999,999,999')"; }

// Each screen gives its list columns, its edit rows with picture and lookup table, its key fields,
// the fields the edit loads and writes, and the code tables to open. A row with a null field and a
// nameOf shows the name looked up for that code field.
std::vector<BalanceScreen> build() {
  std::vector<BalanceScreen> s;
  // List widths: 150 pixels (75 units) a column, 80 pixels (40) for orders.
  s.push_back({1,
               11,
               "STOCK",
               "  ตารางข้อมูลสถานะของสินค้า",
               {{"  รหัสสินค้า", "CODE", 75, false},
                {"  ชื่อสินค้า", "Product->NAME", 75, false},
                {"  คลังสินค้า", "WHOUSE", 75, false},
                {"ยอดคงเหลือ  ", whole("BALANCE"), 75, true}},
               "  เพิ่มข้อมูลสถานะของสินค้า",
               "  แก้ไขข้อมูลสถานะของสินค้า",
               200,
               75,
               12,
               {{10, "รหัสสินค้า", "CODE", "@!", kProducts},
                {25, "ชื่อสินค้า", nullptr, "", 0, "CODE"},
                {40, "คลังสินค้า", "WHOUSE", "@!", kWarehouses},
                {55, "ยอดคงเหลือ", "BALANCE", "999,999,999.99"}},
               {"CODE", "WHOUSE"},
               {"CODE", "BALANCE", "WHOUSE"},
               {kWarehouses, kProducts},
               "stock"});
  s.push_back({2,
               12,
               "APACC",
               "  ตารางข้อมูลสถานะของผู้ขาย",
               {{"  รหัสผู้ขาย", "CODE", 75, false},
                {"  ชื่อผู้ขาย", "Farmer->NAME", 75, false},
                {"ยอดคงเหลือ  ", money("BALANCE"), 75, true},
                {"ยอดเงินกู้  ", money("BORROW"), 75, true}},
               "  เพิ่มข้อมูลสถานะของผู้ขาย",
               "  แก้ไขข้อมูลสถานะของผู้ขาย",
               200,
               75,
               10,
               {{10, "รหัสผู้ขาย", "CODE", "@!", kSellers},
                {25, "ชื่อผู้ขาย", nullptr, "", 0, "CODE"},
                {40, "ยอดคงเหลือ", "BALANCE", "999,999,999.99"},
                {55, "ยอดเงินกู้", "BORROW", "999,999,999.99"}},
               {"CODE"},
               {"CODE", "BALANCE", "BORROW"},
               {kSellers},
               "sellers"});
  s.push_back({3,
               13,
               "ARACC",
               "  ตารางข้อมูลสถานะของผู้ซื้อ",
               {{"  รหัสผู้ซื้อ", "CODE", 75, false},
                {"  ชื่อผู้ซื้อ", "Company->NAME", 75, false},
                {"ยอดคงเหลือ  ", money("BALANCE"), 75, true},
                {"ยอดเงินกู้  ", money("BORROW"), 75, true}},
               "  เพิ่มข้อมูลสถานะของผู้ซื้อ",
               "  แก้ไขข้อมูลสถานะของผู้ซื้อ",
               200,
               75,
               12,
               {{10, "รหัสผู้ซื้อ", "CODE", "@!", kCustomers},
                {25, "ชื่อผู้ซื้อ", nullptr, "", 0, "CODE"},
                {40, "ยอดคงเหลือ", "BALANCE", "999,999,999.99"},
                {55, "ยอดเงินกู้", "BORROW", "999,999,999.99"}},
               {"CODE"},
               {"CODE", "BALANCE", "BORROW"},
               {kCustomers},
               "customers"});
  // Orders are keyed by CODE alone, and keyTakenNow checks them with a scan of the raw records.
  s.push_back({4,
               14,
               "ORACC",
               "  ตารางข้อมูลการสั่งซื้อ",
               {{"  ผู้ซื้อ", "Company->NAME", 40, false},
                {"  สินค้า", "Product->NAME", 40, false},
                {"  ใบสั่งซื้อ", "CODE", 40, false},
                {"น้ำหนักสั่ง  ", whole("ORWEIGHT"), 40, true},
                {"ยอดเงินสั่ง  ", money("ORAMOUNT"), 40, true},
                {"  น้ำหนักส่ง", whole("WEIGHT"), 40, true},
                {"  ยอดเงินส่ง", money("AMOUNT"), 40, true}},
               "  เพิ่มข้อมูลใบสั่งซื้อใหม่",
               "  แก้ไขข้อมูลใบสั่งซื้อเดิม",
               410,
               180,
               12,
               {{10, "เลขที่ใบสั่งซื้อ", "CODE", "@!"},
                {25, "วันที่ใบสั่งซื้อ", "DATE", ""},
                {40, "รหัสผู้ซื้อ", "COMPANY", "@!", kCustomers},
                {55, "ชื่อผู้ซื้อ", nullptr, "", 0, "COMPANY"},
                {70, "รหัสสินค้า", "PRODUCT", "@!", kProducts},
                {85, "ชื่อสินค้า", nullptr, "", 0, "PRODUCT"},
                {100, "น้ำหนักสั่ง", "ORWEIGHT", "999,999,999"},
                {115, "ยอดเงินสั่ง", "ORAMOUNT", "999,999,999.99"},
                {130, "น้ำหนักส่ง", "WEIGHT", "999,999,999"},
                {145, "ยอดเงินส่ง", "AMOUNT", "999,999,999.99"},
                {160, "ราคาขาย", "PRICE", "999,999.99"}},
               {"CODE"},
               {"CODE", "DATE", "COMPANY", "PRODUCT", "ORWEIGHT", "ORAMOUNT", "WEIGHT", "AMOUNT", "PRICE"},
               {kCustomers, kProducts},
               "orders"});
  return s;
}

// Name rows have a null field and are never matched.
const BalanceEditorRow* rowOf(const BalanceScreen& s, const std::string& field) {
  for (const BalanceEditorRow& r : s.rows)
    if (r.field && field == r.field) return &r;
  return nullptr;
}

const DbfField& fieldDef(WorkArea& a, const std::string& name) {
  const int i = a.fieldIndex(name);
  if (i < 0) throw std::out_of_range("no field " + name);
  return a.fields()[static_cast<std::size_t>(i)];
}

// A code as a key holds it: blanks after it ignored, cut or padded to the
// field's width.
std::string keyPart(std::string_view code, std::size_t width) {
  // Trailing blanks are dropped, then the code is fitted to the width: "AB  " at width 5 becomes
  // "AB   ", and "ABCDEFG" is cut to "ABCDE" by the resize.
  std::string k = padRight(trimRight(code), width);
  k.resize(width, ' ');
  return k;
}

// Inside a unit that holds locks the wait is bounded (LockWaitGivenUp).
void lockFileWaiting(WorkArea& a) {
  // FILE_LOCK acts on the current area, so this area is selected for the lock and the caller's
  // area is restored afterwards.
  const int before = areas().current();
  areas().select(a.number());
  FILE_LOCK(0);
  areas().select(before);
}

WorkArea& statusArea() {
  WorkArea& a = balanceArea(kStatusAlias);
  areas().select(a.number());
  return a;
}

// Values of different kinds never match. Texts compare without trailing blanks, so "AB  " equals
// "AB".
bool sameValue(const Value& a, const Value& b) {
  if (a.isNumber() || b.isNumber()) return a.isNumber() && b.isNumber() && a.number() == b.number();
  if (a.isDate() || b.isDate()) return a.isDate() && b.isDate() && a.dateValue() == b.dateValue();
  return trimRight(a.text()) == trimRight(b.text());
}

}  // namespace

const BalanceScreen& balanceScreen(int n) {
  static const std::vector<BalanceScreen> screens = build();
  // Screens are numbered 1 to 4; any other n makes at() throw out_of_range.
  return screens.at(static_cast<std::size_t>(n - 1));
}

// "CODE" becomes the buffer "SCODE", and its name buffer is "SNAMECODE".
std::string balanceBuffer(const std::string& field) { return "S" + field; }
std::string balanceNameBuffer(const std::string& codeField) { return "SNAME" + codeField; }

std::vector<std::string> balanceBuffers(int n) {
  std::vector<std::string> b;
  for (const BalanceEditorRow& r : balanceScreen(n).rows)
    b.push_back(r.field ? balanceBuffer(r.field) : balanceNameBuffer(r.nameOf));
  return b;
}

bool openBalanceScreen(int n) {
  const BalanceScreen& s = balanceScreen(n);
  WorkAreas& w = areas();
  // Each table is opened after select(0). On any failure every area is closed again and false is
  // returned, so a screen opens fully or not at all.
  w.closeAll();
  bool ok = true;
  for (int t : s.codeTables) {
    w.select(0);
    if (!(ok = openCatalogTable(codeTable(t)))) break;
  }
  if (ok) {
    w.select(0);
    ok = openCatalogTable(*findTable(s.file), false, kStatusAlias);
  }
  if (!ok) {
    w.closeAll();
    return false;
  }
  WorkArea& a = statusArea();
  for (const BalanceEditorRow& r : s.rows)
    if (r.nameOf) a.setRelation(codeTable(rowOf(s, r.nameOf)->lookupTable).alias, r.nameOf);
  a.goTop();
  return true;
}

namespace {

// The code table's area positioned on `code`; nullptr when it holds none.
// The current area stays current.
WorkArea* findCode(int tableNo, const std::string& code) {
  WorkArea* t = areas().find(codeTable(tableNo).alias);
  if (!t || !t->used()) return nullptr;
  return seekCode(*t, code) ? t : nullptr;
}

}  // namespace

std::string codeName(int tableNo, const std::string& code) {
  WorkArea* t = findCode(tableNo, code);
  return t ? t->field("NAME").text() : std::string();
}

bool codeExists(int tableNo, const std::string& code) { return findCode(tableNo, code) != nullptr; }

bool orderNumberTaken(const std::string& code, std::uint32_t except) {
  WorkArea& a = balanceArea(kStatusAlias);
  const DbfField& f = fieldDef(a, "CODE");
  const std::size_t width = static_cast<std::size_t>(f.width);
  // A code wider than the field cannot be stored, so it counts as not taken.
  if (trimRight(code).size() > width) return false;
  const std::string want = keyPart(upper(code), width);
  DbfTable& t = a.table();
  const std::uint32_t count = t.recordCount();
  const std::size_t length = static_cast<std::size_t>(t.recordLength());
  constexpr std::uint32_t kChunk = 4096;
  std::string buf;
  // Scans the raw records in blocks of 4096 instead of using an index: 10000 records are read as
  // 1–4096, 4097–8192 and 8193–10000. Record `except` is skipped; it is 0 when adding, which
  // matches no record.
  for (std::uint32_t first = 1; first <= count; first += kChunk) {
    const std::uint32_t got = t.readRecords(first, std::min(kChunk, count - first + 1), buf);
    for (std::uint32_t i = 0; i < got; ++i) {
      if (first + i == except) continue;
      const std::string_view stored(buf.data() + i * length + static_cast<std::size_t>(f.offset), width);
      if (upper(stored) == want) return true;
    }
    if (got == 0) break;
  }
  return false;
}

// ---- the edit ----------------------------------------------------------------

bool BalanceEdit::begin(int n, bool adding) {
  const BalanceScreen& s = balanceScreen(n);
  n_ = n;
  adding_ = adding;
  loadedBytes_.clear();
  loadedValues_.clear();
  WorkArea& a = statusArea();
  // The list position is remembered so returnToStart can restore it after loading and again after
  // save.
  startRecno_ = a.recno();
  startAtEnd_ = a.eof();
  if (!adding) {
    if (a.eof()) {
      prompter().info(th(kMsgNoBalanceData), th(kTitleEditBalance));
      return false;
    }
    // skip(0) rereads the record, so the buffers hold what is on disk now.
    a.skip(0);  // as it is on disk now
    recno_ = a.recno();
    deleted_ = a.deleted();
  } else {
    recno_ = 0;
    deleted_ = false;
    a.goBottom();
    // When adding, the blank record past the end gives each buffer its field's empty value.
    a.skip(1);  // the blank record after the last
  }
  for (const std::string& f : s.editedFields) {
    // Raw bytes serve the stale and key checks in save; values serve changed().
    loadedBytes_.emplace_back(f, std::string(a.fieldBytes(a.fieldIndex(f))));
    loadedValues_.emplace_back(f, a.field(f));
    vars().set(balanceBuffer(f), a.field(f));
  }
  // A new order with no date gets today's date.
  if (n == 4 && vars().get(balanceBuffer("DATE")).dateValue() == kEmptyDate)
    vars().set(balanceBuffer("DATE"), Value::date(evaluate("DATE()").dateValue()));
  returnToStart();
  for (const BalanceEditorRow& r : s.rows)
    if (r.nameOf) showName(r.nameOf);
  return true;
}

void BalanceEdit::showName(const std::string& codeField) const {
  const BalanceEditorRow* r = rowOf(balanceScreen(n_), codeField);
  if (!r || !r->lookupTable) return;
  vars().set(balanceNameBuffer(codeField), Value(codeName(r->lookupTable, vars().text(balanceBuffer(codeField)))));
}

void BalanceEdit::returnToStart() const {
  WorkArea& a = statusArea();
  if (startAtEnd_) {
    a.goBottom();
    a.skip(1);
  } else {
    a.goTo(startRecno_);
  }
}

// A field that was not loaded counts as unchanged.
bool BalanceEdit::changed(const std::string& field) const {
  for (const auto& [f, v] : loadedValues_)
    if (f == field) return !sameValue(vars().get(balanceBuffer(field)), v);
  return false;
}

// Builds the key from the buffers as the index stores it: each key field is uppercased, fitted to
// its width and appended in keyFields order. With a CODE field 5 wide, "ab" gives "AB   ".
std::string BalanceEdit::bufferKey() const {
  WorkArea& a = balanceArea(kStatusAlias);
  std::string k;
  for (const std::string& f : balanceScreen(n_).keyFields)
    k += keyPart(upper(vars().text(balanceBuffer(f))), static_cast<std::size_t>(fieldDef(a, f).width));
  return k;
}

// Taken from raw bytes already at field width, so it compares directly with bufferKey.
std::string BalanceEdit::loadedKey() const {
  std::string k;
  for (const std::string& f : balanceScreen(n_).keyFields)
    for (const auto& [name, bytes] : loadedBytes_)
      if (name == f) k += upper(bytes);
  return k;
}

// Seeks the key and walks the records that hold it. Any record whose number differs from recno_
// means the key is taken; when adding, recno_ is 0, so any match counts. The pointer moves, and
// callers restore it.
bool BalanceEdit::keyTakenNow() const {
  if (n_ == 4) return orderNumberTaken(vars().text(balanceBuffer("CODE")), recno_);
  WorkArea& a = statusArea();
  const std::string key = bufferKey();
  bool taken = false;
  for (a.seek(Value(key)); !a.eof(); a.skip(1)) {
    std::string here;
    for (const std::string& f : balanceScreen(n_).keyFields) here += a.fieldBytes(a.fieldIndex(f));
    if (here != key) break;
    if (a.recno() != recno_) {
      taken = true;
      break;
    }
  }
  return taken;
}

bool BalanceEdit::keyFree() const {
  // A key the user did not change needs no search.
  if (bufferKey() == loadedKey()) return true;
  const bool taken = keyTakenNow();
  returnToStart();
  if (taken) prompter().alert(th(kMsgKeyTaken), th(kTitleKeyTaken));
  return !taken;
}

BalanceEdit::Outcome BalanceEdit::save() {
  const BalanceScreen& s = balanceScreen(n_);
  unknownField_.clear();
  // A record with a blank CODE cannot be saved.
  if (trim(vars().text(balanceBuffer("CODE"))).empty()) {
    prompter().alert(th(kMsgBalanceIncomplete), th(kTitleSave));
    return Outcome::Incomplete;
  }
  for (const BalanceEditorRow& r : s.rows) {
    if (!r.lookupTable) continue;
    const std::string code = trim(vars().text(balanceBuffer(r.field)));
    // A stock record may have no warehouse. Any non-blank code must exist, and the field of the
    // first unknown one goes to unknownField_.
    if (r.lookupTable == kWarehouses && code.empty()) continue;  // stock without a warehouse
    if (!codeExists(r.lookupTable, code)) {
      unknownField_ = r.field;
      return Outcome::UnknownCode;
    }
  }

  WorkArea& a = statusArea();
  // A new record or a changed key needs the file lock, so no other writer can slip in between the
  // duplicate check and the write.
  const bool rekey = adding_ || bufferKey() != loadedKey();
  Outcome out = Outcome::Saved;
  {
    Transaction unit;
    // The record is made current before REC_LOCK, which acts on the current record.
    if (!adding_) a.goTo(recno_);
    // Locking reads the record again. A new or changed key is searched
    // and written under the file lock, which keeps every other writer out.
    if (rekey)
      lockFileWaiting(a);
    else
      REC_LOCK(0);
    if (!adding_) {
      // The record is stale when it is gone or its deleted mark changed. It is also stale when a
      // key field, or a field this user changed, no longer holds the bytes that were loaded. Other
      // writers' changes to other fields do not block the save.
      bool stale = a.eof() || a.deleted() != deleted_;
      for (const auto& [f, bytes] : loadedBytes_) {
        const bool key = std::find(s.keyFields.begin(), s.keyFields.end(), f) != s.keyFields.end();
        if ((key || changed(f)) && a.fieldBytes(a.fieldIndex(f)) != bytes) stale = true;
      }
      if (stale) out = Outcome::ChangedElsewhere;
    }
    // The duplicate check is repeated under the lock, because keyFree ran before the lock was
    // taken.
    if (out == Outcome::Saved && rekey && keyTakenNow()) out = Outcome::Duplicate;
    if (out == Outcome::Saved) {
      if (adding_) {
        while (!a.appendBlank()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      } else {
        a.goTo(recno_);
      }
      for (const std::string& f : s.editedFields)
        if (adding_ || changed(f)) a.setField(f, vars().get(balanceBuffer(f)));
      // Commits only a successful save.
      unit.commit();
    }
    // The lock is released while the unit is still open.
    a.unlock();
  }
  if (out == Outcome::ChangedElsewhere)
    prompter().alert(th(kMsgChangedElsewhere), th(kTitleSave));
  else if (out == Outcome::Duplicate)
    prompter().alert(th(kMsgKeyTaken), th(kTitleKeyTaken));
  // After a successful add the pointer stays on the new record; in every other case it returns to
  // where the edit began.
  if (out != Outcome::Saved || !adding_) returnToStart();
  return out;
}

}  // namespace wb
