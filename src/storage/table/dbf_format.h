#pragma once
// The dBASE III table layout (version byte 03h, field types C N D L, no
// memo): checking and building the header, and converting field bytes to
// and from values. Pure functions over bytes; the file handling is in
// dbf_table.h. Layout byte by byte: docs/formats/dbf.md.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/core/date.h"
#include "storage/core/value.h"

namespace wb {

inline constexpr std::uint8_t kDbfVersion = 0x03;
inline constexpr int kDbfPrefixSize = 32;      // fixed part of the header
inline constexpr int kDbfDescriptorSize = 32;  // one per field
inline constexpr char kDbfHeaderEnd = 0x0D;    // after the last descriptor
inline constexpr char kDbfEofMark = 0x1A;      // optional, after the last record
inline constexpr char kDbfDeleted = '*';       // byte 0 of a deleted record
inline constexpr int kDbfMaxFields = 1024;
inline constexpr int kDbfMaxTextWidth = 254;  // what we create; more is read
inline constexpr int kDbfMaxNumberWidth = 20;

struct DbfField {
  std::string name;  // upper case, 1-10 characters
  char type = 'C';   // C N D L
  int width = 0;
  int decimals = 0;
  int offset = 0;  // within the record; byte 0 is the deletion mark
  bool operator==(const DbfField&) const = default;
};

struct DbfHeader {
  std::uint32_t recordCount = 0;  // as stored; the file size is what counts
  int headerLength = 0;
  int recordLength = 0;
  Ymd updated;  // last update date
  std::vector<DbfField> fields;
};

// Checks and parses a table header. `bytes` holds the start of the file
// (at least the header length it declares, when the file has that much);
// `fileSize` is the size of the whole file. Throws RuntimeError(Corrupt)
// naming `path` for a file that is not a table of this format: wrong
// version byte, header longer than the file, no header terminator, an
// unknown field type, a bad width, a record length that does not match the
// fields.
DbfHeader parseDbfHeader(std::string_view bytes, std::uint64_t fileSize, const std::string& path);

// Number of records the file holds: (size - header) / record length, after
// an optional trailing 1Ah. Throws RuntimeError(Corrupt) naming `path` for a
// truncated last record or a header count beyond the file's end.
// `lastByte` is the file's last byte (-1 for an empty data part).
std::uint32_t checkRecordArea(const DbfHeader& h, std::uint64_t fileSize, int lastByte, const std::string& path);

// Checks a field list for a new table and fills in upper-case names and
// offsets. Throws RuntimeError(Generic) naming `path` for an invalid list:
// bad or duplicate names, unknown types, widths out of range.
std::vector<DbfField> normalizeFields(std::vector<DbfField> fields, const std::string& path);

// The header bytes of a table with these (normalized) fields.
std::string buildDbfHeader(const std::vector<DbfField>& fields, std::uint32_t recordCount, Ymd updated);
int dbfHeaderLength(std::size_t fieldCount);
int dbfRecordLength(const std::vector<DbfField>& fields);

// A record of blanks: the phantom record and a freshly appended one.
std::string blankRecord(int recordLength);

// Field bytes -> value. C: the bytes as stored (full width); N: the number
// (blanks or garbage read as 0); D: the date (blanks or an invalid date read
// as the empty date); L: true for T t Y y.
Value decodeField(const DbfField& f, std::string_view bytes);

// Value -> field bytes, written to `dst` (f.width bytes). C cuts or pads with
// blanks; N as STR(value, width, decimals), negative zero as zero; D as
// eight digits or blanks; L as T or F. Throws RuntimeError: TypeMismatch for
// a value of another type, WidthOverflow for a number that does not fit.
void encodeField(const DbfField& f, const Value& v, char* dst, const std::string& path);

// STR(value, width, decimals): right-aligned, rounded half away from zero
// on the value's 15-digit decimal form, never "-0". Empty optional when the
// text would be wider than `width` (or the value is not finite).
std::optional<std::string> formatNumber(double v, int width, int decimals);

}  // namespace wb
