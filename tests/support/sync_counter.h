#pragma once
// The real file system, counting the syncs of each file by its name (no
// folder); every journal counts as "journal", folder syncs as "(folder)".
// For tests and benchmarks that hold a change to its number of syncs.

#include <filesystem>
#include <map>
#include <string>

#include "storage/core/file_system.h"

namespace wb::test {

class SyncCounter : public FileSystem {
 public:
  std::map<std::string, int> syncs;

  int open(const std::string& path, unsigned flags, unsigned permissions) override {
    return real().open(path, flags, permissions);
  }
  int createTemporary(std::string& pattern) override { return real().createTemporary(pattern); }
  int close(int fd) override { return real().close(fd); }
  std::int64_t read(int fd, void* d, std::size_t n, std::uint64_t at) override { return real().read(fd, d, n, at); }
  std::int64_t write(int fd, const void* d, std::size_t n, std::uint64_t at) override {
    return real().write(fd, d, n, at);
  }
  std::int64_t writeGather(int fd, std::span<const WriteBuffer> b, std::uint64_t at) override {
    return real().writeGather(fd, b, at);
  }
  int sync(int fd, bool dataOnly) override {
    // By the open file's name, so files opened before the counter count too.
    std::error_code ec;
    std::string name = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".WBJ") name = "journal";
    ++syncs[name];
    return real().sync(fd, dataOnly);
  }
  int startSync(int fd) override { return real().startSync(fd); }
  int syncFolder(const std::string& folder) override {
    ++syncs["(folder)"];
    return real().syncFolder(folder);
  }
  int rename(const std::string& from, const std::string& to) override { return real().rename(from, to); }
  int remove(const std::string& path) override { return real().remove(path); }
  int truncate(int fd, std::uint64_t size) override { return real().truncate(fd, size); }
  int setPermissions(int fd, unsigned p) override { return real().setPermissions(fd, p); }
  int status(const std::string& path, FileStatus& out) override { return real().status(path, out); }
  int statusOf(int fd, FileStatus& out) override { return real().statusOf(fd, out); }
  bool list(const std::string& folder, std::vector<std::string>& names) override { return real().list(folder, names); }
  int lockRange(int fd, std::uint64_t s, std::uint64_t l, RangeLock k, bool w) override {
    return real().lockRange(fd, s, l, k, w);
  }
  int lockWhole(int fd, bool exclusive) override { return real().lockWhole(fd, exclusive); }
  std::unique_ptr<FileView> view(int fd, std::uint64_t n) override { return real().view(fd, n); }
  bool localTime(std::int64_t t, std::tm& out) override { return real().localTime(t, out); }

 private:
  static FileSystem& real() { return posixFileSystem(); }
};

}  // namespace wb::test
