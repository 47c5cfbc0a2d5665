#include "dbf_table.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "journal.h"
#include "storage/core/file_system.h"
#include "storage/core/regular_file.h"
#include "storage/core/text.h"
#include "table_error.h"

namespace wb {

namespace {

std::uint64_t sizeOf(int fd, const std::string& path) {
  FileStatus st;
  if (fileSystem().statusOf(fd, st) != 0) ioError(ErrorId::FileStatusFailed, path);
  return st.size;
}

// FNV-1a over the name in upper case (ASCII letters folded only).
std::size_t nameHash(std::string_view upperName) {
  std::uint32_t h = 2166136261u;
  for (char c : upperName) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

bool preadAll(int fd, void* data, std::size_t n, std::uint64_t at) { return readFully(fd, data, n, at); }

// A unit keeps the records it changed locked until it ends, so a lock
// granted afresh over a record that another unit's journal names means
// that unit died (its locks went with it) or is undoing itself: the record
// may hold a value about to be undone. The lock then goes back (`release`)
// and that journal is recovered first.
enum class FreshLock { Kept, Retry, Refused };
constexpr int kFreshLockRounds = 3;

FreshLock checkFreshLock(const DbfTable& t, std::uint32_t recno, const std::function<void()>& release) {
  const std::string dead = journalHolding(t, recno);
  if (dead.empty()) return FreshLock::Kept;
  release();
  return recoverJournal(dead) ? FreshLock::Retry : FreshLock::Refused;
}

}  // namespace

std::unique_ptr<DbfTable> DbfTable::open(const std::string& path, OpenMode mode) {
  int fd = openRegularFile(path, mode == OpenMode::ReadOnly ? kOpenRead : kOpenReadWrite);
  if (fd == kNotRegularFile) raise(ErrorId::NotRegularFile, {}, path, "open");
  if (fd < 0) ioError(ErrorId::OpenFailed, path);
  std::unique_ptr<DbfTable> t(new DbfTable);
  t->path_ = path;
  t->fd_ = fd;
  t->mode_ = mode;
  if (!tryFlock(fd, mode == OpenMode::Exclusive)) return nullptr;  // closes fd
  t->id_ = fileIdOf(fd, path.c_str());

  // Size, header and last byte are read as one state. Our shared appends
  // write under the append lock, so a read lock on it keeps them out; but an
  // append under its holder's file lock (or another engine's) extends the
  // file without it, the lock itself is only retried briefly, and the size,
  // the header count and the last byte are never read in one step. A file
  // being appended to may then look cut short, or hold a count beyond the
  // size read just before. In shared use the record area is therefore read
  // and checked again for a while before the file is called corrupt: an
  // append in progress settles within its write, a cut file stays cut.
  const bool shared = mode != OpenMode::Exclusive;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  for (int attempt = 0;; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 << (attempt - 1), 50)));
    bool held = shared && t->lockAppend(false);
    struct Release {
      DbfTable* t;
      bool held;
      ~Release() {
        if (held) unlockRange(t->holder(), kLockBase, 1);
      }
    } release{t.get(), held};
    // The header first, then the size and the last byte as close together
    // as they can be read: an appender writes its records before it counts
    // them, so a count read first never runs ahead of the size read after
    // it, and a size that changed while the last byte was read is read
    // again rather than judged.
    const std::uint64_t before = sizeOf(fd, path);
    std::string head(std::min<std::uint64_t>(before, 65536 + kDbfPrefixSize), '\0');
    if (!head.empty() && !preadAll(fd, head.data(), head.size(), 0)) ioError(ErrorId::ReadFailed, path);
    t->header_ = parseDbfHeader(head, before, path);  // the definition does not change: no retry
    std::uint64_t size = sizeOf(fd, path);
    const auto hl = static_cast<std::uint64_t>(t->header_.headerLength);
    int last = -1;
    if (size > hl) {
      unsigned char b = 0;
      if (!preadAll(fd, &b, 1, size - 1)) ioError(ErrorId::ReadFailed, path);
      last = b;
    }
    if (shared && sizeOf(fd, path) != size) {
      if (std::chrono::steady_clock::now() < giveUp) continue;
      // Still growing after every try: the file is being appended to, so
      // its tail is a record in the writing, not a cut one. The records
      // wholly there count.
      if (size > hl && t->header_.recordLength > 0)
        size = hl + (size - hl) / t->header_.recordLength * t->header_.recordLength;
      last = -1;
    }
    try {
      t->count_ = checkRecordArea(t->header_, size, last, path);
      break;
    } catch (const RuntimeError& e) {
      if (!shared || e.info().kind != ErrorKind::Corrupt) throw;
      if (std::chrono::steady_clock::now() >= giveUp) throw;
    }
  }
  if (shared) t->widenView(0);
  if (mode == OpenMode::Exclusive && t->header_.recordLength > 0)
    t->blockRecords_ = static_cast<std::uint32_t>(
        std::max<std::size_t>(1, kExclusiveBlockBytes / static_cast<std::size_t>(t->header_.recordLength)));
  // The table of names: open addressing, at most half full. A duplicate
  // name (another engine's file) finds the first such field, as a search
  // in field order would.
  std::size_t slots = 16;
  while (slots < 2 * t->header_.fields.size()) slots *= 2;
  t->byName_.assign(slots, -1);
  for (std::size_t f = 0; f < t->header_.fields.size(); ++f) {
    std::string n = t->header_.fields[f].name;
    for (char& c : n)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    t->upperNames_.push_back(n);
    for (std::size_t i = nameHash(n) & (slots - 1);; i = (i + 1) & (slots - 1)) {
      int g = t->byName_[i];
      if (g >= 0 && t->upperNames_[static_cast<std::size_t>(g)] == n) break;
      if (g < 0) {
        t->byName_[i] = static_cast<int>(f);
        break;
      }
    }
  }
  return t;
}

