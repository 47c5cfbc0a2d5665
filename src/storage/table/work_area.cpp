#include "work_area.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "file_util.h"
#include "storage/core/text.h"
#include "table_error.h"
#include "work_areas.h"

namespace wb {

namespace {

[[noreturn]] void areaError(ErrorKind kind, int gen, int sub, std::string what, std::string file,
                            const char* op) {
  tableError(kind, gen, sub, std::move(what), std::move(file), op);
}

bool sameFile(const std::string& a, const FileId& id) {
  struct stat st {};
  if (::stat(a.c_str(), &st) != 0) return false;
  return st.st_dev == id.dev && st.st_ino == id.ino;
}

bool lessEntry(const OrderKey& a, const OrderKey& b) {
  int c = std::memcmp(a.key.data(), b.key.data(), std::min(a.key.size(), b.key.size()));
  if (c != 0) return c < 0;
  if (a.key.size() != b.key.size()) return a.key.size() < b.key.size();
  return a.recno < b.recno;
}

}  // namespace

WorkArea::~WorkArea() {
  try {
    close();
  } catch (...) {
  }
}

void WorkArea::requireUsed(const char* op) const {
  if (!table_)
    areaError(ErrorKind::Generic, kGenNoTable, 2001, "Work area not in use", {}, op);
}

void WorkArea::requireWritable(const char* op) const {
  requireUsed(op);
  if (table_->mode() == OpenMode::ReadOnly)
    areaError(ErrorKind::Permission, kGenReadOnly, 1026, "Table opened read-only", table_->path(), op);
  if (eof_)
    areaError(ErrorKind::Generic, kGenWrite, 1011, "No record at end of file", table_->path(), op);
  if (!table_->canWrite(recno_))
    areaError(ErrorKind::Locked, kGenUnlocked, 1022, "Lock required", table_->path(), op);
}

void WorkArea::attach(std::unique_ptr<DbfTable> t, std::string alias) {
  table_ = std::move(t);
  alias_ = std::move(alias);
  orders_.clear();
  controlling_ = 0;
  relations_.clear();
  dirty_ = fresh_ = found_ = false;
  at_.reset();
  setPhantom();
}

void WorkArea::close() {
  if (!table_) return;
  std::exception_ptr err;
  try {
    flush();
    commit();
  } catch (...) {
    err = std::current_exception();
  }
  table_->unlockAll();
  relations_.clear();
  orders_.clear();
  controlling_ = 0;
  table_.reset();
  alias_.clear();
  recno_ = 0;
  eof_ = bof_ = true;
  found_ = dirty_ = fresh_ = false;
  buf_.clear();
  orig_.clear();
  at_.reset();
  if (err) std::rethrow_exception(err);
}

// ---- positioning -----------------------------------------------------------

void WorkArea::load(std::uint32_t recno) {
  if (table_->readRecord(recno, buf_)) {
    recno_ = recno;
    eof_ = false;
    orig_ = buf_;
  } else {
    setPhantom();
  }
}

void WorkArea::setPhantom() {
  recno_ = table_->recordCount() + 1;
  buf_ = blankRecord(table_->recordLength());
  orig_ = buf_;
  eof_ = true;
  at_.reset();
}

void WorkArea::placeOn(const std::optional<OrderKey>& e) {
  if (!e) {
    setPhantom();
    return;
  }
  load(e->recno);
  if (!eof_) at_ = e;
}

void WorkArea::afterMove() {
  if (eof_ && recno_ == 1) bof_ = true;  // the phantom of an empty table
  syncRelations();
}

std::uint32_t WorkArea::recordCount() {
  requireUsed("reccount");
  return table_->recordCount();
}

void WorkArea::goTop() {
  requireUsed("go top");
  flush();
  found_ = bof_ = false;
  at_.reset();
  if (Order* o = orderAt(controlling_))
    placeOn(o->first());
  else
    load(1);
  if (eof_) bof_ = true;
  afterMove();
}

void WorkArea::goBottom() {
  requireUsed("go bottom");
  flush();
  found_ = bof_ = false;
  at_.reset();
  if (Order* o = orderAt(controlling_))
    placeOn(o->last());
  else
    load(table_->recordCount());
  if (eof_) bof_ = true;
  afterMove();
}

void WorkArea::goTo(std::uint32_t recno) {
  requireUsed("go to");
  flush();
  found_ = bof_ = false;
  at_.reset();
  load(recno);
  afterMove();
}

void WorkArea::skip(long n) {
  requireUsed("skip");
  flush();
  found_ = false;
  if (n == 0) {
    if (!eof_) {
      auto keep = at_;
      load(recno_);
      if (!eof_) at_ = keep;
    } else {
      setPhantom();
    }
    afterMove();
    return;
  }
  Order* o = orderAt(controlling_);
  if (n > 0) {
    bof_ = false;
    if (eof_) {
      setPhantom();
    } else if (!o) {
      std::uint64_t target = static_cast<std::uint64_t>(recno_) + static_cast<std::uint64_t>(n);
      load(target > 0xFFFFFFFEull ? 0 : static_cast<std::uint32_t>(target));
    } else {
      OrderKey cur = currentEntry();
      std::optional<OrderKey> e;
      for (long i = 0; i < n; ++i) {
        e = o->next(cur);
        if (!e) break;
        cur = *e;
      }
      placeOn(e);
    }
    afterMove();
    return;
  }
  // Backward: from EOF the first step lands on the last record.
  bool hitBof = false;
  if (!o) {
    std::uint32_t count = table_->recordCount();
    std::int64_t base = eof_ ? static_cast<std::int64_t>(count) + 1 : recno_;
    std::int64_t target = base + n;
    if (target < 1) {
      hitBof = true;
      target = 1;
    }
    load(static_cast<std::uint32_t>(std::min<std::int64_t>(target, count + 1)));
  } else {
    std::optional<OrderKey> cur;
    if (!eof_) cur = currentEntry();
    for (long i = 0; i < -n; ++i) {
      std::optional<OrderKey> e = cur ? o->prev(*cur) : o->last();
      if (!e) {
        hitBof = true;
        break;
      }
      cur = e;
    }
    placeOn(hitBof ? o->first() : cur);
  }
  bof_ = hitBof || eof_;
  afterMove();
}

bool WorkArea::seek(const Value& key, bool soft) {
  requireUsed("seek");
  Order* o = orderAt(controlling_);
  if (!o) areaError(ErrorKind::Generic, kGenNoOrder, 1201, "No controlling order", table_->path(), "seek");
  return seekKey(keyBytes(key, *o, true), soft);
}

bool WorkArea::seekKey(std::string_view prefix, bool soft) {
  requireUsed("seek");
  flush();
  Order* o = orderAt(controlling_);
  if (!o) areaError(ErrorKind::Generic, kGenNoOrder, 1201, "No controlling order", table_->path(), "seek");
  if (prefix.size() > static_cast<std::size_t>(o->keySize()))
    prefix = prefix.substr(0, static_cast<std::size_t>(o->keySize()));
  SeekResult r = o->seek(prefix, soft);
  bof_ = false;
  at_.reset();
  if (r.entry && (r.found || soft))
    placeOn(r.entry);
  else
    setPhantom();
  found_ = r.found && !eof_;
  afterMove();
  return found_;
}

std::uint32_t WorkArea::keyPosition() {
  requireUsed("key position");
  if (eof_) return 0;
  Order* o = orderAt(controlling_);
  if (!o) return recno_;
  return o->position(currentEntry());
}

// ---- fields ----------------------------------------------------------------

const std::vector<DbfField>& WorkArea::fields() const {
  requireUsed("field list");
  return table_->fields();
}

int WorkArea::fieldIndex(std::string_view name) const {
  return table_ ? table_->fieldIndex(name) : -1;
}

Value WorkArea::field(int i) const {
  requireUsed("field read");
  const DbfField& f = table_->fields().at(static_cast<std::size_t>(i));
  return decodeField(f, std::string_view(buf_).substr(static_cast<std::size_t>(f.offset),
                                                      static_cast<std::size_t>(f.width)));
}

Value WorkArea::field(std::string_view name) const {
  int i = fieldIndex(name);
  if (i < 0)
    areaError(ErrorKind::UnknownName, 14, 1003, "Field does not exist: " + std::string(name),
              table_ ? table_->path() : std::string(), "field read");
  return field(i);
}

std::string_view WorkArea::fieldBytes(int i) const {
  requireUsed("field read");
  const DbfField& f = table_->fields().at(static_cast<std::size_t>(i));
  return std::string_view(buf_).substr(static_cast<std::size_t>(f.offset),
                                       static_cast<std::size_t>(f.width));
}

void WorkArea::setField(int i, const Value& v) {
  requireWritable("field write");
  const DbfField& f = table_->fields().at(static_cast<std::size_t>(i));
  encodeField(f, v, buf_.data() + f.offset, table_->path());
  dirty_ = true;
}

void WorkArea::setField(std::string_view name, const Value& v) {
  int i = fieldIndex(name);
  if (i < 0)
    areaError(ErrorKind::UnknownName, 14, 1003, "Field does not exist: " + std::string(name),
              table_ ? table_->path() : std::string(), "field write");
  setField(i, v);
}

bool WorkArea::deleted() const { return table_ && !eof_ && !buf_.empty() && buf_[0] == kDbfDeleted; }

void WorkArea::markDeleted() {
  requireWritable("delete");
  buf_[0] = kDbfDeleted;
  dirty_ = true;
}

void WorkArea::recall() {
  requireWritable("recall");
  buf_[0] = ' ';
  dirty_ = true;
}

// ---- locks and writing -----------------------------------------------------

bool WorkArea::lockRecord() {
  if (!table_) return false;
  std::vector<std::uint32_t> others = table_->lockedRecords();
  for (std::uint32_t r : others)
    if (r != recno_) table_->unlockRecord(r);
  // Held already (or the file lock, or exclusive): nobody else can have
  // changed the record, and pending changes must not be lost to a re-read.
  if (table_->canWrite(recno_)) return true;
  if (!table_->lockRecord(recno_)) return false;
  std::uint32_t count = table_->recordCount();
  if (!eof_) {
    load(recno_);
  } else {
    recno_ = count + 1;
  }
  return true;
}

bool WorkArea::lockFile() {
  if (!table_) return false;
  bool pending = dirty_ || fresh_;
  if (!table_->lockFile()) return false;
  table_->recordCount();
  if (!eof_ && !pending) {
    auto keep = at_;
    load(recno_);
    if (!eof_) at_ = keep;
  }
  return true;
}

void WorkArea::unlock() {
  if (!table_) return;
  try {
    flush();
  } catch (...) {
    // The locks go all the same, so one failed write cannot keep other
    // workstations out; the change that could not be written is dropped
    // (writing it later, without the lock, would be wrong) and reported.
    buf_ = orig_;
    dirty_ = fresh_ = false;
    table_->unlockAll();
    throw;
  }
  table_->unlockAll();
}

bool WorkArea::appendBlank() {
  requireUsed("append");
  if (table_->mode() == OpenMode::ReadOnly)
    areaError(ErrorKind::Permission, kGenReadOnly, 1026, "Table opened read-only", table_->path(), "append");
  flush();
  std::vector<std::uint32_t> others = table_->lockedRecords();
  for (std::uint32_t r : others) table_->unlockRecord(r);
  std::uint32_t r = table_->appendBlank();
  if (r == 0) {
    owner_.setNetErr(true);
    return false;
  }
  owner_.setNetErr(false);
  recno_ = r;
  buf_ = blankRecord(table_->recordLength());
  orig_ = buf_;
  eof_ = bof_ = found_ = dirty_ = false;
  fresh_ = true;
  at_.reset();
  syncRelations();
  return true;
}

void WorkArea::flush() {
  if (!table_ || (!dirty_ && !fresh_)) return;
  if (dirty_) table_->writeRecord(recno_, buf_);
  bool moved = false;
  for (Slot& s : orders_) {
    std::optional<OrderKey> now = entryFor(s);
    std::optional<OrderKey> before;
    if (!fresh_) {
      std::swap(buf_, orig_);
      try {
        before = entryFor(s);
      } catch (...) {
        std::swap(buf_, orig_);
        throw;
      }
      std::swap(buf_, orig_);
    }
    if (before == now) continue;
    if (before) s.order->remove(*before);
    if (now) s.order->insert(*now);
    moved = true;
  }
  orig_ = buf_;
  dirty_ = fresh_ = false;
  if (moved) at_.reset();
}

void WorkArea::commit() {
  if (!table_) return;
  flush();
  table_->commit();
  for (Slot& s : orders_) s.order->sync();
}

// ---- orders ----------------------------------------------------------------

Order* WorkArea::orderAt(int n) {
  if (n < 1 || n > static_cast<int>(orders_.size())) return nullptr;
  return orders_[static_cast<std::size_t>(n - 1)].order.get();
}

WorkArea::Slot& WorkArea::slotFor(std::unique_ptr<Order> o) {
  Slot s;
  s.key = compileText(o->keyText());
  if (!trim(o->forText()).empty()) s.forCond = compileText(o->forText());
  s.order = std::move(o);
  orders_.push_back(std::move(s));
  return orders_.back();
}

void WorkArea::orderListAdd(const std::string& path) {
  requireUsed("order list add");
  const IndexBackend& b = indexBackend();
  if (!b.open)
    areaError(ErrorKind::Generic, kGenUnsupported, 1050, "No index support installed", path, "order list add");
  flush();
  std::string file = resolvePath(path, ".NTX");
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0)
    areaError(ErrorKind::NotFound, kGenOpen, 1001, "Open error (index file not found)", file, "order list add");
  std::unique_ptr<Order> o = b.open(file, table_->mode());
  if (!o) areaError(ErrorKind::Io, kGenOpen, 1001, "Open error (index in use)", file, "order list add");
  slotFor(std::move(o));
  if (controlling_ == 0) {
    controlling_ = 1;
    at_.reset();
  }
}

