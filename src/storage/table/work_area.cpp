/*
 * Keeps one open table as a work area: a cursor (record number, EOF and BOF flags, the current
 * record's bytes and their copy as read), the index orders opened on it with one of them
 * controlling, and relations that move child areas with it. Positioning only marks the record
 * stale, and ensureLoaded reads it when a field is first touched. Edits change the buffer and set
 * dirty_. Every move first calls flush, which writes the record and works out each order's key
 * change. Under exclusive use or the file lock those key changes are gathered per order and
 * applied later by applyPending; otherwise they are applied at once. Index builds read keys
 * straight from the file and briefly take over orders on the same file from other areas.
 */
#include "work_area.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "file_util.h"
#include "storage/core/file_system.h"
#include "storage/core/text.h"
#include "table_error.h"
#include "work_areas.h"

namespace wb {

namespace {

// Compares by device and inode, so two spellings of one path match; a path whose status cannot be
// read matches nothing.
bool sameFile(const std::string& a, const FileId& id) {
  FileStatus st;
  if (fileSystem().status(a, st) != 0) return false;
  return st.device == id.dev && st.inode == id.ino;
}

// Byte order over the common length, then the shorter key first, then the record number. For
// example ("AB", 9) sorts before ("AB ", 3), and ("AB", 3) before ("AB", 9). The record-number
// tie-break is what lets the unique filter in buildOrder keep the lowest record of each key.
bool lessEntry(const OrderKey& a, const OrderKey& b) {
  int c = std::memcmp(a.key.data(), b.key.data(), std::min(a.key.size(), b.key.size()));
  if (c != 0) return c < 0;
  if (a.key.size() != b.key.size()) return a.key.size() < b.key.size();
  return a.recno < b.recno;
}

}  // namespace

// close can throw from flush or commit; a destructor must not, so such a failure is dropped here
// together with the change that could not be written.
WorkArea::~WorkArea() {
  try {
    close();
  } catch (...) {}
}

// `op` only names the operation in the raised error.
void WorkArea::requireUsed(const char* op) const {
  if (!table_) raise(ErrorId::AreaNotInUse, {}, {}, op);
}

// The checks run in a fixed order: read-only table first, then the phantom record, then the lock.
// canWrite decides for recno_ whether its record lock, the file lock or exclusive use is held.
void WorkArea::requireWritable(const char* op) const {
  requireUsed(op);
  if (table_->mode() == OpenMode::ReadOnly) raise(ErrorId::TableReadOnly, {}, table_->path(), op);
  if (eof_) raise(ErrorId::NoRecordAtEof, {}, table_->path(), op);
  if (!table_->canWrite(recno_)) raise(ErrorId::LockRequired, {}, table_->path(), op);
}

// The lister captures `this`, so the table can ask which order files are open; the table is owned
// by this area and goes with it. setPhantom reads the table, so it runs last.
void WorkArea::attach(std::unique_ptr<DbfTable> t, std::string alias) {
  table_ = std::move(t);
  table_->setIndexLister([this] {
    std::vector<std::string> paths;
    for (const Slot& s : orders_) paths.push_back(s.order->path());
    return paths;
  });
  alias_ = std::move(alias);
  orders_.clear();
  controlling_ = 0;
  relations_.clear();
  dirty_ = fresh_ = found_ = false;
  at_.reset();
  setPhantom();
}

// A failure of flush or commit is held until the area has been fully reset, so the area ends up
// unused either way; only then is it rethrown.
void WorkArea::close() {
  if (!table_) return;
  std::exception_ptr err;
  try {
    flush();
    commit();
  } catch (...) {
    err = std::current_exception();
  }
  // The locks go even when writing failed.
  table_->unlockAll();
  relations_.clear();
  orders_.clear();
  controlling_ = 0;
  table_.reset();
  alias_.clear();
  recno_ = 0;
  eof_ = bof_ = true;
  found_ = dirty_ = fresh_ = stale_ = false;
  buf_.clear();
  orig_.clear();
  at_.reset();
  if (err) std::rethrow_exception(err);
}

// ---- positioning -----------------------------------------------------------

void WorkArea::load(std::uint32_t recno) {
  // Shared tables only grow (a pack needs exclusive use), so a record
  // within the count known exists; beyond it the file size decides.
  if (recno >= 1 && (recno <= table_->knownCount() || recno <= table_->recordCount())) {
    // The record is read only when it is first needed (ensureLoaded).
    recno_ = recno;
    eof_ = false;
    stale_ = true;
  } else {
    // Record 0 and any number past the end land on the phantom record.
    setPhantom();
  }
}

void WorkArea::ensureLoaded() const {
  if (!stale_) return;
  // A read that fails (a record cut by another engine) raises RecordGone with the record number.
  // orig_ keeps the bytes as read, so that flush can tell the old keys from the new ones.
  if (!table_->readRecord(recno_, buf_)) raise(ErrorId::RecordGone, {std::to_string(recno_)}, table_->path(), "read");
  orig_ = buf_;
  stale_ = false;
}

void WorkArea::setPhantom() {
  // The phantom is record count+1 with blank bytes: for 10 records, recno_ becomes 11. bof_ is
  // left alone, and callers set it.
  recno_ = table_->recordCount() + 1;
  buf_ = blankRecord(table_->recordLength());
  orig_ = buf_;
  stale_ = false;
  eof_ = true;
  at_.reset();
}

void WorkArea::placeOn(const std::optional<OrderKey>& e) {
  if (!e) {
    setPhantom();
    return;
  }
  load(e->recno);
  // at_ is kept only when the record exists, so it never describes the phantom.
  if (!eof_) at_ = e;
}

// eof_ together with recno_ 1 can only mean a table with no records.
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
  // Flushing first writes pending edits to the record they were made on, before the cursor leaves
  // it.
  flush();
  found_ = bof_ = false;
  at_.reset();
  // With no controlling order the natural order starts at record 1. An empty table or an empty
  // order gives the phantom, which is BOF as well.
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
  // With no order, load(recordCount()) on an empty table is load(0), which gives the phantom.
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
  // An out-of-range number gives the phantom; afterMove then sets bof_ only for an empty table.
  load(recno);
  afterMove();
}

