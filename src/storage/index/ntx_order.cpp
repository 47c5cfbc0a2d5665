// Opening, locking, the page cache and navigation of NtxOrder.

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ntx_order_internal.h"
#include "storage/core/error_codes.h"
#include "storage/core/regular_file.h"

namespace wb {

using namespace ntx;

namespace {

// A legal tree is far shallower: even two keys per page reach 2^32 entries
// within 32 levels. Anything deeper is a damaged file.
constexpr std::size_t kMaxDepth = 64;

}  // namespace

NtxOrder::NtxOrder(std::string path, int fd, const NtxOpenOptions& opts)
    : path_(std::move(path)), fd_(fd), opts_(opts) {}

NtxOrder::~NtxOrder() {
  headView_.reset();
  if (fd_ >= 0) fileSystem().close(fd_);
}

std::unique_ptr<NtxOrder> NtxOrder::open(const std::string& path, const NtxOpenOptions& opts) {
  int fd = openRegularFile(path, opts.readOnly ? kOpenRead : kOpenReadWrite);
  if (fd == kNotRegularFile) raise(ErrorId::NotRegularFile, {}, path, "open");
  if (fd < 0) {
    int err = errno;
    ErrorInfo e =
        err == ENOENT ? errorInfo(ErrorId::IndexNotFound) : errorInfo(ErrorId::IndexIo, {"Open", std::strerror(err)});
    e.osCode = err;
    e.fileName = path;
    e.operation = "open";
    throw RuntimeError(std::move(e));
  }
  if (fileSystem().lockWhole(fd, opts.exclusive) != 0) {
    int err = errno;
    fileSystem().close(fd);
    if (err == EWOULDBLOCK) raise(ErrorId::IndexInUse, {}, path, "open");
    ErrorInfo e = errorInfo(ErrorId::IndexIo, {"Open", std::strerror(err)});
    e.osCode = err;
    e.fileName = path;
    throw RuntimeError(std::move(e));
  }
  std::unique_ptr<NtxOrder> o(new NtxOrder(path, fd, opts));
  if (!opts.exclusive) o->headView_ = fileSystem().view(fd, kHdrShortSize);
  if (!opts.exclusive) o->lockRange(RangeLock::Read);
  try {
    o->loadHeader();
  } catch (...) {
    if (!opts.exclusive) o->lockRange(RangeLock::Unlock);
    throw;
  }
  if (!opts.exclusive) o->lockRange(RangeLock::Unlock);
  return o;
}

void NtxOrder::corrupt(const std::string& what) const { raise(ErrorId::IndexCorrupt, {what}, path_); }

void NtxOrder::ioError(const char* op) const {
  int err = errno;
  ErrorInfo e = errorInfo(ErrorId::IndexIo, {op, std::strerror(err)});
  e.osCode = err;
  e.fileName = path_;
  e.operation = op;
  throw RuntimeError(std::move(e));
}

void NtxOrder::lockRange(RangeLock kind) {
  // Index locks are held for one call only, so waiting for one is brief.
  if (fileSystem().lockRange(fd_, kLockOffset, 1, kind, kind != RangeLock::Unlock) != 0) ioError("Lock");
}

void NtxOrder::refreshFileSize() {
  FileStatus st;
  if (fileSystem().statusOf(fd_, st) != 0) ioError("Stat");
  fileSize_ = st.size;
}

void NtxOrder::dropCache() {
  cache_.clear();
  sizes_.clear();
  ++generation_;
}

void NtxOrder::loadHeader() {
  refreshFileSize();
  std::uint8_t buf[kPageSize];
  std::int64_t n = fileSystem().read(fd_, buf, kPageSize, 0);
  if (n < 0) ioError("Read");
  if (n < static_cast<std::int64_t>(kPageSize)) corrupt("file shorter than its header");
  std::string fault = parseNtxHeader(buf, fileSize_, hdr_);
  if (!fault.empty()) corrupt(fault);
  geo_ = hdr_.geometry();
  dropCache();
}

void NtxOrder::refreshHeader() {
  std::uint8_t buf[kHdrShortSize];
  std::int64_t n = fileSystem().read(fd_, buf, sizeof buf, 0);
  if (n < 0) ioError("Read");
  if (n < static_cast<std::int64_t>(sizeof buf)) corrupt("file shorter than its header");
  std::uint16_t sig = getU16(buf + kHdrSignature);
  std::uint16_t counter = getU16(buf + kHdrCounter);
  std::uint32_t root = getU32(buf + kHdrRoot);
  std::uint32_t freeHead = getU32(buf + kHdrFree);
  if (sig == hdr_.signature && counter == hdr_.counter && root == hdr_.root && freeHead == hdr_.freeHead) return;
  dropCache();
  if (sig != hdr_.signature) {
    // A new signature means the file was rewritten: read it all again.
    loadHeader();
    return;
  }
  if (root == 0 || root % kPageSize != 0 || freeHead % kPageSize != 0) corrupt("root or free page is not a page");
  if (root >= fileSize_ || freeHead >= fileSize_) refreshFileSize();
  if (root >= fileSize_ || freeHead >= fileSize_) corrupt("root or free page beyond the end of the file");
  hdr_.counter = counter;
  hdr_.root = root;
  hdr_.freeHead = freeHead;
}

bool NtxOrder::headerUnchanged() {
  std::uint8_t now[kHdrShortSize], known[kHdrShortSize];
  if (!(headView_ && headView_->read(now, sizeof now, 0)) &&
      fileSystem().read(fd_, now, sizeof now, 0) != static_cast<std::int64_t>(sizeof now))
    return false;
  formatNtxShortHeader(hdr_, known);
  return std::memcmp(now, known, sizeof now) == 0;
}

// The header is written last by every change, after its pages, so a header
// still as we knew it means the file's tree is the one our cached pages
// show (a change in progress has not reached the header yet: answering from
// the cache is answering as of just before it). Other workstations' locks
// are not needed for that, and a reader that takes none never holds up a
// writer.
template <class F>
auto NtxOrder::reading(F&& f) -> decltype(f()) {
  if (!opts_.exclusive && !cache_.empty() && headerUnchanged()) {
    cacheOnly_ = true;
    try {
      auto r = f();
      cacheOnly_ = false;
      return r;
    } catch (const CacheMiss&) {
      cacheOnly_ = false;
    } catch (...) {
      cacheOnly_ = false;
      throw;
    }
  }
  Scope s(*this, false);
  return f();
}

const std::uint8_t* NtxOrder::page(std::uint32_t off) {
  PageBuf* b = cache_.find(off);
  if (b && b->checked) return b->data;
  return loadPage(off);
}

const std::uint8_t* NtxOrder::loadPage(std::uint32_t off) {
  if (cacheOnly_) throw CacheMiss{};
  if (off == 0 || off % kPageSize != 0) corrupt("page offset " + std::to_string(off) + " is not a page");
  if (off + std::uint64_t{kPageSize} > fileSize_) refreshFileSize();
  if (off + std::uint64_t{kPageSize} > fileSize_)
    corrupt("page " + std::to_string(off) + " beyond the end of the file");
  PageBuf* b = cache_.find(off);
  if (!b && opts_.exclusive) {
    readAhead(off);
    b = cache_.find(off);
  }
  if (!b) {
    auto buf = std::make_unique<PageBuf>();
    std::int64_t n = fileSystem().read(fd_, buf->data, kPageSize, off);
    if (n < 0) ioError("Read");
    if (n < static_cast<std::int64_t>(kPageSize)) corrupt("short page " + std::to_string(off));
    b = buf.get();
    b->checked = false;
    cache_.put(off, std::move(buf));
  }
  PageFault f = checkPage(b->data, geo_, fileSize_);
  if (f == PageFault::ChildBeyondFile) {
    refreshFileSize();
    f = checkPage(b->data, geo_, fileSize_);
  }
  if (f != PageFault::None) {
    cache_.erase(off);
    corrupt(std::string(describe(f)) + " in page " + std::to_string(off));
  }
  b->checked = true;
  return b->data;
}

void NtxOrder::readAhead(std::uint32_t off) {
  // The run from `off` on, up to the end of the file or the first page
  // already cached (which may hold this open's own changes).
  std::size_t n = 1;
  while (n < NtxOpenOptions::kExclusiveReadPages && off + (n + 1) * std::uint64_t{kPageSize} <= fileSize_ &&
         !cache_.find(static_cast<std::uint32_t>(off + n * kPageSize)))
    ++n;
  std::vector<std::uint8_t> run(n * kPageSize);
  if (!readFully(fd_, run.data(), run.size(), off)) {
    if (errno == 0) corrupt("short page " + std::to_string(off));
    ioError("Read");
  }
  for (std::size_t i = 0; i < n; ++i) {
    auto buf = std::make_unique<PageBuf>();
    std::memcpy(buf->data, run.data() + i * kPageSize, kPageSize);
    buf->checked = false;
    cache_.put(static_cast<std::uint32_t>(off + i * kPageSize), std::move(buf));
  }
}

void NtxOrder::push(Path& path, std::uint32_t pg) {
  if (path.size() >= kMaxDepth) corrupt("tree deeper than " + std::to_string(kMaxDepth) + " levels");
  for (const Frame& f : path)
    if (f.page == pg) corrupt("loop in the page chain at page " + std::to_string(pg));
  path.push_back({pg, 0});
}

int NtxOrder::cmpKey(const std::uint8_t* a, const void* b, std::size_t n) const {
  int c = std::memcmp(a, b, n);
  c = (c > 0) - (c < 0);
  return hdr_.descending ? -c : c;
}

// --- navigation -----------------------------------------------------------
//
// A Path holds one frame per level from the root. An ancestor frame (P, i)
// says the walk went down into child i of P; the top frame is the current
// entry, key i of its page. Walking forward, an ancestor's next entry is key
// i (if i < n); walking backward it is key i - 1.

bool NtxOrder::settleForward(Path& path) {
  while (!path.empty()) {
    Frame& f = path.back();
    if (f.idx < PageView(page(f.page), geo_).count()) return true;
    path.pop_back();
  }
  return false;
}

bool NtxOrder::settleBackward(Path& path) {
  while (!path.empty()) {
    Frame& f = path.back();
    if (f.idx > 0) {
      --f.idx;
      return true;
    }
    path.pop_back();
  }
  return false;
}

bool NtxOrder::descendLeftmost(Path& path, std::uint32_t pg) {
  for (;;) {
    push(path, pg);
    PageView v(page(pg), geo_);
    if (v.leaf()) break;
    pg = v.child(0);
  }
  return settleForward(path);
}

bool NtxOrder::descendRightmost(Path& path, std::uint32_t pg) {
  for (;;) {
    push(path, pg);
    PageView v(page(pg), geo_);
    path.back().idx = v.count();
    if (v.leaf()) break;
    pg = v.child(v.count());
  }
  return settleBackward(path);
}

bool NtxOrder::advance(Path& path) {
  Frame& f = path.back();
  PageView v(page(f.page), geo_);
  ++f.idx;
  if (!v.leaf()) return descendLeftmost(path, v.child(f.idx));
  return settleForward(path);
}

bool NtxOrder::retreat(Path& path) {
  Frame& f = path.back();
  PageView v(page(f.page), geo_);
  if (!v.leaf()) return descendRightmost(path, v.child(f.idx));
  return settleBackward(path);
}

template <class Less>
bool NtxOrder::lowerBound(Path& path, Less less) {
  path.clear();
  std::uint32_t pg = hdr_.root;
  for (;;) {
    push(path, pg);
    PageView v(page(pg), geo_);
    int lo = 0, hi = v.count();
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (less(v, mid))
        lo = mid + 1;
      else
        hi = mid;
    }
    path.back().idx = lo;
    if (v.leaf()) break;
    pg = v.child(lo);
  }
  return settleForward(path);
}

