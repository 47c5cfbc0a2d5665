#pragma once
// What a work area needs from one index order. The NTX index implements it;
// work-area tests may use an in-memory stand-in.
//
// Positions are given by (key bytes, record number), never by a cursor the
// order keeps for the caller: another workstation may change the index
// between two calls, and a work area must find its place again by key.
// Implementations in shared mode take the index read lock around each
// navigation call and the update lock around each insert/remove/update,
// and drop their page caches when the file's update counter changed. (A
// navigation answered wholly from pages cached at the current counter may
// skip the lock: it sees the index as of that counter.)

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wb {

struct OrderKey {
  std::string key;  // encoded key bytes, exactly keySize() long
  std::uint32_t recno = 0;
  bool operator==(const OrderKey&) const = default;
};

struct SeekResult {
  std::optional<OrderKey> entry;  // empty: EOF
  bool found = false;
};

class Order {
 public:
  virtual ~Order() = default;

  virtual const std::string& path() const = 0;
  virtual const std::string& keyText() const = 0;  // as stored in the header
  virtual const std::string& forText() const = 0;  // "" when none
  virtual int keySize() const = 0;
  virtual int keyDecimals() const = 0;
  virtual bool unique() const = 0;
  virtual bool descending() const = 0;

  // Entries in index order (descending indexes walk as their file says).
  virtual std::optional<OrderKey> first() = 0;
  virtual std::optional<OrderKey> last() = 0;
  // The entry after / before `at`. When `at` is no longer in the index (the
  // record changed elsewhere), the neighbour of where it would stand.
  virtual std::optional<OrderKey> next(const OrderKey& at) = 0;
  virtual std::optional<OrderKey> prev(const OrderKey& at) = 0;
  // The same as `at = next(at)` (forward) or `at = prev(at)`, in place, so
  // that a walk makes no new entry per step. False at either end, with `at`
  // unchanged.
  virtual bool step(OrderKey& at, bool forward) {
    std::optional<OrderKey> e = forward ? next(at) : prev(at);
    if (!e) return false;
    at = std::move(*e);
    return true;
  }
  // Up to `n` entries after `at`, in order, into `out` (replaced): as many
  // next() calls, which an index file answers as one navigation (one lock,
  // one change check). Fewer at the end.
  virtual void nextEntries(const OrderKey& at, std::size_t n, std::vector<OrderKey>& out) {
    out.clear();
    OrderKey e = at;
    while (out.size() < n && step(e, true)) out.push_back(e);
  }
  // Compares `prefix` with each key over the prefix's length only; see
  // the seek rules of the work area. With soft, an unmatched seek stands on
  // the first greater key.
  virtual SeekResult seek(std::string_view prefix, bool soft) = 0;
  // Does the index hold exactly this entry?
  virtual bool contains(const OrderKey& k) = 0;
  // 1-based position of an entry in order; 0 when absent.
  virtual std::uint32_t position(const OrderKey& k) = 0;
  virtual std::uint32_t count() = 0;

  // Maintenance; written to the file at once under the update lock.
  // A unique index ignores an insert whose key is already present.
  virtual void insert(const OrderKey& k) = 0;
  virtual void remove(const OrderKey& k) = 0;
  // Several changes as one: the removes, then the inserts. An index file
  // makes them under one update lock and writes each changed page once;
  // the default makes them one by one.
  virtual void update(std::span<const OrderKey> removes, std::span<const OrderKey> inserts) {
    for (const OrderKey& k : removes) remove(k);
    for (const OrderKey& k : inserts) insert(k);
  }
  // Makes what was written durable (fdatasync).
  virtual void sync() = 0;
  // Starts writing what was written to the disk without waiting, so that a
  // commit's files are written at the same time; sync() then waits.
  virtual void startSync() {}
};

}  // namespace wb
