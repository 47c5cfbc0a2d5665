#pragma once
// The one seam between the storage and the operating system: every open,
// read, write, sync, rename, lock and unlock of tables, indexes, journals
// and the other files of the cores goes through the FileSystem in force.
// The program uses the POSIX one; tests install one that fails on purpose
// (a chosen write, a full disk, a refused lock, a process that "dies").
//
// Calls follow the POSIX convention: a result below 0 is a failure with
// the reason in errno. Descriptors are the system's. Nothing here waits
// unless asked to (lockRange with `wait`).
//
// This header stays free of system headers so that the cores compile for
// other systems; only the implementation knows the calls.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace wb {

// How open() opens a file (flags may be combined).
enum OpenFlag : unsigned {
  kOpenRead = 0,
  kOpenReadWrite = 1u << 0,
  kOpenWriteOnly = 1u << 1,
  kOpenCreate = 1u << 2,
  kOpenExclusiveCreate = 1u << 3,  // with kOpenCreate: fails when the file exists
  kOpenFolder = 1u << 4,           // a folder, read only (for syncing it)
  kOpenNoWait = 1u << 5,           // the open itself never blocks (a FIFO in a file's place)
};

struct FileStatus {
  std::uint64_t size = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  unsigned permissions = 0;  // the rwx bits and set-id bits
  bool regular = false;
  bool folder = false;
};

enum class RangeLock { Read, Write, Unlock };

struct WriteBuffer {
  const void* data;
  std::size_t size;
};

// A read-only view of the start of a file that shows what any process
// writes to it as soon as it is written, read without a system call.
class FileView {
 public:
  virtual ~FileView() = default;
  // Copies n bytes from `at`; false when they lie beyond the view, or when
  // the file no longer holds them (it was cut shorter meanwhile; the view
  // then answers false for good): read() them from the file instead.
  virtual bool read(void* data, std::size_t n, std::uint64_t at) const = 0;
  // The bytes the view covers (it may reach beyond the file's end).
  virtual std::uint64_t size() const = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // A descriptor (never inherited by child processes), or -1.
  virtual int open(const std::string& path, unsigned flags, unsigned permissions = 0666) = 0;
  // Creates and opens a new file from `pattern`, whose last six characters
  // are "XXXXXX" and are replaced by the name taken.
  virtual int createTemporary(std::string& pattern) = 0;
  virtual int close(int fd) = 0;

  // Positioned reads and writes: bytes moved (possibly fewer), or -1.
  virtual std::int64_t read(int fd, void* data, std::size_t n, std::uint64_t at) = 0;
  virtual std::int64_t write(int fd, const void* data, std::size_t n, std::uint64_t at) = 0;
  // Several buffers written back to back from `at` in one call.
  virtual std::int64_t writeGather(int fd, std::span<const WriteBuffer> buffers, std::uint64_t at) = 0;

  // Makes the file's data (and with !dataOnly its metadata) durable.
  virtual int sync(int fd, bool dataOnly) = 0;
  // Starts writing the file's dirty pages without waiting (a hint).
  virtual int startSync(int fd) = 0;
  // Makes the names in a folder durable (after a create, rename or remove).
  virtual int syncFolder(const std::string& folder) = 0;

  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int remove(const std::string& path) = 0;
  virtual int truncate(int fd, std::uint64_t size) = 0;
  virtual int setPermissions(int fd, unsigned permissions) = 0;
  virtual int status(const std::string& path, FileStatus& out) = 0;
  virtual int statusOf(int fd, FileStatus& out) = 0;
  // Names in a folder ("." and ".." left out); false when it cannot be read.
  virtual bool list(const std::string& folder, std::vector<std::string>& names) = 0;

  // Byte-range lock of the open file description: another description,
  // in this process or another, conflicts. Without `wait`, a conflict
  // fails at once with errno EAGAIN or EACCES.
  virtual int lockRange(int fd, std::uint64_t start, std::uint64_t len, RangeLock kind, bool wait) = 0;
  // Shared or exclusive lock of the whole file for the sharing modes
  // (never waits; EWOULDBLOCK when refused).
  virtual int lockWhole(int fd, bool exclusive) = 0;

  // A view of the first `n` bytes of an open file, or nullptr where the
  // system would not keep it current: only files on a local disk get one
  // (a network drive keeps mapped pages cached without asking the server).
  virtual std::unique_ptr<FileView> view(int fd, std::uint64_t n) = 0;

  // Local calendar time of `t` (seconds since the epoch).
  virtual bool localTime(std::int64_t t, std::tm& out) = 0;
};

// The FileSystem in force (the POSIX one unless a test installed another).
FileSystem& fileSystem();
FileSystem& posixFileSystem();

// Installs `fs` (not owned) for its lifetime, then restores the previous.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem& fs);
  ~ScopedFileSystem();
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

// The id of this process, and the name of the machine ("" when unknown).
int processId();
std::string machineName();

// Runs `fn` in the child process after a fork(), where the system has one.
void whenForked(void (*fn)());

// The running program's file ("" when unknown); the operating system's
// name, release, version and machine in one line ("" when unknown); the
// bytes of the heap in use (false when the system does not say).
std::string programPath();
std::string systemDescription();
bool heapInUse(std::uint64_t& bytes);
// Whether this process may write into `folder` / run the file `path`.
bool canWriteFolder(const std::string& folder);
bool canRun(const std::string& path);

// The folder of a path ("." when it names none).
std::string folderOfPath(const std::string& path);

// Whole-buffer helpers over fileSystem(): they repeat on EINTR and on
// partial transfers; false with errno set on a failure (a read that meets
// the end of the file fails with errno 0).
bool readFully(int fd, void* data, std::size_t n, std::uint64_t at);
bool writeFully(int fd, const void* data, std::size_t n, std::uint64_t at);

}  // namespace wb