void WorkArea::orderListClear() {
  requireUsed("order list clear");
  flush();
  for (Slot& s : orders_) s.order->sync();
  orders_.clear();
  controlling_ = 0;
  at_.reset();
}

void WorkArea::setOrder(int n) {
  requireUsed("set order");
  if (n < 0 || n > static_cast<int>(orders_.size()))
    areaError(ErrorKind::Generic, kGenNoOrder, 1201, "No such order: " + std::to_string(n), table_->path(), "set order");
  flush();
  controlling_ = n;
  at_.reset();
}

std::string WorkArea::keyBytes(const Value& v, const Order& o, bool forSeek) const {
  auto size = static_cast<std::size_t>(o.keySize());
  std::string k;
  if (v.isText()) {
    k = v.text();
    if (forSeek) {
      if (k.size() > size) k.resize(size);
      return k;
    }
  } else {
    const IndexBackend& b = indexBackend();
    if (b.encodeKey)
      k = b.encodeKey(v, o.keySize(), o.keyDecimals(), forSeek);
    else if (v.isDate())
      k = DTOS(v.dateValue());
    else if (v.isLogical())
      k = v.logical() ? "T" : "F";
    else
      areaError(ErrorKind::TypeMismatch, kGenDataType, 1020,
                std::string("No key encoding for a value of type ") + v.typeLetter(), o.path(), "key");
  }
  k.resize(size, ' ');
  return k;
}

