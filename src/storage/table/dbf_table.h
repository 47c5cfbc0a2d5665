#pragma once
// One open table file: records by number, the deletion mark, appends under
// the append lock, record and file locks, commit. A work area owns one; the
// admin tool uses one directly.
//
// Sharing: a shared open takes flock(LOCK_SH), an exclusive one LOCK_EX,
// both without waiting, so each refuses the other between processes and
// between two opens of one process. In shared mode the record count comes
// from the file size at every call and records are read from the file at
// every read, so other workstations' appends and committed writes are seen
// (on a local disk, records are read through a view of the file, which
// shows every process's writes at once without a system call).
// An exclusive table takes no byte-range locks and may always be written.
// Nobody else can change it, so its records are read in blocks of many
// records and kept for the whole open (up to kExclusiveCacheBytes, beyond
// which the blocks are dropped and read again); its own writes go through
// to the blocks as well as to the file.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbf_format.h"
#include "file_util.h"
#include "range_lock.h"
#include "storage/core/file_system.h"

namespace wb {

enum class OpenMode { Shared, Exclusive, ReadOnly };  // ReadOnly is shared too

// Byte offsets of the locks on a table file (docs/formats/locks.md).
inline constexpr std::uint64_t kLockBase = 1'000'000'000;  // append / header lock
inline constexpr std::uint64_t kFileLockStart = kLockBase + 1;
inline constexpr std::uint64_t kFileLockLength = 1'000'000'000;

class DbfTable {
 public:
  static constexpr std::size_t kExclusiveBlockBytes = 64 * 1024;
  static constexpr std::size_t kExclusiveCacheBytes = 256 * 1024 * 1024;

  // Opens the file `path` as it is named (see resolveTablePath). Returns
  // nullptr on a sharing conflict. Throws RuntimeError: NotFound for a
  // missing file, Corrupt for a file that is not a valid table (naming it),
  // Io/Permission for the system's refusals, Io (NotRegularFile) for a
  // folder, FIFO or device, refused without waiting on it.
  static std::unique_ptr<DbfTable> open(const std::string& path, OpenMode mode);
  ~DbfTable();  // releases locks and the file; never throws
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;

  const std::string& path() const { return path_; }
  const DbfHeader& header() const { return header_; }
  const std::vector<DbfField>& fields() const { return header_.fields; }
  int recordLength() const { return header_.recordLength; }
  // Index of a field by name, any letter case; -1 when absent.
  int fieldIndex(std::string_view name) const;
  OpenMode mode() const { return mode_; }
  bool exclusive() const { return mode_ == OpenMode::Exclusive; }
  FileId fileId() const { return id_; }

  // Records in the file (deleted ones included), from its size.
  std::uint32_t recordCount();
  // The count as last found (by recordCount() or an append): a lower bound
  // in shared use, where records are only ever added.
  std::uint32_t knownCount() const { return count_; }
  // Reads record `recno` into `buf`; false (buf untouched) when recno is 0
  // or beyond the last record.
  bool readRecord(std::uint32_t recno, std::string& buf);
  // Reads up to `n` records from `first` on, back to back, into `out` in
  // one read; returns how many (fewer at the end of the file).
  std::uint32_t readRecords(std::uint32_t first, std::uint32_t n, std::string& out);
  // REQUIRES: canWrite(recno), buf.size() == recordLength(). Throws
  // RuntimeError(Locked) without the lock, Io on a failed write.
  void writeRecord(std::uint32_t recno, std::string_view buf);
  bool canWrite(std::uint32_t recno) const;

  // Appends a blank record and locks it (shared mode): takes the append
  // lock (retrying for a moment only: it is held for single writes), counts
  // the records from the file size, locks the new record, writes it and the
  // header count, releases the append lock. Returns the new record number,
  // or 0 when the append lock or the new record's lock cannot be had
  // (nothing is written then). The caller releases its other record locks
  // first if it wants to. Under this handle's file lock (or in exclusive
  // use) nobody else can append (an append needs its new record's lock), so
  // neither the append lock nor a record lock is taken, the count found
  // when the file lock was taken is carried on, the record is written with
  // its first write (or blank at the next append, commit or unlock), and
  // the header count is written at the commit or when the file lock is
  // released.
  std::uint32_t appendBlank();

