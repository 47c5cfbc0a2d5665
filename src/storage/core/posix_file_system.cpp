// The POSIX implementation of the file seam: the only place of the cores
// that makes these system calls.

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "file_system.h"
#include "posix_file_view.h"

namespace wb {

namespace {

class PosixFileSystem final : public FileSystem {
 public:
  // Maps the seam's flags to system flags; O_CLOEXEC keeps each descriptor out of child processes.
  int open(const std::string& path, unsigned flags, unsigned permissions) override {
    int f = O_CLOEXEC;
    if (flags & kOpenFolder)
      f |= O_RDONLY | O_DIRECTORY;
    else if (flags & kOpenReadWrite)
      f |= O_RDWR;
    else if (flags & kOpenWriteOnly)
      f |= O_WRONLY;
    else
      f |= O_RDONLY;
    if (flags & kOpenCreate) f |= O_CREAT;
    if (flags & kOpenExclusiveCreate) f |= O_EXCL;
    // O_NOCTTY stops a terminal opened by mistake from becoming the controlling terminal.
    if (flags & kOpenNoWait) f |= O_NONBLOCK | O_NOCTTY;
    for (;;) {
      int fd = ::open(path.c_str(), f, static_cast<mode_t>(permissions));
      if (fd >= 0 && (flags & kOpenNoWait)) {
        // Only the open was to be free of waiting; reads and writes block as usual.
        int fl = ::fcntl(fd, F_GETFL);
        if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
      }
      if (fd >= 0 || errno != EINTR) return fd;
    }
  }

  // mkostemp writes the chosen name into `pattern` in place.
  int createTemporary(std::string& pattern) override { return ::mkostemp(pattern.data(), O_CLOEXEC); }

  int close(int fd) override { return ::close(fd); }

  std::int64_t read(int fd, void* data, std::size_t n, std::uint64_t at) override {
    return ::pread(fd, data, n, static_cast<off_t>(at));
  }

  std::int64_t write(int fd, const void* data, std::size_t n, std::uint64_t at) override {
    return ::pwrite(fd, data, n, static_cast<off_t>(at));
  }

  // Sends at most IOV_MAX buffers per pwritev. A short write returns the bytes moved so far: with
  // buffers of 100, 200 and 50 bytes and 250 written, it returns 250.
  std::int64_t writeGather(int fd, std::span<const WriteBuffer> buffers, std::uint64_t at) override {
    std::int64_t total = 0;
    while (!buffers.empty()) {
      iovec iov[IOV_MAX];
      std::size_t n = 0;
      for (; n < buffers.size() && n < IOV_MAX; ++n) iov[n] = {const_cast<void*>(buffers[n].data), buffers[n].size};
      std::size_t want = 0;
      for (std::size_t i = 0; i < n; ++i) want += buffers[i].size;
      ssize_t w = ::pwritev(fd, iov, static_cast<int>(n), static_cast<off_t>(at));
      if (w < 0) return w;
      total += w;
      if (static_cast<std::size_t>(w) != want) return total;
      at += want;
      buffers = buffers.subspan(n);
    }
    return total;
  }

  // Retries on EINTR; dataOnly uses fdatasync, which can skip metadata that is not needed to read
  // the data back.
  int sync(int fd, bool dataOnly) override {
    for (;;) {
      int r = dataOnly ? ::fdatasync(fd) : ::fsync(fd);
      if (r == 0 || errno != EINTR) return r;
    }
  }

  // Offset and length 0 cover the whole file; this starts writeback only and does not wait for it.
  int startSync(int fd) override { return ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }

  int syncFolder(const std::string& folder) override {
    int d = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return -1;
    int r = ::fsync(d);
    // Keeps fsync's errno so that close cannot overwrite the reason given to the caller.
    int err = errno;
    ::close(d);
    errno = err;
    return r;
  }

  int rename(const std::string& from, const std::string& to) override { return ::rename(from.c_str(), to.c_str()); }
  int remove(const std::string& path) override { return ::unlink(path.c_str()); }
  int truncate(int fd, std::uint64_t size) override { return ::ftruncate(fd, static_cast<off_t>(size)); }
  int setPermissions(int fd, unsigned permissions) override { return ::fchmod(fd, static_cast<mode_t>(permissions)); }

