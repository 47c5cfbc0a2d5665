/*
 * Keeps a fixed set of numbered work areas and which one is current; opening, closing and
 * selecting by number or alias, and unlocking, committing or closing them all, go through it,
 * calling bump() when the selection or the set of open tables changes. Closing an area also
 * removes, in every area, each relation whose child it is. Field lookups and record-state queries
 * resolve an alias to an area and hand the call to that WorkArea. Two file helpers create an empty
 * table and copy a file.
 */
#include "work_areas.h"

#include <atomic>

#include <cerrno>

#include "file_util.h"
#include "storage/core/file_system.h"
#include "storage/core/text.h"
#include "table_error.h"

namespace wb {

// One counter for the whole process; the pre-increment from 1 makes the first value 2, and the
// atomic gives each call a distinct, larger value even across threads.
std::uint64_t WorkAreas::nextGeneration() {
  static std::atomic<std::uint64_t> counter{1};
  return ++counter;
}

namespace {

// Accepts 1 to 64 ASCII letters, digits or underscores, with no digit first: "_A1" passes, "1A"
// and "" fail, and any other byte fails.
bool validAlias(std::string_view a) {
  if (a.empty() || a.size() > 64) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    bool digit = c >= '0' && c <= '9';
    if (!(letter || (digit && i > 0))) return false;
  }
  return true;
}

// Only '/' separates directories, and the name is cut at its first dot: "/data/cust.old.dbf" gives
// "cust".
std::string baseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string b = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = b.find('.');
  if (dot != std::string::npos) b.resize(dot);
  return b;
}

}  // namespace

// Slot 0 stays null so area numbers index the vector directly; every area 1..kMaxAreas exists from
// here on, used or not.
WorkAreas::WorkAreas() {
  areas_.resize(kMaxAreas + 1);
  for (int i = 1; i <= kMaxAreas; ++i) areas_[static_cast<std::size_t>(i)] = std::make_unique<WorkArea>(*this, i);
}

// Errors from close are swallowed so that destruction, including of the static instance at exit,
// never throws.
WorkAreas::~WorkAreas() {
  for (auto& a : areas_) {
    if (!a) continue;
    try {
      a->close();
    } catch (...) {}
  }
}

WorkArea& WorkAreas::area(int n) {
  if (n < 1 || n > kMaxAreas) raise(ErrorId::AreaOutOfRange, {std::to_string(n)});
  return *areas_[static_cast<std::size_t>(n)];
}

const WorkArea& WorkAreas::area(int n) const { return const_cast<WorkAreas*>(this)->area(n); }

// Only used areas are compared, case-insensitively, against the trimmed alias; the lowest matching
// number wins, and 0 means none or a blank alias.
int WorkAreas::areaNumber(std::string_view alias) const {
  std::string a = trim(alias);
  if (a.empty()) return 0;
  for (int i = 1; i <= kMaxAreas; ++i) {
    const WorkArea& w = *areas_[static_cast<std::size_t>(i)];
    if (w.used() && equalsNoCase(w.alias(), a)) return i;
  }
  return 0;
}

WorkArea* WorkAreas::find(std::string_view alias) {
  int n = areaNumber(alias);
  return n ? &area(n) : nullptr;
}

// 0 selects the lowest unused area (NoFreeArea when all are used); an out-of-range n raises before
// current_ changes, and bump() runs only on a real change.
void WorkAreas::select(int n) {
  if (n == 0) {
    for (int i = 1; i <= kMaxAreas; ++i) {
      if (!areas_[static_cast<std::size_t>(i)]->used()) {
        n = i;
        break;
      }
    }
    if (n == 0) raise(ErrorId::NoFreeArea);
  }
  area(n);  // range check
  if (n != current_) {
    current_ = n;
    bump();
  }
}

void WorkAreas::select(std::string_view alias) {
  int n = areaNumber(alias);
  if (n == 0) raise(ErrorId::AreaNoAlias, {alias}, {}, "select");
  select(n);
}

// An alias held by the current area is allowed, since that table is closed first; the old table
// and relations to it are gone even when the new open then fails. A null table means the open was
// refused: the network-error flag is set, false returned and the area left unused.
bool WorkAreas::open(const std::string& path, std::string_view alias, OpenMode mode) {
  std::string file = resolvePath(path, ".DBF");
  std::string a = alias.empty() ? upper(baseName(file)) : std::string(trim(alias));
  if (!validAlias(a)) raise(ErrorId::BadAlias, {a}, file, "open");
  int other = areaNumber(a);
  if (other != 0 && other != current_) raise(ErrorId::AliasInUse, {a}, file, "open");
  WorkArea& w = cur();
  if (w.used()) {
    w.close();
    dropRelationsTo(current_);
    bump();
  }
  std::unique_ptr<DbfTable> t = DbfTable::open(file, mode);
  if (!t) {
    netErr_ = true;
    return false;
  }
  netErr_ = false;
  w.attach(std::move(t), a);
  bump();
  w.goTop();
  return true;
}

// Also removes area n's relations to itself.
void WorkAreas::dropRelationsTo(int n) {
  for (auto& a : areas_)
    if (a) std::erase_if(a->relations_, [n](const WorkArea::Relation& r) { return r.child == n; });
}

void WorkAreas::close() {
  WorkArea& w = cur();
  if (!w.used()) return;
  dropRelationsTo(current_);
  bump();
  w.close();
}

void WorkAreas::close(std::string_view alias) {
  int n = areaNumber(alias);
  if (n == 0) return;
  dropRelationsTo(n);
  bump();
  area(n).close();
}