void WorkArea::skip(long n) {
  requireUsed("skip");
  flush();
  found_ = false;
  // A zero skip re-reads the current record, because load marks it stale, and keeps its order
  // entry. From EOF it rebuilds the phantom with the current count.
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
  // orderAt also applies gathered key changes, so the walk sees them.
  Order* o = orderAt(controlling_);
  if (n > 0) {
    bof_ = false;
    if (eof_) {
      setPhantom();
    } else if (!o) {
      // The sum is taken in 64 bits so it cannot wrap. Any target above 0xFFFFFFFE becomes 0,
      // which load turns into the phantom: 4000000000 + 500000000 lands on EOF.
      std::uint64_t target = static_cast<std::uint64_t>(recno_) + static_cast<std::uint64_t>(n);
      load(target > 0xFFFFFFFEull ? 0 : static_cast<std::uint32_t>(target));
    } else {
      // The current entry moves along the order in place.
      currentEntry();
      bool more = true;
      // at_ must be set (currentEntry above), since step moves that entry in place. step returns
      // false past the last entry, which gives EOF.
      for (long i = 0; i < n && more; ++i) more = o->step(*at_, true);
      if (more)
        load(at_->recno);
      else
        setPhantom();
    }
    afterMove();
    return;
  }
  // Backward: from EOF the first step lands on the last record.
  bool hitBof = false;
  // For example, with 10 records, skipping -3 from EOF (base 11) lands on record 8. Skipping -5
  // from record 2 gives target -3, which counts as hitting BOF and stands on record 1.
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
      // With no current entry (at EOF), the first backward step takes the order's last entry.
      std::optional<OrderKey> e = cur ? o->prev(*cur) : o->last();
      if (!e) {
        hitBof = true;
        break;
      }
      cur = e;
    }
    // Running off the start stands on the first entry, as the natural order stands on record 1.
    placeOn(hitBof ? o->first() : cur);
  }
  // bof_ is also set when the landing is EOF, as in an empty order.
  bof_ = hitBof || eof_;
  afterMove();
}

bool WorkArea::seek(const Value& key, bool soft) {
  requireUsed("seek");
  Order* o = orderAt(controlling_);
  if (!o) raise(ErrorId::NoControllingOrder, {}, table_->path(), "seek");
  // forSeek leaves text unpadded, so a shorter text seeks a prefix.
  return seekKey(keyBytes(key, *o, true), soft);
}

bool WorkArea::seekKey(std::string_view prefix, bool soft) {
  requireUsed("seek");
  flush();
  Order* o = orderAt(controlling_);
  if (!o) raise(ErrorId::NoControllingOrder, {}, table_->path(), "seek");
  // A prefix longer than the key is cut to the key size, as no longer key can match.
  if (prefix.size() > static_cast<std::size_t>(o->keySize()))
    prefix = prefix.substr(0, static_cast<std::size_t>(o->keySize()));
  SeekResult r = o->seek(prefix, soft);
  bof_ = false;
  at_.reset();
  // A soft seek stands on the entry the order returns even when it is not an exact match. A failed
  // exact seek, or a soft seek past the end, gives the phantom.
  if (r.entry && (r.found || soft))
    placeOn(r.entry);
  else
    setPhantom();
  // A match whose record lies beyond the file is not counted as found.
  found_ = r.found && !eof_;
  afterMove();
  return found_;
}

// Searches forward from the record after the current one, in controlling order or in record order.
// `match` sees only the raw record bytes: no relations are moved and no fields are decoded. Runs
// start at 32 records and double up to 4096.
bool WorkArea::scanForward(const std::function<bool(std::string_view record)>& match) {
  requireUsed("scan");
  flush();
  found_ = bof_ = false;
  Order* o = orderAt(controlling_);
  const auto rl = static_cast<std::size_t>(table_->recordLength());
  // Short runs first, so that a match close by reads little.
  std::size_t run = 32;
  constexpr std::size_t kMaxRun = 4096;
  std::vector<OrderKey> entries;
  std::string chunk, one;
  // Tests the records of entries[from..] (record numbers `recnos`); the
  // index of the first accepted, or npos. A record gone from the file
  // (cut by another engine) ends the search as EOF would.
  auto test = [&](const std::vector<std::uint32_t>& recnos, bool& gone) -> std::size_t {
    for (std::size_t i = 0; i < recnos.size();) {
      // Consecutive record numbers are read with one call. For example, 5,6,7,12 is read as 5..7
      // and then 12. A single record goes through readRecord into `one`, and is then swapped into
      // `chunk`.
      std::size_t j = i + 1;
      while (j < recnos.size() && recnos[j] == recnos[j - 1] + 1) ++j;
      std::uint32_t got = 0;
      if (j - i == 1) {
        got = table_->readRecord(recnos[i], one) ? 1 : 0;
        chunk.swap(one);
      } else {
        got = table_->readRecords(recnos[i], static_cast<std::uint32_t>(j - i), chunk);
      }
      for (std::uint32_t k = 0; k < got; ++k)
        if (match(std::string_view(chunk).substr(k * rl, rl))) return i + k;
      // Fewer records than asked means the file ends inside the run.
      if (got < j - i) {
        gone = true;
        return std::string::npos;
      }
      i = j;
    }
    return std::string::npos;
  };
  std::vector<std::uint32_t> recnos;
  bool gone = false;
  if (!eof_ && o) {
    OrderKey from = currentEntry();
    for (;;) {
      // Each run continues from the last entry of the one before, so the runs follow each other
      // along the order.
      o->nextEntries(from, run, entries);
      if (entries.empty()) break;
      recnos.clear();
      for (const OrderKey& e : entries) recnos.push_back(e.recno);
      const std::size_t hit = test(recnos, gone);
      if (hit != std::string::npos) {
        load(entries[hit].recno);
        if (!eof_) at_ = entries[hit];
        afterMove();
        return !eof_;
      }
      // A run shorter than asked means the order is exhausted.
      if (gone || entries.size() < run) break;
      from = entries.back();
      run = std::min(run * 2, kMaxRun);
    }
  } else if (!eof_) {
    // The count is read again for each run, so records appended meanwhile are searched too.
    std::uint32_t next = recno_ + 1;
    for (;;) {
      const std::uint32_t count = table_->recordCount();
      if (next > count) break;
      recnos.clear();
      for (std::uint32_t r = next; r <= count && recnos.size() < run; ++r) recnos.push_back(r);
      const std::size_t hit = test(recnos, gone);
      if (hit != std::string::npos) {
        // In record order there is no entry to keep.
        at_.reset();
        load(recnos[hit]);
        afterMove();
        return !eof_;
      }
      if (gone) break;
      next = recnos.back() + 1;
      run = std::min(run * 2, kMaxRun);
    }
  }
  // No match, or the data ran out: the area ends at EOF.
  setPhantom();
  afterMove();
  return false;
}