std::optional<OrderKey> WorkArea::entryFor(const Slot& s) {
  WorkAreas::AreaScope scope = owner_.scopeFor(number_);
  if (s.forCond) {
    Value c = s.forCond(scope);
    if (!c.isLogical() || !c.logical()) return std::nullopt;
  }
  return OrderKey{keyBytes(s.key(scope), *s.order, false), recno_};
}

OrderKey WorkArea::currentEntry() {
  if (at_) return *at_;
  Slot& s = orders_.at(static_cast<std::size_t>(controlling_ - 1));
  WorkAreas::AreaScope scope = owner_.scopeFor(number_);
  OrderKey k{keyBytes(s.key(scope), *s.order, false), recno_};
  at_ = k;
  return k;
}

std::vector<OrderKey> WorkArea::collectEntries(const Slot& s) {
  // Walks the file directly: no write-back, no relations, position kept.
  std::string keepBuf = buf_, keepOrig = orig_;
  std::uint32_t keepRecno = recno_;
  bool keepEof = eof_;
  std::vector<OrderKey> out;
  try {
    std::uint32_t count = table_->recordCount();
    out.reserve(count);
    for (std::uint32_t r = 1; r <= count; ++r) {
      if (!table_->readRecord(r, buf_)) break;
      recno_ = r;
      eof_ = false;
      if (auto e = entryFor(s)) out.push_back(std::move(*e));
    }
  } catch (...) {
    buf_ = keepBuf, orig_ = keepOrig, recno_ = keepRecno, eof_ = keepEof;
    throw;
  }
  buf_ = keepBuf, orig_ = keepOrig, recno_ = keepRecno, eof_ = keepEof;
  std::stable_sort(out.begin(), out.end(), lessEntry);
  if (s.order && s.order->unique()) {
    std::vector<OrderKey> u;
    for (auto& e : out)
      if (u.empty() || u.back().key != e.key) u.push_back(std::move(e));
    out.swap(u);
  }
  return out;
}

