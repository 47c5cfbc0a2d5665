#include "file_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "range_lock.h"
#include "storage/core/text.h"
#include "table_error.h"

namespace wb {

namespace {

std::string folderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void syncFolder(const std::string& path) {
  int d = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) return;
  ::fsync(d);  // a folder that cannot be synced still holds the renamed file
  ::close(d);
}

}  // namespace

std::string resolvePath(const std::string& path, std::string_view defaultExt) {
  std::string p = path;
  auto slash = p.find_last_of('/');
  std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  if (base.find('.') == std::string::npos) p += defaultExt;
  struct stat st {};
  if (::stat(p.c_str(), &st) == 0) return p;
  std::string folder = folderOf(p);
  std::string name = slash == std::string::npos ? p : p.substr(p.find_last_of('/') + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return p;
  std::string found;
  while (dirent* e = ::readdir(dir)) {
    if (equalsNoCase(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(dir);
  if (found.empty()) return p;
  return slash == std::string::npos ? found : p.substr(0, p.find_last_of('/') + 1) + found;
}

Ymd todayYmd() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Ymd{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

ReplacementFile::ReplacementFile(std::string target) : target_(std::move(target)) {
  std::vector<char> name(target_.begin(), target_.end());
  const char suffix[] = ".new-XXXXXX";
  name.insert(name.end(), suffix, suffix + sizeof suffix);
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) ioError(ErrorId::FileCreateFailed, target_);
  temp_ = name.data();
  ::fchmod(fd_, 0664);
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temp_.c_str());
}

void ReplacementFile::flushBuffer() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n =
        ::pwrite(fd_, buffer_.data() + done, buffer_.size() - done, static_cast<off_t>(size_ - buffer_.size() + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ioError(ErrorId::FileWriteFailed, target_);
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void ReplacementFile::write(std::string_view bytes) {
  buffer_.append(bytes);
  size_ += bytes.size();
  if (buffer_.size() >= (1u << 20)) flushBuffer();
}

void ReplacementFile::writeAt(std::string_view bytes, std::uint64_t at) {
  flushBuffer();
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ioError(ErrorId::FileWriteFailed, target_);
    done += static_cast<std::size_t>(n);
  }
  if (at + bytes.size() > size_) size_ = at + bytes.size();
}

void ReplacementFile::commit(bool refuseIfInUse) {
  flushBuffer();
  if (::fsync(fd_) != 0) ioError(ErrorId::FileSyncFailed, target_);
  int old = -1;
  if (refuseIfInUse) {
    old = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);  // never waits on a FIFO
    if (old >= 0 && !tryFlock(old, true)) {
      ::close(old);
      raise(ErrorId::TargetInUse, {}, target_);
    }
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    int err = errno;
    if (old >= 0) ::close(old);
    errno = err;
    ioError(ErrorId::FileReplaceFailed, target_);
  }
  committed_ = true;
  if (old >= 0) ::close(old);
  syncFolder(target_);
}

int ReplacementFile::releaseFd() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

}  // namespace wb
