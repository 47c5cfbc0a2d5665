/*
 * Finds table files by name regardless of letter case, reads today's local date, and writes files
 * that replace a target only when complete. ReplacementFile collects appended bytes in memory and
 * writes them at their file offsets. commit() syncs the data, can refuse when another holder has
 * the target open, renames the temporary file over the target and syncs the folder. A writer
 * destroyed before commit removes its temporary file.
 */
#include "file_util.h"

#include <cerrno>
#include <ctime>
#include <vector>

#include "range_lock.h"
#include "storage/core/file_system.h"
#include "storage/core/text.h"
#include "table_error.h"

namespace wb {

namespace {

std::string folderOf(const std::string& path) { return folderOfPath(path); }

void syncFolder(const std::string& path) {
  (void)fileSystem().syncFolder(folderOf(path));  // a folder that cannot be synced still holds the renamed file
}

}  // namespace

std::string resolvePath(const std::string& path, std::string_view defaultExt) {
  std::string p = path;
  auto slash = p.find_last_of('/');
  std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  // The extension is added only when the last component has no dot: "data/cust" gains it,
  // "data/cust.old" does not.
  if (base.find('.') == std::string::npos) p += defaultExt;
  FileStatus st;
  if (fileSystem().status(p, st) == 0) return p;
  std::string folder = folderOf(p);
  std::string name = slash == std::string::npos ? p : p.substr(p.find_last_of('/') + 1);
  std::vector<std::string> names;
  if (!fileSystem().list(folder, names)) return p;
  std::string found;
  for (const std::string& n : names) {
    // The first name in listing order that matches without regard to case is taken.
    if (equalsNoCase(n, name)) {
      found = n;
      break;
    }
  }
  if (found.empty()) return p;
  // The folder part is kept as written, and only the last component is swapped for the name found.
  return slash == std::string::npos ? found : p.substr(0, p.find_last_of('/') + 1) + found;
}

Ymd todayYmd() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  fileSystem().localTime(static_cast<std::int64_t>(t), tm);
  // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
  return Ymd{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

ReplacementFile::ReplacementFile(std::string target) : target_(std::move(target)) {
  std::string name = target_ + ".new-XXXXXX";
  fd_ = fileSystem().createTemporary(name);
  if (fd_ < 0) ioError(ErrorId::FileCreateFailed, target_);
  // temp_ is taken from name after the call, so it records whatever name createTemporary left
  // there.
  temp_ = name;
  fileSystem().setPermissions(fd_, 0664);
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) fileSystem().close(fd_);
  if (!committed_) fileSystem().remove(temp_);
}

void ReplacementFile::flushBuffer() {
  // size_ already counts the buffered bytes, so they start at size_ minus their count: with size_
  // 5000 and 3000 buffered, they go at offset 2000.
  if (!writeFully(fd_, buffer_.data(), buffer_.size(), size_ - buffer_.size()))
    ioError(ErrorId::FileWriteFailed, target_);
  buffer_.clear();
}

void ReplacementFile::write(std::string_view bytes) {
  buffer_.append(bytes);
  size_ += bytes.size();
  // Flushes once 1 MiB (1,048,576 bytes) has gathered.
  if (buffer_.size() >= (1u << 20)) flushBuffer();
}

void ReplacementFile::writeAt(std::string_view bytes, std::uint64_t at) {
  // Buffered appends are written first, so a later positional write cannot be overwritten by them.
  flushBuffer();
  if (!writeFully(fd_, bytes.data(), bytes.size(), at)) ioError(ErrorId::FileWriteFailed, target_);
  if (at + bytes.size() > size_) size_ = at + bytes.size();
}

void ReplacementFile::commit(bool refuseIfInUse) {
  flushBuffer();
  // The data is synced before the rename, so the name never points at a partly written file.
  if (fileSystem().sync(fd_, false) != 0) ioError(ErrorId::FileSyncFailed, target_);
  int old = -1;
  if (refuseIfInUse) {
    old = fileSystem().open(target_, kOpenRead | kOpenNoWait);  // never waits on a FIFO
    if (old >= 0 && !tryFlock(old, true)) {
      fileSystem().close(old);
      raise(ErrorId::TargetInUse, {}, target_);
    }
  }
  if (fileSystem().rename(temp_, target_) != 0) {
    int err = errno;
    if (old >= 0) fileSystem().close(old);
    errno = err;
    ioError(ErrorId::FileReplaceFailed, target_);
  }
  // Set right after the rename so the destructor no longer removes temp_.
  committed_ = true;
  if (old >= 0) fileSystem().close(old);
  syncFolder(target_);
}

int ReplacementFile::releaseFd() {
  // With fd_ at -1, the destructor leaves the descriptor open for the caller.
  int fd = fd_;
  fd_ = -1;
  return fd;
}

}  // namespace wb