namespace {

// An Order that only describes a key, for collecting entries before the
// index file exists.
class KeyOnly : public Order {
 public:
  explicit KeyOnly(OrderSpec s) : s_(std::move(s)) {}
  const std::string& path() const override { return path_; }
  const std::string& keyText() const override { return s_.keyText; }
  const std::string& forText() const override { return s_.forText; }
  int keySize() const override { return s_.keySize; }
  int keyDecimals() const override { return s_.keyDecimals; }
  bool unique() const override { return s_.unique; }
  bool descending() const override { return s_.descending; }
  std::optional<OrderKey> first() override { return {}; }
  std::optional<OrderKey> last() override { return {}; }
  std::optional<OrderKey> next(const OrderKey&) override { return {}; }
  std::optional<OrderKey> prev(const OrderKey&) override { return {}; }
  SeekResult seek(std::string_view, bool) override { return {}; }
  bool contains(const OrderKey&) override { return false; }
  std::uint32_t position(const OrderKey&) override { return 0; }
  std::uint32_t count() override { return 0; }
  void insert(const OrderKey&) override {}
  void remove(const OrderKey&) override {}
  void sync() override {}

 private:
  OrderSpec s_;
  std::string path_;
};

OrderSpec specOf(const Order& o) {
  return OrderSpec{o.keyText(), o.forText(), o.keySize(), o.keyDecimals(), o.unique(), o.descending()};
}

}  // namespace