bool NtxOrder::lowerBoundEntry(Path& path, const OrderKey& k) {
  const std::size_t ks = geo_.keySize;
  return lowerBound(path, [&](const PageView& v, int i) {
    int c = cmpKey(v.key(i), k.key.data(), ks);
    return c != 0 ? c < 0 : v.recno(i) < k.recno;
  });
}

bool NtxOrder::lowerBoundKey(Path& path, std::string_view key) {
  return lowerBound(path, [&](const PageView& v, int i) { return cmpKey(v.key(i), key.data(), key.size()) < 0; });
}

OrderKey NtxOrder::entryAt(const Path& path) {
  const Frame& f = path.back();
  PageView v(page(f.page), geo_);
  return OrderKey{std::string(reinterpret_cast<const char*>(v.key(f.idx)), geo_.keySize), v.recno(f.idx)};
}

bool NtxOrder::locate(const OrderKey& k, Path& path, bool& found) {
  found = false;
  if (hint_.generation == generation_ && hint_.entry == k) {
    path = hint_.path;  // a copy: a failed step must leave the hint whole
    found = true;
    return true;
  }
  if (k.key.size() != static_cast<std::size_t>(geo_.keySize)) {
    // A key of another length is in no index; stand where its bytes sort.
    std::string key = k.key;
    key.resize(geo_.keySize, '\0');
    return lowerBoundEntry(path, OrderKey{key, k.recno});
  }
  bool pos = lowerBoundEntry(path, k);
  if (pos) {
    const Frame& f = path.back();
    PageView v(page(f.page), geo_);
    if (v.recno(f.idx) == k.recno && std::memcmp(v.key(f.idx), k.key.data(), geo_.keySize) == 0) {
      found = true;
      return true;
    }
  }
  // Files of other engines may hold equal keys out of record-number order,
  // so the search by (key, recno) can miss: look through the equal keys.
  Path scan;
  if (lowerBoundKey(scan, k.key)) {
    for (;;) {
      const Frame& f = scan.back();
      PageView v(page(f.page), geo_);
      if (std::memcmp(v.key(f.idx), k.key.data(), geo_.keySize) != 0) break;
      if (v.recno(f.idx) == k.recno) {
        path = std::move(scan);
        found = true;
        return true;
      }
      if (!advance(scan)) break;
    }
  }
  return pos;
}

