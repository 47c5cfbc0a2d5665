/*
 * Wraps the POSIX file system and makes one chosen call fail, so tests can check how the code
 * recovers from errors. Each method counts its kind of call and forwards to real() unless the
 * configured fault fires or the process is marked dead. The single target at_ is compared against
 * the counter that fits the fault: writes for FailWrite, ShortWrite and DiskFull, non-unlock locks
 * for RefuseLock, and changes for DieAtChange. Once dead_ is set, every call except close, unlock
 * and localTime fails with EIO. fired_ records that the fault actually struck.
 */
#include "faulty_file_system.h"

#include <cerrno>

namespace wb::test {

bool FaultyFileSystem::deadNow() {
  if (!dead_) return false;
  errno = EIO;
  return true;
}

bool FaultyFileSystem::change() {
  if (deadNow()) return false;
  ++changes_;
  // The change is counted before the check, so with at_ = 3 the first two changes go through, and
  // the third fails and kills the process; dead_ then stops every call that follows.
  if (fault_ == Fault::DieAtChange && changes_ == at_) {
    dead_ = fired_ = true;
    errno = EIO;
    return false;
  }
  return true;
}

int FaultyFileSystem::open(const std::string& path, unsigned flags, unsigned permissions) {
  // Only an open that creates counts as a change; a plain open fails only when the process is
  // dead.
  if ((flags & kOpenCreate) ? !change() : deadNow()) return -1;
  return real().open(path, flags, permissions);
}

int FaultyFileSystem::createTemporary(std::string& pattern) {
  if (!change()) return -1;
  return real().createTemporary(pattern);
}

std::int64_t FaultyFileSystem::read(int fd, void* data, std::size_t n, std::uint64_t at) {
  if (deadNow()) return -1;
  return real().read(fd, data, n, at);
}

std::unique_ptr<FileView> FaultyFileSystem::view(int fd, std::uint64_t n) {
  if (deadNow()) return nullptr;
  return real().view(fd, n);
}

std::int64_t FaultyFileSystem::write(int fd, const void* data, std::size_t n, std::uint64_t at) {
  if (!change()) return -1;
  ++writes_;
  // Checked before the fault, so once DiskFull has fired, every later write fails with ENOSPC,
  // though it is still counted in writes_.
  if (full_) {
    errno = ENOSPC;
    return -1;
  }
  if (writes_ == at_) {
    switch (fault_) {
      case Fault::FailWrite:
        fired_ = true;
        errno = EIO;
        return -1;
      case Fault::DiskFull:
        fired_ = full_ = true;
        errno = ENOSPC;
        return -1;
      case Fault::ShortWrite: {
        // Half of it reaches the file, then the process is gone.
        fired_ = dead_ = true;
        (void)real().write(fd, data, n / 2, at);
        errno = EIO;
        return -1;
      }
      default: break;
    }
  }
  return real().write(fd, data, n, at);
}

std::int64_t FaultyFileSystem::writeGather(int fd, std::span<const WriteBuffer> buffers, std::uint64_t at) {
  // One by one, so that every buffer is a write that can fail.
  std::int64_t total = 0;
  for (const WriteBuffer& b : buffers) {
    std::int64_t w = write(fd, b.data, b.size, at);
    // A failure after earlier buffers reports the bytes already written, as a partial write:
    // buffers of 10 and 20 bytes with FailWrite at the second write return 10, and -1 comes back
    // only if the first buffer fails.
    if (w < 0) return total > 0 ? total : -1;
    total += w;
    at += static_cast<std::uint64_t>(w);
    // A short real write stops the gather here, returning the total so far.
    if (static_cast<std::size_t>(w) != b.size) break;
  }
  return total;
}

int FaultyFileSystem::sync(int fd, bool dataOnly) {
  if (!change()) return -1;
  ++syncs_;
  return real().sync(fd, dataOnly);
}

int FaultyFileSystem::startSync(int fd) {
  if (deadNow()) return -1;
  return real().startSync(fd);
}

int FaultyFileSystem::syncFolder(const std::string& folder) {
  if (!change()) return -1;
  ++syncs_;
  return real().syncFolder(folder);
}

int FaultyFileSystem::rename(const std::string& from, const std::string& to) {
  if (!change()) return -1;
  return real().rename(from, to);
}

int FaultyFileSystem::remove(const std::string& path) {
  if (!change()) return -1;
  return real().remove(path);
}

int FaultyFileSystem::truncate(int fd, std::uint64_t size) {
  if (!change()) return -1;
  return real().truncate(fd, size);
}

int FaultyFileSystem::setPermissions(int fd, unsigned permissions) {
  if (!change()) return -1;
  return real().setPermissions(fd, permissions);
}

int FaultyFileSystem::status(const std::string& path, FileStatus& out) {
  if (deadNow()) return -1;
  return real().status(path, out);
}

int FaultyFileSystem::statusOf(int fd, FileStatus& out) {
  if (deadNow()) return -1;
  return real().statusOf(fd, out);
}

bool FaultyFileSystem::list(const std::string& folder, std::vector<std::string>& names) {
  if (deadNow()) return false;
  return real().list(folder, names);
}

int FaultyFileSystem::lockRange(int fd, std::uint64_t start, std::uint64_t len, RangeLock kind, bool wait) {
  // Unlocking is neither counted nor refused, even when dead, so a dead process still drops its
  // locks.
  if (kind == RangeLock::Unlock) return real().lockRange(fd, start, len, kind, wait);
  if (deadNow()) return -1;
  if (++locks_ == at_ && fault_ == Fault::RefuseLock) {
    fired_ = true;
    errno = EAGAIN;
    return -1;
  }
  return real().lockRange(fd, start, len, kind, wait);
}

int FaultyFileSystem::lockWhole(int fd, bool exclusive) {
  if (deadNow()) return -1;
  return real().lockWhole(fd, exclusive);
}

}  // namespace wb::test
