#pragma once
// Byte-range locks with open-file-description semantics (F_OFD_SETLK), and
// the process's table of held ranges.
//
// OFD locks belong to one open file description: closing another
// descriptor of the same file never drops them, and two descriptions opened
// by one process exclude each other as two processes do. The table of held
// ranges keeps that exclusion inside the process also where the file system
// refuses OFD locks and the classic per-process fcntl locks are used instead
// (those never conflict within a process and are dropped by any close).
// Offsets of the table and index locks: docs/formats/locks.md.
//
// Nothing here waits. Not thread-safe: the engine runs on one thread.

#include <compare>
#include <cstdint>

namespace wb {

struct FileId {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  auto operator<=>(const FileId&) const = default;
};

// Identity of the file behind `fd`; throws RuntimeError(Io) naming `path`.
FileId fileIdOf(int fd, const char* path);

// One lock holder: a descriptor (its open file description) and the handle
// that owns it. Two holders with different handles exclude each other.
struct LockHolder {
  int fd = -1;
  FileId file;
  const void* handle = nullptr;
};

// Takes a write (exclusive) or read (shared) lock on [start, start+len) at
// once; false when another holder, in this process or another, has a
// conflicting lock. A holder's own ranges never conflict with it (the
// system merges them).
bool tryLockRange(const LockHolder& h, std::uint64_t start, std::uint64_t len, bool write);
// Releases [start, start+len) of this holder (also the parts of wider or
// narrower ranges it holds there).
void unlockRange(const LockHolder& h, std::uint64_t start, std::uint64_t len);
// Whether any handle of this process holds a byte-range lock.
bool holdsAnyRange();
// Forgets every range of the handle in the process table; call before its
// descriptor is closed (closing releases the system's locks).
void forgetRanges(const void* handle);

// Shared (false) or exclusive (true) whole-file lock of the open
// description, for shared and exclusive opening; false when refused.
bool tryFlock(int fd, bool exclusive);

}  // namespace wb