void NtxOrder::remember(Path& path, const OrderKey& e) {
  hint_.generation = generation_;
  hint_.entry = e;
  hint_.path.swap(path);
}

std::optional<OrderKey> NtxOrder::first() {
  return reading([&]() -> std::optional<OrderKey> {
    Path& path = scratch_;
    path.clear();
    if (!descendLeftmost(path, hdr_.root)) return std::nullopt;
    OrderKey e = entryAt(path);
    remember(path, e);
    return e;
  });
}

std::optional<OrderKey> NtxOrder::last() {
  return reading([&]() -> std::optional<OrderKey> {
    Path& path = scratch_;
    path.clear();
    if (!descendRightmost(path, hdr_.root)) return std::nullopt;
    OrderKey e = entryAt(path);
    remember(path, e);
    return e;
  });
}

std::optional<OrderKey> NtxOrder::neighbour(const OrderKey& at, bool forward) {
  Path& path = scratch_;
  path.clear();
  bool found = false;
  bool pos = locate(at, path, found);
  if (forward) {
    if (found) pos = advance(path);
  } else if (pos) {
    pos = retreat(path);
  } else {
    pos = descendRightmost(path, hdr_.root);  // `at` sorts after every entry
  }
  if (!pos) return std::nullopt;
  OrderKey e = entryAt(path);
  remember(path, e);
  return e;
}