void WorkArea::createIndex(const std::string& path, const std::string& keyText) {
  requireUsed("create index");
  const IndexBackend& b = indexBackend();
  if (!b.build)
    areaError(ErrorKind::Generic, kGenUnsupported, 1050, "No index support installed", path, "create index");
  flush();
  std::string file = resolvePath(path, ".NTX");
  bool tookFileLock = false;
  if (table_->mode() != OpenMode::Exclusive && !table_->hasFileLock())
    tookFileLock = table_->lockFile();
  try {
    // Key size and decimals from the key's value on the blank record.
    OrderSpec spec;
    spec.keyText = keyText;
    Slot probe;
    probe.key = compileText(keyText);
    std::string keepBuf = buf_;
    std::uint32_t keepRecno = recno_;
    bool keepEof = eof_;
    buf_ = blankRecord(table_->recordLength());
    Value v;
    try {
      WorkAreas::AreaScope scope = owner_.scopeFor(number_);
      v = probe.key(scope);
    } catch (...) {
      buf_ = keepBuf, recno_ = keepRecno, eof_ = keepEof;
      throw;
    }
    buf_ = keepBuf, recno_ = keepRecno, eof_ = keepEof;
    if (v.isText()) {
      spec.keySize = static_cast<int>(v.text().size());
    } else if (v.isDate()) {
      spec.keySize = 8;
    } else if (v.isLogical()) {
      spec.keySize = 1;
    } else if (v.isNumber()) {
      std::string name = upper(trim(keyText));
      if (name.rfind("FIELD->", 0) == 0) name = name.substr(7);
      int fi = table_->fieldIndex(name);
      if (fi >= 0 && table_->fields()[static_cast<std::size_t>(fi)].type == 'N') {
        spec.keySize = table_->fields()[static_cast<std::size_t>(fi)].width;
        spec.keyDecimals = table_->fields()[static_cast<std::size_t>(fi)].decimals;
      } else {
        spec.keySize = 10;
      }
    }
    if (spec.keySize < 1 || spec.keySize > 256)
      areaError(ErrorKind::Generic, kGenLimit, 1202, "Key size " + std::to_string(spec.keySize) +
                " out of range for: " + keyText, file, "create index");
    probe.order = std::make_unique<KeyOnly>(spec);
    std::vector<OrderKey> entries = collectEntries(probe);
    // The old orders close first: one of them may be the file rebuilt.
    orders_.clear();
    controlling_ = 0;
    slotFor(b.build(file, spec, entries, table_->mode()));
    controlling_ = 1;
  } catch (...) {
    if (tookFileLock) table_->unlockAll();
    throw;
  }
  if (tookFileLock) table_->unlockAll();
  goTop();
}

