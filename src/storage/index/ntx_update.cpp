// Insert and remove of NtxOrder. Every change is staged in the page cache
// and noted dirty; when the call's changes are all made, the dirty pages
// are written, then the 12-byte header with the counter + 1 (flush()). A
// failure before that leaves the file as it was.

#include <algorithm>
#include <cstring>

#include "ntx_order_internal.h"
#include "storage/core/error_codes.h"

namespace wb {

using namespace ntx;

void NtxOrder::checkWritable(const OrderKey& k) const {
  if (opts_.readOnly) raise(ErrorId::IndexReadOnly, {}, path_);
  if (k.key.size() != static_cast<std::size_t>(hdr_.keySize))
    raise(ErrorId::KeyWrongSize, {std::to_string(k.key.size()), std::to_string(hdr_.keySize)}, path_);
}

NtxOrder::Txn NtxOrder::beginTxn() {
  Txn t;
  t.root = hdr_.root;
  t.freeHead = hdr_.freeHead;
  t.fileEnd = std::max((fileSize_ + kPageSize - 1) / kPageSize * kPageSize, allocEnd_);
  // In exclusive use nobody else adds pages: the size we know is the size.
  t.sizeChecked = opts_.exclusive;
  return t;
}

void NtxOrder::checkFileEnd(Txn& t) {
  if (t.sizeChecked) return;
  // Others may have added pages at the end since we last looked.
  refreshFileSize();
  t.fileEnd = std::max(t.fileEnd, (fileSize_ + kPageSize - 1) / kPageSize * kPageSize);
  t.sizeChecked = true;
}

Node& NtxOrder::node(Txn& t, std::uint32_t off) {
  auto it = t.nodes.find(off);
  if (it != t.nodes.end()) return it->second;
  return t.nodes.emplace(off, decode(PageView(page(off), geo_), geo_)).first->second;
}

std::uint32_t NtxOrder::allocPage(Txn& t) {
  checkFileEnd(t);
  if (t.freeHead == 0) {
    std::uint32_t off = static_cast<std::uint32_t>(t.fileEnd);
    if (t.fileEnd + kPageSize > 0xFFFFFFFFull) raise(ErrorId::IndexFull, {}, path_);
    t.fileEnd += kPageSize;
    t.nodes[off] = Node{};
    return off;
  }
  std::uint32_t off = t.freeHead;
  std::uint32_t next;
  auto it = t.nodes.find(off);
  if (it != t.nodes.end()) {
    // Freed earlier in this same change.
    if (!it->second.items.empty()) corrupt("free page " + std::to_string(off) + " is in use");
    next = it->second.right;
  } else if (PageBuf* c = cache_.find(off)) {
    // Freed earlier in this call, or cached: the cache holds what the file
    // holds plus what this call staged.
    if (!checkFreeLink(c->data, geo_)) corrupt("bad free page " + std::to_string(off));
    next = freeLink(c->data);
  } else {
    std::uint8_t buf[kPageSize];
    if (off + std::uint64_t{kPageSize} > t.fileEnd) corrupt("free page beyond the end of the file");
    std::int64_t n = fileSystem().read(fd_, buf, kPageSize, off);
    if (n < 0) ioError("Read");
    if (n < static_cast<std::int64_t>(kPageSize) || !checkFreeLink(buf, geo_))
      corrupt("bad free page " + std::to_string(off));
    next = freeLink(buf);
  }
  if (next % kPageSize != 0 || next >= t.fileEnd || next == t.root || t.nodes.count(next))
    corrupt("bad free page chain at page " + std::to_string(off));
  t.freeHead = next;
  t.nodes[off] = Node{};
  return off;
}

void NtxOrder::freePage(Txn& t, std::uint32_t off) {
  Node f;
  f.right = t.freeHead;  // item 0 of an empty page carries the link
  t.nodes[off] = std::move(f);
  t.freeHead = off;
}

void NtxOrder::stage(Txn& t) {
  for (auto& [off, n] : t.nodes) {
    auto& slot = cache_.slot(off);
    if (!slot) {
      slot = std::make_unique<PageBuf>();
      cache_.counted();
    }
    encode(n, geo_, slot->data);
    slot->checked = true;
    dirty_.insert(off);
  }
  hdr_.root = t.root;
  hdr_.freeHead = t.freeHead;
  allocEnd_ = std::max(allocEnd_, t.fileEnd);
  sizes_.clear();
  ++generation_;
}

void NtxOrder::flush() {
  if (dirty_.empty()) return;  // nothing changed: the counter stays
  unsynced_ = true;
  // Runs of neighbouring pages go out in one call.
  std::vector<WriteBuffer> iov;
  auto it = dirty_.begin();
  while (it != dirty_.end()) {
    const std::uint32_t start = *it;
    std::uint32_t next = start;
    iov.clear();
    while (it != dirty_.end() && *it == next) {
      iov.push_back({cache_.at(*it).data, kPageSize});
      next += kPageSize;
      ++it;
    }
    const auto want = static_cast<std::int64_t>(iov.size() * kPageSize);
    if (fileSystem().writeGather(fd_, iov, start) != want) ioError("Write");
  }
  std::uint8_t hb[kHdrShortSize];
  hdr_.counter = static_cast<std::uint16_t>(hdr_.counter + 1);  // update() restores it on failure
  formatNtxShortHeader(hdr_, hb);
  if (fileSystem().write(fd_, hb, sizeof hb, 0) != static_cast<std::int64_t>(sizeof hb)) ioError("Write");
  fileSize_ = std::max(fileSize_, allocEnd_);
  dirty_.clear();
}

// The common change, one key into or out of a leaf that keeps between half
// and a full page, is made the way the format intends: by permuting the
// page's offset table, so only that page and the header are written.
namespace {

// Does entry `slot` name item room that no item in use overlaps?
bool freeSlot(const std::uint8_t* p, const Geometry& g, int inUse, int slot) {
  if (slot < g.itemBase() || slot + g.itemSize > static_cast<int>(kPageSize)) return false;
  for (int j = 0; j < inUse; ++j) {
    int o = getU16(p + 2 + 2 * j);
    if (o < slot + g.itemSize && slot < o + g.itemSize) return false;
  }
  return true;
}

}  // namespace

bool NtxOrder::insertInPlace(const Path& path, const OrderKey& k) {
  const Frame& f = path.back();
  PageBuf buf;
  std::memcpy(buf.data, page(f.page), kPageSize);
  std::uint8_t* p = buf.data;
  const int n = getU16(p);
  if (n >= geo_.maxKeys || !PageView(p, geo_).leaf()) return false;
  const int slot = getU16(p + 2 + 2 * (n + 1));
  if (!freeSlot(p, geo_, n + 1, slot)) return false;  // an odd table: rewrite the page whole
  std::memmove(p + 2 + 2 * (f.idx + 1), p + 2 + 2 * f.idx, 2 * (n + 1 - f.idx));
  putU16(p + 2 + 2 * f.idx, static_cast<std::uint16_t>(slot));
  putU32(p + slot, 0);
  putU32(p + slot + 4, k.recno);
  std::memcpy(p + slot + 8, k.key.data(), geo_.keySize);
  putU16(p, static_cast<std::uint16_t>(n + 1));
  stagePage(path, buf, +1);
  return true;
}

bool NtxOrder::removeInPlace(const Path& path) {
  const Frame& f = path.back();
  PageBuf buf;
  std::memcpy(buf.data, page(f.page), kPageSize);
  std::uint8_t* p = buf.data;
  const int n = getU16(p);
  const int minKeys = std::clamp(hdr_.halfPage, 1, geo_.maxKeys / 2);
  if (!PageView(p, geo_).leaf() || (n - 1 < minKeys && f.page != hdr_.root)) return false;
  const std::uint16_t slot = getU16(p + 2 + 2 * f.idx);
  std::memmove(p + 2 + 2 * f.idx, p + 2 + 2 * (f.idx + 1), 2 * (n - f.idx));
  putU16(p + 2 + 2 * n, slot);
  putU16(p, static_cast<std::uint16_t>(n - 1));
  stagePage(path, buf, -1);
  return true;
}

void NtxOrder::stagePage(const Path& path, const PageBuf& buf, int delta) {
  const std::uint32_t off = path.back().page;
  std::memcpy(cache_.at(off).data, buf.data, kPageSize);
  dirty_.insert(off);
  // Every subtree on the way down gained or lost one entry.
  for (const Frame& f : path) {
    auto it = sizes_.find(f.page);
    if (it != sizes_.end()) it->second += delta;
  }
  ++generation_;
}

void NtxOrder::insert(const OrderKey& k) { update({}, {&k, 1}); }

void NtxOrder::remove(const OrderKey& k) { update({&k, 1}, {}); }

void NtxOrder::update(std::span<const OrderKey> removes, std::span<const OrderKey> inserts) {
  for (const OrderKey& k : removes) checkWritable(k);
  for (const OrderKey& k : inserts) checkWritable(k);
  if (removes.empty() && inserts.empty()) return;
  Scope s(*this, true);
  const std::uint16_t counter = hdr_.counter;
  const std::uint32_t root = hdr_.root, freeHead = hdr_.freeHead;
  allocEnd_ = 0;
  try {
    for (const OrderKey& k : removes) removeOne(k);
    for (const OrderKey& k : inserts) insertOne(k);
    flush();
  } catch (...) {
    // The cache holds changes the file may not: forget them all. (After a
    // failed write the file may hold part of them: the next lock's header
    // check or a verify finds out.)
    hdr_.counter = counter;
    hdr_.root = root;
    hdr_.freeHead = freeHead;
    dirty_.clear();
    dropCache();
    throw;
  }
}

void NtxOrder::insertOne(const OrderKey& k) {
  const std::size_t ks = geo_.keySize;
  if (hdr_.unique) {
    Path p;
    if (lowerBoundKey(p, k.key)) {
      PageView v(page(p.back().page), geo_);
      if (std::memcmp(v.key(p.back().idx), k.key.data(), ks) == 0) return;
    }
  }
  // Down to the leaf where (key, recno) belongs.
  Path path;
  std::uint32_t pg = hdr_.root;
  for (;;) {
    push(path, pg);
    PageView v(page(pg), geo_);
    int lo = 0, hi = v.count();
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      int c = cmpKey(v.key(mid), k.key.data(), ks);
      if (c < 0 || (c == 0 && v.recno(mid) < k.recno))
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo < v.count() && v.recno(lo) == k.recno && std::memcmp(v.key(lo), k.key.data(), ks) == 0)
      return;  // already there
    path.back().idx = lo;
    if (v.leaf()) break;
    pg = v.child(lo);
  }

