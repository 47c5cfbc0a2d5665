/*
 * Validates, decodes and encodes single index pages. checkPage bounds the key count and every
 * offset-table entry before any PageView read is trusted. It then requires the children to be
 * either all zero (a leaf) or all page-aligned. decode copies a checked page into a Node. encode
 * lays a Node out as a fresh page whose offset table names the slots in order. describe turns a
 * fault into text.
 */
#include "ntx_page.h"

#include <algorithm>
#include <cstring>

namespace wb::ntx {

const char* describe(PageFault f) {
  switch (f) {
    case PageFault::None: return "sound";
    case PageFault::BadCount: return "key count beyond the page";
    case PageFault::BadItemOffset: return "item offset outside the page";
    case PageFault::MixedChildren: return "leaf and branch items mixed in one page";
    case PageFault::BadChild: return "child offset is not a page";
    case PageFault::ChildBeyondFile: return "child page beyond the end of the file";
  }
  return "?";
}

PageFault checkPage(const std::uint8_t* p, const Geometry& g, std::uint64_t fileSize) {
  int n = getU16(p);
  if (n > g.maxKeys) return PageFault::BadCount;
  const int lo = g.itemBase();
  // The loop runs over n + 1 entries because item n holds the rightmost child. With n = maxKeys,
  // entry maxKeys must still leave 4 bytes before the page end.
  for (int i = 0; i <= n; ++i) {
    int off = getU16(p + 2 + 2 * i);
    // Item n carries only its child pointer.
    int need = i < n ? g.itemSize : 4;
    if (off < lo || off + need > static_cast<int>(kPageSize)) return PageFault::BadItemOffset;
  }
  PageView v(p, g);
  bool leaf = v.child(0) == 0;
  // A child past the end of the file is only remembered, not returned at once. A structural fault
  // found later in the same loop therefore takes precedence over it.
  PageFault beyond = PageFault::None;
  for (int i = 0; i <= n; ++i) {
    std::uint32_t c = v.child(i);
    if ((c == 0) != leaf) return PageFault::MixedChildren;
    if (c == 0) continue;
    if (c % kPageSize != 0) return PageFault::BadChild;
    if (c >= fileSize) beyond = PageFault::ChildBeyondFile;
  }
  return beyond;
}

bool checkFreeLink(const std::uint8_t* p, const Geometry& g) {
  int off = getU16(p + 2);
  // The +4 keeps the 32-bit link that freeLink reads inside the page.
  return off >= 2 && off + 4 <= static_cast<int>(kPageSize) && g.maxKeys >= 0;
}

Node decode(const PageView& v, const Geometry& g) {
  Node n;
  int c = v.count();
  n.items.resize(c);
  for (int i = 0; i < c; ++i) {
    n.items[i].child = v.child(i);
    n.items[i].recno = v.recno(i);
    n.items[i].key.assign(reinterpret_cast<const char*>(v.key(i)), g.keySize);
  }
  n.right = v.child(c);
  return n;
}

void encode(const Node& n, const Geometry& g, std::uint8_t* out) {
  std::memset(out, 0, kPageSize);
  const int count = static_cast<int>(n.items.size());
  putU16(out, static_cast<std::uint16_t>(count));
  const int base = g.itemBase();
  for (int i = 0; i <= g.maxKeys; ++i) putU16(out + 2 + 2 * i, static_cast<std::uint16_t>(base + i * g.itemSize));
  for (int i = 0; i < count; ++i) {
    std::uint8_t* it = out + base + i * g.itemSize;
    putU32(it, n.items[i].child);
    putU32(it + 4, n.items[i].recno);
    std::memcpy(it + 8, n.items[i].key.data(), std::min<std::size_t>(n.items[i].key.size(), g.keySize));
  }
  // The rightmost child goes in slot `count`, which table entry `count` names, so decode's
  // child(c) reads it back.
  putU32(out + base + count * g.itemSize, n.right);
}

}  // namespace wb::ntx