// Like scanForward, but `match` judges the area itself. Each candidate becomes the current record
// (recno_, buf_, at_) with its relations placed, without flush or afterMove. It returns true
// standing on the accepted record.
bool WorkArea::scanForwardOn(const std::function<bool()>& match) {
  requireUsed("scan");
  flush();
  found_ = bof_ = false;
  Order* o = orderAt(controlling_);
  const auto rl = static_cast<std::size_t>(table_->recordLength());
  std::size_t run = 32;
  constexpr std::size_t kMaxRun = 4096;
  std::vector<OrderKey> entries;
  std::vector<std::uint32_t> recnos;
  std::string chunk;
  // Where each relation put its child for a key value, within the run being
  // read: the run is as the files held it when it was read, the children
  // with it. Most records of a long table share their children with others.
  struct Placed {
    std::uint32_t recno;
    std::string buf;
    std::optional<OrderKey> at;
    bool eof, found;
  };
  // Keyed by child area and by the key value's type number and display text, so the number 1 and
  // the text "1" stay apart. It is cleared for each run.
  std::map<std::pair<int, std::string>, Placed> placed;
  auto related = [&] {
    // The depth is shared through the owner and bounds relation chains that loop back, as in
    // syncRelations.
    if (relations_.empty() || owner_.relationDepth_ > 16) return;
    ++owner_.relationDepth_;
    try {
      for (const Relation& r : relations_) {
        WorkArea& c = owner_.area(r.child);
        if (!c.used()) continue;
        WorkAreas::AreaScope scope = owner_.scopeFor(number_);
        const Value v = r.key(scope);
        std::pair<int, std::string> key{r.child, std::to_string(static_cast<int>(v.type())) + v.toDisplay()};
        auto it = placed.find(key);
        if (it == placed.end()) {
          // First use of this value: the child seeks, its record is read, and its whole position
          // is kept for the later records.
          c.relationSeek(v);
          c.ensureLoaded();
          placed.emplace(std::move(key), Placed{c.recno_, c.buf_, c.at_, c.eof_, c.found_});
          continue;
        }
        // Later uses replay the stored position. The child is flushed first so that its own
        // pending edit is not overwritten, and afterMove then moves its own children.
        c.flush();
        c.recno_ = it->second.recno;
        c.buf_ = it->second.buf;
        c.orig_ = c.buf_;
        c.stale_ = c.bof_ = false;
        c.at_ = it->second.at;
        c.eof_ = it->second.eof;
        c.found_ = it->second.found;
        c.afterMove();
      }
    } catch (...) {
      // The shared depth must come back down even on failure, or later relations would stop
      // moving.
      --owner_.relationDepth_;
      throw;
    }
    --owner_.relationDepth_;
  };
  // Stands on each record of `recnos` (entries[i] its entry, when ordered)
  // and asks `match`; true when one is accepted. A record gone from the
  // file (cut by another engine) ends the walk as EOF would.
  bool gone = false;
  auto test = [&](bool ordered) {
    for (std::size_t i = 0; i < recnos.size();) {
      std::size_t j = i + 1;
      while (j < recnos.size() && recnos[j] == recnos[j - 1] + 1) ++j;
      const std::uint32_t got = table_->readRecords(recnos[i], static_cast<std::uint32_t>(j - i), chunk);
      for (std::uint32_t k = 0; k < got; ++k) {
        // The record bytes go straight into the buffer as an unchanged, loaded record; flush ran
        // at the start of the scan.
        recno_ = recnos[i + k];
        buf_.assign(chunk, k * rl, rl);
        orig_ = buf_;
        stale_ = eof_ = false;
        if (ordered)
          at_ = entries[i + k];
        else
          at_.reset();
        related();
        if (match()) return true;
      }
      if (got < j - i) {
        gone = true;
        return false;
      }
      i = j;
    }
    return false;
  };
  if (!eof_ && o) {
    OrderKey from = currentEntry();
    for (;;) {
      o->nextEntries(from, run, entries);
      if (entries.empty()) break;
      recnos.clear();
      for (const OrderKey& e : entries) recnos.push_back(e.recno);
      placed.clear();
      // The children were already placed by related() for the accepted record, so the area returns
      // standing there as it is.
      if (test(true)) return true;
      if (gone || entries.size() < run) break;
      from = entries.back();
      run = std::min(run * 2, kMaxRun);
    }
  } else if (!eof_) {
    std::uint32_t next = recno_ + 1;
    for (;;) {
      const std::uint32_t count = table_->recordCount();
      if (next > count) break;
      recnos.clear();
      for (std::uint32_t r = next; r <= count && recnos.size() < run; ++r) recnos.push_back(r);
      placed.clear();
      if (test(false)) return true;
      if (gone) break;
      next = recnos.back() + 1;
      run = std::min(run * 2, kMaxRun);
    }
  }
  setPhantom();
  afterMove();
  return false;
}

// 0 at EOF; in natural order the record number; otherwise the order's position of the current
// entry.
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

// Gives -1 on an unused area instead of raising, so callers can probe.
int WorkArea::fieldIndex(std::string_view name) const { return table_ ? table_->fieldIndex(name) : -1; }

Value WorkArea::field(int i) const {
  requireUsed("field read");
  ensureLoaded();
  // at() throws std::out_of_range for an index outside the field list.
  const DbfField& f = table_->fields().at(static_cast<std::size_t>(i));
  return decodeField(
      f, std::string_view(buf_).substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width)));
}

Value WorkArea::field(std::string_view name) const {
  int i = fieldIndex(name);
  if (i < 0) raise(ErrorId::AreaNoField, {name}, table_ ? table_->path() : std::string(), "field read");
  return field(i);
}

// The view points into buf_ and holds only until the buffer changes, which happens at the next
// move, load or append.
std::string_view WorkArea::fieldBytes(int i) const {
  requireUsed("field read");
  ensureLoaded();
  const DbfField& f = table_->fields().at(static_cast<std::size_t>(i));
  return std::string_view(buf_).substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width));
}

void WorkArea::setField(int i, const Value& v) {
  requireWritable("field write");
  ensureLoaded();
  const DbfField& f = table_->fields().at(static_cast<std::size_t>(i));
  // The value is encoded in place at the field's offset in buf_, and flush writes it later.
  encodeField(f, v, buf_.data() + f.offset, table_->path());
  dirty_ = true;
}

void WorkArea::setField(std::string_view name, const Value& v) {
  int i = fieldIndex(name);
  if (i < 0) raise(ErrorId::AreaNoField, {name}, table_ ? table_->path() : std::string(), "field write");
  setField(i, v);
}

bool WorkArea::deleted() const {
  if (!table_ || eof_) return false;
  ensureLoaded();
  // The first byte of a record is its deletion flag; the phantom never counts as deleted.
  return !buf_.empty() && buf_[0] == kDbfDeleted;
}

void WorkArea::markDeleted() {
  requireWritable("delete");
  ensureLoaded();
  buf_[0] = kDbfDeleted;
  dirty_ = true;
}

void WorkArea::recall() {
  requireWritable("recall");
  ensureLoaded();
  // A space in the flag byte marks the record as not deleted.
  buf_[0] = ' ';
  dirty_ = true;
}

// ---- locks and writing -----------------------------------------------------