  if (insertInPlace(path, k)) return;
  Txn t = beginTxn();
  Node* n = &node(t, path.back().page);
  n->items.insert(n->items.begin() + path.back().idx, Item{0, k.recno, k.key});
  for (std::size_t d = path.size() - 1; n->items.size() > static_cast<std::size_t>(geo_.maxKeys); --d) {
    // Split in the middle: both halves keep at least half a page.
    std::size_t mid = n->items.size() / 2;
    Item sep = std::move(n->items[mid]);
    Node right;
    right.items.assign(std::make_move_iterator(n->items.begin() + mid + 1), std::make_move_iterator(n->items.end()));
    right.right = n->right;
    n->items.resize(mid);
    n->right = sep.child;
    std::uint32_t leftOff = path[d].page;
    std::uint32_t rightOff = allocPage(t);
    t.nodes[rightOff] = std::move(right);
    sep.child = leftOff;
    if (d == 0) {
      Node root;
      root.items.push_back(std::move(sep));
      root.right = rightOff;
      std::uint32_t rootOff = allocPage(t);
      t.nodes[rootOff] = std::move(root);
      t.root = rootOff;
      break;
    }
    Node& parent = node(t, path[d - 1].page);
    std::size_t ci = path[d - 1].idx;
    parent.items.insert(parent.items.begin() + ci, std::move(sep));
    parent.setChild(ci + 1, rightOff);
    n = &parent;
  }
  stage(t);
}

