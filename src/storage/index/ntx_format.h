#pragma once
// Byte layout of an NTX index file (one order per file). docs/formats/ntx.md
// describes it in full; the constants below point there.

#include <cstdint>
#include <cstring>

namespace wb::ntx {

// Every page, the header included, is 1,024 bytes; page 0 is the header.
inline constexpr std::uint32_t kPageSize = 1024;

// Header fields (byte offsets into page 0).
inline constexpr int kHdrSignature = 0;     // u16: 0006h, 0003h (old), | 0001h with a FOR
inline constexpr int kHdrCounter = 2;       // u16: +1 (mod 65,536) per change
inline constexpr int kHdrRoot = 4;          // u32: byte offset of the root page
inline constexpr int kHdrFree = 8;          // u32: first free page, 0 for none
inline constexpr int kHdrItemSize = 12;     // u16: key size + 8
inline constexpr int kHdrKeySize = 14;      // u16: 1..256
inline constexpr int kHdrDecimals = 16;     // u16
inline constexpr int kHdrMaxKeys = 18;      // u16: keys per page
inline constexpr int kHdrHalfPage = 20;     // u16: maxKeys / 2
inline constexpr int kHdrKeyText = 22;      // 256 bytes, NUL-terminated
inline constexpr int kHdrUnique = 278;      // u8
inline constexpr int kHdrDescending = 280;  // u8
inline constexpr int kHdrForText = 282;     // 256 bytes, NUL-terminated
inline constexpr int kHdrOrderName = 538;   // 12 bytes
inline constexpr int kTextFieldSize = 256;
inline constexpr int kOrderNameSize = 12;
// A normal update rewrites only signature, counter, root and free chain.
inline constexpr int kHdrShortSize = 12;

inline constexpr std::uint16_t kSignature = 0x0006;
inline constexpr std::uint16_t kSignatureOld = 0x0003;
inline constexpr std::uint16_t kSignatureForFlag = 0x0001;

inline constexpr int kMaxKeySize = 256;

// Item inside a page: u32 left child (0 in a leaf), u32 record number, key.
inline constexpr int kItemOverhead = 8;

// The byte-range lock of the classic convention: index read (shared) and
// index update (exclusive) both lock this one byte of the .NTX.
inline constexpr std::int64_t kLockOffset = 1000000000;

// Keys per page for a new index of `keySize` bytes.
inline constexpr int maxKeysFor(int keySize) {
  int m = 1022 / (keySize + 10) - 1;
  if (m > 2 && (m & 1)) --m;
  return m;
}

inline std::uint16_t getU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t getU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void putU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

}  // namespace wb::ntx
