#pragma once
// An open .NTX file as one index order of a work area (wb::Order).
//
// Shared use (the normal case): the file is opened with flock(LOCK_SH), and
// every call takes the index lock of the classic convention for its
// duration: the read lock for navigation, the update lock for insert and
// remove. On taking either lock the 12-byte header is read again; when the
// signature, update counter, root or free chain changed, every cached page
// is dropped, so the caller always sees the index as the last writer left
// it. A writer writes its changed pages, then the 12-byte header with the
// counter + 1, then unlocks. Exclusive use takes flock(LOCK_EX) and no
// byte-range locks. docs/formats/ntx.md has the layout and the rules.
//
// Equal keys: reading follows the file as it is (other engines do not keep
// equal keys in record-number order); what this class inserts goes after
// the equal keys with lower record numbers.
//
// A damaged file (bad header, a page or child beyond the file, a key count
// beyond the page, a loop) raises RuntimeError(Corrupt) naming the file.
//
// An NtxOrder must not be used on both sides of a fork(): the child would
// share the parent's open file description and with it its locks.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ntx_header.h"
#include "storage/core/file_system.h"
#include "storage/core/order.h"

namespace wb {

struct NtxOpenOptions {
  bool exclusive = false;
  bool readOnly = false;  // insert and remove raise an error
  // Cached pages kept between calls. Exclusive use keeps up to
  // exclusiveCachePages instead and reads missing pages in runs of
  // kExclusiveReadPages: nobody else can change the file, so what was read
  // stays true for the whole open.
  std::size_t cachePages = 8192;
  std::size_t exclusiveCachePages = 32768;
  static constexpr std::size_t kExclusiveReadPages = 64;
  std::size_t pageLimit() const { return exclusive ? exclusiveCachePages : cachePages; }
};

// What verify() found. Structural damage is not listed here: it raises
// RuntimeError(Corrupt) instead.
struct NtxVerifyReport {
  std::uint32_t entries = 0;
  std::uint32_t treePages = 0;
  std::uint32_t freePages = 0;
  std::uint32_t underfullPages = 0;  // non-root pages below half (legal, noted)
  int depth = 0;
  std::uint64_t fileSize = 0;
  std::vector<std::string> problems;  // one line each, at most kMaxProblems
  std::uint32_t moreProblems = 0;     // how many were not listed
  bool ok() const { return problems.empty(); }
  static constexpr std::size_t kMaxProblems = 100;
};

// The key a record should have in the index; empty when the record has
// none (its FOR condition is false).
using NtxKeyOfRecord = std::function<std::optional<std::string>(std::uint32_t recno)>;

class NtxOrder final : public Order {
 public:
  // Throws RuntimeError: NotFound, SharingConflict (flock refused: another
  // process holds the file in the other mode), Io (NotRegularFile for a
  // folder, FIFO or device, refused without waiting on it), Corrupt.
  static std::unique_ptr<NtxOrder> open(const std::string& path, const NtxOpenOptions& opts = {});
  ~NtxOrder() override;
  NtxOrder(const NtxOrder&) = delete;
  NtxOrder& operator=(const NtxOrder&) = delete;

  const std::string& path() const override { return path_; }
  const std::string& keyText() const override { return hdr_.keyText; }
  const std::string& forText() const override { return hdr_.forText; }
  int keySize() const override { return hdr_.keySize; }
  int keyDecimals() const override { return hdr_.decimals; }
  bool unique() const override { return hdr_.unique; }
  bool descending() const override { return hdr_.descending; }

  std::optional<OrderKey> first() override;
  std::optional<OrderKey> last() override;
  std::optional<OrderKey> next(const OrderKey& at) override;
  std::optional<OrderKey> prev(const OrderKey& at) override;
  // From the entry the last navigation ended on, moves along its path in
  // place (no search, no new entry); otherwise as next() / prev().
  bool step(OrderKey& at, bool forward) override;
  void nextEntries(const OrderKey& at, std::size_t n, std::vector<OrderKey>& out) override;
  SeekResult seek(std::string_view prefix, bool soft) override;
  bool contains(const OrderKey& k) override;
  std::uint32_t position(const OrderKey& k) override;
  std::uint32_t count() override;
  // REQUIRES: k.key.size() == keySize() (else RuntimeError(Generic)).
  void insert(const OrderKey& k) override;
  void remove(const OrderKey& k) override;
  void sync() override;
  void startSync() override;

