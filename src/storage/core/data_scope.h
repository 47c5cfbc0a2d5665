#pragma once
// What the expression evaluator needs from the open tables: fields by alias
// and name, and the state functions of the current area. The work areas of
// the table engine implement it; evaluator tests use a small stand-in.

#include <cstdint>
#include <optional>
#include <string_view>

#include "value.h"

namespace wb {

struct FieldRef {
  int area = 0;   // work-area number, 1-based
  int field = 0;  // field index within the table, 0-based
};

struct FieldInfo {
  char type = 'C';  // C N D L
  int width = 0;
  int decimals = 0;
};

class DataScope {
 public:
  virtual ~DataScope() = default;

  // Changes whenever the resolution of a name could change: an area opened,
  // closed or selected. Compiled expressions cache FieldRefs against it.
  virtual std::uint64_t generation() const = 0;

  // Empty alias: the current area. Empty optional when there is no such
  // area or the area has no such field. Names are case-insensitive.
  virtual std::optional<FieldRef> findField(std::string_view alias, std::string_view name) const = 0;
  virtual FieldInfo fieldInfo(FieldRef f) const = 0;
  virtual Value readField(FieldRef f) const = 0;
  // The stored bytes of a field of the current record (blanks on the
  // phantom record). Lets key expressions join text fields without copying.
  virtual std::string_view fieldBytes(FieldRef f) const = 0;
  // Throws RuntimeError(Locked) unless the record is locked or the table is
  // held exclusively or by a file lock.
  virtual void writeField(FieldRef f, const Value& v) = 0;

  // State of the current area (for EOF(), RECNO() ...); an empty area
  // answers true for eof/bof and 0 for the numbers.
  virtual bool eof() const = 0;
  virtual bool bof() const = 0;
  virtual bool found() const = 0;
  virtual bool deleted() const = 0;
  virtual std::uint32_t recno() const = 0;
  virtual std::uint32_t reccount() const = 0;
};

}  // namespace wb
