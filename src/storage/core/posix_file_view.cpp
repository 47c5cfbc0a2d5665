// File views as shared mappings. A local disk's file system maps the very
// pages its reads and writes go through, so a mapping shows every process's
// writes at once; a network file system caches mapped pages apart from the
// server, so files there get no view.
//
// Touching a mapped page wholly beyond the file's end raises SIGBUS (a file
// cut shorter by another program while mapped). The handler below turns
// such a fault in one of our views into a page of zeros and marks the view
// cut, so the reader falls back to read() and sees the file as it is,
// instead of the process dying.

#include "posix_file_view.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace wb {

namespace {

// Magic numbers of the local file systems whose mappings share the page
// cache with read() and write().
constexpr unsigned long kLocalFileSystems[] = {
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // xfs
    0x9123683E,  // btrfs
    0xF2F52010,  // f2fs
    0x01021994,  // tmpfs
};

struct Slot {
  std::atomic<std::uintptr_t> start{0};
  std::atomic<std::size_t> length{0};
  std::atomic<bool> cut{false};
};

// Views alive at once; beyond these, files are read without a view.
constexpr std::size_t kSlots = 4096;
Slot slots[kSlots];
std::size_t pageSize = 4096;
struct sigaction previousBus;

void onBus(int sig, siginfo_t* info, void* context) {
  const auto addr = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Slot& s : slots) {
    const std::uintptr_t start = s.start.load(std::memory_order_acquire);
    if (start == 0 || addr < start || addr - start >= s.length.load(std::memory_order_relaxed)) continue;
    s.cut.store(true, std::memory_order_relaxed);
    void* page = reinterpret_cast<void*>(addr & ~(static_cast<std::uintptr_t>(pageSize) - 1));
    if (::mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) return;
    break;
  }
  // Not a view of ours: whatever was there before.
  if (previousBus.sa_flags & SA_SIGINFO) {
    if (previousBus.sa_sigaction) {
      previousBus.sa_sigaction(sig, info, context);
      return;
    }
  } else if (previousBus.sa_handler != SIG_DFL && previousBus.sa_handler != SIG_IGN) {
    previousBus.sa_handler(sig);
    return;
  }
  // The default action: the faulting access runs again and ends the process.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigemptyset(&dfl.sa_mask);
  ::sigaction(SIGBUS, &dfl, nullptr);
}

bool installHandler() {
  const long ps = ::sysconf(_SC_PAGESIZE);
  if (ps > 0) pageSize = static_cast<std::size_t>(ps);
  struct sigaction sa {};
  sa.sa_sigaction = onBus;
  sa.sa_flags = SA_SIGINFO | SA_RESTART;
  ::sigemptyset(&sa.sa_mask);
  return ::sigaction(SIGBUS, &sa, &previousBus) == 0;
}

bool onLocalDisk(int fd) {
  struct statfs st {};
  if (::fstatfs(fd, &st) != 0) return false;
  for (unsigned long t : kLocalFileSystems)
    if (static_cast<unsigned long>(st.f_type) == t) return true;
  return false;
}

class PosixFileView final : public FileView {
 public:
  PosixFileView(const std::uint8_t* base, std::size_t length, Slot& slot) : base_(base), length_(length), slot_(slot) {}
  ~PosixFileView() override {
    slot_.cut.store(false, std::memory_order_relaxed);
    slot_.start.store(0, std::memory_order_release);
    ::munmap(const_cast<std::uint8_t*>(base_), length_);
  }
  PosixFileView(const PosixFileView&) = delete;
  PosixFileView& operator=(const PosixFileView&) = delete;

  bool read(void* data, std::size_t n, std::uint64_t at) const override {
    if (at > length_ || n > length_ - at || slot_.cut.load(std::memory_order_relaxed)) return false;
    // Other processes change these bytes: the compiler must load them here,
    // not reuse what an earlier call loaded.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(data, base_ + at, n);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return !slot_.cut.load(std::memory_order_relaxed);
  }
  std::uint64_t size() const override { return length_; }

 private:
  const std::uint8_t* base_;
  std::size_t length_;
  Slot& slot_;
};

}  // namespace

std::unique_ptr<FileView> posixFileView(int fd, std::uint64_t n) {
  static const bool handled = installHandler();
  if (!handled || n == 0 || !onLocalDisk(fd)) return nullptr;
  const std::uint64_t length = (n + pageSize - 1) / pageSize * pageSize;
  if (length > SIZE_MAX) return nullptr;
  void* base = ::mmap(nullptr, static_cast<std::size_t>(length), PROT_READ, MAP_SHARED, fd, 0);
  if (base == MAP_FAILED) return nullptr;
  for (Slot& s : slots) {
    std::uintptr_t free = 0;
    if (!s.start.compare_exchange_strong(free, reinterpret_cast<std::uintptr_t>(base), std::memory_order_acq_rel))
      continue;
    s.length.store(static_cast<std::size_t>(length), std::memory_order_relaxed);
    s.cut.store(false, std::memory_order_relaxed);
    return std::make_unique<PosixFileView>(static_cast<const std::uint8_t*>(base), static_cast<std::size_t>(length), s);
  }
  ::munmap(base, static_cast<std::size_t>(length));
  return nullptr;
}

}  // namespace wb
