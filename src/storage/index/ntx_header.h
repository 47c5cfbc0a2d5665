#pragma once
// Page 0 of an NTX file (docs/formats/ntx.md, "Header").

#include <cstdint>
#include <string>

#include "ntx_page.h"

namespace wb {

struct NtxHeader {
  std::uint16_t signature = ntx::kSignature;
  std::uint16_t counter = 0;
  std::uint32_t root = 0;
  std::uint32_t freeHead = 0;
  int itemSize = 0;
  int keySize = 0;
  int decimals = 0;
  int maxKeys = 0;
  int halfPage = 0;
  std::string keyText;  // Windows-874 bytes, as stored
  bool unique = false;
  bool descending = false;
  std::string forText;  // "" when none
  std::string orderName;

  ntx::Geometry geometry() const { return {keySize, itemSize, maxKeys}; }
};

// A header for a new index: sizes from the key size, signature with the
// FOR flag when `forText` is not empty.
NtxHeader makeNtxHeader(const std::string& keyText, int keySize, int decimals, bool unique, bool descending,
                        const std::string& forText);

// Reads page 0. An empty string when the header is sound; otherwise what is
// wrong with it (bad signature, impossible sizes, a root that is no page).
std::string parseNtxHeader(const std::uint8_t* page0, std::uint64_t fileSize, NtxHeader& out);

// The whole page 0, as creation and rebuild write it.
void formatNtxHeader(const NtxHeader& h, std::uint8_t* page0);
// The first 12 bytes (signature, counter, root, free chain): all that a
// normal update rewrites.
void formatNtxShortHeader(const NtxHeader& h, std::uint8_t* out12);

}  // namespace wb
