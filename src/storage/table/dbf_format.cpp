/*
 * Reads and checks the header of a dBASE III table from its bytes, builds the header of a new
 * table, and converts one field's bytes to and from a Value. parseDbfHeader checks the fixed
 * prefix, walks the 32-byte descriptors up to the 0Dh mark and gives each field its offset;
 * checkRecordArea then counts the whole records after the header. normalizeFields checks a new
 * field list under the stricter creating rules and fills in the offsets that buildDbfHeader writes
 * from. Stored integers are little-endian, and every failure raises an error naming the path
 * instead of returning.
 */
#include "dbf_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "storage/core/number_text.h"
#include "storage/core/text.h"
#include "table_error.h"

namespace wb {

namespace {

// Little-endian: bytes 34h 12h read as 1234h. The caller keeps at + 1 inside `b`.
std::uint16_t u16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

std::uint32_t u32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(u16(b, at)) | (static_cast<std::uint32_t>(u16(b, at + 2)) << 16);
}

// Writes the low 16 bits of `v`, low byte first; higher bits are dropped.
void put16(std::string& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& b, std::size_t at, std::uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

[[noreturn]] void corrupt(const std::string& what, const std::string& path) {
  raise(ErrorId::TableCorrupt, {what}, path);
}

[[noreturn]] void badDefinition(const std::string& what, const std::string& path) {
  raise(ErrorId::BadFieldDefinition, {what}, path);
}

// Letters may stand anywhere; digits and "_" only after the first character.
bool nameChar(char c, bool first) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  if (first) return false;
  return (c >= '0' && c <= '9') || c == '_';
}

// Width and decimals rules shared by reading and creating; "" when valid.
std::string checkWidth(const DbfField& f, int maxText, bool creating) {
  switch (f.type) {
    case 'C':
      if (f.width < 1 || f.width > maxText) return "width of text field " + f.name;
      return {};
    case 'N':
      if (f.width < 1 || f.width > kDbfMaxNumberWidth) return "width of numeric field " + f.name;
      // Zero decimals always pass. Otherwise reading allows up to width - 1 decimals, creating up
      // to width - 2: a width of 5 allows 4 when read but 3 when created.
      if (f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - (creating ? 2 : 1)))
        return "decimals of numeric field " + f.name;
      return {};
    case 'D': return f.width == 8 ? std::string() : "width of date field " + f.name;
    case 'L': return f.width == 1 ? std::string() : "width of logical field " + f.name;
    default: return "unknown field type '" + std::string(1, f.type) + "' of field " + f.name;
  }
}

}  // namespace

// Three fields give 32 + 3 * 32 + 2 = 130 bytes.
int dbfHeaderLength(std::size_t fieldCount) {
  // The terminator 0Dh is followed by one 00h byte, as the other engines of
  // this family write it.
  return kDbfPrefixSize + kDbfDescriptorSize * static_cast<int>(fieldCount) + 2;
}

// Byte 0 of each record is the deletion mark, so the count starts at 1: widths 10 and 8 give 19.
int dbfRecordLength(const std::vector<DbfField>& fields) {
  int n = 1;
  for (const auto& f : fields) n += f.width;
  return n;
}