bool WorkArea::lockRecord() {
  // Any record lock held on another record of this table is released first.
  if (!table_) return false;
  std::vector<std::uint32_t> others = table_->lockedRecords();
  for (std::uint32_t r : others)
    if (r != recno_) table_->unlockRecord(r);
  // Held already (or the file lock, or exclusive): nobody else can have
  // changed the record, and pending changes must not be lost to a re-read.
  if (table_->canWrite(recno_)) return true;
  // After the lock is taken the record is read again, since another station may have changed it in
  // the meantime. On the phantom, recno_ follows the count, which may have grown.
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
  // Pending edits are noted before the lock. In that case the record is not re-read, so the edits
  // are not replaced by the file's bytes.
  bool pending = dirty_ || fresh_;
  if (!table_->lockFile()) return false;
  // Refreshes the count now that no one else can append.
  table_->recordCount();
  if (!eof_ && !pending) {
    auto keep = at_;
    load(recno_);
    if (!eof_) at_ = keep;
  }
  return true;
}

void WorkArea::holdLockForUnit() {
  if (table_ && !eof_) table_->holdForUnit(recno_);
}

void WorkArea::unlock() {
  if (!table_) return;
  try {
    // Gathered key changes are applied while the lock still keeps others out.
    flush();
    applyPending();
  } catch (...) {
    // The locks go all the same, so one failed write cannot keep other
    // workstations out; the change that could not be written is dropped
    // (writing it later, without the lock, would be wrong) and reported.
    buf_ = orig_;
    dirty_ = fresh_ = false;
    try {
      applyPending();  // the records written before it keep their keys
    } catch (...) {}
    table_->unlockAll();
    throw;
  }
  table_->unlockAll();
}

bool WorkArea::appendBlank() {
  requireUsed("append");
  if (table_->mode() == OpenMode::ReadOnly) raise(ErrorId::TableReadOnly, {}, table_->path(), "append");
  flush();
  std::vector<std::uint32_t> others = table_->lockedRecords();
  for (std::uint32_t r : others) table_->unlockRecord(r);
  // The table returns 0 when it refuses the append. The net error flag is set, and the area stays
  // where it was, already flushed.
  std::uint32_t r = table_->appendBlank();
  if (r == 0) {
    owner_.setNetErr(true);
    return false;
  }
  owner_.setNetErr(false);
  recno_ = r;
  buf_ = blankRecord(table_->recordLength());
  orig_ = buf_;
  stale_ = false;
  eof_ = bof_ = found_ = dirty_ = false;
  // fresh_ makes flush write the new record even if it stays blank, and makes it add keys without
  // removing any.
  fresh_ = true;
  at_.reset();
  syncRelations();
  return true;
}

void WorkArea::flush() {
  if (!table_ || (!dirty_ && !fresh_)) return;
  // Every key first: one that cannot be made (a number too wide for its
  // key) stops the write-back before anything is written.
  struct Change {
    std::optional<OrderKey> before, now;
  };
  std::vector<Change> changes(orders_.size());
  // An old record with unchanged bytes needs no key work: `changes` stays all empty, and every
  // order is skipped below.
  const bool same = !fresh_ && buf_ == orig_;
  for (std::size_t i = 0; i < orders_.size() && !same; ++i) {
    const Slot& s = orders_[i];
    changes[i].now = entryFor(s);
    if (!fresh_) {
      // The old keys are computed by swapping the bytes as read into buf_, with no copy. The swap
      // back on failure leaves the edits in buf_.
      std::swap(buf_, orig_);
      try {
        changes[i].before = entryFor(s);
      } catch (...) {
        std::swap(buf_, orig_);
        throw;
      }
      std::swap(buf_, orig_);
    }
  }
  // An appended record is written even when left blank: under the file
  // lock its write waits for this one, and no key may come before it.
  if (dirty_ || fresh_) table_->writeRecord(recno_, buf_);
  // A failure below leaves the record dirty, and the next write-back makes
  // the same changes again: removing a key already gone and inserting one
  // already there change nothing.
  const bool batch = batching();
  // When a key changed, the cached entry may be stale, so at_ is dropped after the loop.
  bool moved = false;
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    const Change& c = changes[i];
    if (c.before == c.now) continue;
    moved = true;
    Slot& s = orders_[i];
    // Under exclusive use or the file lock no other engine reads the index meanwhile, so the
    // change is only gathered for later.
    if (batch) {
      addPending(s, c.before, c.now);
      continue;
    }
    std::span<const OrderKey> out, in;
    if (c.before) out = {&*c.before, 1};
    if (c.now) in = {&*c.now, 1};
    // An empty `out` means there is no old key to remove (a new record or a failed FOR). An empty
    // `in` means there is no new key to insert.
    s.order->update(out, in);
  }
  orig_ = buf_;
  dirty_ = fresh_ = false;
  if (moved) at_.reset();
}

bool WorkArea::batching() const { return table_->mode() == OpenMode::Exclusive || table_->hasFileLock(); }

// s.pending holds one entry per record, sorted by record number, with the key the index file holds
// and the key it should hold. For example, record 7 going from "A" to "B" adds {7, "A", "B"}. A
// later change back to "A" erases the entry again.
void WorkArea::addPending(Slot& s, const std::optional<OrderKey>& before, const std::optional<OrderKey>& now) {
  // Gathered changes are bounded, so a long run under the file lock does
  // not hold them all in memory.
  constexpr std::size_t kMaxPending = 10000;
  // `before` and `now` are never both empty here, since flush skips equal changes.
  std::uint32_t r = now ? now->recno : before->recno;
  std::optional<std::string> wanted;
  if (now) wanted = now->key;
  auto& v = s.pending;
  // Mostly appends, each after the last.
  auto it =
      v.empty() || v.back().recno < r
          ? v.end()
          : std::lower_bound(v.begin(), v.end(), r, [](const PendingKey& p, std::uint32_t n) { return p.recno < n; });
  // A record not yet pending keeps its first old key as inFile: that is the key actually in the
  // file.
  if (it == v.end() || it->recno != r) {
    PendingKey p{r, std::nullopt, std::move(wanted)};
    if (before) p.inFile = before->key;
    v.insert(it, std::move(p));
  } else if (it->inFile == wanted) {
    v.erase(it);  // back to what the file holds
  } else {
    it->wanted = std::move(wanted);
  }
  // When the bound is reached, this order's changes are written at once.
  if (s.pending.size() >= kMaxPending) applyPending(s);
}

// The gathered key changes are turned into one update of removals and insertions. The key strings
// are moved out, since the list is cleared next.
void WorkArea::applyPending(Slot& s) {
  if (s.pending.empty()) return;
  std::vector<OrderKey> removes, inserts;
  removes.reserve(s.pending.size());
  inserts.reserve(s.pending.size());
  for (PendingKey& p : s.pending) {
    if (p.inFile) removes.push_back(OrderKey{std::move(*p.inFile), p.recno});
    if (p.wanted) inserts.push_back(OrderKey{std::move(*p.wanted), p.recno});
  }
  // Dropped even when the update fails: it writes nothing then, and the
  // same changes would fail again at every later use of the order.
  s.pending.clear();
  s.order->update(removes, inserts);
}

void WorkArea::applyPending() {
  for (Slot& s : orders_) applyPending(s);
}

