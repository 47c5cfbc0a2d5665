#pragma once
// A FileSystem for tests that fails on purpose, over the real one: the
// N-th write fails once, writes short and dies, or finds the disk full
// from then on; the N-th lock is refused; or the process "dies" before
// its K-th change (no call changes or reads anything after that, as if
// the process had been killed; closing and unlocking still work, as the
// system does them for a dead process).
//
// Changes are the calls that alter files: writes, syncs, truncations,
// renames, removals, permission changes and creating opens.

#include <cstdint>

#include "storage/core/file_system.h"

namespace wb::test {

class FaultyFileSystem : public FileSystem {
 public:
  enum class Fault { None, FailWrite, ShortWrite, DiskFull, RefuseLock, DieAtChange };

  FaultyFileSystem() = default;
  FaultyFileSystem(Fault f, int at) : fault_(f), at_(at) {}

  // What went through so far.
  int writes() const { return writes_; }
  int changes() const { return changes_; }
  int syncs() const { return syncs_; }
  int locks() const { return locks_; }
  bool dead() const { return dead_; }
  bool fired() const { return fired_; }

  int open(const std::string& path, unsigned flags, unsigned permissions) override;
  int createTemporary(std::string& pattern) override;
  int close(int fd) override { return real().close(fd); }
  std::int64_t read(int fd, void* data, std::size_t n, std::uint64_t at) override;
  std::int64_t write(int fd, const void* data, std::size_t n, std::uint64_t at) override;
  std::int64_t writeGather(int fd, std::span<const WriteBuffer> buffers, std::uint64_t at) override;
  int sync(int fd, bool dataOnly) override;
  int startSync(int fd) override;
  int syncFolder(const std::string& folder) override;
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  int truncate(int fd, std::uint64_t size) override;
  int setPermissions(int fd, unsigned permissions) override;
  int status(const std::string& path, FileStatus& out) override;
  int statusOf(int fd, FileStatus& out) override;
  bool list(const std::string& folder, std::vector<std::string>& names) override;
  int lockRange(int fd, std::uint64_t start, std::uint64_t len, RangeLock kind, bool wait) override;
  int lockWhole(int fd, bool exclusive) override;
  std::unique_ptr<FileView> view(int fd, std::uint64_t n) override;
  bool localTime(std::int64_t t, std::tm& out) override { return real().localTime(t, out); }

 private:
  static FileSystem& real() { return posixFileSystem(); }
  // Counts a change; false (errno set) when it must not happen.
  bool change();
  bool deadNow();

  Fault fault_ = Fault::None;
  int at_ = 0;
  int writes_ = 0;
  int changes_ = 0;
  int syncs_ = 0;
  int locks_ = 0;
  bool dead_ = false;
  bool full_ = false;
  bool fired_ = false;
};

}  // namespace wb::test
