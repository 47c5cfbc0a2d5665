#pragma once
// Helpers of the index tests: the peer fixtures' manifests and key texts.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "storage/core/order.h"
#include "support/fixture_paths.h"
#include "support/scratch_dir.h"

namespace wb::test {

struct NtxManifest {
  std::map<std::string, std::string> facts;  // "keyexpr" -> "DT", "maxitem" -> "54", ...
  std::vector<OrderKey> entries;             // in index order
};
NtxManifest readNtxManifest(const std::string& path);

// One record of a table manifest: fields by upper-case name, as text:
// C fields unescaped at full width, N fields trimmed STR() text, D fields
// YYYYMMDD or "".
struct DbfRecord {
  std::uint32_t recno = 0;
  bool deleted = false;
  std::map<std::string, std::string> fields;
};
struct DbfManifest {
  std::map<std::string, char> types;                 // field name -> C N D L
  std::map<std::string, std::pair<int, int>> sizes;  // width, decimals
  std::vector<DbfRecord> records;
};
DbfManifest readDbfManifest(const std::string& path);

// The key of a record for the fixtures' key texts: fields and DTOS(field)
// joined with "+", as the key bytes.
std::string fixtureKey(const DbfManifest& m, const DbfRecord& r, const std::string& keyText, int keySize, int decimals);

std::string toHex(const std::string& bytes);
std::string fromHex(const std::string& hex);

}  // namespace wb::test