DbfHeader parseDbfHeader(std::string_view bytes, std::uint64_t fileSize, const std::string& path) {
  // The prefix plus at least one byte, which the 0Dh mark needs.
  if (fileSize < kDbfPrefixSize + 1 || bytes.size() < kDbfPrefixSize + 1) corrupt("not a table file (too short)", path);
  auto version = static_cast<unsigned char>(bytes[0]);
  if (version != kDbfVersion) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "not a dBASE III table (version byte %02Xh)", version);
    corrupt(buf, path);
  }
  DbfHeader h;
  // The year is one byte counted from 1900.
  h.updated = Ymd{1900 + static_cast<unsigned char>(bytes[1]), static_cast<unsigned char>(bytes[2]),
                  static_cast<unsigned char>(bytes[3])};
  h.recordCount = u32(bytes, 4);
  h.headerLength = u16(bytes, 8);
  h.recordLength = u16(bytes, 10);
  // The smallest header holds one descriptor and its end mark: 65 bytes.
  if (h.headerLength < kDbfPrefixSize + kDbfDescriptorSize + 1)
    corrupt("header length " + std::to_string(h.headerLength) + " too small", path);
  if (static_cast<std::uint64_t>(h.headerLength) > fileSize)
    corrupt("header length " + std::to_string(h.headerLength) + " beyond the end of the file", path);
  // The descriptor walk below reads up to the declared length, so all of it must be in `bytes`.
  if (bytes.size() < static_cast<std::size_t>(h.headerLength)) corrupt("header cut short", path);

  int offset = 1;
  std::size_t at = kDbfPrefixSize;
  bool terminated = false;
  while (at < static_cast<std::size_t>(h.headerLength)) {
    if (bytes[at] == kDbfHeaderEnd) {
      terminated = true;
      break;
    }
    // A descriptor that would run past the declared header ends the walk; without the end mark
    // this is reported below.
    if (at + kDbfDescriptorSize > static_cast<std::size_t>(h.headerLength)) break;
    std::string_view d = bytes.substr(at, kDbfDescriptorSize);
    DbfField f;
    std::size_t len = 0;
    while (len < 11 && d[len] != '\0') ++len;
    f.name = trimRight(upper(d.substr(0, len)));
    if (f.name.empty()) corrupt("field " + std::to_string(h.fields.size() + 1) + " has no name", path);
    for (std::size_t i = 0; i < f.name.size(); ++i)
      if (!nameChar(f.name[i], i == 0)) corrupt("bad name of field " + std::to_string(h.fields.size() + 1), path);
    f.type = static_cast<char>(upper(std::string(1, d[11]))[0]);
    f.width = static_cast<unsigned char>(d[16]);
    f.decimals = static_cast<unsigned char>(d[17]);
    if (f.type == 'C') {
      // Long text fields keep the high byte of the width in the decimals byte.
      f.width += 256 * f.decimals;
      // Width byte 10h with decimals byte 01h gives 110h, a 272-byte text field.
      f.decimals = 0;
    }
    // Reading accepts text widths up to 65,535, beyond the 254 that creating allows.
    std::string bad = checkWidth(f, 0xFFFF, false);
    if (!bad.empty()) corrupt(bad, path);
    f.offset = offset;
    offset += f.width;
    h.fields.push_back(std::move(f));
    // Checked after the push, so the 1025th field is refused.
    if (h.fields.size() > static_cast<std::size_t>(kDbfMaxFields)) corrupt("too many fields", path);
    at += kDbfDescriptorSize;
  }
  if (!terminated) corrupt("no end mark after the field descriptors", path);
  if (h.fields.empty()) corrupt("no fields", path);
  // `offset` ends as 1 plus the sum of the widths, which must equal the stored record length.
  if (offset != h.recordLength)
    corrupt("record length " + std::to_string(h.recordLength) + " does not match the fields (" +
                std::to_string(offset) + ")",
            path);
  return h;
}

std::uint32_t checkRecordArea(const DbfHeader& h, std::uint64_t fileSize, int lastByte, const std::string& path) {
  std::uint64_t data = fileSize - static_cast<std::uint64_t>(h.headerLength);
  std::uint64_t n = data / static_cast<std::uint64_t>(h.recordLength);
  std::uint64_t rest = data % static_cast<std::uint64_t>(h.recordLength);
  // Data of 205 bytes with 20-byte records gives 10 records and 5 over: corrupt. A single byte
  // over passes only when it is the 1Ah mark.
  if (rest != 0 && !(rest == 1 && lastByte == kDbfEofMark))
    corrupt("last record truncated (" + std::to_string(rest) + " of " + std::to_string(h.recordLength) + " bytes)",
            path);
  if (n > 0xFFFFFFFEull) corrupt("too many records", path);
  // A header count below the file's is accepted; the count from the size is the one returned.
  if (h.recordCount > n)
    corrupt("record count " + std::to_string(h.recordCount) + " beyond the end of the file (" + std::to_string(n) +
                " records)",
            path);
  return static_cast<std::uint32_t>(n);
}

std::vector<DbfField> normalizeFields(std::vector<DbfField> fields, const std::string& path) {
  if (fields.empty()) badDefinition("no fields", path);
  if (fields.size() > static_cast<std::size_t>(kDbfMaxFields)) badDefinition("too many fields", path);
  int offset = 1;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    DbfField& f = fields[i];
    // Names and types are upper-cased before any check, so "name" and "NAME" are duplicates.
    f.name = upper(f.name);
    f.type = static_cast<char>(upper(std::string(1, f.type))[0]);
    if (f.name.empty() || f.name.size() > 10) badDefinition("field name '" + f.name + "'", path);
    for (std::size_t k = 0; k < f.name.size(); ++k)
      if (!nameChar(f.name[k], k == 0)) badDefinition("field name '" + f.name + "'", path);
    for (std::size_t j = 0; j < i; ++j)
      if (fields[j].name == f.name) badDefinition("duplicate field name " + f.name, path);
    // Date and logical widths are set whatever was given, and decimals of non-numeric fields are
    // cleared.
    if (f.type == 'D') f.width = 8;
    if (f.type == 'L') f.width = 1;
    if (f.type != 'N') f.decimals = 0;
    std::string bad = checkWidth(f, kDbfMaxTextWidth, true);
    if (!bad.empty()) badDefinition(bad, path);
    f.offset = offset;
    offset += f.width;
  }
  // The record length is stored in 16 bits.
  if (offset > 0xFFFF) badDefinition("record longer than 65,535 bytes", path);
  return fields;
}