DbfTable::~DbfTable() {
  if (fd_ < 0) return;
  view_.reset();
  try {
    writeAppended();
    if (headerStale_) {
      if (mode_ == OpenMode::Exclusive)
        writeHeaderCount(count_);
      else
        writeSharedHeaderCount();
    }
  } catch (...) {}
  if (Journal* j = activeJournal()) j->forget(*this);
  try {
    forgetRanges(this);
  } catch (...) {}
  fileSystem().close(fd_);  // drops the flock and the byte-range locks of this description
}

int DbfTable::fieldIndex(std::string_view name) const {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  char up[16];
  if (name.empty() || name.size() > sizeof up || byName_.empty()) return -1;  // names are at most 11 bytes
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    up[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  std::string_view key(up, name.size());
  const std::size_t mask = byName_.size() - 1;
  for (std::size_t i = nameHash(key) & mask;; i = (i + 1) & mask) {
    int f = byName_[i];
    if (f < 0) return -1;
    if (upperNames_[static_cast<std::size_t>(f)] == key) return f;
  }
}

std::uint32_t DbfTable::recordCount() {
  if (mode_ == OpenMode::Exclusive) return count_;
  std::uint64_t size = sizeOf(fd_, path_);
  std::uint64_t hl = static_cast<std::uint64_t>(header_.headerLength);
  count_ = size <= hl ? 0 : static_cast<std::uint32_t>((size - hl) / header_.recordLength);
  count_ = std::max(count_, appended_);
  return count_;
}

void DbfTable::writeAppended() {
  if (appended_ == 0) return;
  std::string rec = blankRecord(header_.recordLength);
  rec += kDbfEofMark;
  const std::uint32_t recno = appended_;
  appended_ = 0;  // not again, even when the write fails
  pwriteAll(
      rec.data(), rec.size(),
      static_cast<std::uint64_t>(header_.headerLength) + static_cast<std::uint64_t>(recno - 1) * header_.recordLength);
  rec.pop_back();
  cacheWrite(recno, rec);
}

void DbfTable::dropBlocks() {
  blocks_.clear();
  cachedBytes_ = 0;
}

const char* DbfTable::cachedRecord(std::uint32_t recno) {
  const std::size_t rl = static_cast<std::size_t>(header_.recordLength);
  const std::size_t b = (recno - 1) / blockRecords_;
  const std::size_t at = (recno - 1) % blockRecords_ * rl;
  if (b < blocks_.size() && at < blocks_[b].size()) return blocks_[b].data() + at;
  // Not read yet, or appended after its block was read.
  if (b >= blocks_.size()) blocks_.resize(b + 1);
  std::string& block = blocks_[b];
  cachedBytes_ -= block.size();
  if (cachedBytes_ + std::size_t{blockRecords_} * rl > kExclusiveCacheBytes) {
    dropBlocks();
    blocks_.resize(b + 1);
  }
  const auto first = static_cast<std::uint32_t>(b * blockRecords_ + 1);
  std::string fresh;
  fresh.reserve(std::size_t{blockRecords_} * rl);
  readRecords(first, blockRecords_, fresh);
  blocks_[b].swap(fresh);
  cachedBytes_ += blocks_[b].size();
  return at < blocks_[b].size() ? blocks_[b].data() + at : nullptr;
}

void DbfTable::cacheWrite(std::uint32_t recno, std::string_view rec) {
  const std::size_t b = (recno - 1) / blockRecords_;
  const std::size_t at = (recno - 1) % blockRecords_ * static_cast<std::size_t>(header_.recordLength);
  if (b < blocks_.size() && at < blocks_[b].size()) blocks_[b].replace(at, rec.size(), rec);
}

void DbfTable::widenView(std::uint64_t end) {
  // Room for the table to grow by half, and by 16 MiB at least, before
  // the view must be made again. Mapping beyond the file's end costs
  // nothing until it is read, and only records the file holds are read.
  // Without a view (or the file's size to make it) records are read with
  // read(), which reports any failure.
  view_.reset();
  FileStatus st;
  if (fileSystem().statusOf(fd_, st) == 0) {
    const std::uint64_t size = std::max(end, st.size);
    view_ = fileSystem().view(fd_, size + std::max<std::uint64_t>(size / 2, std::uint64_t{16} << 20));
  }
  viewRefused_ = !view_;
}

bool DbfTable::readFromView(void* data, std::size_t n, std::uint64_t at) {
  if (viewRefused_ || mode_ == OpenMode::Exclusive) return false;
  if (!view_ || at + n > view_->size()) widenView(at + n);
  if (!view_ || !view_->read(data, n, at)) return false;
  // Past the end of a file cut shorter (by another program), the rest of
  // its last page reads as zeros. No record starts with a zero byte and
  // few end with one, so records that do are read from the file, which
  // tells where it ends.
  const auto* rec = static_cast<const char*>(data);
  const auto rl = static_cast<std::size_t>(header_.recordLength);
  for (std::size_t i = 0; i < n; i += rl)
    if (rec[i] == '\0' || rec[i + rl - 1] == '\0') return false;
  return true;
}

bool DbfTable::readRecord(std::uint32_t recno, std::string& buf) {
  if (recno == 0) return false;
  if (recno > count_ && recno > recordCount()) return false;
  if (recno == appended_) {
    buf = blankRecord(header_.recordLength);
    return true;
  }
  if (mode_ == OpenMode::Exclusive) {
    const char* rec = cachedRecord(recno);
    if (!rec) ioError(ErrorId::ReadFailed, path_);
    buf.assign(rec, static_cast<std::size_t>(header_.recordLength));
    return true;
  }
  scratch_.resize(static_cast<std::size_t>(header_.recordLength));
  std::uint64_t at =
      static_cast<std::uint64_t>(header_.headerLength) + static_cast<std::uint64_t>(recno - 1) * header_.recordLength;
  if (!readFromView(scratch_.data(), scratch_.size(), at) && !preadAll(fd_, scratch_.data(), scratch_.size(), at)) {
    // The file may have shrunk under us (another engine's pack); treat as
    // beyond the end rather than reading a partial record.
    recordCount();
    if (recno > count_) return false;
    ioError(ErrorId::ReadFailed, path_);
  }
  buf.swap(scratch_);  // both keep their room for the next read
  return true;
}

std::uint32_t DbfTable::readRecords(std::uint32_t first, std::uint32_t n, std::string& out) {
  if (first == 0 || n == 0) {
    out.clear();
    return 0;
  }
  writeAppended();
  std::uint32_t count = recordCount();
  if (first > count) {
    out.clear();
    return 0;
  }
  n = std::min(n, count - first + 1);
  const std::size_t rl = static_cast<std::size_t>(header_.recordLength);
  out.resize(rl * n);  // a buffer used before keeps its room: nothing to clear
  std::uint64_t at = static_cast<std::uint64_t>(header_.headerLength) + static_cast<std::uint64_t>(first - 1) * rl;
  if (readFromView(out.data(), out.size(), at)) return n;
  std::size_t done = 0;
  while (done < out.size()) {
    std::int64_t r = fileSystem().read(fd_, out.data() + done, out.size() - done, at + done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) ioError(ErrorId::ReadFailed, path_);
    if (r == 0) break;  // shrunk meanwhile: what was read is whole records only
    done += static_cast<std::size_t>(r);
  }
  n = static_cast<std::uint32_t>(done / rl);
  out.resize(rl * n);
  return n;
}

bool DbfTable::canWrite(std::uint32_t recno) const {
  return mode_ == OpenMode::Exclusive || fileLocked_ || isRecordLocked(recno);
}

bool DbfTable::isRecordLocked(std::uint32_t recno) const {
  return std::find(locked_.begin(), locked_.end(), recno) != locked_.end();
}

void DbfTable::requireWritable(const char* op) const {
  if (mode_ == OpenMode::ReadOnly) raise(ErrorId::TableReadOnly, {}, path_, op);
}

void DbfTable::pwriteAll(const void* data, std::size_t n, std::uint64_t at) {
  if (writeFully(fd_, data, n, at)) return;
  const int err = errno;
  dropBlocks();  // what reached the file is not known: read it again
  errno = err;
  ioError(ErrorId::WriteFailed, path_);
}

void DbfTable::writeRecord(std::uint32_t recno, std::string_view buf) {
  requireWritable("write");
  if (!canWrite(recno)) raise(ErrorId::LockRequired, {}, path_, "write");
  // The count known is never above the file's (only an exclusive pack
  // shrinks a table), so the file size is asked only beyond it.
  if (recno == 0 || (recno > count_ && recno > recordCount())) raise(ErrorId::WriteBeyondEnd, {}, path_, "write");
  if (buf.size() != static_cast<std::size_t>(header_.recordLength))
    raise(ErrorId::WrongRecordLength, {}, path_, "write");
  if (Journal* j = activeJournal(); j && recno != appended_) j->beforeWrite(*this, recno);
  const std::uint64_t at =
      static_cast<std::uint64_t>(header_.headerLength) + static_cast<std::uint64_t>(recno - 1) * header_.recordLength;
  if (recno == appended_) {
    // The appended record reaches the file with its values, in one write.
    std::string rec;
    rec.reserve(buf.size() + 1);
    rec.append(buf);
    rec += kDbfEofMark;
    pwriteAll(rec.data(), rec.size(), at);
    appended_ = 0;
  } else {
    pwriteAll(buf.data(), buf.size(), at);
  }
  cacheWrite(recno, buf);
  modified_ = true;
}

bool DbfTable::lockAppend(bool write, int tries) {
  // Other holders keep the append lock for one or two writes only, so a
  // short bounded retry avoids a needless refusal; it never waits longer.
  for (int i = 0; i < tries; ++i) {
    if (tryLockRange(holder(), kLockBase, 1, write)) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

void DbfTable::writeHeaderCount(std::uint32_t count) {
  Ymd d = todayYmd();
  unsigned char b[7] = {static_cast<unsigned char>(std::clamp(d.year - 1900, 0, 255)),
                        static_cast<unsigned char>(d.month),
                        static_cast<unsigned char>(d.day),
                        static_cast<unsigned char>(count & 0xFF),
                        static_cast<unsigned char>((count >> 8) & 0xFF),
                        static_cast<unsigned char>((count >> 16) & 0xFF),
                        static_cast<unsigned char>((count >> 24) & 0xFF)};
  pwriteAll(b, sizeof b, 1);
  header_.recordCount = count;
}

std::uint32_t DbfTable::appendBlank() {
  requireWritable("append");
  if (mode_ == OpenMode::Exclusive || fileLocked_) {
    // Nobody else can append: the count known is the count (under the file
    // lock, the one found when it was taken, carried on here). The new
    // record reaches the file with its first write, or blank before
    // anything else needs it there (the next append, a commit, the end of
    // the file lock); the header count waits for the commit.
    writeAppended();
    if (count_ >= 0xFFFFFFFEu) raise(ErrorId::TooManyRecords, {}, path_, "append");
    if (Journal* j = activeJournal()) j->appended(*this, count_ + 1);
    appended_ = ++count_;
    headerStale_ = true;
    modified_ = true;
    return count_;
  }
  for (int round = 0;; ++round) {
    if (!lockAppend()) return 0;
    std::uint32_t count = 0;
    try {
      count = recordCount();
    } catch (...) {
      unlockRange(holder(), kLockBase, 1);
      throw;
    }
    if (count >= 0xFFFFFFFEu) {
      unlockRange(holder(), kLockBase, 1);
      raise(ErrorId::TooManyRecords, {}, path_, "append");
    }
    const std::uint32_t recno = count + 1;
    if (!tryLockRange(holder(), kLockBase + recno, 1, true)) {
      unlockRange(holder(), kLockBase, 1);
      return 0;
    }
    // A dead unit may have announced this number and died before writing
    // its record: its recovery would blank ours.
    const FreshLock fresh = checkFreshLock(*this, recno, [&] {
      unlockRange(holder(), kLockBase + recno, 1);
      unlockRange(holder(), kLockBase, 1);
    });
    if (fresh == FreshLock::Kept) return appendLocked(recno);
    if (fresh == FreshLock::Refused || round + 1 == kFreshLockRounds) return 0;
  }
}

std::uint32_t DbfTable::appendLocked(std::uint32_t recno) {
  const std::uint32_t count = recno - 1;
  try {
    locked_.push_back(recno);
    // Announced before it is written: a unit that dies between the two
    // leaves no record its recovery does not know.
    if (Journal* j = activeJournal()) j->appended(*this, recno);
    std::string rec = blankRecord(header_.recordLength);
    rec += kDbfEofMark;
    pwriteAll(
        rec.data(), rec.size(),
        static_cast<std::uint64_t>(header_.headerLength) + static_cast<std::uint64_t>(count) * header_.recordLength);
    count_ = recno;
    writeHeaderCount(recno);
    modified_ = true;
  } catch (...) {
    unlockRange(holder(), kLockBase, 1);
    throw;
  }
  unlockRange(holder(), kLockBase, 1);
  return recno;
}

bool DbfTable::lockRecord(std::uint32_t recno) {
  if (mode_ == OpenMode::Exclusive || fileLocked_ || isRecordLocked(recno)) return true;
  if (auto k = std::find(kept_.begin(), kept_.end(), recno); k != kept_.end()) {
    kept_.erase(k);
    locked_.push_back(recno);
    return true;
  }
  for (int round = 0;; ++round) {
    if (!tryLockRange(holder(), kLockBase + recno, 1, true)) return false;
    const FreshLock fresh = checkFreshLock(*this, recno, [&] { unlockRange(holder(), kLockBase + recno, 1); });
    if (fresh == FreshLock::Kept) break;
    if (fresh == FreshLock::Refused || round + 1 == kFreshLockRounds) return false;
  }
  locked_.push_back(recno);
  return true;
}

void DbfTable::unlockRecord(std::uint32_t recno) {
  auto it = std::find(locked_.begin(), locked_.end(), recno);
  if (it == locked_.end()) return;
  locked_.erase(it);
  if (!keep(recno)) unlockRange(holder(), kLockBase + recno, 1);
}

bool DbfTable::keep(std::uint32_t recno) {
  Journal* j = activeJournal();
  if (!j || !j->keepsLock(*this, recno)) return false;
  kept_.push_back(recno);
  return true;
}

void DbfTable::holdForUnit(std::uint32_t recno) {
  if (Journal* j = activeJournal()) j->hold(*this, recno);
}

void DbfTable::releaseKeptLocks() {
  for (std::uint32_t r : kept_) unlockRange(holder(), kLockBase + r, 1);
  kept_.clear();
}

void DbfTable::releaseFileRange(std::vector<std::uint32_t> around) {
  std::sort(around.begin(), around.end());
  around.erase(std::unique(around.begin(), around.end()), around.end());
  std::uint64_t from = kFileLockStart;
  for (std::uint32_t r : around) {
    std::uint64_t at = kLockBase + r;
    if (at > from) unlockRange(holder(), from, at - from);
    from = at + 1;
  }
  const std::uint64_t end = kFileLockStart + kFileLockLength;
  if (end > from) unlockRange(holder(), from, end - from);
}

void DbfTable::releaseFileLock() {
  // The records an open unit changed keep their lock bytes: the range is
  // released around them.
  std::vector<std::uint32_t> keepers;
  if (Journal* j = activeJournal()) keepers = j->changedRecords(*this);
  releaseFileRange(keepers);
  kept_.insert(kept_.end(), keepers.begin(), keepers.end());
}

bool DbfTable::lockFile() {
  if (mode_ == OpenMode::Exclusive || fileLocked_) return true;
  for (int round = 0;; ++round) {
    if (!tryLockRange(holder(), kFileLockStart, kFileLockLength, true)) return false;
    // Every record is ours now: no living unit holds one of this table.
    // The record locks held before stay held when the lock goes back.
    const FreshLock fresh = checkFreshLock(*this, 0, [&] {
      std::vector<std::uint32_t> held = locked_;
      held.insert(held.end(), kept_.begin(), kept_.end());
      releaseFileRange(std::move(held));
    });
    if (fresh == FreshLock::Kept) break;
    if (fresh == FreshLock::Refused || round + 1 == kFreshLockRounds) return false;
  }
  fileLocked_ = true;
  locked_.clear();  // merged into the file lock by the system
  kept_.clear();
  recordCount();  // others' appends up to now
  return true;
}

void DbfTable::unlockAll() {
  if (fileLocked_) {
    // Our appends reach the file, and the header (other engines count by
    // it), before the lock goes. Failing here must not keep the lock.
    try {
      writeAppended();
      if (headerStale_) writeSharedHeaderCount();
    } catch (...) {
      try {
        recordCount();  // what did reach the file
      } catch (...) {}
    }
  }
  if (fileLocked_) {
    releaseFileLock();
    fileLocked_ = false;
  }
  for (std::uint32_t r : locked_)
    if (!keep(r)) unlockRange(holder(), kLockBase + r, 1);
  locked_.clear();
}

void DbfTable::writeSharedHeaderCount() {
  // Our engine counts by the size, but other engines count by the header:
  // a count not written here stays due (headerStale_) and is written at the
  // next commit, unlock or close. A header update cannot be refused to the
  // user as an append can, so it waits longer for a busy (or, on a loaded
  // machine, descheduled) holder.
  if (!lockAppend(true, 1000)) return;
  // Another workstation may have appended since: count from the size.
  try {
    writeHeaderCount(recordCount());
  } catch (...) {
    unlockRange(holder(), kLockBase, 1);
    throw;
  }
  unlockRange(holder(), kLockBase, 1);
  headerStale_ = false;
}

void DbfTable::commit() {
  if (!modified_ && !headerStale_) return;
  writeAppended();
  if (mode_ == OpenMode::Exclusive) {
    writeHeaderCount(count_);
    headerStale_ = false;
  } else {
    writeSharedHeaderCount();
  }
  if (fileSystem().sync(fd_, true) != 0) ioError(ErrorId::SyncFailed, path_);
  modified_ = false;
}

void DbfTable::pack() {
  packWhere([](std::string_view rec) { return rec[0] != kDbfDeleted; });
}

std::uint32_t DbfTable::packWhere(const RecordFilter& keep, const std::function<void()>& beforeRename) {
  requireWritable("pack");
  if (mode_ != OpenMode::Exclusive) raise(ErrorId::ExclusiveRequired, {}, path_, "pack");
  writeAppended();
  std::uint32_t count = recordCount();
  ReplacementFile out(path_);
  out.write(std::string(static_cast<std::size_t>(header_.headerLength), '\0'));
  std::string rec;
  std::uint32_t kept = 0;
  for (std::uint32_t r = 1; r <= count; ++r) {
    if (!readRecord(r, rec)) ioError(ErrorId::ReadFailed, path_);
    if (!keep(rec)) continue;
    out.write(rec);
    ++kept;
  }
  out.write(std::string(1, kDbfEofMark));
  // The old header keeps descriptors we do not interpret (reserved bytes);
  // only the date and the count change.
  std::string head(static_cast<std::size_t>(header_.headerLength), '\0');
  if (!preadAll(fd_, head.data(), head.size(), 0)) ioError(ErrorId::ReadFailed, path_);
  Ymd d = todayYmd();
  head[1] = static_cast<char>(std::clamp(d.year - 1900, 0, 255));
  head[2] = static_cast<char>(d.month);
  head[3] = static_cast<char>(d.day);
  for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<char>((kept >> (8 * i)) & 0xFF);
  out.writeAt(head, 0);
  // Hold the new file exclusively before it takes the name, so no other
  // process can open it shared between the rename and our switch.
  if (!tryFlock(out.fd(), true)) raise(ErrorId::PackedFileLock, {}, path_, "pack");
  if (beforeRename) beforeRename();
  out.commit(false);
  int fd = out.releaseFd();
  forgetRanges(this);
  fileSystem().close(fd_);
  fd_ = fd;
  id_ = fileIdOf(fd_, path_.c_str());
  dropBlocks();
  count_ = kept;
  header_.recordCount = kept;
  modified_ = headerStale_ = false;
  return count - kept;
}

}  // namespace wb
