/*
 * Builds, reads, checks and writes page 0 of an NTX index, mapping each NtxHeader field to its
 * fixed offset with the little-endian helpers. makeNtxHeader derives the sizes for a new index.
 * parseNtxHeader decodes a page and returns an error text when a field cannot be right. The two
 * format functions write either the whole page or only the first 12 bytes that a normal update
 * touches.
 */
#include "ntx_header.h"

#include <algorithm>
#include <cstring>

namespace wb {

using namespace ntx;

// Sizes follow from the key size alone: a 10-byte key gives item size 18, maxKeys 1022 / 20 - 1 =
// 50 and halfPage 25. Root and free chain stay 0 for the caller to set.
NtxHeader makeNtxHeader(const std::string& keyText, int keySize, int decimals, bool unique, bool descending,
                        const std::string& forText) {
  NtxHeader h;
  h.signature = forText.empty() ? kSignature : (kSignature | kSignatureForFlag);
  h.counter = 1;
  h.keySize = keySize;
  h.itemSize = keySize + kItemOverhead;
  h.decimals = decimals;
  h.maxKeys = maxKeysFor(keySize);
  h.halfPage = h.maxKeys / 2;
  h.keyText = keyText;
  h.unique = unique;
  h.descending = descending;
  h.forText = forText;
  return h;
}

namespace {

// Takes the bytes up to the first NUL, or all `size` bytes when there is none.
std::string readText(const std::uint8_t* p, int size) {
  const void* nul = std::memchr(p, 0, size);
  std::size_t n = nul ? static_cast<const std::uint8_t*>(nul) - p : size;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Cuts the text to size - 1 bytes, so at least one NUL always ends the field.
void writeText(std::uint8_t* p, int size, const std::string& s) {
  std::memset(p, 0, size);
  std::memcpy(p, s.data(), std::min<std::size_t>(s.size(), size - 1));
}

}  // namespace

// Every field is decoded before any check, so `h` is filled even when an error text comes back.
std::string parseNtxHeader(const std::uint8_t* p, std::uint64_t fileSize, NtxHeader& h) {
  h.signature = getU16(p + kHdrSignature);
  h.counter = getU16(p + kHdrCounter);
  h.root = getU32(p + kHdrRoot);
  h.freeHead = getU32(p + kHdrFree);
  h.itemSize = getU16(p + kHdrItemSize);
  h.keySize = getU16(p + kHdrKeySize);
  h.decimals = getU16(p + kHdrDecimals);
  h.maxKeys = getU16(p + kHdrMaxKeys);
  h.halfPage = getU16(p + kHdrHalfPage);
  h.keyText = readText(p + kHdrKeyText, kTextFieldSize);
  h.unique = p[kHdrUnique] != 0;
  h.descending = p[kHdrDescending] != 0;
  h.forText = readText(p + kHdrForText, kTextFieldSize);
  h.orderName = readText(p + kHdrOrderName, kOrderNameSize);

  // The FOR flag is masked off before comparing with the current signature, while the old
  // signature must match exactly.
  std::uint16_t sig = h.signature & ~kSignatureForFlag;
  if (sig != kSignature && h.signature != kSignatureOld) return "bad signature " + std::to_string(h.signature);
  if (h.keySize < 1 || h.keySize > kMaxKeySize) return "bad key size " + std::to_string(h.keySize);
  if (h.itemSize != h.keySize + kItemOverhead)
    return "item size " + std::to_string(h.itemSize) + " does not match the key size";
  Geometry g = h.geometry();
  if (h.maxKeys < 2 || g.itemBase() + (h.maxKeys + 1) * h.itemSize > static_cast<int>(kPageSize))
    return "bad number of keys per page " + std::to_string(h.maxKeys);
  if (h.halfPage > h.maxKeys) return "bad half page " + std::to_string(h.halfPage);
  // Offset 0 is the header, so the root must be a later page; a free head of 0 means there is no
  // free page.
  if (h.root == 0 || h.root % kPageSize != 0 || h.root >= fileSize)
    return "root page " + std::to_string(h.root) + " is not a page of the file";
  if (h.freeHead % kPageSize != 0 || h.freeHead >= fileSize)
    return "free page " + std::to_string(h.freeHead) + " is not a page of the file";
  return {};
}

void formatNtxShortHeader(const NtxHeader& h, std::uint8_t* p) {
  putU16(p + kHdrSignature, h.signature);
  putU16(p + kHdrCounter, h.counter);
  putU32(p + kHdrRoot, h.root);
  putU32(p + kHdrFree, h.freeHead);
}

// Zeroing first leaves every unused byte and all text padding as NUL.
void formatNtxHeader(const NtxHeader& h, std::uint8_t* p) {
  std::memset(p, 0, kPageSize);
  formatNtxShortHeader(h, p);
  putU16(p + kHdrItemSize, static_cast<std::uint16_t>(h.itemSize));
  putU16(p + kHdrKeySize, static_cast<std::uint16_t>(h.keySize));
  putU16(p + kHdrDecimals, static_cast<std::uint16_t>(h.decimals));
  putU16(p + kHdrMaxKeys, static_cast<std::uint16_t>(h.maxKeys));
  putU16(p + kHdrHalfPage, static_cast<std::uint16_t>(h.halfPage));
  writeText(p + kHdrKeyText, kTextFieldSize, h.keyText);
  p[kHdrUnique] = h.unique ? 1 : 0;
  p[kHdrDescending] = h.descending ? 1 : 0;
  writeText(p + kHdrForText, kTextFieldSize, h.forText);
  writeText(p + kHdrOrderName, kOrderNameSize, h.orderName);
}

}  // namespace wb