// Writes the record image `image` back as record `recno` and sets every order's keys to match it.
// The record lock is needed unless batching holds, and the image must have the table's record
// length.
void WorkArea::restoreRecord(std::uint32_t recno, std::string_view image) {
  requireUsed("restore");
  if (!batching() && !table_->canWrite(recno)) raise(ErrorId::LockRequired, {}, table_->path(), "restore");
  if (image.size() != static_cast<std::size_t>(table_->recordLength()))
    raise(ErrorId::WrongRecordLength, {}, table_->path(), "restore");
  flush();
  applyPending();
  // Records that do not exist are ignored. The flush and the gathered changes above still took
  // place.
  if (recno == 0 || recno > table_->recordCount()) return;
  goTo(recno);
  ensureLoaded();
  // The index may hold the key of the record as it is, of the image, or of
  // neither (a crash between a record and its keys): whichever is there
  // goes, and the image's key goes in.
  std::vector<std::pair<std::optional<OrderKey>, std::optional<OrderKey>>> keys;
  // The record's current bytes, used to put buf_ back after each image key is computed.
  const std::string now = buf_;
  for (const Slot& s : orders_) {
    std::optional<OrderKey> had = entryFor(s);
    buf_.assign(image);
    std::optional<OrderKey> want;
    try {
      want = entryFor(s);
    } catch (...) {
      buf_ = now;
      throw;
    }
    buf_ = now;
    keys.emplace_back(std::move(had), std::move(want));
  }
  table_->writeRecord(recno, image);
  buf_.assign(image);
  orig_ = buf_;
  dirty_ = fresh_ = false;
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    Order& o = *orders_[i].order;
    const auto& [had, want] = keys[i];
    std::vector<OrderKey> out;
    // Keys are removed only if the index holds them. For example, with `had` "A" and `want` "B"
    // where the index already holds "B", "B" is removed and then inserted again, so exactly one
    // copy is left.
    if (had && o.contains(*had)) out.push_back(*had);
    if (want && want != had && o.contains(*want)) out.push_back(*want);
    std::span<const OrderKey> in;
    if (want) in = {&*want, 1};
    o.update(out, in);
  }
  at_.reset();
}

// Writes everything pending and syncs the table and its orders. Each order's sync is started
// before the table's and finished after it, so their disk writes overlap.
void WorkArea::commit() {
  if (!table_) return;
  flush();
  applyPending();
  // The orders' files start out to the disk while the table's is synced.
  for (Slot& s : orders_) s.order->startSync();
  table_->commit();
  for (Slot& s : orders_) s.order->sync();
}

// ---- orders ----------------------------------------------------------------

Order* WorkArea::orderAt(int n) {
  // 0, or any number outside the list, means natural order and gives null.
  if (n < 1 || n > static_cast<int>(orders_.size())) return nullptr;
  // Every order's gathered changes are applied whenever an order is looked up, so any reading of
  // an index through this method sees them.
  applyPending();
  return orders_[static_cast<std::size_t>(n - 1)].order.get();
}

// Recognises key texts made only of character fields and DTOS() of date fields, joined by '+';
// FIELD-> and DTOS are matched without regard to case. For example, "NAME + DTOS(BORN)" gives two
// parts. Such keys can then be cut from the record bytes without the evaluator. Anything else
// gives nullopt and is evaluated.
std::optional<std::vector<WorkArea::KeyPart>> WorkArea::planKey(std::string_view text) const {
  std::vector<KeyPart> parts;
  auto field = [&](std::string_view name, bool dtos) {
    // Both ends are trimmed of spaces before the FIELD-> prefix is checked.
    name = std::string_view(name).substr(0, name.find_last_not_of(' ') + 1);
    name.remove_prefix(std::min(name.size(), name.find_first_not_of(' ')));
    if (name.size() > 7 && equalsNoCase(name.substr(0, 7), "FIELD->")) name.remove_prefix(7);
    for (char c : name)
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    int i = table_->fieldIndex(name);
    if (i < 0) return false;
    const DbfField& f = table_->fields()[static_cast<std::size_t>(i)];
    if (f.type != (dtos ? 'D' : 'C')) return false;
    parts.push_back(KeyPart{f.offset, f.width, dtos});
    return true;
  };
  std::size_t pos = 0;
  // The loop also runs for an empty tail, so a trailing '+' or "A++B" gives an empty term and
  // hence nullopt.
  while (pos <= text.size()) {
    std::size_t plus = text.find('+', pos);
    std::string_view term = text.substr(pos, plus == std::string_view::npos ? std::string_view::npos : plus - pos);
    std::size_t a = term.find_first_not_of(' '), b = term.find_last_not_of(' ');
    if (a == std::string_view::npos) return std::nullopt;
    term = term.substr(a, b - a + 1);
    // The length check excludes "DTOS()" itself, which then fails as a field name because of its
    // '('.
    if (term.size() > 6 && equalsNoCase(term.substr(0, 5), "DTOS(") && term.back() == ')') {
      if (!field(term.substr(5, term.size() - 6), true)) return std::nullopt;
    } else if (!field(term, false)) {
      return std::nullopt;
    }
    if (plus == std::string_view::npos) break;
    pos = plus + 1;
  }
  return parts;
}

// A blank FOR text means no condition. The returned reference belongs to orders_ and does not
// survive a later push_back.
WorkArea::Slot& WorkArea::slotFor(std::unique_ptr<Order> o) {
  Slot s;
  s.key = compileText(o->keyText());
  s.plan = planKey(o->keyText());
  if (!trim(o->forText()).empty()) s.forCond = compileText(o->forText());
  s.order = std::move(o);
  orders_.push_back(std::move(s));
  return orders_.back();
}

void WorkArea::orderListAdd(const std::string& path) {
  requireUsed("order list add");
  const IndexBackend& b = indexBackend();
  if (!b.open) raise(ErrorId::NoIndexSupport, {}, path, "order list add");
  flush();
  // resolvePath gets ".NTX" as the default extension.
  std::string file = resolvePath(path, ".NTX");
  FileStatus st;
  if (fileSystem().status(file, st) != 0) raise(ErrorId::OrderFileNotFound, {}, file, "order list add");
  std::unique_ptr<Order> o = b.open(file, table_->mode());
  // The backend returns null when the file cannot be had, and that is reported as in use.
  if (!o) raise(ErrorId::OrderFileInUse, {}, file, "order list add");
  slotFor(std::move(o));
  // The first order opened becomes the controlling one; later ones leave it as it is.
  if (controlling_ == 0) {
    controlling_ = 1;
    at_.reset();
  }
}

void WorkArea::orderListClear() {
  requireUsed("order list clear");
  flush();
  applyPending();
  // Orders are synced before they are dropped, with their gathered changes already applied.
  for (Slot& s : orders_) s.order->sync();
  orders_.clear();
  controlling_ = 0;
  at_.reset();
}

void WorkArea::setOrder(int n) {
  requireUsed("set order");
  // 0 selects natural record order.
  if (n < 0 || n > static_cast<int>(orders_.size()))
    raise(ErrorId::NoSuchOrder, {std::to_string(n)}, table_->path(), "set order");
  flush();
  controlling_ = n;
  at_.reset();
}

