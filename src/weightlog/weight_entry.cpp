/*
 * Converts between a WeightEntry and its tab-separated log line, and computes the chain hash.
 * entryBody writes the number, twelve %XX-escaped text fields and the raw frame in hex, and
 * entryLine appends the hash. parseEntryLine splits a line back into those fifteen fields,
 * validates each one and hands back the span that chainHash must cover.
 */
#include "weightlog/weight_entry.h"

#include <array>

#include "weightlog/sha256.h"

namespace wb {

namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr std::size_t kFields = 15;

// Both letter cases are accepted, so upper-case escapes and frame hex still decode; -1 marks a
// byte that is not a hex digit.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string toHex(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

std::optional<std::string> fromHex(std::string_view hex) {
  if (hex.size() % 2) return std::nullopt;
  std::string out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

bool allDigits(std::string_view s, std::size_t size) {
  if (s.size() != size) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool isTime(std::string_view s) {
  return s.size() == 8 && allDigits(s.substr(0, 2), 2) && s[2] == ':' && allDigits(s.substr(3, 2), 2) && s[5] == ':' &&
         allDigits(s.substr(6, 2), 2);
}

bool isHash(std::string_view s) { return s.size() == 64 && s.find_first_not_of(kHex) == std::string_view::npos; }

}  // namespace

std::string escapeField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    // Escaping control bytes covers tab and line feed, so a field can never split the line, and
    // escaping '%' itself keeps decoding unambiguous: a tab becomes "%09" and a '%' becomes "%25".
    if (c < 0x20 || c == 0x7f || c == '%') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::optional<std::string> unescapeField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) return std::nullopt;
    if (c != '%') {
      out += static_cast<char>(c);
      continue;
    }
    // Both hex digits must follow the '%'. In "a%4" (size 3, '%' at index 1) the check 1 + 2 >= 3
    // rejects it.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::string entryBody(const WeightEntry& e) {
  std::string out = std::to_string(e.number);
  for (const std::string* f : {&e.date, &e.time, &e.station, &e.user, &e.kind, &e.ticket, &e.direction, &e.weight,
                               &e.unit, &e.source, &e.port, &e.frameFormat}) {
    out += '\t';
    out += escapeField(*f);
  }
  out += '\t';
  out += toHex(e.rawFrame);
  return out;
}

std::string chainHash(std::string_view previousHash, std::string_view body) {
  return sha256Hex({previousHash, "\n", body});
}

std::string entryLine(const WeightEntry& e) { return entryBody(e) + '\t' + e.hash + '\n'; }

std::optional<WeightEntry> parseEntryLine(std::string_view line, std::string_view* body) {
  std::array<std::string_view, kFields> f;
  std::size_t n = 0, start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    // Arriving here with all fifteen slots filled means a sixteenth field exists, so the line is
    // rejected before the array would overflow.
    if (n == kFields) return std::nullopt;
    f[n++] = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (n != kFields) return std::nullopt;
  // The number needs one to nineteen digits and no leading zero. This rules out 0 and keeps the
  // value below 10^19, so std::stoull cannot overflow a uint64.
  if (f[0].empty() || f[0].size() > 19 || f[0].find_first_not_of("0123456789") != std::string_view::npos ||
      f[0][0] == '0')
    return std::nullopt;
  // The time is checked only for its hh:mm:ss shape, not its ranges; the hash must be exactly 64
  // lower-case hex digits.
  if (!allDigits(f[1], 8) || !isTime(f[2]) || !isHash(f[14])) return std::nullopt;

  WeightEntry e;
  e.number = std::stoull(std::string(f[0]));
  std::string* texts[] = {&e.date,      &e.time,   &e.station, &e.user,   &e.kind, &e.ticket,
                          &e.direction, &e.weight, &e.unit,    &e.source, &e.port, &e.frameFormat};
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    auto t = unescapeField(f[i + 1]);
    if (!t) return std::nullopt;
    *texts[i] = std::move(*t);
  }
  auto raw = fromHex(f[13]);
  if (!raw) return std::nullopt;
  e.rawFrame = std::move(*raw);
  e.hash = std::string(f[14]);
  // The hash is exactly 64 characters after one tab, so dropping the last 65 leaves the body as
  // entryBody wrote it. The view points into `line`.
  if (body) *body = line.substr(0, line.size() - 65);
  return e;
}

}  // namespace wb
