#include "weightlog/weight_log_repair.h"

#include <cerrno>
#include <cstring>

#include "storage/core/file_system.h"
#include "weightlog/weight_log.h"

namespace wb {

namespace {

TailRepair failedTo(const std::string& what, const std::string& path) {
  TailRepair r;
  r.result = TailRepairResult::Failed;
  r.failure = what + " " + path + ": " + std::strerror(errno);
  return r;
}

// Where the torn end starts, when the first break is in the last line (or
// in a header cut short); nullopt when it lies before.
std::optional<std::size_t> tornFrom(std::string_view content, const LogBreak& b) {
  if (b.kind == LogBreakKind::NotALog)
    return content.size() < kWeightLogHeader.size() && kWeightLogHeader.substr(0, content.size()) == content
               ? std::optional<std::size_t>(0)
               : std::nullopt;
  if (b.kind != LogBreakKind::DamagedTail && b.kind != LogBreakKind::Damaged) return std::nullopt;
  const std::size_t lastEnd = content.back() == '\n' ? content.size() - 1 : content.size();
  const std::size_t nl = content.rfind('\n', lastEnd - 1);
  const std::size_t from = nl == std::string_view::npos ? 0 : nl + 1;
  // The break must be that line: as many line feeds before it as lines before it.
  std::uint64_t lines = 0;
  for (std::size_t i = 0; i < from; ++i) lines += content[i] == '\n';
  if (lines + 1 != b.line) return std::nullopt;
  return from;
}

// A file beside `path` that did not exist: path + ".torn-" + n.
int createAside(const std::string& path, std::string& name) {
  for (int n = 1; n < 1000; ++n) {
    name = path + ".torn-" + std::to_string(n);
    const int fd = fileSystem().open(name, kOpenWriteOnly | kOpenCreate | kOpenExclusiveCreate);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

TailRepair repairWeightLogTail(const std::string& path) {
  FileSystem& fs = fileSystem();
  WeightLogLock lock(path, false);
  if (!lock.held()) {
    if (errno != ENOENT) return failedTo("cannot lock", path);
    TailRepair none;
    none.result = TailRepairResult::NoLog;
    return none;
  }
  std::string content;
  if (!lock.read(content)) return failedTo("cannot read", path);

  const LogCheck check = checkWeightLog(content);
  TailRepair r;
  r.entries = check.entries;
  if (!check.firstBreak) {
    r.result = TailRepairResult::Intact;
    return r;
  }
  const std::optional<std::size_t> from = tornFrom(content, *check.firstBreak);
  if (!from) {
    r.result = TailRepairResult::NotAtTheEnd;
    r.otherBreak = check.firstBreak;
    return r;
  }
  r.line = check.firstBreak->line;
  r.asideBytes = content.size() - *from;

  // The torn bytes are kept, durably, before the log lets go of them.
  const int out = createAside(path, r.aside);
  if (out < 0) return failedTo("cannot create a file beside", path);
  const bool written = writeFully(out, content.data() + *from, r.asideBytes, 0) && fs.sync(out, false) == 0;
  fs.close(out);
  if (!written || fs.syncFolder(folderOfPath(path)) != 0) {
    const int error = errno;
    fs.remove(r.aside);
    errno = error;
    return failedTo("cannot write", r.aside);
  }
  if (fs.truncate(lock.fd(), *from) != 0 || fs.sync(lock.fd(), true) != 0) return failedTo("cannot shorten", path);
  r.result = TailRepairResult::Repaired;
  return r;
}

}  // namespace wb