  // Record locks are taken without waiting. Locking a record under the
  // file lock (or in exclusive mode) is granted without a system lock.
  // A lock granted afresh over records that the journal of another unit
  // names (a unit that died holding them) recovers that journal first, or
  // is refused while it cannot be recovered (journal.h, journalHolding);
  // appends likewise for the new record's number.
  bool lockRecord(std::uint32_t recno);
  void unlockRecord(std::uint32_t recno);
  const std::vector<std::uint32_t>& lockedRecords() const { return locked_; }
  bool isRecordLocked(std::uint32_t recno) const;
  // The file lock covers every record lock's byte; record locks this
  // handle held are merged into it and released with it.
  bool lockFile();
  bool hasFileLock() const { return fileLocked_; }
  void unlockAll();

  // Writes the header's date and count (under the append lock in shared
  // mode) when something changed since the last commit, then fdatasync.
  void commit();

  // The index files kept with this table (the orders of its work area),
  // which a journal names so that recovery can repair their keys.
  void setIndexLister(std::function<std::vector<std::string>()> f) { indexLister_ = std::move(f); }
  std::vector<std::string> indexPaths() const { return indexLister_ ? indexLister_() : std::vector<std::string>{}; }
  // Within a journal's unit (journal.h), the records it changed stay
  // locked when released here; the journal lets them go at its end.
  void releaseKeptLocks();
  // Within a unit, `recno`'s lock is kept like a changed record's; outside
  // one, nothing happens.
  void holdForUnit(std::uint32_t recno);

  // Removes the deleted records: writes the kept ones to a new file beside
  // this one, syncs it, renames it over this one and continues on it.
  // REQUIRES: exclusive (else RuntimeError(Generic) "Exclusive required").
  void pack();
  // The same, keeping exactly the records `keep` accepts (their bytes,
  // deletion mark first; marks are kept as they are). `beforeRename` runs
  // once the new file is complete, just before it takes the name. Returns
  // the records removed.
  using RecordFilter = std::function<bool(std::string_view record)>;
  std::uint32_t packWhere(const RecordFilter& keep, const std::function<void()>& beforeRename = {});

 private:
  DbfTable() = default;
  LockHolder holder() const { return LockHolder{fd_, id_, this}; }
  void requireWritable(const char* op) const;
  void pwriteAll(const void* data, std::size_t n, std::uint64_t at);
  // Retries every 0.5 ms, `tries` times at most.
  bool lockAppend(bool write = true, int tries = 200);
  void writeAppended();
  // The rest of a shared append, holding the append lock and the lock of
  // the new record `recno`; releases the append lock.
  std::uint32_t appendLocked(std::uint32_t recno);
  void writeHeaderCount(std::uint32_t count);
  void writeSharedHeaderCount();

  std::string path_;
  int fd_ = -1;
  OpenMode mode_ = OpenMode::Shared;
  FileId id_;
  DbfHeader header_;
  std::uint32_t count_ = 0;  // exclusive mode: kept up to date here
  // Lookups by name (every field write by name is one): the names in upper
  // case, and a hash table of field numbers (-1 for a free slot).
  std::vector<std::string> upperNames_;
  std::vector<int> byName_;
  bool modified_ = false;
  bool headerStale_ = false;    // appends not yet in the header (file lock or exclusive)
  std::uint32_t appended_ = 0;  // an append not yet written (file lock or exclusive)
  std::string scratch_;         // the last read, reused
  // Shared use: records read through a view of the file where the system
  // gives one (FileSystem::view); otherwise, or when the view cannot
  // answer, with read().
  std::unique_ptr<FileView> view_;
  bool viewRefused_ = false;
  void widenView(std::uint64_t end);
  bool readFromView(void* data, std::size_t n, std::uint64_t at);
  // Exclusive use: blocks of kBlockRecords records, block b holding the
  // records from b * kBlockRecords + 1 on as the file had them when it was
  // read (fewer at the end of the table; empty: not read).
  std::uint32_t blockRecords_ = 1;
  std::vector<std::string> blocks_;
  std::size_t cachedBytes_ = 0;
  const char* cachedRecord(std::uint32_t recno);
  void cacheWrite(std::uint32_t recno, std::string_view rec);
  void dropBlocks();
  bool fileLocked_ = false;
  std::vector<std::uint32_t> locked_;
  std::vector<std::uint32_t> kept_;  // released by the caller, held for the open unit
  std::function<std::vector<std::string>()> indexLister_;
  bool keep(std::uint32_t recno);
  // Releases the file lock's range except the bytes of the records `around`.
  void releaseFileRange(std::vector<std::uint32_t> around);
  void releaseFileLock();
};

}  // namespace wb