  // Several changes under one update lock, written once: the removes, then
  // the inserts, then every changed page and the header. Cheaper than one
  // call per key when a commit carries many records' keys. Same rules as
  // insert() and remove(); on an error nothing of the call is written.
  void update(std::span<const OrderKey> removes, std::span<const OrderKey> inserts) override;

  // The header as of the last lock taken.
  const NtxHeader& header() const { return hdr_; }

  // Every entry in index order, under one read lock.
  void forEach(const std::function<void(std::string_view key, std::uint32_t recno)>& fn);

  // Walks the whole index under one read lock: page structure (raising
  // RuntimeError(Corrupt) on damage, including the free chain), key order,
  // and, with `keyOf`, that records 1..recordCount each have exactly their
  // key (a unique index: one entry per distinct key) and nothing else.
  NtxVerifyReport verify(const NtxKeyOfRecord* keyOf = nullptr, std::uint32_t recordCount = 0);

 private:
  struct Frame {
    std::uint32_t page;
    int idx;
  };
  using Path = std::vector<Frame>;
  struct Txn;
  class Scope;
  struct WalkState;

  NtxOrder(std::string path, int fd, const NtxOpenOptions& opts);
  // Runs a navigation `f` under the read lock, or, in shared use when the
  // file's header is still the one the cached pages belong to, without it
  // from the cached pages alone (a page missing from the cache sends it
  // back to the locked way).
  template <class F>
  auto reading(F&& f) -> decltype(f());
  struct CacheMiss {};
  bool headerUnchanged();
  void loadHeader();
  void refreshHeader();
  void refreshFileSize();
  void dropCache();
  void lockRange(RangeLock kind);
  [[noreturn]] void corrupt(const std::string& what) const;
  [[noreturn]] void ioError(const char* op) const;

  const std::uint8_t* page(std::uint32_t off);
  const std::uint8_t* loadPage(std::uint32_t off);
  void readAhead(std::uint32_t off);
  void push(Path& path, std::uint32_t page);
  int cmpKey(const std::uint8_t* a, const void* b, std::size_t n) const;

  // Navigation over a Path; the top frame is the current entry.
  bool settleForward(Path& path);
  bool settleBackward(Path& path);
  bool descendLeftmost(Path& path, std::uint32_t page);
  bool descendRightmost(Path& path, std::uint32_t page);
  bool advance(Path& path);
  bool retreat(Path& path);
  template <class Less>
  bool lowerBound(Path& path, Less less);
  bool lowerBoundEntry(Path& path, const OrderKey& k);
  bool lowerBoundKey(Path& path, std::string_view key);
  OrderKey entryAt(const Path& path);
  // Positions on `k` (found) or on the first entry after where it would
  // stand; false when that is the end.
  bool locate(const OrderKey& k, Path& path, bool& found);
  void remember(Path& path, const OrderKey& e);  // takes the path's contents
  std::optional<OrderKey> neighbour(const OrderKey& at, bool forward);
  std::uint32_t subtreeSize(std::uint32_t page, Path& anc);

  // Changes.
  struct PageBuf {
    std::uint8_t data[ntx::kPageSize];
    bool checked = true;  // false: read ahead, checkPage() not yet run
  };
  void checkWritable(const OrderKey& k) const;
  void insertOne(const OrderKey& k);
  void removeOne(const OrderKey& k);
  bool insertInPlace(const Path& path, const OrderKey& k);
  bool removeInPlace(const Path& path);
  void stagePage(const Path& path, const PageBuf& buf, int delta);
  Txn beginTxn();
  void checkFileEnd(Txn& t);
  ntx::Node& node(Txn& t, std::uint32_t off);
  std::uint32_t allocPage(Txn& t);
  void freePage(Txn& t, std::uint32_t off);
  void rebalance(Txn& t, const Path& path);
  void stage(Txn& t);
  void flush();

  void walkTree(WalkState& w, std::uint32_t page, int depth, Path& anc);