void WorkArea::rebuildOrders() {
  const IndexBackend& b = indexBackend();
  for (Slot& s : orders_) {
    OrderSpec spec = specOf(*s.order);
    std::string file = s.order->path();
    std::vector<OrderKey> entries = collectEntries(s);
    s.order.reset();
    s.order = b.build(file, spec, entries, table_->mode());
  }
  at_.reset();
}

// ---- relations -------------------------------------------------------------

void WorkArea::setRelation(std::string_view childAlias, std::string_view keyText) {
  requireUsed("set relation");
  int child = owner_.areaNumber(childAlias);
  if (child == 0)
    areaError(ErrorKind::UnknownName, 15, 1002, "Alias does not exist: " + std::string(childAlias), {}, "set relation");
  if (child == number_)
    areaError(ErrorKind::Generic, kGenUnsupported, 1050, "Relation of an area to itself", {}, "set relation");
  relations_.push_back(Relation{child, std::string(keyText), compileText(keyText)});
  syncRelations();
}

void WorkArea::clearRelations() { relations_.clear(); }

void WorkArea::syncRelations() {
  if (relations_.empty()) return;
  // A relation chain that loops back would recurse for ever.
  if (owner_.relationDepth_ > 16) return;
  ++owner_.relationDepth_;
  try {
    for (const Relation& r : relations_) {
      WorkArea& c = owner_.area(r.child);
      if (!c.used()) continue;
      if (eof_) {
        c.flush();
        c.found_ = false;
        c.bof_ = false;
        c.setPhantom();
        c.afterMove();
        continue;
      }
      WorkAreas::AreaScope scope = owner_.scopeFor(number_);
      Value v = r.key(scope);
      c.relationSeek(v);
    }
  } catch (...) {
    --owner_.relationDepth_;
    throw;
  }
  --owner_.relationDepth_;
}

void WorkArea::relationSeek(const Value& v) {
  if (orderAt(controlling_)) {
    seek(v, false);
    return;
  }
  if (!v.isNumber())
    areaError(ErrorKind::TypeMismatch, kGenDataType, 1020,
              "Relation without an order needs a record number", table_->path(), "relation");
  double n = v.number();
  goTo(n >= 1 && n < 4294967295.0 ? static_cast<std::uint32_t>(n) : 0);
}

// ---- table operations ------------------------------------------------------

void WorkArea::pack() {
  requireUsed("pack");
  flush();
  table_->pack();
  rebuildOrders();
  goTop();
}

Value WorkArea::evaluate(const CompiledText& text) {
  WorkAreas::AreaScope scope = owner_.scopeFor(number_);
  return text(scope);
}

Condition WorkArea::condition(std::string_view text) {
  CompiledText c = compileText(text);
  std::string src(text);
  return [this, c, src] {
    Value v = evaluate(c);
    if (!v.isLogical())
      areaError(ErrorKind::TypeMismatch, kGenDataType, 1020, "Condition is not logical: " + src,
                table_ ? table_->path() : std::string(), "condition");
    return v.logical();
  };
}