// Every used area is closed even after one fails; the first error is rethrown only after relations
// are cleared and area 1 selected.
void WorkAreas::closeAll() {
  std::exception_ptr err;
  for (int i = 1; i <= kMaxAreas; ++i) {
    WorkArea& w = *areas_[static_cast<std::size_t>(i)];
    if (!w.used()) continue;
    try {
      w.close();
    } catch (...) {
      if (!err) err = std::current_exception();
    }
  }
  for (auto& a : areas_)
    if (a) a->relations_.clear();
  current_ = 1;
  bump();
  if (err) std::rethrow_exception(err);
}

void WorkAreas::unlockAll() {
  std::exception_ptr err;
  for (int i = 1; i <= kMaxAreas; ++i) {
    WorkArea& w = *areas_[static_cast<std::size_t>(i)];
    if (!w.used()) continue;
    try {
      w.unlock();  // releases the locks even when the write-back fails
    } catch (...) {
      if (!err) err = std::current_exception();
    }
  }
  if (err) std::rethrow_exception(err);
}

// An exception from one area's commit leaves the later areas uncommitted.
void WorkAreas::commitAll() {
  for (int i = 1; i <= kMaxAreas; ++i) {
    WorkArea& w = *areas_[static_cast<std::size_t>(i)];
    if (w.used()) w.commit();
  }
}

// ---- DataScope --------------------------------------------------------------

std::optional<FieldRef> WorkAreas::findFieldIn(int cur, std::string_view alias, std::string_view name) const {
  // A blank alias, FIELD or _FIELD means area `cur`; an unknown alias gives 0, which the range
  // check turns into nullopt, as does an unknown field name.
  int n = cur;
  std::string a = trim(alias);
  if (!a.empty() && !equalsNoCase(a, "FIELD") && !equalsNoCase(a, "_FIELD")) n = areaNumber(a);
  if (n < 1 || n > kMaxAreas) return std::nullopt;
  const WorkArea& w = area(n);
  int f = w.fieldIndex(name);
  if (f < 0) return std::nullopt;
  return FieldRef{n, f};
}

std::optional<FieldRef> WorkAreas::findField(std::string_view alias, std::string_view name) const {
  return findFieldIn(current_, alias, name);
}

FieldInfo WorkAreas::fieldInfo(FieldRef f) const {
  const DbfField& d = area(f.area).fields().at(static_cast<std::size_t>(f.field));
  return FieldInfo{d.type, d.width, d.decimals};
}

Value WorkAreas::readField(FieldRef f) const { return area(f.area).field(f.field); }

std::string_view WorkAreas::fieldBytes(FieldRef f) const { return area(f.area).fieldBytes(f.field); }

void WorkAreas::writeField(FieldRef f, const Value& v) { area(f.area).setField(f.field, v); }

bool WorkAreas::eof() const { return area(current_).eof(); }
bool WorkAreas::bof() const { return area(current_).bof(); }
bool WorkAreas::found() const { return area(current_).found(); }
bool WorkAreas::deleted() const { return area(current_).deleted(); }
std::uint32_t WorkAreas::recno() const { return area(current_).recno(); }

// An unused area counts 0 records instead of raising; recordCount() is not const, hence the cast.
std::uint32_t WorkAreas::reccount() const {
  WorkArea& w = const_cast<WorkAreas*>(this)->area(current_);
  return w.used() ? w.recordCount() : 0;
}

bool WorkAreas::AreaScope::deleted() const { return w_.area(n_).deleted(); }

std::uint32_t WorkAreas::AreaScope::reccount() const {
  WorkArea& a = w_.area(n_);
  return a.used() ? a.recordCount() : 0;
}

// Constructed on first call, so all areas exist before any use.
WorkAreas& areas() {
  static WorkAreas instance;
  return instance;
}

// ---- file-level operations ------------------------------------------------------

void createTable(const std::string& path, std::vector<DbfField> fields) {
  // The new table holds a header for zero records dated today and the end-of-file mark, and
  // nothing else.
  std::string file = resolvePath(path, ".DBF");
  fields = normalizeFields(std::move(fields), file);
  ReplacementFile out(file);
  out.write(buildDbfHeader(fields, 0, todayYmd()));
  out.write(std::string(1, kDbfEofMark));
  out.commit(true);
}

void copyFile(const std::string& source, const std::string& target) {
  std::string src = resolvePath(source, "");
  std::string dst = resolvePath(target, "");
  // The source is read in 64 KiB chunks at explicit offsets, retried on EINTR, until a read
  // returns 0; the descriptor is closed on success, on a refused lock and, through the rethrowing
  // catch, on any read or write failure.
  int fd = fileSystem().open(src, kOpenRead);
  if (fd < 0) ioError(ErrorId::OpenFailed, src);
  if (!tryFlock(fd, false)) {
    fileSystem().close(fd);
    raise(ErrorId::SourceInUse, {}, src, "copy file");
  }
  try {
    ReplacementFile out(dst);
    char chunk[65536];
    for (std::uint64_t at = 0;;) {
      std::int64_t r = fileSystem().read(fd, chunk, sizeof chunk, at);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) ioError(ErrorId::ReadFailed, src);
      if (r == 0) break;
      at += static_cast<std::uint64_t>(r);
      out.write(std::string_view(chunk, static_cast<std::size_t>(r)));
    }
    out.commit(true);
  } catch (...) {
    fileSystem().close(fd);
    throw;
  }
  fileSystem().close(fd);
}

}  // namespace wb
