/*
 * Appends entries to the weight log while holding a write lock on one byte far past the data. It
 * reads only the last line to learn the next number and the hash to chain to, then writes and
 * syncs the new line at the end and truncates back on any failure. readWeightLog reads the whole
 * file, and WeightLogLock reads it while holding the same lock.
 */
#include "weightlog/weight_log.h"

#include <cerrno>
#include <cstring>

#include "storage/core/file_system.h"

namespace wb {

namespace {

// The byte the appenders lock: far past any real size, so readers are never in its way.
constexpr std::uint64_t kLockByte = std::uint64_t{1} << 62;

struct Tail {
  std::uint64_t lastNumber = 0;
  std::string lastHash{kChainStart};
};

// Reads the last entry of a log of `size` bytes that starts with the header.
AppendFailure readTail(int fd, std::uint64_t size, Tail& tail) {
  std::string head(kWeightLogHeader.size(), '\0');
  if (size < head.size()) return AppendFailure::NotALog;
  if (!readFully(fd, head.data(), head.size(), 0)) return AppendFailure::Read;
  if (head != kWeightLogHeader) return AppendFailure::NotALog;
  // A log holding only its header has no entries, so the tail keeps number 0 and kChainStart and
  // the next entry becomes 1.
  if (size == head.size()) return AppendFailure::None;

  const std::uint64_t entries = size - head.size();
  // Reads ever larger pieces from the end until one holds the line feed before the last line; a
  // 5000-byte last line is missed at 4096 and found at 8192. Searching from size-2 skips that
  // line's own line feed. The line is only parsed, not checked against its predecessor.
  for (std::uint64_t chunk = 4096;; chunk *= 2) {
    const std::uint64_t n = chunk < entries ? chunk : entries;
    std::string buf(n, '\0');
    if (!readFully(fd, buf.data(), buf.size(), size - n)) return AppendFailure::Read;
    if (buf.back() != '\n') return AppendFailure::DamagedTail;
    const std::size_t start = buf.rfind('\n', buf.size() - 2);
    if (start == std::string::npos && n < entries) continue;
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    auto last = parseEntryLine(std::string_view(buf).substr(from, buf.size() - 1 - from));
    if (!last) return AppendFailure::DamagedTail;
    tail.lastNumber = last->number;
    tail.lastHash = last->hash;
    return AppendFailure::None;
  }
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) fileSystem().close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

AppendOutcome failed(AppendFailure f, int error = 0) { return AppendOutcome{f, error}; }

bool readWhole(int fd, std::string& content) {
  FileSystem& fs = fileSystem();
  FileStatus st;
  if (fs.statusOf(fd, st) != 0) return false;
  content.assign(st.size, '\0');
  std::uint64_t got = 0;
  while (got < st.size) {
    // Reads are positional from offset `got`. An interrupted read is retried, and an early end of
    // file shrinks the buffer to what was read.
    const std::int64_t n = fs.read(fd, content.data() + got, st.size - got, got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::uint64_t>(n);
  }
  content.resize(got);
  return true;
}

}  // namespace

AppendOutcome appendWeightEntry(const std::string& path, WeightEntry& e) {
  FileSystem& fs = fileSystem();
  // The same byte and lock mode as WeightLogLock follow, so appends from all workstations and a
  // held WeightLogLock exclude one another.
  Descriptor fd(fs.open(path, kOpenReadWrite | kOpenCreate));
  if (fd.get() < 0) return failed(AppendFailure::Open, errno);
  // The lock goes with the descriptor when it is closed.
  if (fs.lockRange(fd.get(), kLockByte, 1, RangeLock::Write, true) != 0) return failed(AppendFailure::Lock, errno);

  FileStatus st;
  if (fs.statusOf(fd.get(), st) != 0) return failed(AppendFailure::Read, errno);
  Tail tail;
  if (st.size > 0) {
    // Cleared so that a Read failure reports an errno set during readTail, not an older one.
    errno = 0;
    const AppendFailure f = readTail(fd.get(), st.size, tail);
    if (f != AppendFailure::None) return failed(f, f == AppendFailure::Read ? errno : 0);
  }

  // Numbering and chaining happen under the lock, so two appenders cannot take the same number or
  // the same predecessor.
  e.number = tail.lastNumber + 1;
  const std::string body = entryBody(e);
  e.hash = chainHash(tail.lastHash, body);
  // An empty file, whether new or created by WeightLogLock, gets the header in the same write as
  // its first entry.
  std::string bytes = st.size == 0 ? std::string(kWeightLogHeader) : std::string();
  bytes += body;
  bytes += '\t';
  bytes += e.hash;
  bytes += '\n';

  // The line is written at the size seen under the lock. A failed write is cut back to that size,
  // so the file still ends on a whole line.
  if (!writeFully(fd.get(), bytes.data(), bytes.size(), st.size)) {
    const int error = errno;
    fs.truncate(fd.get(), st.size);
    return failed(AppendFailure::Write, error);
  }
  if (fs.sync(fd.get(), true) != 0) {
    const int error = errno;
    fs.truncate(fd.get(), st.size);
    return failed(AppendFailure::Sync, error);
  }
  // The first entry also makes the new file's name durable.
  if (st.size == 0 && fs.syncFolder(folderOfPath(path)) != 0) {
    const int error = errno;
    // Truncating to zero leaves an empty file, which the next append treats as new and gives a
    // header again.
    fs.truncate(fd.get(), 0);
    return failed(AppendFailure::Sync, error);
  }
  return {};
}

std::string describe(const AppendOutcome& outcome) {
  std::string text;
  switch (outcome.failure) {
    case AppendFailure::None: return "written";
    case AppendFailure::Open: text = "cannot be opened"; break;
    case AppendFailure::Lock: text = "cannot be locked"; break;
    case AppendFailure::Read: text = "cannot be read"; break;
    case AppendFailure::NotALog: return "is not a weight log";
    case AppendFailure::DamagedTail: return "ends in a damaged entry (an append cut short)";
    case AppendFailure::Write: text = "cannot be written"; break;
    case AppendFailure::Sync: text = "cannot be made durable"; break;
  }
  // Only failed system calls carry an errno. For example, Open with ENOENT adds ": " and
  // strerror's text.
  if (outcome.error) text += std::string(": ") + std::strerror(outcome.error);
  return text;
}

bool readWeightLog(const std::string& path, std::string& content) {
  Descriptor fd(fileSystem().open(path, kOpenRead));
  return fd.get() >= 0 && readWhole(fd.get(), content);
}

WeightLogLock::WeightLogLock(const std::string& path, bool create) {
  FileSystem& fs = fileSystem();
  fd_ = fs.open(path, kOpenReadWrite | (create ? kOpenCreate : 0u));
  if (fd_ < 0) return;
  held_ = fs.lockRange(fd_, kLockByte, 1, RangeLock::Write, true) == 0;
}

WeightLogLock::~WeightLogLock() {
  // Closing the descriptor gives the lock back.
  if (fd_ >= 0) {
    // errno is kept across the close, so destroying the lock does not overwrite the errno of an
    // earlier failure.
    const int error = errno;
    fileSystem().close(fd_);
    errno = error;
  }
}

bool WeightLogLock::read(std::string& content) const { return held_ && readWhole(fd_, content); }

}  // namespace wb