void NtxOrder::removeOne(const OrderKey& k) {
  Path path;
  bool found = false;
  locate(k, path, found);
  if (!found) return;

  if (removeInPlace(path)) return;
  Txn t = beginTxn();
  const Frame top = path.back();
  PageView v(page(top.page), geo_);
  if (v.leaf()) {
    Node& leaf = node(t, top.page);
    leaf.items.erase(leaf.items.begin() + top.idx);
  } else {
    // Take the entry's predecessor (the last key of the rightmost leaf of
    // its left subtree) up into its place, and remove it from that leaf.
    std::uint32_t pg = v.child(top.idx);
    for (;;) {
      push(path, pg);
      PageView w(page(pg), geo_);
      path.back().idx = w.count();
      if (w.leaf()) break;
      pg = w.child(w.count());
    }
    Node& leaf = node(t, path.back().page);
    if (leaf.items.empty()) corrupt("empty leaf page " + std::to_string(path.back().page));
    Item pred = std::move(leaf.items.back());
    leaf.items.pop_back();
    Node& inner = node(t, top.page);
    inner.items[top.idx].recno = pred.recno;
    inner.items[top.idx].key = std::move(pred.key);
  }
  rebalance(t, path);
  stage(t);
}

void NtxOrder::rebalance(Txn& t, const Path& path) {
  const std::size_t maxKeys = geo_.maxKeys;
  const std::size_t minKeys = std::clamp<std::size_t>(hdr_.halfPage, 1, maxKeys / 2);
  for (std::size_t d = path.size() - 1; d > 0; --d) {
    std::uint32_t xOff = path[d].page;
    if (node(t, xOff).items.size() >= minKeys) break;
    Node& pa = node(t, path[d - 1].page);
    std::size_t ci = path[d - 1].idx;
    if (pa.items.empty()) continue;         // no sibling to lean on
    std::size_t li = ci > 0 ? ci - 1 : ci;  // left of the pair; separator li
    std::uint32_t lOff = pa.child(li), rOff = pa.child(li + 1);
    Node& l = node(t, lOff);
    Node& r = node(t, rOff);
    Item& sep = pa.items[li];
    if (l.items.size() + r.items.size() + 1 <= maxKeys) {
      l.items.push_back(Item{l.right, sep.recno, std::move(sep.key)});
      for (Item& it : r.items) l.items.push_back(std::move(it));
      l.right = r.right;
      pa.items.erase(pa.items.begin() + li);
      pa.setChild(li, lOff);
      freePage(t, rOff);
      continue;  // the parent lost a key
    }
    if (ci > 0) {
      // Borrow the left sibling's last key through the separator.
      r.items.insert(r.items.begin(), Item{l.right, sep.recno, std::move(sep.key)});
      Item last = std::move(l.items.back());
      l.items.pop_back();
      l.right = last.child;
      sep.recno = last.recno;
      sep.key = std::move(last.key);
    } else {
      // Borrow the right sibling's first key.
      l.items.push_back(Item{l.right, sep.recno, std::move(sep.key)});
      Item firstItem = std::move(r.items.front());
      r.items.erase(r.items.begin());
      l.right = firstItem.child;
      sep.recno = firstItem.recno;
      sep.key = std::move(firstItem.key);
    }
    break;
  }
  // A root left without keys hands over to its only child.
  for (;;) {
    if (!t.nodes.count(t.root)) break;  // untouched, so not emptied
    Node& root = node(t, t.root);
    if (!root.items.empty() || root.right == 0) break;
    std::uint32_t old = t.root;
    t.root = root.right;
    freePage(t, old);
  }
}

}  // namespace wb
