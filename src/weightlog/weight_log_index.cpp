#include "weightlog/weight_log_index.h"

#include <charconv>
#include <mutex>
#include <optional>

#include "storage/core/file_system.h"
#include "storage/core/text.h"
#include "weightlog/weight_log.h"

namespace wb {

namespace {

std::string keyOf(std::string_view kindCode, std::string_view ticket) {
  std::string key(trim(kindCode));
  key += '\t';
  key += trim(ticket);
  return key;
}

// What the process has read of one log: the bytes up to `covered` (whole
// lines), the last of those lines to see that the file still starts with
// them, and the index of their entries.
struct ReadSoFar {
  std::string path;
  std::uint64_t covered = 0;
  std::string lastLine;  // with its line feed; the header before any entry
  WeightLogIndex index;
};

bool readAt(int fd, std::string& out, std::uint64_t from, std::uint64_t to) {
  out.assign(to - from, '\0');
  return readFully(fd, out.data(), out.size(), from);
}

// Brings `r` up to the log's end; false when the log cannot be read.
bool catchUp(ReadSoFar& r, int fd) {
  FileStatus st;
  if (fileSystem().statusOf(fd, st) != 0) return false;
  const std::uint64_t size = st.size;
  const std::uint64_t from = r.covered - r.lastLine.size();
  std::string bytes;
  if (r.covered > size || !readAt(fd, bytes, from, size) || bytes.compare(0, r.lastLine.size(), r.lastLine) != 0) {
    r = ReadSoFar{r.path, 0, {}, {}};
    if (!readAt(fd, bytes, 0, size)) return false;
  }
  std::size_t at = r.lastLine.size();
  if (r.covered == 0) {
    if (bytes.compare(0, kWeightLogHeader.size(), kWeightLogHeader) != 0) return true;  // no entries yet, or no log
    at = kWeightLogHeader.size();
    r.lastLine = std::string(kWeightLogHeader);
    r.covered = at;
  }
  const std::uint64_t base = r.covered - at;
  std::size_t last = std::string::npos;
  for (std::size_t end; (end = bytes.find('\n', at)) != std::string::npos; at = end + 1) {
    r.index.seeLine(std::string_view(bytes).substr(at, end - at));
    last = at;
  }
  if (last != std::string::npos) {
    r.lastLine = bytes.substr(last, at - last);
    r.covered = base + at;
  }
  return true;
}

}  // namespace

void WeightLogIndex::take(std::string key, std::string_view direction, LoggedWeight logged) {
  if (direction == "IN") {
    weighings_[std::move(key)] = WeighingWeights{std::move(logged), {}};
  } else if (direction == "OUT") {
    weighings_[std::move(key)].out = std::move(logged);
  }
}

void WeightLogIndex::see(const WeightEntry& e) {
  take(keyOf(e.kind, e.ticket), e.direction, LoggedWeight{e.number, e.manual(), e.weight});
}

bool WeightLogIndex::seeLine(std::string_view line) {
  // number, date, time, station, user, kind, ticket, direction, weight, unit, source, ...
  std::string_view f[11];
  std::size_t start = 0;
  for (std::string_view& field : f) {
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) return false;
    field = line.substr(start, tab - start);
    start = tab + 1;
  }
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(f[0].data(), f[0].data() + f[0].size(), number);
  if (error != std::errc() || end != f[0].data() + f[0].size() || number == 0) return false;
  auto text = [](std::string_view t) {
    return t.find('%') == std::string_view::npos ? std::optional<std::string>(t) : unescapeField(t);
  };
  const auto kind = text(f[5]), ticket = text(f[6]), weight = text(f[8]);
  if (!kind || !ticket || !weight) return false;
  take(keyOf(*kind, *ticket), f[7], LoggedWeight{number, f[10] == kSourceManual, *weight});
  return true;
}

WeighingWeights WeightLogIndex::find(std::string_view kindCode, std::string_view ticket) const {
  auto it = weighings_.find(keyOf(kindCode, ticket));
  return it == weighings_.end() ? WeighingWeights{} : it->second;
}

WeighingWeights loggedWeights(const std::string& path, std::string_view kindCode, std::string_view ticket) {
  static std::mutex guard;
  static ReadSoFar read;
  std::lock_guard lock(guard);
  if (read.path != path) read = ReadSoFar{path, 0, {}, {}};
  const int fd = fileSystem().open(path, kOpenRead);
  if (fd < 0) return {};
  const bool ok = catchUp(read, fd);
  fileSystem().close(fd);
  return ok ? read.index.find(kindCode, ticket) : WeighingWeights{};
}

}  // namespace wb