std::optional<OrderKey> NtxOrder::next(const OrderKey& at) {
  return reading([&] { return neighbour(at, true); });
}

std::optional<OrderKey> NtxOrder::prev(const OrderKey& at) {
  return reading([&] { return neighbour(at, false); });
}

bool NtxOrder::step(OrderKey& at, bool forward) {
  return reading([&]() -> bool {
    if (hint_.generation != generation_ || !(hint_.entry == at)) {
      std::optional<OrderKey> e = neighbour(at, forward);
      if (!e) return false;
      at = std::move(*e);
      return true;
    }
    // The remembered path moves itself; one that stopped halfway (an error,
    // a page not cached) or ran off the end no longer names an entry.
    Path& path = hint_.path;
    bool ok = false;
    try {
      ok = forward ? advance(path) : retreat(path);
    } catch (...) {
      hint_.generation = ~0ull;
      throw;
    }
    if (!ok) {
      hint_.generation = ~0ull;
      return false;
    }
    const Frame& f = path.back();
    PageView v(page(f.page), geo_);
    at.key.assign(reinterpret_cast<const char*>(v.key(f.idx)), static_cast<std::size_t>(geo_.keySize));
    at.recno = v.recno(f.idx);
    hint_.entry.key.assign(at.key);
    hint_.entry.recno = at.recno;
    return true;
  });
}