// Text keys are padded with spaces to the key size, while text for a seek is only cut. For
// example, "AB" with size 5 becomes "AB   " as a key and stays "AB" as a seek. Other types go
// through the backend's encoder if it has one, or else become DTOS for dates and "T"/"F" for
// logicals. The final resize also cuts anything too long.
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
      raise(ErrorId::NoKeyEncoding, {std::string(1, v.typeLetter())}, o.path(), "key");
  }
  k.resize(size, ' ');
  return k;
}

// A FOR condition that is false or not logical gives no entry, so the record stays out of that
// order.
std::optional<OrderKey> WorkArea::entryFor(const Slot& s) {
  WorkAreas::AreaScope scope = owner_.scopeFor(number_);
  if (s.forCond) {
    Value c = s.forCond(scope);
    if (!c.isLogical() || !c.logical()) return std::nullopt;
  }
  // Planned keys read the fields' bytes directly from buf_.
  if (s.plan) {
    ensureLoaded();
    std::string k;
    appendPlannedKey(*s.plan, buf_, static_cast<std::size_t>(s.order->keySize()), k);
    return OrderKey{std::move(k), recno_};
  }
  return OrderKey{keyBytes(s.key(scope), *s.order, false), recno_};
}

// Appends one key to `out` and pads or cuts only the appended part to `size`, so many keys can lie
// back to back. For example, parts of width 10 and 8 with size 20 give 18 bytes and then 2 spaces.
void WorkArea::appendPlannedKey(const std::vector<KeyPart>& plan, std::string_view record, std::size_t size,
                                std::string& out) {
  const std::size_t start = out.size();
  for (const KeyPart& p : plan) {
    std::string_view bytes = record.substr(static_cast<std::size_t>(p.offset), static_cast<std::size_t>(p.width));
    // A date field reads as the empty date unless it holds eight digits
    // of a real date, which are then its DTOS().
    if (p.dtos && STOD(bytes) == kEmptyDate)
      out.append(8, ' ');
    else
      out += bytes;
  }
  out.resize(start + size, ' ');
}

// Requires a controlling order. The entry is cached in at_ until a move or a key change drops it.
const OrderKey& WorkArea::currentEntry() {
  if (at_) return *at_;
  Slot& s = orders_.at(static_cast<std::size_t>(controlling_ - 1));
  WorkAreas::AreaScope scope = owner_.scopeFor(number_);
  at_ = OrderKey{keyBytes(s.key(scope), *s.order, false), recno_};
  return *at_;
}

// Returns one KeyTable per slot: keys in record order, packed at the slot's key size, with their
// record numbers.
std::vector<KeyTable> WorkArea::collectKeys(const std::vector<const Slot*>& slots) {
  // Reads the file directly, many records per read: no write-back, no
  // relations, the position kept.
  std::vector<KeyTable> out(slots.size());
  std::string keepBuf = buf_, keepOrig = orig_;
  std::uint32_t keepRecno = recno_;
  bool keepEof = eof_, keepStale = stale_;
  // With stale_ cleared, the evaluator uses the bytes placed in buf_ below instead of reading the
  // record.
  stale_ = false;
  try {
    const std::uint32_t count = table_->recordCount();
    const std::size_t rl = static_cast<std::size_t>(table_->recordLength());
    for (std::size_t i = 0; i < slots.size(); ++i) {
      out[i].keySize = slots[i]->order->keySize();
      out[i].keys.reserve(std::size_t{count} * static_cast<std::size_t>(out[i].keySize));
      out[i].recnos.reserve(count);
    }
    // Keys that only join fields are cut straight from the records read,
    // into the table's buffer: no record copy and no key string per record.
    // Others go through the evaluator with the record current.
    bool evaluated = false;
    // The record is copied into buf_ only if some slot needs the evaluator.
    for (const Slot* s : slots) evaluated = evaluated || !s->plan || s->forCond;
    // About 1 MiB per read. For example, a record length of 200 gives 5242 records per read, and a
    // record over 1 MiB gives 1.
    const auto batch = static_cast<std::uint32_t>(std::max<std::size_t>(1, (std::size_t{1} << 20) / rl));
    std::string chunk;
    for (std::uint32_t r = 1; r <= count;) {
      std::uint32_t got = table_->readRecords(r, std::min(batch, count - r + 1), chunk);
      // A file shorter than the count ends the collection early.
      if (got == 0) break;
      for (std::uint32_t j = 0; j < got; ++j) {
        const std::string_view rec = std::string_view(chunk).substr(j * rl, rl);
        recno_ = r + j;
        eof_ = false;
        if (evaluated) buf_.assign(rec);
        for (std::size_t i = 0; i < slots.size(); ++i) {
          const Slot& s = *slots[i];
          if (s.plan && !s.forCond) {
            appendPlannedKey(*s.plan, rec, static_cast<std::size_t>(out[i].keySize), out[i].keys);
            out[i].recnos.push_back(recno_);
          } else if (auto e = entryFor(s)) {
            out[i].keys += e->key;
            out[i].recnos.push_back(recno_);
          }
        }
      }
      r += got;
    }
  } catch (...) {
    // The cursor state comes back on failure as well as on success.
    buf_ = keepBuf, orig_ = keepOrig, recno_ = keepRecno, eof_ = keepEof, stale_ = keepStale;
    throw;
  }
  buf_ = keepBuf, orig_ = keepOrig, recno_ = keepRecno, eof_ = keepEof, stale_ = keepStale;
  return out;
}

std::unique_ptr<Order> WorkArea::buildOrder(const std::string& file, const OrderSpec& spec, KeyTable& keys) {
  const IndexBackend& b = indexBackend();
  // A backend that can build from the packed keys does so directly.
  if (b.buildFromTable) return b.buildFromTable(file, spec, keys, table_->mode());
  // The general form wants the entries sorted, a unique order's first only.
  const std::size_t ks = static_cast<std::size_t>(keys.keySize);
  std::vector<OrderKey> entries;
  entries.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i)
    entries.push_back(OrderKey{keys.keys.substr(i * ks, ks), keys.recnos[i]});
  // The stable sort keeps collection order among equal entries, which the record-number tie-break
  // already fixes.
  std::stable_sort(entries.begin(), entries.end(), lessEntry);
  if (spec.unique) {
    std::vector<OrderKey> u;
    for (auto& e : entries)
      if (u.empty() || u.back().key != e.key) u.push_back(std::move(e));
    entries.swap(u);
  }
  return b.build(file, spec, entries, table_->mode());
}