void WorkArea::evalOver(const std::function<void()>& action, const Condition& cond) {
  requireUsed("evaluate");
  for (goTop(); !eof_; skip(1))
    if (!cond || cond()) action();
}

std::uint32_t WorkArea::copyTo(const std::string& path, const Condition& cond) {
  requireUsed("copy to");
  flush();
  std::string file = resolvePath(path, ".DBF");
  if (sameFile(file, table_->fileId()))
    areaError(ErrorKind::Generic, kGenCreate, 1004, "Cannot copy a table onto itself", file, "copy to");
  std::vector<DbfField> fields = table_->fields();
  ReplacementFile out(file);
  out.write(buildDbfHeader(fields, 0, todayYmd()));
  std::uint32_t n = 0;
  for (goTop(); !eof_; skip(1)) {
    if (cond && !cond()) continue;
    out.write(buf_);
    ++n;
  }
  out.write(std::string(1, kDbfEofMark));
  out.writeAt(buildDbfHeader(fields, n, todayYmd()), 0);
  out.commit(true);
  return n;
}

std::uint32_t WorkArea::exportDelimited(const std::string& path, const Condition& cond) {
  requireUsed("export");
  flush();
  std::string file = resolvePath(path, ".TXT");
  ReplacementFile out(file);
  std::uint32_t n = 0;
  std::string line;
  for (goTop(); !eof_; skip(1)) {
    if (cond && !cond()) continue;
    line.clear();
    const auto& fs = table_->fields();
    for (std::size_t i = 0; i < fs.size(); ++i) {
      const DbfField& f = fs[i];
      if (i) line += ',';
      std::string_view raw = fieldBytes(static_cast<int>(i));
      switch (f.type) {
        case 'C': {
          line += '"';
          for (char ch : trimRight(raw)) {
            if (ch == '"') line += '"';
            line += ch;
          }
          line += '"';
          break;
        }
        case 'N':
          line += trim(formatNumber(decodeField(f, raw).number(), kDbfMaxNumberWidth + 2,
                                    f.decimals).value_or(std::string(raw)));
          break;
        case 'D':
          line += trim(DTOS(decodeField(f, raw).dateValue()));
          break;
        case 'L':
          line += decodeField(f, raw).logical() ? 'T' : 'F';
          break;
      }
    }
    line += "\r\n";
    out.write(line);
    ++n;
  }
  out.write(std::string(1, kDbfEofMark));
  out.commit(true);
  return n;
}

std::uint32_t WorkArea::appendFromText(const std::string& path) {
  requireUsed("append from");
  std::string file = resolvePath(path, ".TXT");
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ioError(kGenOpen, "Open error", file);
  std::string text;
  char chunk[65536];
  for (;;) {
    ssize_t r = ::read(fd, chunk, sizeof chunk);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      int err = errno;
      ::close(fd);
      errno = err;
      ioError(kGenRead, "Read error", file);
    }
    if (r == 0) break;
    text.append(chunk, static_cast<std::size_t>(r));
  }
  ::close(fd);
  if (auto eofMark = text.find(kDbfEofMark); eofMark != std::string::npos) text.resize(eofMark);

  std::uint32_t n = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::size_t end = nl == std::string::npos ? text.size() : nl;
    std::string_view line(text.data() + pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    if (!appendBlank())
      areaError(ErrorKind::AppendLocked, kGenAppendLock, 1024, "Append lock failed", table_->path(), "append from");
    std::size_t at = 0;
    const auto& fs = table_->fields();
    for (std::size_t i = 0; i < fs.size() && at < line.size(); ++i) {
      const DbfField& f = fs[i];
      std::string_view slice = line.substr(at, static_cast<std::size_t>(f.width));
      at += static_cast<std::size_t>(f.width);
      std::string padded(slice);
      padded.resize(static_cast<std::size_t>(f.width), ' ');
      setField(static_cast<int>(i), f.type == 'C' ? Value(padded) : decodeField(f, padded));
    }
    ++n;
  }
  commit();
  return n;
}

}  // namespace wb
