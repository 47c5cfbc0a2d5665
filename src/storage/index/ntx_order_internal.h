#pragma once
// Pieces of NtxOrder shared by its source files; not for other users.

#include <map>

#include "ntx_order.h"

namespace wb {

// Holds the index lock of the classic convention for one call (shared use
// only) and brings the header up to date once it is held.
class NtxOrder::Scope {
 public:
  Scope(NtxOrder& o, bool update) : o_(o) {
    // Pages are evicted only here, between calls, so that page pointers
    // stay valid for the whole call.
    if (o_.cache_.size() > o_.opts_.pageLimit()) o_.cache_.clear();
    if (o_.opts_.exclusive) return;
    o_.lockRange(update ? RangeLock::Write : RangeLock::Read);
    try {
      o_.refreshHeader();
    } catch (...) {
      o_.lockRange(RangeLock::Unlock);
      throw;
    }
  }
  ~Scope() {
    if (!o_.opts_.exclusive) o_.lockRange(RangeLock::Unlock);
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  NtxOrder& o_;
};

// The pages an update changes, kept apart until they are all written.
struct NtxOrder::Txn {
  std::map<std::uint32_t, ntx::Node> nodes;
  std::uint32_t root = 0;
  std::uint32_t freeHead = 0;
  std::uint64_t fileEnd = 0;  // where a page taken from the end goes
  bool sizeChecked = false;   // fileEnd is the file's size as of this change
};

}  // namespace wb