  std::string path_;
  int fd_ = -1;
  // Shared use: the header as other processes write it, so that the check
  // before answering from cached pages costs no system call (nullptr where
  // the system gives no view: the header is read from the file then).
  std::unique_ptr<FileView> headView_;
  NtxOpenOptions opts_;
  NtxHeader hdr_;
  ntx::Geometry geo_;
  std::uint64_t fileSize_ = 0;
  // Changes of the current update call, staged in the cache.
  std::set<std::uint32_t> dirty_;
  // Written since the last sync: an order nothing was written to is not
  // synced again at every commit of its table.
  bool unsynced_ = false;
  std::uint64_t allocEnd_ = 0;  // end of the file with the pages taken

  // Pages by number (offset / 1,024): a lookup is one index. A page read
  // ahead in a run is checked when first used.
  class PageCache {
   public:
    PageBuf* find(std::uint32_t off) const {
      const std::size_t i = off / ntx::kPageSize;
      return i < pages_.size() ? pages_[i].get() : nullptr;
    }
    PageBuf& at(std::uint32_t off) const {
      PageBuf* p = find(off);
      if (!p) throw std::out_of_range("page not cached");
      return *p;
    }
    std::unique_ptr<PageBuf>& slot(std::uint32_t off) {
      const std::size_t i = off / ntx::kPageSize;
      if (i >= pages_.size()) pages_.resize(i + 1);
      return pages_[i];
    }
    void put(std::uint32_t off, std::unique_ptr<PageBuf> b) {
      auto& s = slot(off);
      if (!s) ++count_;
      s = std::move(b);
    }
    void erase(std::uint32_t off) {
      if (PageBuf* p = find(off); p) {
        pages_[off / ntx::kPageSize].reset();
        --count_;
      }
    }
    void clear() {
      pages_.clear();
      count_ = 0;
    }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void counted() { ++count_; }  // a slot() that was empty got a page

   private:
    std::vector<std::unique_ptr<PageBuf>> pages_;
    std::size_t count_ = 0;
  };
  PageCache cache_;
  std::unordered_map<std::uint32_t, std::uint32_t> sizes_;  // entries per subtree
  std::uint64_t generation_ = 0;                            // bumped whenever cached positions may be stale
  bool cacheOnly_ = false;                                  // a page not cached throws CacheMiss

  Path scratch_;  // the path of the navigation under way, reused

  struct Hint {
    std::uint64_t generation = ~0ull;
    OrderKey entry;
    Path path;
  } hint_;
};

// Builds a new index file from (key, record number) entries, all at once:
// sorted by key then record number (a unique index keeps only the first
// record of equal keys), written bottom-up with full pages into a temporary
// file beside the target, synced, and renamed over it.
struct NtxSpec {
  std::string keyText;  // stored in the header (Windows-874 bytes)
  int keySize = 0;      // 1..256
  int decimals = 0;
  bool unique = false;
  bool descending = false;
  std::string forText;
};

class NtxBuilder {
 public:
  // Throws RuntimeError(Generic) for a key size outside 1..256 or texts
  // longer than 255 bytes.
  explicit NtxBuilder(NtxSpec spec);
  void reserve(std::size_t n);
  // REQUIRES: key.size() == keySize (checked).
  void add(std::string_view key, std::uint32_t recno);
  // Takes all entries at once (in any order): key i is the keySize bytes
  // at keys[i * keySize]. Replaces what was added before.
  // REQUIRES: keys.size() == recnos.size() * keySize (checked).
  void assign(std::string keys, std::vector<std::uint32_t> recnos);
  std::size_t size() const { return recnos_.size(); }
  // Throws RuntimeError(Io) when the file cannot be written, and
  // RuntimeError(SharingConflict) when `refuseIfInUse` and an open of the
  // old file (in any process, this one included) holds it; the target is
  // then left as it was. Close the order on the old file first.
  void write(const std::string& path, bool refuseIfInUse = true);

 private:
  NtxSpec spec_;
  std::string keys_;  // all keys back to back
  std::vector<std::uint32_t> recnos_;
};

void createNtx(const std::string& path, const NtxSpec& spec, const std::vector<OrderKey>& entries,
               bool refuseIfInUse = true);

}  // namespace wb
