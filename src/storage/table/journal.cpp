#include "journal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "dbf_format.h"
#include "dbf_table.h"
#include "storage/core/file_system.h"
#include "storage/core/text.h"
#include "table_error.h"
#include "work_areas.h"

namespace wb {

namespace {

Journal* active = nullptr;

// Recoveries running in this process: their own locks are not checked
// against journals (the one they recover names those very records).
int recovering = 0;

std::function<std::string()>& folderSource() {
  static std::function<std::string()> source;
  return source;
}

// A recovery in this process, inside a unit of its own or not: its writes
// belong to no unit, and the locks it takes are not checked.
struct RecoveryScope {
  Journal* unit = active;
  RecoveryScope() {
    active = nullptr;
    ++recovering;
  }
  ~RecoveryScope() {
    --recovering;
    active = unit;
  }
  RecoveryScope(const RecoveryScope&) = delete;
  RecoveryScope& operator=(const RecoveryScope&) = delete;
};

// The most appends one entry notes together: a journal read by every
// station's lock check stays small.
constexpr std::uint32_t kMaxNotedAhead = 4096;

// How long recovery waits for a table's file lock (other workstations hold
// record locks only for moments).
constexpr auto kRecoveryWait = std::chrono::seconds(5);

void putU32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void putText(std::string& s, std::string_view t) {
  putU32(s, static_cast<std::uint32_t>(t.size()));
  s += t;
}

std::uint32_t checksum(std::string_view bytes) {
  std::uint32_t h = 2166136261u;
  for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

struct Reader {
  std::string_view s;
  bool ok = true;
  std::uint32_t u32() {
    if (s.size() < 4) {
      ok = false;
      return 0;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])) << (8 * i);
    s.remove_prefix(4);
    return v;
  }
  std::string_view bytes(std::size_t n) {
    if (s.size() < n) {
      ok = false;
      return {};
    }
    std::string_view r = s.substr(0, n);
    s.remove_prefix(n);
    return r;
  }
  std::string text() { return std::string(bytes(u32())); }
};

// Paths are kept relative to the journal's folder where they can be, so
// that a workstation that reaches the shared folder by another path finds
// the same tables.
std::string storedPath(const std::string& journal, const std::string& file) {
  namespace fs = std::filesystem;
  fs::path folder = fs::absolute(fs::path(folderOfPath(journal))).lexically_normal();
  fs::path target = fs::absolute(fs::path(file)).lexically_normal();
  fs::path rel = target.lexically_relative(folder);
  return rel.empty() ? target.generic_string() : rel.generic_string();
}

std::string localPath(const std::string& journal, const std::string& stored) {
  std::filesystem::path p(stored);
  if (p.is_absolute()) return stored;
  return (std::filesystem::path(folderOfPath(journal)) / p).lexically_normal().generic_string();
}

struct JournalTable {
  std::string path;
  std::vector<std::string> indexes;
  std::uint32_t recordLength = 0;
  std::vector<std::pair<std::uint32_t, std::string>> images;  // before-images, appends as blank deleted
};

// The complete entries of a journal; a torn last entry (the unit died
// while writing it, before the change it announces) ends the list.
std::map<std::uint32_t, JournalTable> parseJournal(const std::string& path, std::string_view bytes) {
  std::map<std::uint32_t, JournalTable> out;
  Reader r{bytes};
  while (!r.s.empty()) {
    Reader entry = r;
    char kind = entry.bytes(1).empty() ? '\0' : r.s[0];
    std::uint32_t len = entry.u32();
    std::string_view payload = entry.bytes(len);
    std::uint32_t sum = entry.u32();
    if (!entry.ok || sum != checksum(r.s.substr(0, 5 + len))) break;
    r = entry;
    Reader p{payload};
    std::uint32_t id = p.u32();
    if (kind == 'T') {
      JournalTable& t = out[id];
      t.path = localPath(path, p.text());
      t.recordLength = p.u32();
      for (std::uint32_t n = p.u32(); p.ok && n > 0; --n) t.indexes.push_back(localPath(path, p.text()));
    } else if (kind == 'B' || kind == 'A') {
      auto it = out.find(id);
      if (it == out.end()) break;
      std::uint32_t recno = p.u32();
      std::string image = kind == 'B' ? std::string(p.s) : blankRecord(static_cast<int>(it->second.recordLength));
      if (kind == 'A') image[0] = kDbfDeleted;
      if (image.size() != it->second.recordLength) break;
      it->second.images.emplace_back(recno, std::move(image));
    } else if (kind == 'R') {
      // Appends noted together: each of the numbers that exists is the
      // unit's (restoreRecord passes over the others).
      auto it = out.find(id);
      if (it == out.end()) break;
      const std::uint32_t first = p.u32(), count = p.u32();
      if (!p.ok || first == 0 || count > kMaxNotedAhead || first > UINT32_MAX - count) break;
      std::string image = blankRecord(static_cast<int>(it->second.recordLength));
      image[0] = kDbfDeleted;
      for (std::uint32_t r = first; r < first + count; ++r) it->second.images.emplace_back(r, image);
    } else {
      break;
    }
  }
  return out;
}

bool readAll(int fd, std::string& out) {
  FileStatus st;
  if (fileSystem().statusOf(fd, st) != 0) return false;
  out.assign(static_cast<std::size_t>(st.size), '\0');
  return out.empty() || readFully(fd, out.data(), out.size(), 0);
}

// An append the unit's death cut short leaves part of a record at the end
// of the file: it is completed with blanks, so that it is a record the
// recovery can blank and mark (and so that the table opens again). Only
// when nobody holds that record's lock: a living appender holds it (or the
// file lock) while its write is under way.
bool completeTornTail(const std::string& path) {
  int fd = fileSystem().open(path, kOpenReadWrite);
  if (fd < 0) return false;
  bool ok = true;
  unsigned char h[12];
  FileStatus st;
  if (readFully(fd, h, sizeof h, 0) && fileSystem().statusOf(fd, st) == 0) {
    const std::uint64_t hl = h[8] | (h[9] << 8), rl = h[10] | (h[11] << 8);
    if (rl > 0 && st.size > hl) {
      const std::uint64_t tail = (st.size - hl) % rl;
      if (tail > 1) {
        const std::uint64_t lockAt = kLockBase + (st.size - hl) / rl + 1;
        if (fileSystem().lockRange(fd, lockAt, 1, RangeLock::Write, false) != 0) {
          ok = false;
        } else {
          std::string pad(static_cast<std::size_t>(rl - tail), ' ');
          pad += kDbfEofMark;
          ok = writeFully(fd, pad.data(), pad.size(), st.size);
          fileSystem().lockRange(fd, lockAt, 1, RangeLock::Unlock, false);
        }
      }
    }
  }
  fileSystem().close(fd);
  return ok;
}

// Undoes the unit of the journal open on `fd`; true when its tables now
// hold no trace of it.
bool undo(const std::string& path, int fd) {
  std::string bytes;
  if (!readAll(fd, bytes)) return false;
  std::map<std::uint32_t, JournalTable> tables = parseJournal(path, bytes);
  RecoveryScope scope;
  try {
    WorkAreas w;
    int n = 0;
    std::vector<WorkArea*> areas;
    for (auto& [id, t] : tables) {
      if (t.images.empty()) continue;
      if (!completeTornTail(t.path)) return false;
      w.select(0);
      if (!w.open(t.path, "JRNL" + std::to_string(++n), OpenMode::Shared)) return false;
      WorkArea& a = w.cur();
      for (const std::string& idx : t.indexes) {
        FileStatus st;
        // A missing index is rebuilt from its key when it is next opened.
        if (fileSystem().status(idx, st) == 0) a.orderListAdd(idx);
      }
      // Nobody keeps a dead unit's records for more than a moment (see
      // journalHolding), so their locks come soon.
      const auto giveUp = std::chrono::steady_clock::now() + kRecoveryWait;
      std::set<std::uint32_t> recnos;
      for (const auto& image : t.images) recnos.insert(image.first);
      for (std::uint32_t r : recnos)
        while (!a.table().lockRecord(r)) {
          if (std::chrono::steady_clock::now() >= giveUp) return false;
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
      // Latest first, so the oldest image of a record is the one that stays.
      for (auto it = t.images.rbegin(); it != t.images.rend(); ++it) a.restoreRecord(it->first, it->second);
      areas.push_back(&a);
    }
    for (WorkArea* a : areas) a->commit();
    w.unlockAll();
    w.closeAll();
  } catch (const RuntimeError&) {
    return false;
  }
  return true;
}

void empty(const std::string& path, int fd) {
  if (fileSystem().truncate(fd, 0) != 0 || fileSystem().sync(fd, true) != 0) ioError(ErrorId::WriteFailed, path);
}

}  // namespace

Journal* activeJournal() { return active; }

void setJournalFolderSource(std::function<std::string()> source) { folderSource() = std::move(source); }

std::string journalHolding(const DbfTable& t, std::uint32_t recno) {
  if (recovering > 0 || !folderSource()) return {};
  std::string folder = folderSource()();
  std::vector<std::string> names;
  if (folder.empty() || !fileSystem().list(folder, names)) return {};
  if (!folder.ends_with('/')) folder += '/';
  for (const std::string& name : names) {
    if (name.size() < 4 || !equalsNoCase(name.substr(name.size() - 4), ".WBJ")) continue;
    const std::string path = folder + name;
    if (active && active->path() == path) continue;
    int fd = fileSystem().open(path, kOpenRead | kOpenNoWait);
    if (fd < 0) continue;
    std::string bytes;
    // Emptied or removed meanwhile: its unit ended.
    const bool read = readAll(fd, bytes);
    fileSystem().close(fd);
    if (!read || bytes.empty()) continue;
    for (const auto& [id, jt] : parseJournal(path, bytes)) {
      const bool hit = std::any_of(jt.images.begin(), jt.images.end(),
                                   [&](const auto& image) { return recno == 0 || image.first == recno; });
      FileStatus st;
      if (hit && fileSystem().status(jt.path, st) == 0 && FileId{st.device, st.inode} == t.fileId()) return path;
    }
  }
  return {};
}

std::string journalFileName() {
  static unsigned serial = 0;
  return machineName() + "-" + std::to_string(processId()) + "-" + std::to_string(++serial) + ".WBJ";
}

Journal::Journal(std::string path) : path_(std::move(path)) {
  // The file is created, then locked, then checked to be still the one of
  // that name: a recovery may remove an empty unlocked journal meanwhile.
  // Another process's look for hot journals holds each journal's lock for
  // a moment, ours too: the lock is asked for again, for up to two seconds.
  for (int attempt = 0;; ++attempt) {
    fd_ = fileSystem().open(path_, kOpenReadWrite | kOpenCreate, 0664);
    if (fd_ < 0) ioError(ErrorId::FileCreateFailed, path_);
    if (fileSystem().lockWhole(fd_, true) == 0) {
      FileStatus mine, named;
      if (fileSystem().statusOf(fd_, mine) == 0 && fileSystem().status(path_, named) == 0 &&
          mine.device == named.device && mine.inode == named.inode)
        break;
    }
    fileSystem().close(fd_);
    fd_ = -1;
    if (attempt >= 200) {
      errno = EBUSY;
      ioError(ErrorId::FileCreateFailed, path_);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (fileSystem().truncate(fd_, 0) != 0 || fileSystem().syncFolder(folderOfPath(path_)) != 0) {
    fileSystem().close(fd_);
    ioError(ErrorId::FileCreateFailed, path_);
  }
}

Journal::~Journal() {
  if (active == this) active = nullptr;
  if (fd_ < 0) return;
  if (size_ == 0) fileSystem().remove(path_);
  fileSystem().close(fd_);
}

void Journal::detach() {
  if (active == this) active = nullptr;
  if (fd_ >= 0) fileSystem().close(fd_);
  fd_ = -1;
  open_ = false;
  tables_.clear();
}

void Journal::begin() {
  if (active) throw std::logic_error("a unit is already open: " + path_);
  open_ = true;
  size_ = 0;
  tables_.clear();
  nextId_ = 1;
  active = this;
}

void Journal::sync() {
  ++syncs_;
  if (fileSystem().sync(fd_, true) != 0) ioError(ErrorId::SyncFailed, path_);
}

void Journal::add(char kind, const std::string& payload) {
  std::string e;
  e += kind;
  putU32(e, static_cast<std::uint32_t>(payload.size()));
  e += payload;
  putU32(e, checksum(e));
  if (!writeFully(fd_, e.data(), e.size(), size_)) ioError(ErrorId::WriteFailed, path_);
  size_ += e.size();
}

Journal::Table& Journal::tableOf(DbfTable& t) {
  auto it = tables_.find(&t);
  if (it != tables_.end()) return it->second;
  Table entry;
  entry.id = nextId_++;
  std::string p;
  putU32(p, entry.id);
  putText(p, storedPath(path_, t.path()));
  putU32(p, static_cast<std::uint32_t>(t.recordLength()));
  std::vector<std::string> idx = t.indexPaths();
  putU32(p, static_cast<std::uint32_t>(idx.size()));
  for (const std::string& i : idx) putText(p, storedPath(path_, i));
  add('T', p);
  return tables_.emplace(&t, std::move(entry)).first->second;
}

void Journal::beforeWrite(DbfTable& t, std::uint32_t recno) {
  auto it = tables_.find(&t);
  if (it != tables_.end() && it->second.records.count(recno)) return;
  std::string image;
  if (!t.readRecord(recno, image)) return;  // beyond the end: the write refuses it
  Table& j = tableOf(t);
  std::string p;
  putU32(p, j.id);
  putU32(p, recno);
  p += image;
  add('B', p);
  sync();
  j.records.insert(recno);
}

void Journal::noteAppendsAhead(DbfTable& t, std::uint32_t count) { tableOf(t).ahead = std::min(count, kMaxNotedAhead); }

void Journal::appended(DbfTable& t, std::uint32_t recno) {
  Table& j = tableOf(t);
  const bool whole = t.exclusive() || t.hasFileLock();
  // Held whole, nobody else appends: the numbers that follow are ours.
  const bool noted = whole && j.notedFrom != 0 && recno >= j.notedFrom && recno <= j.notedTo;
  if (!noted) {
    std::string p;
    putU32(p, j.id);
    putU32(p, recno);
    if (whole && j.ahead > 1 && recno <= UINT32_MAX - j.ahead) {
      putU32(p, j.ahead);
      add('R', p);
      j.notedFrom = recno;
      j.notedTo = recno + j.ahead - 1;
    } else {
      add('A', p);
    }
    j.ahead = 0;
    sync();
  }
  j.records.insert(recno);
  j.appends.insert(recno);
}

bool Journal::keepsLock(const DbfTable& t, std::uint32_t recno) const {
  if (auto it = tables_.find(&t); it != tables_.end() && it->second.records.count(recno)) return true;
  auto held = held_.find(&t);
  return held != held_.end() && held->second.count(recno);
}

void Journal::hold(const DbfTable& t, std::uint32_t recno) { held_[&t].insert(recno); }

std::vector<std::uint32_t> Journal::changedRecords(const DbfTable& t) const {
  auto it = tables_.find(&t);
  if (it == tables_.end()) return {};
  return {it->second.records.begin(), it->second.records.end()};
}

void Journal::forget(const DbfTable& t) {
  tables_.erase(&t);
  held_.erase(&t);
}

void Journal::endUnit() {
  open_ = false;
  if (active == this) active = nullptr;
  std::map<const DbfTable*, Table> tables;
  tables.swap(tables_);
  std::map<const DbfTable*, std::set<std::uint32_t>> held;
  held.swap(held_);
  for (auto& [t, j] : tables) const_cast<DbfTable*>(t)->releaseKeptLocks();
  for (auto& [t, r] : held)
    if (!tables.count(t)) const_cast<DbfTable*>(t)->releaseKeptLocks();
}

void Journal::commit() {
  if (!open_) return;
  if (size_ > 0) {
    if (fileSystem().truncate(fd_, 0) != 0) ioError(ErrorId::WriteFailed, path_);
    sync();
  }
  size_ = 0;
  endUnit();
}

bool Journal::rollback() {
  if (!open_) return true;
  endUnit();
  if (size_ == 0) return true;
  try {
    if (!undo(path_, fd_)) return false;
    empty(path_, fd_);
  } catch (...) {
    return false;
  }
  size_ = 0;
  return true;
}

bool recoverJournal(const std::string& path) {
  int fd = fileSystem().open(path, kOpenReadWrite);
  if (fd < 0) return errno == ENOENT;
  bool done = false;
  // The owner's lock, or another recoverer's: one recovery at a time.
  if (fileSystem().lockWhole(fd, true) == 0) {
    try {
      done = undo(path, fd);
      if (done) {
        empty(path, fd);
        fileSystem().remove(path);
        (void)fileSystem().syncFolder(folderOfPath(path));
      }
    } catch (...) {
      done = false;
    }
  }
  fileSystem().close(fd);
  return done;
}

int recoverJournals(const std::string& folder) {
  std::vector<std::string> names;
  if (!fileSystem().list(folder, names)) return 0;
  int n = 0;
  for (const std::string& name : names) {
    if (name.size() < 4 || !equalsNoCase(name.substr(name.size() - 4), ".WBJ")) continue;
    std::string path = folder + (folder.ends_with('/') ? "" : "/") + name;
    if (active && active->path() == path) continue;
    FileStatus st;
    bool hot = fileSystem().status(path, st) == 0 && st.size > 0;
    if (recoverJournal(path) && hot) ++n;
  }
  return n;
}

}  // namespace wb
