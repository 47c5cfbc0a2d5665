#pragma once
// One entry of the weight log and its line in the file (the layout is in
// docs/formats/weight-log.md): fifteen fields separated by tabs, the texts
// with their tab, line-break, control and '%' bytes written as %XX, the
// indicator's raw frame in hex, and last the entry's chain hash.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wb {

// The hash the first entry chains to.
inline constexpr std::string_view kChainStart = "0000000000000000000000000000000000000000000000000000000000000000";

// Where an accepted weight came from.
inline constexpr std::string_view kSourceIndicator = "INDICATOR";
inline constexpr std::string_view kSourceManual = "MANUAL";

struct WeightEntry {
  std::uint64_t number = 0;  // running number, given by the append
  std::string date;          // "YYYYMMDD", station clock
  std::string time;          // "hh:mm:ss", station clock
  std::string station;       // the workstation
  std::string user;          // the user code
  std::string kind;          // the weighing kind ("TRK01")
  std::string ticket;        // the ticket number
  std::string direction;     // "IN" or "OUT"
  std::string weight;        // the weight as accepted ("12340")
  std::string unit;          // "KG"
  std::string source;        // kSourceIndicator or kSourceManual
  std::string port;          // the indicator's port ("" for a manual weight)
  std::string frameFormat;   // the indicator's frame format ("" for a manual weight)
  std::string rawFrame;      // the frame's bytes as received ("" for a manual weight)
  std::string hash;          // SHA-256 over the previous hash and this entry, given by the append

  bool manual() const { return source == kSourceManual; }
};

// The entry's fields before the hash, as the line holds them (no tab at the end).
std::string entryBody(const WeightEntry& e);
// The hash of an entry whose body is `body` following an entry with hash `previousHash`.
std::string chainHash(std::string_view previousHash, std::string_view body);
// The whole line: body, tab, hash, line feed.
std::string entryLine(const WeightEntry& e);

// Reads a line (without its line feed). Empty when it does not have the
// fields of an entry or one of them is malformed; `body` gets the part the
// hash covers.
std::optional<WeightEntry> parseEntryLine(std::string_view line, std::string_view* body = nullptr);

// A text field's %XX escaping and its reverse (empty optional on a bad escape).
std::string escapeField(std::string_view text);
std::optional<std::string> unescapeField(std::string_view text);

}  // namespace wb