std::vector<WorkArea::Borrowed> WorkArea::borrowOrders(const std::string& file) {
  // A rebuild replaces the file, and an order still open on the old one
  // would go on reading it (the index refuses the rebuild meanwhile):
  // other areas of this process give theirs up for the time of it.
  std::vector<Borrowed> out;
  FileStatus st;
  // A file that does not exist yet is held by no one, so there is nothing to borrow.
  if (fileSystem().status(file, st) != 0) return out;
  const FileId id{st.device, st.inode};
  for (auto& other : owner_.areas_) {
    if (!other || other.get() == this || !other->used()) continue;
    for (std::size_t i = 0; i < other->orders_.size(); ++i) {
      Slot& s = other->orders_[i];
      // Files are matched by identity, not by path text.
      if (!s.order || !sameFile(s.order->path(), id)) continue;
      try {
        other->applyPending(s);
      } catch (...) {
        // The rebuild makes the keys right in any case.
      }
      s.order.reset();
      // A cached entry refers to the order now closed.
      other->at_.reset();
      out.push_back(Borrowed{other.get(), i});
    }
  }
  return out;
}

// Reopens each borrowed order on the new file. A slot that cannot be reopened is removed, and its
// area's controlling number follows. For example, with 3 orders and the 3rd controlling, losing
// slot 2 makes the controlling number 2.
void WorkArea::returnOrders(const std::string& file, std::vector<Borrowed>& borrowed) {
  const IndexBackend& b = indexBackend();
  // Back to front, so that removing a slot leaves the others' numbers.
  for (auto it = borrowed.rbegin(); it != borrowed.rend(); ++it) {
    WorkArea& a = *it->area;
    Slot& s = a.orders_[it->slot];
    try {
      s.order = b.open(file, a.table_->mode());
    } catch (...) {}
    if (s.order) continue;
    // Cannot be had again (held elsewhere): the area loses that order.
    a.orders_.erase(a.orders_.begin() + static_cast<std::ptrdiff_t>(it->slot));
    int n = static_cast<int>(it->slot) + 1;
    if (a.controlling_ == n)
      a.controlling_ = 0;
    else if (a.controlling_ > n)
      --a.controlling_;
  }
  borrowed.clear();
}

namespace {

// An Order that only describes a key, for collecting entries before the
// index file exists.
class KeyOnly : public Order {
 public:
  // Its path is empty, as no file exists yet.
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

// Builds the index `path` from `keyText` over the whole table and leaves it as the area's only and
// controlling order, standing on top. If the table is neither exclusive nor already file-locked,
// the file lock is taken for the time of the build and released afterwards.
void WorkArea::createIndex(const std::string& path, const std::string& keyText) {
  requireUsed("create index");
  const IndexBackend& b = indexBackend();
  if (!b.build) raise(ErrorId::NoIndexSupport, {}, path, "create index");
  flush();
  std::string file = resolvePath(path, ".NTX");
  bool tookFileLock = false;
  if (table_->mode() != OpenMode::Exclusive && !table_->hasFileLock()) tookFileLock = table_->lockFile();
  try {
    // Key size and decimals from the key's value on the blank record.
    OrderSpec spec;
    spec.keyText = keyText;
    Slot probe;
    probe.key = compileText(keyText);
    std::string keepBuf = buf_;
    std::uint32_t keepRecno = recno_;
    bool keepEof = eof_, keepStale = stale_;
    // The key is evaluated on a blank record, which is enough to learn its type and width. The
    // cursor state comes back either way.
    buf_ = blankRecord(table_->recordLength());
    stale_ = false;
    Value v;
    try {
      WorkAreas::AreaScope scope = owner_.scopeFor(number_);
      v = probe.key(scope);
    } catch (...) {
      buf_ = keepBuf, recno_ = keepRecno, eof_ = keepEof, stale_ = keepStale;
      throw;
    }
    buf_ = keepBuf, recno_ = keepRecno, eof_ = keepEof, stale_ = keepStale;
    // For example, a text key over a 20-wide field gives size 20. A number key naming a single N
    // field takes that field's width and decimals, and any other number gets 10.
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
    // Sizes from 1 to 256 are accepted.
    if (spec.keySize < 1 || spec.keySize > 256)
      raise(ErrorId::KeySizeOutOfRange, {std::to_string(spec.keySize), keyText}, file, "create index");
    probe.order = std::make_unique<KeyOnly>(spec);
    // A plan is tried only for text keys, since planKey accepts only character fields and DTOS().
    if (v.isText()) probe.plan = planKey(keyText);
    // The keys are collected while the old orders are still open, with the record position kept.
    KeyTable keys = std::move(collectKeys({&probe}).front());
    // The old orders close first (one of them may be the file rebuilt),
    // with their gathered changes made; they come back when the build fails.
    applyPending();
    std::vector<std::string> before;
    for (const Slot& s : orders_) before.push_back(s.order->path());
    const int beforeControlling = controlling_;
    orders_.clear();
    controlling_ = 0;
    at_.reset();
    // Other areas give up orders on the target file; returnOrders reopens them on the new file, or
    // drops them.
    std::vector<Borrowed> borrowed = borrowOrders(file);
    try {
      slotFor(buildOrder(file, spec, keys));
    } catch (...) {
      returnOrders(file, borrowed);
      orders_.clear();
      for (const std::string& p : before) {
        try {
          slotFor(b.open(p, table_->mode()));
        } catch (...) {}
      }
      // The old controlling number is trusted only if every order came back, since otherwise the
      // numbering has shifted.
      if (orders_.size() == before.size())
        controlling_ = beforeControlling;
      else
        controlling_ = orders_.empty() ? 0 : 1;
      throw;
    }
    returnOrders(file, borrowed);
    // On success the old orders are not reopened: the new one is the only order.
    controlling_ = 1;
  } catch (...) {
    // A file lock taken elsewhere is kept.
    if (tookFileLock) table_->unlockAll();
    throw;
  }
  if (tookFileLock) table_->unlockAll();
  goTop();
}

void WorkArea::rebuildOrders() {
  // Every order is built anew from the records: what was gathered for
  // them is of no use any more.
  for (Slot& s : orders_) s.pending.clear();
  std::vector<const Slot*> all;
  for (const Slot& s : orders_) all.push_back(&s);
  // One pass over the file collects the keys for all orders.
  std::vector<KeyTable> keys = collectKeys(all);
  const IndexBackend& b = indexBackend();
  at_.reset();
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    Slot& s = orders_[i];
    OrderSpec spec = specOf(*s.order);
    std::string file = s.order->path();
    // This area's order is closed too, so that the file can be replaced.
    std::vector<Borrowed> borrowed = borrowOrders(file);
    s.order.reset();
    try {
      s.order = buildOrder(file, spec, keys[i]);
    } catch (...) {
      // The old file is still there (a failed build leaves it): take it
      // back, or lose the order rather than keep an empty slot.
      try {
        s.order = b.open(file, table_->mode());
      } catch (...) {}
      if (!s.order) {
        // Later orders move down one place, and the controlling number follows. Orders after a
        // failed one are not rebuilt.
        orders_.erase(orders_.begin() + static_cast<std::ptrdiff_t>(i));
        int n = static_cast<int>(i) + 1;
        if (controlling_ == n)
          controlling_ = 0;
        else if (controlling_ > n)
          --controlling_;
      }
      returnOrders(file, borrowed);
      throw;
    }
    returnOrders(file, borrowed);
  }
}

// ---- relations -------------------------------------------------------------

void WorkArea::setRelation(std::string_view childAlias, std::string_view keyText) {
  requireUsed("set relation");
  int child = owner_.areaNumber(childAlias);
  if (child == 0) raise(ErrorId::AreaNoAlias, {childAlias}, {}, "set relation");
  // A relation to the area itself is refused.
  if (child == number_) raise(ErrorId::SelfRelation, {}, {}, "set relation");
  relations_.push_back(Relation{child, std::string(keyText), compileText(keyText)});
  // The child is placed at once for the current record.
  syncRelations();
}

// The children stay where they are.
void WorkArea::clearRelations() { relations_.clear(); }

// Moves every used child to match the current record. At EOF each child goes to its phantom.
// Beyond 16 nested levels the children are left where they are.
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
  if (!v.isNumber()) raise(ErrorId::RelationNeedsRecno, {}, table_->path(), "relation");
  double n = v.number();
  // With no order the value is a record number, cut to a whole number: 3.7 goes to record 3.
  // Values outside 1..4294967294 go to 0, which is EOF.
  goTo(n >= 1 && n < 4294967295.0 ? static_cast<std::uint32_t>(n) : 0);
}