void NtxOrder::nextEntries(const OrderKey& at, std::size_t n, std::vector<OrderKey>& out) {
  reading([&] {
    out.clear();
    std::optional<OrderKey> e = neighbour(at, true);
    if (!e) return 0;
    out.push_back(std::move(*e));
    // neighbour() left the path of that entry as the hint: the rest follows
    // it in place.
    Path& path = hint_.path;
    try {
      while (out.size() < n && advance(path)) {
        const Frame& f = path.back();
        PageView v(page(f.page), geo_);
        out.push_back(
            OrderKey{std::string(reinterpret_cast<const char*>(v.key(f.idx)), static_cast<std::size_t>(geo_.keySize)),
                     v.recno(f.idx)});
      }
    } catch (...) {
      hint_.generation = ~0ull;
      throw;
    }
    if (out.size() < n) {
      hint_.generation = ~0ull;  // ran off the end
    } else {
      hint_.entry = out.back();
    }
    return 0;
  });
}

SeekResult NtxOrder::seek(std::string_view whole, bool soft) {
  return reading([&]() -> SeekResult {
    std::string_view prefix = whole.substr(0, std::min<std::size_t>(whole.size(), geo_.keySize));
    Path& path = scratch_;
    path.clear();
    SeekResult r;
    if (!lowerBoundKey(path, prefix)) return r;
    OrderKey e = entryAt(path);
    r.found = std::memcmp(e.key.data(), prefix.data(), prefix.size()) == 0;
    if (r.found || soft) {
      remember(path, e);
      r.entry = std::move(e);
    }
    return r;
  });
}

bool NtxOrder::contains(const OrderKey& k) {
  return reading([&] {
    Path& path = scratch_;
    path.clear();
    bool found = false;
    locate(k, path, found);
    return found;
  });
}

std::uint32_t NtxOrder::subtreeSize(std::uint32_t pg, Path& anc) {
  auto it = sizes_.find(pg);
  if (it != sizes_.end()) return it->second;
  push(anc, pg);
  PageView v(page(pg), geo_);
  std::uint64_t total = v.count();
  if (!v.leaf())
    for (int i = 0; i <= v.count(); ++i) total += subtreeSize(v.child(i), anc);
  anc.pop_back();
  if (total > 0xFFFFFFFFu) corrupt("more entries than records can exist");
  sizes_[pg] = static_cast<std::uint32_t>(total);
  return static_cast<std::uint32_t>(total);
}

std::uint32_t NtxOrder::position(const OrderKey& k) {
  return reading([&]() -> std::uint32_t {
    Path path;
    bool found = false;
    locate(k, path, found);
    if (!found) return 0;
    // Entries before the current one: at each level, the keys and the whole
    // subtrees to the left of the way down (and of the entry itself).
    std::uint64_t before = 0;
    Path anc;
    for (std::size_t d = 0; d < path.size(); ++d) {
      PageView v(page(path[d].page), geo_);
      int idx = path[d].idx;
      before += idx;
      if (!v.leaf()) {
        int lastChild = d + 1 == path.size() ? idx : idx - 1;
        for (int c = 0; c <= lastChild; ++c) before += subtreeSize(v.child(c), anc);
      }
    }
    return static_cast<std::uint32_t>(before + 1);
  });
}

std::uint32_t NtxOrder::count() {
  return reading([&] {
    Path anc;
    return subtreeSize(hdr_.root, anc);
  });
}

void NtxOrder::startSync() {
  if (opts_.readOnly || !unsynced_) return;
  // Only a head start for sync(), which reports any failure.
  (void)fileSystem().startSync(fd_);
}

void NtxOrder::sync() {
  if (opts_.readOnly || !unsynced_) return;
  if (fileSystem().sync(fd_, true) != 0) ioError("Sync");
  unsynced_ = false;
}

}  // namespace wb
