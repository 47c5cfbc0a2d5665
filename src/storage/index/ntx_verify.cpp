// Whole-index walks of NtxOrder: forEach() and verify().

#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "ntx_order_internal.h"
#include "storage/core/error.h"

namespace wb {

using namespace ntx;

// Shared by every recursive walkTree call. visit receives the entries in key order. visited ends
// up holding every tree page, which verify later uses to tell free pages from tree pages.
struct NtxOrder::WalkState {
  std::function<void(const std::uint8_t* key, std::uint32_t recno)> visit;
  std::unordered_set<std::uint32_t> visited;
  std::uint32_t pages = 0;
  std::uint32_t underfull = 0;
  // Stays at -1 until the first leaf is reached. Every later leaf's depth is compared with it.
  int leafDepth = -1;
  bool unevenLeaves = false;
};

// Recursion is bounded by push(), which refuses loops and absurd depths;
// `visited` refuses a page reached twice, so a damaged file cannot make the
// walk longer than the file.
void NtxOrder::walkTree(WalkState& w, std::uint32_t pg, int depth, Path& anc) {
  push(anc, pg);
  if (!w.visited.insert(pg).second) corrupt("page " + std::to_string(pg) + " used twice in the tree");
  ++w.pages;
  PageView v(page(pg), geo_);
  const int n = v.count();
  // The root is exempt from the half-page minimum taken from the header.
  if (pg != hdr_.root && n < hdr_.halfPage) ++w.underfull;
  if (v.leaf()) {
    if (w.leafDepth < 0)
      w.leafDepth = depth;
    else if (w.leafDepth != depth)
      w.unevenLeaves = true;
    for (int i = 0; i < n; ++i) w.visit(v.key(i), v.recno(i));
  } else {
    // This gives an in-order walk: child 0, key 0, child 1, and so on up to child n. In a sound
    // tree visit therefore sees the keys sorted.
    for (int i = 0; i <= n; ++i) {
      walkTree(w, v.child(i), depth + 1, anc);
      if (i < n) w.visit(v.key(i), v.recno(i));
    }
  }
  // Popping here keeps anc to the ancestors of the page being walked, which is what push checks
  // new pages against.
  anc.pop_back();
}

void NtxOrder::forEach(const std::function<void(std::string_view, std::uint32_t)>& fn) {
  Scope s(*this, false);
  WalkState w;
  const std::size_t ks = geo_.keySize;
  w.visit = [&](const std::uint8_t* key, std::uint32_t recno) {
    fn(std::string_view(reinterpret_cast<const char*>(key), ks), recno);
  };
  Path anc;
  // Depth starts at 1, so an index whose root is a leaf reports depth 1.
  walkTree(w, hdr_.root, 1, anc);
}

namespace {

// Each byte becomes two upper-case hex digits, high nibble first, so key bytes print readably in
// problem lines.
std::string hex(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : bytes) {
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  return s;
}

class Problems {
 public:
  explicit Problems(NtxVerifyReport& r) : r_(r) {}
  // At most kMaxProblems lines are kept. Later problems only raise moreProblems, so a badly
  // damaged index still yields a bounded report.
  void add(std::string line) {
    if (r_.problems.size() < NtxVerifyReport::kMaxProblems)
      r_.problems.push_back(std::move(line));
    else
      ++r_.moreProblems;
  }

