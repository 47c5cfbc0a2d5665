// Bulk build of a new index file: sort once, write bottom-up.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <numeric>

#include "ntx_order.h"
#include "storage/core/error_codes.h"
#include "storage/core/file_system.h"

namespace wb {

using namespace ntx;

namespace {

[[noreturn]] void ioFail(const std::string& path, const char* op) {
  int err = errno;
  ErrorInfo e = errorInfo(ErrorId::IndexIo, {op, std::strerror(err)});
  e.osCode = err;
  e.fileName = path;
  e.operation = "create index";
  throw RuntimeError(std::move(e));
}

void writeAll(int fd, const std::uint8_t* p, std::size_t n, const std::string& path) {
  if (!writeFully(fd, p, n, 0)) ioFail(path, "Write");
}

std::string directoryOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Positions 0..n-1 of the entries in index order: key (reversed for a
// descending index), then record number.
std::vector<std::uint32_t> sortedOrder(const char* kb, std::size_t ks, const std::vector<std::uint32_t>& recnos,
                                       bool desc) {
  const std::size_t n = recnos.size();
  auto less = [&](std::uint32_t a, std::uint32_t b) {
    int c = std::memcmp(kb + a * ks, kb + b * ks, ks);
    if (c != 0) return desc ? c > 0 : c < 0;
    return recnos[a] < recnos[b];
  };
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  // Entries gathered in record order are often in key order already (a
  // chronological key over appended records).
  bool sorted = true;
  for (std::size_t i = 1; i < n && sorted; ++i) sorted = less(order[i - 1], order[i]);
  if (sorted) return order;
  // Comparisons mostly settle within the first 24 key bytes: sort on them
  // as three numbers kept beside the record number and the position, and
  // look at the key itself only beyond them.
  struct Item {
    std::uint64_t head[3];
    std::uint32_t recno;
    std::uint32_t pos;
  };
  const std::size_t headLen = std::min<std::size_t>(ks, 24);
  std::vector<Item> items(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto* k = reinterpret_cast<const unsigned char*>(kb + i * ks);
    Item& it = items[i];
    for (int w = 0; w < 3; ++w) {
      std::uint64_t h = 0;
      for (std::size_t j = static_cast<std::size_t>(w) * 8; j < static_cast<std::size_t>(w) * 8 + 8; ++j)
        h = (h << 8) | (j < headLen ? k[j] : 0);
      it.head[w] = desc ? ~h : h;
    }
    it.recno = recnos[i];
    it.pos = static_cast<std::uint32_t>(i);
  }
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    for (int w = 0; w < 3; ++w)
      if (a.head[w] != b.head[w]) return a.head[w] < b.head[w];
    if (ks > 24) {
      int c = std::memcmp(kb + a.pos * ks + 24, kb + b.pos * ks + 24, ks - 24);
      if (c != 0) return desc ? c > 0 : c < 0;
    }
    return a.recno < b.recno;
  });
  for (std::size_t i = 0; i < n; ++i) order[i] = items[i].pos;
  return order;
}

}  // namespace

NtxBuilder::NtxBuilder(NtxSpec spec) : spec_(std::move(spec)) {
  if (spec_.keySize < 1 || spec_.keySize > kMaxKeySize) raise(ErrorId::InvalidKeySize, {std::to_string(spec_.keySize)});
  if (spec_.keyText.size() >= kTextFieldSize || spec_.forText.size() >= kTextFieldSize) raise(ErrorId::KeyTextTooLong);
}

void NtxBuilder::reserve(std::size_t n) {
  keys_.reserve(n * spec_.keySize);
  recnos_.reserve(n);
}

void NtxBuilder::add(std::string_view key, std::uint32_t recno) {
  if (key.size() != static_cast<std::size_t>(spec_.keySize))
    raise(ErrorId::KeyWrongSize, {std::to_string(key.size()), std::to_string(spec_.keySize)});
  keys_.append(key);
  recnos_.push_back(recno);
}

void NtxBuilder::assign(std::string keys, std::vector<std::uint32_t> recnos) {
  if (keys.size() != recnos.size() * static_cast<std::size_t>(spec_.keySize))
    raise(ErrorId::KeysWrongSize,
          {std::to_string(keys.size()), std::to_string(recnos.size()), std::to_string(spec_.keySize)});
  keys_ = std::move(keys);
  recnos_ = std::move(recnos);
}