std::string buildDbfHeader(const std::vector<DbfField>& fields, std::uint32_t recordCount, Ymd updated) {
  // The buffer starts as zeros, so reserved descriptor bytes and the byte after the end mark stay
  // 00h.
  std::string h(static_cast<std::size_t>(dbfHeaderLength(fields.size())), '\0');
  h[0] = static_cast<char>(kDbfVersion);
  // The year is clamped to its one byte: 2024 is stored as 124, years before 1900 as 0.
  h[1] = static_cast<char>(std::max(0, std::min(255, updated.year - 1900)));
  h[2] = static_cast<char>(updated.month);
  h[3] = static_cast<char>(updated.day);
  put32(h, 4, recordCount);
  put16(h, 8, static_cast<std::uint32_t>(h.size()));
  put16(h, 10, static_cast<std::uint32_t>(dbfRecordLength(fields)));
  std::size_t at = kDbfPrefixSize;
  for (const auto& f : fields) {
    // At most 10 name bytes are copied, so byte 10 stays the zero that ends the name.
    std::memcpy(&h[at], f.name.data(), std::min<std::size_t>(f.name.size(), 10));
    h[at + 11] = f.type;
    // Text widths above 255 are split like parseDbfHeader reads them: 272 is stored as 10h and
    // 01h.
    if (f.type == 'C') {
      h[at + 16] = static_cast<char>(f.width & 0xFF);
      h[at + 17] = static_cast<char>(f.width >> 8);
    } else {
      h[at + 16] = static_cast<char>(f.width);
      h[at + 17] = static_cast<char>(f.decimals);
    }
    at += kDbfDescriptorSize;
  }
  h[at] = kDbfHeaderEnd;
  return h;
}

std::string blankRecord(int recordLength) { return std::string(static_cast<std::size_t>(recordLength), ' '); }

Value decodeField(const DbfField& f, std::string_view b) {
  switch (f.type) {
    case 'N': {
      std::size_t i = 0, e = b.size();
      while (i < e && b[i] == ' ') ++i;
      while (e > i && b[e - 1] == ' ') --e;
      // Blanks on both sides are dropped and a leading "+" skipped, since from_chars does not take
      // a plus sign.
      if (i < e && b[i] == '+') ++i;
      double v = 0;
      auto r = std::from_chars(b.data() + i, b.data() + e, v);
      // from_chars reads the longest number at the start, so "12ab" reads as 12; unreadable or
      // infinite text reads as 0.
      if (r.ec != std::errc() || !std::isfinite(v)) v = 0;
      // Negative zero becomes 0.0.
      return Value(v == 0 ? 0.0 : v);
    }
    case 'D': return Value::date(STOD(b));
    // Only a first byte of T, t, Y or y is true; blank, "?" or empty bytes are false.
    case 'L': return Value(!b.empty() && (b[0] == 'T' || b[0] == 't' || b[0] == 'Y' || b[0] == 'y'));
    default: return Value(std::string(b));
  }
}

std::optional<std::string> formatNumber(double v, int width, int decimals) {
  // A width below 1 gives no text; otherwise numberText decides whether the number fits.
  if (width < 1) return std::nullopt;
  return numberText(v, width, decimals);
}

void encodeField(const DbfField& f, const Value& v, char* dst, const std::string& path) {
  auto w = static_cast<std::size_t>(f.width);
  auto mismatch = [&] {
    // The error names the field, its type letter and the value's type letter.
    raise(ErrorId::FieldTypeMismatch, {f.name, std::string(1, f.type), std::string(1, v.typeLetter())}, path);
  };
  switch (f.type) {
    case 'C': {
      if (!v.isText()) mismatch();
      const std::string& t = v.text();
      // Longer text is cut at the field's width, shorter text padded with blanks.
      std::size_t n = std::min(w, t.size());
      std::memcpy(dst, t.data(), n);
      std::memset(dst + n, ' ', w - n);
      return;
    }
    case 'N': {
      if (!v.isNumber()) mismatch();
      auto s = formatNumber(v.number(), f.width, f.decimals);
      if (!s)
        raise(ErrorId::FieldWidthOverflow,
              {numberToPlainText(v.number()), f.name, std::to_string(f.width), std::to_string(f.decimals)}, path);
      std::memcpy(dst, s->data(), w);
      return;
    }
    case 'D': {
      if (!v.isDate()) mismatch();
      const Date d = v.dateValue();
      Ymd t = d == kEmptyDate ? Ymd{} : splitDate(d);
      // The empty date and years outside 0 to 9999 are written as DTOS gives them, at most 8
      // bytes.
      if (d == kEmptyDate || t.year < 0 || t.year > 9999) {
        std::string s = DTOS(d);  // blanks (or what DTOS makes of a date beyond four digits)
        std::memcpy(dst, s.data(), std::min<std::size_t>(8, s.size()));
        return;
      }
      // YYYYMMDD, as DTOS() writes it.
      int y = t.year;
      // The year's digits are written from the right, so 987 becomes "0987".
      for (int i = 3; i >= 0; --i, y /= 10) dst[i] = static_cast<char>('0' + y % 10);
      dst[4] = static_cast<char>('0' + t.month / 10);
      dst[5] = static_cast<char>('0' + t.month % 10);
      dst[6] = static_cast<char>('0' + t.day / 10);
      dst[7] = static_cast<char>('0' + t.day % 10);
      return;
    }
    case 'L':
      if (!v.isLogical()) mismatch();
      dst[0] = v.logical() ? 'T' : 'F';
      return;
    default: mismatch();
  }
}

}  // namespace wb