 private:
  NtxVerifyReport& r_;
};

}  // namespace

NtxVerifyReport NtxOrder::verify(const NtxKeyOfRecord* keyOf, std::uint32_t recordCount) {
  Scope s(*this, false);
  // The size must be current, because the free-chain walk below tests each free page against
  // fileSize_.
  refreshFileSize();
  NtxVerifyReport rep;
  Problems problems(rep);
  rep.fileSize = fileSize_;
  const std::size_t ks = geo_.keySize;

  // The tree, in order.
  std::string keys;
  // keys holds the keys back to back, ks bytes each, in step with recnos. Entry i's key is bytes
  // i*ks to i*ks+ks-1, as keyAt returns.
  std::vector<std::uint32_t> recnos;
  WalkState w;
  w.visit = [&](const std::uint8_t* key, std::uint32_t recno) {
    keys.append(reinterpret_cast<const char*>(key), ks);
    recnos.push_back(recno);
  };
  Path anc;
  walkTree(w, hdr_.root, 1, anc);
  rep.entries = static_cast<std::uint32_t>(recnos.size());
  rep.treePages = w.pages;
  rep.underfullPages = w.underfull;
  rep.depth = w.leafDepth;
  if (w.unevenLeaves) problems.add("leaf pages at different depths");
  auto keyAt = [&](std::size_t i) { return std::string_view(keys).substr(i * ks, ks); };
  // Each neighbouring pair of the in-order sequence is compared. Equal keys are a problem only in
  // a unique index.
  for (std::size_t i = 1; i < recnos.size(); ++i) {
    int c = cmpKey(reinterpret_cast<const std::uint8_t*>(keyAt(i - 1).data()), keyAt(i).data(), ks);
    if (c > 0)
      problems.add("key " + std::to_string(i + 1) + " (record " + std::to_string(recnos[i]) + ") out of order");
    else if (c == 0 && hdr_.unique)
      problems.add("unique index holds key " + hex(keyAt(i)) + " more than once");
  }

  // The free chain.
  std::unordered_set<std::uint32_t> freeSeen;
  // The chain is followed from the header's head. Each page must be aligned, lie wholly inside the
  // file, be outside the tree and not be seen before. Any of these failures raises corrupt at once
  // instead of adding a problem line.
  for (std::uint32_t off = hdr_.freeHead; off != 0;) {
    if (off % kPageSize != 0 || off + std::uint64_t{kPageSize} > fileSize_)
      corrupt("free page " + std::to_string(off) + " is not a page of the file");
    if (w.visited.count(off)) corrupt("free page " + std::to_string(off) + " is also in the tree");
    if (!freeSeen.insert(off).second) corrupt("loop in the free page chain at page " + std::to_string(off));
    std::uint8_t buf[kPageSize];
    std::int64_t n = fileSystem().read(fd_, buf, kPageSize, off);
    if (n < 0) ioError("Read");
    if (n < static_cast<std::int64_t>(kPageSize) || !checkFreeLink(buf, geo_))
      corrupt("bad free page " + std::to_string(off));
    off = freeLink(buf);
  }
  rep.freePages = static_cast<std::uint32_t>(freeSeen.size());

  // Without a key function, only the structural report is returned.
  if (!keyOf) return rep;

  // Against the table.
  std::vector<std::optional<std::string>> expect(std::size_t{recordCount} + 1);
  for (std::uint32_t r = 1; r <= recordCount; ++r) {
    expect[r] = (*keyOf)(r);
    if (expect[r] && expect[r]->size() != ks)
      expect[r]->resize(ks, ' ');  // a caller's key of another width can never match as is
  }
  constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  // Maps each record to the walk position of its first entry. kNone marks records with no entry
  // yet.
  std::vector<std::uint32_t> entryOf(std::size_t{recordCount} + 1, kNone);
  for (std::size_t i = 0; i < recnos.size(); ++i) {
    std::uint32_t r = recnos[i];
    if (r == 0 || r > recordCount) {
      problems.add("key " + hex(keyAt(i)) + " for record " + std::to_string(r) + ", which does not exist");
      continue;
    }
    if (entryOf[r] != kNone) {
      problems.add("record " + std::to_string(r) + " has more than one key");
      continue;
    }
    entryOf[r] = static_cast<std::uint32_t>(i);
    if (!expect[r])
      problems.add("record " + std::to_string(r) + " has a key but its condition excludes it");
    else if (*expect[r] != keyAt(i))
      problems.add("record " + std::to_string(r) + " has key " + hex(keyAt(i)) + ", expected " + hex(*expect[r]));
  }
  std::uint64_t expected = 0;
  // In a unique index the expected count is the number of distinct expected keys. emplace keeps
  // the first record that holds a key, and only that record is reported when the key is absent.
  if (hdr_.unique) {
    // One entry per distinct key, from whichever record held it.
    std::unordered_map<std::string_view, std::uint32_t> firstRecord;
    for (std::uint32_t r = 1; r <= recordCount; ++r)
      if (expect[r]) firstRecord.emplace(*expect[r], r);
    std::unordered_set<std::string_view> present;
    for (std::size_t i = 0; i < recnos.size(); ++i) present.insert(keyAt(i));
    expected = firstRecord.size();
    for (std::uint32_t r = 1; r <= recordCount; ++r) {
      if (!expect[r]) continue;
      auto it = firstRecord.find(*expect[r]);
      // The find always succeeds, since firstRecord was built from these same expected keys.
      if (it->second == r && !present.count(*expect[r]))
        problems.add("key " + hex(*expect[r]) + " of record " + std::to_string(r) + " missing");
    }
  } else {
    for (std::uint32_t r = 1; r <= recordCount; ++r) {
      if (!expect[r]) continue;
      ++expected;
      if (entryOf[r] == kNone) problems.add("record " + std::to_string(r) + " has no key");
    }
  }
  // The totals are compared as well. This catches surplus entries that the per-record checks
  // skipped, such as duplicates or entries for records that do not exist.
  if (expected != recnos.size())
    problems.add("index holds " + std::to_string(recnos.size()) + " keys, the table needs " + std::to_string(expected));
  return rep;
}

}  // namespace wb