// ---- table operations ------------------------------------------------------

void WorkArea::pack() {
  requireUsed("pack");
  flush();
  // A pack changes record numbers, so every order is rebuilt from the records afterwards.
  table_->pack();
  rebuildOrders();
  goTop();
}

std::uint32_t WorkArea::packWhere(const DbfTable::RecordFilter& keep) {
  requireUsed("pack");
  flush();
  std::vector<std::string> files;
  for (const Slot& sl : orders_) files.push_back(sl.order->path());
  // The table is handed a callback that deletes the order files, and rebuildOrders below writes
  // them anew; a file found missing is then borrowed from no one.
  const std::uint32_t removed = table_->packWhere(keep, [&files] {
    for (const std::string& f : files) fileSystem().remove(f);
  });
  rebuildOrders();
  goTop();
  return removed;
}

void WorkArea::reindex() {
  requireUsed("reindex");
  // Exclusive use is required; a shared table raises instead.
  if (table_->mode() != OpenMode::Exclusive) raise(ErrorId::ExclusiveRequired, {}, table_->path(), "reindex");
  flush();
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
  // The condition holds `this`, so it must not outlive the area. A value that is not logical
  // raises with the source text.
  return [this, c, src] {
    Value v = evaluate(c);
    if (!v.isLogical())
      raise(ErrorId::ConditionNotLogical, {src}, table_ ? table_->path() : std::string(), "condition");
    return v.logical();
  };
}

void WorkArea::evalOver(const std::function<void()>& action, const Condition& cond) {
  requireUsed("evaluate");
  // The walk follows the controlling order. skip(1) flushes any edit that `action` makes, and it
  // moves the relations.
  for (goTop(); !eof_; skip(1))
    if (!cond || cond()) action();
}

std::uint32_t WorkArea::copyTo(const std::string& path, const Condition& cond) {
  requireUsed("copy to");
  flush();
  std::string file = resolvePath(path, ".DBF");
  // The target is compared with the open table by identity, so no path spelling can copy a table
  // onto itself.
  if (sameFile(file, table_->fileId())) raise(ErrorId::CopyOntoItself, {}, file, "copy to");
  std::vector<DbfField> fields = table_->fields();
  ReplacementFile out(file);
  // The header first claims 0 records and is rewritten with the true count once it is known.
  // Records are copied with their deletion flag as it stands.
  out.write(buildDbfHeader(fields, 0, todayYmd()));
  std::uint32_t n = 0;
  for (goTop(); !eof_; skip(1)) {
    if (cond && !cond()) continue;
    ensureLoaded();
    out.write(buf_);
    ++n;
  }
  out.write(std::string(1, kDbfEofMark));
  out.writeAt(buildDbfHeader(fields, n, todayYmd()), 0);
  out.commit(true);
  return n;
}

// Writes one CRLF line per accepted record, with fields separated by commas. Character fields are
// quoted, trimmed on the right, and any '"' inside is doubled. Numbers are trimmed: formatted with
// the field's decimals, or the raw bytes if that fails. Dates become DTOS and logicals T or F, and
// other types add nothing.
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
          line += trim(formatNumber(decodeField(f, raw).number(), kDbfMaxNumberWidth + 2, f.decimals)
                           .value_or(std::string(raw)));
          break;
        case 'D': line += trim(DTOS(decodeField(f, raw).dateValue())); break;
        case 'L': line += decodeField(f, raw).logical() ? 'T' : 'F'; break;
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
  int fd = fileSystem().open(file, kOpenRead);
  if (fd < 0) ioError(ErrorId::OpenFailed, file);
  std::string text;
  char chunk[65536];
  for (;;) {
    // Each read asks for the next 64 KiB at the offset reached so far. An interrupted read is
    // retried.
    std::int64_t r = fileSystem().read(fd, chunk, sizeof chunk, text.size());
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      int err = errno;
      fileSystem().close(fd);
      // errno is put back after close, so that ioError reports the read's failure.
      errno = err;
      ioError(ErrorId::ReadFailed, file);
    }
    if (r == 0) break;
    text.append(chunk, static_cast<std::size_t>(r));
  }
  fileSystem().close(fd);
  // Text after an end-of-file mark is ignored.
  if (auto eofMark = text.find(kDbfEofMark); eofMark != std::string::npos) text.resize(eofMark);

  std::uint32_t n = 0;
  std::size_t pos = 0;
  // Each line, empty or not, becomes one appended record, but a final newline adds none. CR before
  // LF is dropped.
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    std::size_t end = nl == std::string::npos ? text.size() : nl;
    std::string_view line(text.data() + pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    if (!appendBlank()) raise(ErrorId::AppendLockFailed, {}, table_->path(), "append from");
    std::size_t at = 0;
    const auto& fs = table_->fields();
    // Fields are cut in order at their widths. A short line leaves the remaining fields blank, and
    // text beyond the last field is ignored.
    for (std::size_t i = 0; i < fs.size() && at < line.size(); ++i) {
      const DbfField& f = fs[i];
      std::string_view slice = line.substr(at, static_cast<std::size_t>(f.width));
      at += static_cast<std::size_t>(f.width);
      std::string padded(slice);
      padded.resize(static_cast<std::size_t>(f.width), ' ');
      // Character fields take the padded text as it is; other fields are decoded from their padded
      // bytes.
      setField(static_cast<int>(i), f.type == 'C' ? Value(padded) : decodeField(f, padded));
    }
    ++n;
  }
  commit();
  return n;
}

}  // namespace wb
