#pragma once
// One 1,024-byte page of an NTX file: reading it through its offset table,
// checking that it can be read safely, and writing a changed page.

#include <cstdint>
#include <string>
#include <vector>

#include "ntx_format.h"

namespace wb::ntx {

// Sizes fixed by the header.
struct Geometry {
  int keySize = 0;
  int itemSize = 0;  // keySize + 8
  int maxKeys = 0;
  // First byte after the offset table (count + (maxKeys + 1) offsets).
  int itemBase() const { return 2 + 2 * (maxKeys + 1); }
};

// Read access to a page's items through its offset table. Items 0..n-1
// carry keys; item n carries only the rightmost child.
// REQUIRES: the page passed checkPage() (or, for a free page, only
// freeLink() is used after checkFreeLink()).
class PageView {
 public:
  PageView(const std::uint8_t* p, const Geometry& g) : p_(p), g_(&g) {}
  int count() const { return getU16(p_); }
  const std::uint8_t* item(int i) const { return p_ + getU16(p_ + 2 + 2 * i); }
  std::uint32_t child(int i) const { return getU32(item(i)); }
  std::uint32_t recno(int i) const { return getU32(item(i) + 4); }
  const std::uint8_t* key(int i) const { return item(i) + 8; }
  bool leaf() const { return child(0) == 0; }
  const std::uint8_t* data() const { return p_; }

 private:
  const std::uint8_t* p_;
  const Geometry* g_;
};

enum class PageFault {
  None,
  BadCount,         // more keys than the page holds
  BadItemOffset,    // an item outside the page or inside the offset table
  MixedChildren,    // some children set and some not
  BadChild,         // a child offset that is no page (not a multiple of 1,024)
  ChildBeyondFile,  // a child offset at or past the end of the file
};
const char* describe(PageFault f);

// Checks that every read of PageView stays inside the page and every child
// names a page of a file of `fileSize` bytes.
PageFault checkPage(const std::uint8_t* p, const Geometry& g, std::uint64_t fileSize);

// A free page links to the next free page through the child pointer of the
// item that offset-table entry 0 names (the key count is not to be trusted).
// Returns false when that entry points outside the page.
bool checkFreeLink(const std::uint8_t* p, const Geometry& g);
inline std::uint32_t freeLink(const std::uint8_t* p) { return getU32(p + getU16(p + 2)); }

// A page taken apart for changing it.
struct Item {
  std::uint32_t child = 0;
  std::uint32_t recno = 0;
  std::string key;
};
struct Node {
  std::vector<Item> items;
  std::uint32_t right = 0;  // rightmost child (item n)
  bool leaf() const { return items.empty() ? right == 0 : items[0].child == 0; }
  std::uint32_t child(std::size_t i) const { return i < items.size() ? items[i].child : right; }
  void setChild(std::size_t i, std::uint32_t c) {
    if (i < items.size())
      items[i].child = c;
    else
      right = c;
  }
};

Node decode(const PageView& v, const Geometry& g);

// Writes `n` as a fresh page: items laid out in order behind the offset
// table, offset entry i naming slot i for all maxKeys + 1 entries, so that
// an engine that inserts by permuting the table finds free slots after n.
// A free page is a node with no items whose `right` is the next free page.
// REQUIRES: n.items.size() <= g.maxKeys.
void encode(const Node& n, const Geometry& g, std::uint8_t* out);

}  // namespace wb::ntx