void NtxBuilder::write(const std::string& path, bool refuseIfInUse) {
  const std::size_t ks = spec_.keySize;
  const bool desc = spec_.descending;
  NtxHeader hdr =
      makeNtxHeader(spec_.keyText, spec_.keySize, spec_.decimals, spec_.unique, spec_.descending, spec_.forText);
  const Geometry g = hdr.geometry();
  const std::size_t maxKeys = g.maxKeys;

  // Order: key (reversed for a descending index), then record number.
  const char* kb = keys_.data();
  std::vector<std::uint32_t> order = sortedOrder(kb, ks, recnos_, desc);
  if (spec_.unique) {
    auto same = [&](std::uint32_t a, std::uint32_t b) { return std::memcmp(kb + a * ks, kb + b * ks, ks) == 0; };
    order.erase(std::unique(order.begin(), order.end(), same), order.end());
  }

  // Level by level from the leaves: a level of E entries over E + 1
  // children (none for leaves) is cut into the fewest pages of at most
  // maxKeys keys, spread evenly, and the P - 1 entries between pages go up.
  // Even spreading keeps every non-root page at half a page or more.
  std::vector<std::uint8_t> file(kPageSize);  // header filled in last
  {
    // Every page is at least half full: room for all of them at once.
    const std::size_t leaves = order.size() / std::max<std::size_t>(1, maxKeys / 2) + 1;
    file.reserve((leaves + leaves / std::max<std::size_t>(1, maxKeys / 2) + 64) * kPageSize);
  }
  auto newPage = [&]() {
    std::uint32_t off = static_cast<std::uint32_t>(file.size());
    file.resize(file.size() + kPageSize);
    return off;
  };
  auto writePage = [&](std::uint32_t off, const std::uint32_t* entries, std::size_t n, const std::uint32_t* children) {
    std::uint8_t* p = file.data() + off;
    putU16(p, static_cast<std::uint16_t>(n));
    const int base = g.itemBase();
    for (int i = 0; i <= g.maxKeys; ++i) putU16(p + 2 + 2 * i, static_cast<std::uint16_t>(base + i * g.itemSize));
    for (std::size_t i = 0; i < n; ++i) {
      std::uint8_t* it = p + base + i * g.itemSize;
      putU32(it, children ? children[i] : 0);
      putU32(it + 4, recnos_[entries[i]]);
      std::memcpy(it + 8, kb + std::size_t{entries[i]} * ks, ks);
    }
    putU32(p + base + n * g.itemSize, children ? children[n] : 0);
  };

  std::vector<std::uint32_t> level = std::move(order);
  std::vector<std::uint32_t> children;  // empty for the leaf level
  for (;;) {
    const std::size_t e = level.size();
    const std::uint32_t* ch = children.empty() ? nullptr : children.data();
    if (e <= maxKeys) {
      std::uint32_t root = newPage();
      writePage(root, level.data(), e, ch);
      hdr.root = root;
      break;
    }
    std::size_t pages = (e + 1 + maxKeys) / (maxKeys + 1);
    std::size_t keysInPages = e - (pages - 1);
    std::size_t base = keysInPages / pages, extra = keysInPages % pages;
    std::vector<std::uint32_t> upEntries, upChildren;
    upEntries.reserve(pages - 1);
    upChildren.reserve(pages);
    std::size_t pos = 0, cpos = 0;
    for (std::size_t j = 0; j < pages; ++j) {
      std::size_t n = base + (j < extra ? 1 : 0);
      std::uint32_t off = newPage();
      writePage(off, level.data() + pos, n, ch ? ch + cpos : nullptr);
      upChildren.push_back(off);
      pos += n;
      cpos += n + 1;
      if (j + 1 < pages) upEntries.push_back(level[pos++]);
    }
    level = std::move(upEntries);
    children = std::move(upChildren);
  }
  formatNtxHeader(hdr, file.data());

  // Temporary file beside the target, then rename: a crash leaves either
  // the old index or the complete new one.
  static std::atomic<unsigned> serial{0};
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    tmp = path + ".tmp" + std::to_string(processId()) + "_" + std::to_string(serial++);
    fd = fileSystem().open(tmp, kOpenWriteOnly | kOpenCreate | kOpenExclusiveCreate, 0666);
    if (fd < 0 && (errno != EEXIST || attempt > 100)) ioFail(tmp, "Create");
  }
  int oldFd = -1;
  try {
    FileStatus st;
    if (fileSystem().status(path, st) == 0)
      fileSystem().setPermissions(fd, st.permissions);  // a rebuild keeps the mode
    writeAll(fd, file.data(), file.size(), tmp);
    if (fileSystem().sync(fd, false) != 0) ioFail(tmp, "Sync");
    if (fileSystem().close(fd) != 0) {
      fd = -1;
      ioFail(tmp, "Close");
    }
    fd = -1;
    // Someone still reading the old file would go on reading it after the
    // rename and miss every later change: refuse instead. Holding LOCK_EX
    // on the old file until the rename keeps new openers out meanwhile.
    if (refuseIfInUse) {
      oldFd = fileSystem().open(path, kOpenRead | kOpenNoWait);  // never waits on a FIFO
      if (oldFd >= 0 && fileSystem().lockWhole(oldFd, true) != 0) raise(ErrorId::IndexInUse, {}, path, "create index");
    }
    if (fileSystem().rename(tmp, path) != 0) ioFail(path, "Rename");
    if (oldFd >= 0) fileSystem().close(oldFd);
  } catch (...) {
    if (fd >= 0) fileSystem().close(fd);
    if (oldFd >= 0) fileSystem().close(oldFd);
    fileSystem().remove(tmp);
    throw;
  }
  (void)fileSystem().syncFolder(directoryOf(path));  // makes the rename itself durable
}

void createNtx(const std::string& path, const NtxSpec& spec, const std::vector<OrderKey>& entries, bool refuseIfInUse) {
  NtxBuilder b(spec);
  b.reserve(entries.size());
  for (const OrderKey& k : entries) b.add(k.key, k.recno);
  b.write(path, refuseIfInUse);
}

}  // namespace wb