  int status(const std::string& path, FileStatus& out) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    fill(st, out);
    return 0;
  }

  int statusOf(int fd, FileStatus& out) override {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    fill(st, out);
    return 0;
  }

  // Names are appended, so the caller's vector keeps any earlier contents.
  bool list(const std::string& folder, std::vector<std::string>& names) override {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    while (dirent* e = ::readdir(dir)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(std::move(n));
    }
    ::closedir(dir);
    return true;
  }

  // A length of 0 locks from `start` to the end of the file, however far it grows.
  int lockRange(int fd, std::uint64_t start, std::uint64_t len, RangeLock kind, bool wait) override {
    struct flock fl {};
    fl.l_type = kind == RangeLock::Read ? F_RDLCK : kind == RangeLock::Write ? F_WRLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(len);
    for (;;) {
      // Open-file-description locks belong to one open, so two opens in the same process conflict;
      // classic fcntl locks belong to the whole process.
      if (useOfd_) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return 0;
        if (errno == EINTR) continue;
        // Any failure other than EINVAL is returned at once; EINVAL switches this instance to
        // classic locks from then on.
        if (errno != EINVAL) return -1;
        // A file system without open-file-description locks: the classic
        // ones exclude other processes just as well.
        useOfd_ = false;
      }
      if (::fcntl(fd, wait ? F_SETLKW : F_SETLK, &fl) == 0) return 0;
      if (errno != EINTR) return -1;
    }
  }

  // LOCK_NB means a refused lock fails with EWOULDBLOCK and never waits; only EINTR is retried.
  int lockWhole(int fd, bool exclusive) override {
    for (;;) {
      if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return 0;
      if (errno != EINTR) return -1;
    }
  }

  std::unique_ptr<FileView> view(int fd, std::uint64_t n) override { return posixFileView(fd, n); }

  bool localTime(std::int64_t t, std::tm& out) override {
    std::time_t tt = static_cast<std::time_t>(t);
    return ::localtime_r(&tt, &out) != nullptr;
  }

 private:
  static void fill(const struct stat& st, FileStatus& out) {
    out.size = static_cast<std::uint64_t>(st.st_size);
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.inode = static_cast<std::uint64_t>(st.st_ino);
    // Keeps the rwx bits plus set-user-id, set-group-id and sticky bits, and drops the file-type
    // bits.
    out.permissions = static_cast<unsigned>(st.st_mode & 07777);
    out.regular = S_ISREG(st.st_mode);
    out.folder = S_ISDIR(st.st_mode);
  }

  // Shared by every call, since posixFileSystem returns one static instance.
  bool useOfd_ = true;  // cleared once the file system refuses OFD locks
};

}  // namespace

int processId() { return static_cast<int>(::getpid()); }

std::string machineName() {
  char name[256] = {};
  // The buffer starts zeroed and one byte is held back, so a truncated name still ends in a
  // terminator.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

void whenForked(void (*fn)()) { ::pthread_atfork(nullptr, nullptr, fn); }

std::string programPath() {
  char buf[PATH_MAX];
  // readlink does not add a terminator, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string systemDescription() {
  struct utsname u {};
  if (::uname(&u) != 0) return {};
  return std::string(u.sysname) + " " + u.release + ", " + u.version + " " + u.machine;
}

bool heapInUse(std::uint64_t& bytes) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  const struct mallinfo2 mi = ::mallinfo2();
  // Bytes allocated from the arenas plus bytes in blocks mapped separately.
  bytes = static_cast<std::uint64_t>(mi.uordblks + mi.hblkhd);
  return true;
#else
  (void)bytes;
  return false;
#endif
}

bool canWriteFolder(const std::string& folder) { return ::access(folder.c_str(), W_OK) == 0; }

bool canRun(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

// Created on first use and shared for the rest of the run.
FileSystem& posixFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace wb
