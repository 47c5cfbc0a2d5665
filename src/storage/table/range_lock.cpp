/*
 * Keeps a per-process table of byte-range locks for each file, recording which handle holds each
 * range and whether it is for writing. tryLockRange checks that table for overlaps with other
 * handles before asking the file system, then records the range. unlockRange releases a range and
 * trims the table, and forgetRanges drops every range of one handle.
 */
#include "range_lock.h"

#include <cerrno>
#include <map>
#include <vector>

#include "storage/core/file_system.h"
#include "table_error.h"

namespace wb {

namespace {

struct Held {
  const void* handle;
  std::uint64_t start;
  std::uint64_t end;  // exclusive
  bool write;
};

std::map<FileId, std::vector<Held>>& table() {
  static std::map<FileId, std::vector<Held>> t;
  // A child of fork() holds none of its parent's handles: it starts empty.
  static bool once = (whenForked([] { table().clear(); }), true);
  (void)once;
  return t;
}

int setLock(int fd, RangeLock kind, std::uint64_t start, std::uint64_t len) {
  return fileSystem().lockRange(fd, start, len, kind, false);
}

// Removes [start, end) from the handle's ranges of one file.
void subtract(std::vector<Held>& v, const void* handle, std::uint64_t start, std::uint64_t end) {
  std::vector<Held> out;
  for (const Held& h : v) {
    // Ranges of other handles and ranges that do not overlap stay as they are.
    if (h.handle != handle || h.end <= start || h.start >= end) {
      out.push_back(h);
      continue;
    }
    // An overlapping range is cut around the hole: [10,20) minus [12,15) leaves [10,12) and
    // [15,20).
    if (h.start < start) out.push_back({h.handle, h.start, start, h.write});
    if (h.end > end) out.push_back({h.handle, end, h.end, h.write});
  }
  v.swap(out);
}

}  // namespace

FileId fileIdOf(int fd, const char* path) {
  FileStatus st;
  if (fileSystem().statusOf(fd, st) != 0) ioError(ErrorId::FileStatusFailed, path);
  return FileId{st.device, st.inode};
}

bool tryLockRange(const LockHolder& h, std::uint64_t start, std::uint64_t len, bool write) {
  std::uint64_t end = start + len;
  auto& held = table()[h.file];
  for (const Held& o : held)
    if (o.handle != h.handle && o.start < end && start < o.end && (write || o.write)) return false;
  if (setLock(h.fd, write ? RangeLock::Write : RangeLock::Read, start, len) != 0) {
    // EAGAIN or EACCES mean the range is held elsewhere; any other failure throws.
    if (errno == EAGAIN || errno == EACCES) return false;
    ioError(ErrorId::LockFailed, {});
  }
  // The handle's old entries for the range are removed first, so a relock replaces its mode.
  subtract(held, h.handle, start, end);
  held.push_back({h.handle, start, end, write});
  return true;
}

void unlockRange(const LockHolder& h, std::uint64_t start, std::uint64_t len) {
  setLock(h.fd, RangeLock::Unlock, start, len);
  auto it = table().find(h.file);
  if (it == table().end()) return;
  subtract(it->second, h.handle, start, start + len);
  // A file whose last range is gone leaves the table, so holdsAnyRange sees only live locks.
  if (it->second.empty()) table().erase(it);
}

bool holdsAnyRange() { return !table().empty(); }

void forgetRanges(const void* handle) {
  for (auto it = table().begin(); it != table().end();) {
    std::erase_if(it->second, [&](const Held& x) { return x.handle == handle; });
    it = it->second.empty() ? table().erase(it) : std::next(it);
  }
}

bool tryFlock(int fd, bool exclusive) { return fileSystem().lockWhole(fd, exclusive) == 0; }

}  // namespace wb
