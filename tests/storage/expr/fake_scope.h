/*
 * Keeps every area in memory as field definitions plus records of fixed-width byte strings: append
 * encodes values into that form and readField decodes them by field type. addArea creates an area
 * and makes it current, and append, go and the set* calls act on whatever area is current, so at
 * least one area must be added first. The evaluator resolves a name with findField, then reads or
 * writes through the FieldRef it got. generation changes on addArea and select, never on append,
 * go or a write. A record number past the last record reads blanks of each field's width.
 */
#pragma once
// An in-memory stand-in for the work areas, enough for the evaluator: named
// areas with typed fixed-width fields stored as DBF bytes, a current record,
// a lock flag and the state flags. Used by the evaluator's tests, benchmark
// and fuzz target.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/core/data_scope.h"
#include "storage/core/date.h"
#include "storage/core/error.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/picture/picture.h"

namespace wb::testing {

class FakeScope : public DataScope {
 public:
  // The type letter chooses the coding in encode and readField: 'N', 'D' and 'L' have their own
  // forms, and any other letter is stored and read as padded text; width is the byte count of text
  // fields and of blanks.
  struct FieldDef {
    std::string name;
    char type = 'C';
    int width = 10;
    int decimals = 0;
  };

  // Adds an area, makes it current, returns its 1-based number.
  int addArea(std::string alias, std::vector<FieldDef> fields) {
    // A new area starts at record 1 with no records, so until the first append eof() is true and
    // every read returns blanks.
    areas_.push_back(Area{std::move(alias), std::move(fields), {}, {}, 1});
    // Area numbers are 1-based so that 0 can mean no current area; the third area added gets 3 and
    // lives in areas_[2].
    current_ = static_cast<int>(areas_.size());
    bump();
    return current_;
  }
  void select(std::string_view alias) {
    // Aliases match without regard to letter case; an unknown one raises NotFound and leaves the
    // current area as it was.
    int n = areaOf(alias);
    if (n == 0) raise(ErrorKind::NotFound, "no area " + std::string(alias));
    current_ = n;
    bump();
  }
  // Appends a record to the current area (values in field order; missing
  // ones blank) and stands on it.
  void append(const std::vector<Value>& values) {
    Area& a = cur();
    std::vector<std::string> rec;
    // Values past the field count are ignored; encode may raise WidthOverflow inside this loop,
    // before anything is pushed, so a failed append leaves the area unchanged.
    for (std::size_t i = 0; i < a.fields.size(); ++i)
      rec.push_back(i < values.size() ? encode(a.fields[i], values[i]) : blank(a.fields[i]));
    a.records.push_back(std::move(rec));
    a.deleted.push_back(false);
    a.recno = static_cast<std::uint32_t>(a.records.size());
  }
  // No bound check: a record number past the end makes eof() true and reads blanks, which is how
  // the phantom record is reached.
  void go(std::uint32_t recno) { cur().recno = recno; }
  void setLocked(bool on) { cur().locked = on; }
  // at() throws std::out_of_range when the current area stands past its last record.
  void setDeleted(bool on) { cur().deleted.at(cur().recno - 1) = on; }
  void setFound(bool on) { cur().found = on; }

  std::uint64_t generation() const override { return gen_; }

  // An empty alias means the current area, and with no current area the result is nullopt; field
  // names match without regard to case and the first match wins, giving a 0-based field index in a
  // 1-based area.
  std::optional<FieldRef> findField(std::string_view alias, std::string_view name) const override {
    int n = alias.empty() ? current_ : areaOf(alias);
    if (n == 0) return std::nullopt;
    const Area& a = areas_[n - 1];
    for (std::size_t i = 0; i < a.fields.size(); ++i)
      if (equalsNoCase(a.fields[i].name, name)) return FieldRef{n, static_cast<int>(i)};
    return std::nullopt;
  }
  FieldInfo fieldInfo(FieldRef f) const override {
    const FieldDef& d = def(f);
    return FieldInfo{d.type, d.width, d.decimals};
  }
  // Text fields come back with their padding, so "K1" in a width-6 CODE reads "K1    "; a blank
  // logical byte reads false.
  Value readField(FieldRef f) const override {
    const FieldDef& d = def(f);
    std::string_view b = fieldBytes(f);
    switch (d.type) {
      case 'N': return Value(textToNumber(trimLeft(b)));
      case 'D': return Value::date(STOD(b));
      case 'L': return Value(b == "T" || b == "Y" || b == "t" || b == "y");
      default: return Value(std::string(b));
    }
  }
  std::string_view fieldBytes(FieldRef f) const override {
    const Area& a = areas_.at(f.area - 1);
    // The phantom view points into one shared buffer that the next phantom read overwrites, so it
    // is valid only until then.
    if (a.recno < 1 || a.recno > a.records.size()) return phantom(f);
    return a.records[a.recno - 1].at(f.field);
  }
  void writeField(FieldRef f, const Value& v) override {
    Area& a = areas_.at(f.area - 1);
    // The lock is checked on the field's own area, not the current one, and before the record
    // position, so even a write to the phantom record needs it.
    if (!a.locked) raise(ErrorKind::Locked, "Record not locked", a.alias, "write field");
    if (a.recno < 1 || a.recno > a.records.size()) return;  // the phantom record keeps blanks
    a.records[a.recno - 1].at(f.field) = encode(def(f), v);
  }

  // bof() is true only when the area has no records, not because of the record position.
  bool eof() const override { return empty() || cur().recno > cur().records.size(); }
  bool bof() const override { return empty() || cur().records.empty(); }
  bool found() const override { return !empty() && cur().found; }
  // Past the end there is no deleted flag to read, so the answer is false there.
  bool deleted() const override { return !eof() && cur().deleted.at(cur().recno - 1); }
  std::uint32_t recno() const override { return empty() ? 0 : cur().recno; }
  std::uint32_t reccount() const override { return empty() ? 0 : static_cast<std::uint32_t>(cur().records.size()); }

 private:
  // records[i][j] is field j of record i+1, and deleted runs parallel to records.
  struct Area {
    std::string alias;
    std::vector<FieldDef> fields;
    std::vector<std::vector<std::string>> records;
    std::vector<bool> deleted;
    std::uint32_t recno = 1;
    bool locked = false;
    bool found = false;
  };

  // Every stand-in draws from one counter, so a new scope at the address of
  // an old one never repeats its generation.
  void bump() {
    static std::uint64_t counter = 0;
    gen_ = ++counter;
  }
  bool empty() const { return current_ == 0; }
  Area& cur() { return areas_.at(current_ - 1); }
  const Area& cur() const { return areas_.at(current_ - 1); }
  int areaOf(std::string_view alias) const {
    for (std::size_t i = 0; i < areas_.size(); ++i)
      if (equalsNoCase(areas_[i].alias, alias)) return static_cast<int>(i) + 1;
    return 0;
  }
  const FieldDef& def(FieldRef f) const { return areas_.at(f.area - 1).fields.at(f.field); }
  static std::string blank(const FieldDef& d) { return std::string(d.width, ' '); }
  // The buffer is mutable so that a const read can hand out a view of blanks.
  std::string_view phantom(FieldRef f) const {
    phantom_ = blank(def(f));
    return phantom_;
  }
  static std::string encode(const FieldDef& d, const Value& v) {
    switch (d.type) {
      case 'N': {
        std::string s = numberStr(v.number(), d.width, d.decimals);
        // numberStr marks a number that does not fit the width with '*', and that becomes a
        // WidthOverflow error instead of stored asterisks.
        if (s.find('*') != std::string::npos) raise(ErrorKind::WidthOverflow, "Number too wide for " + d.name);
        return s;
      }
      // A date is stored as DTOS gives it: 5 March 2024 becomes "20240305".
      case 'D': return DTOS(v.dateValue());
      case 'L': return v.logical() ? "T" : "F";
      default: return padRight(v.text(), d.width);
    }
  }

  std::vector<Area> areas_;
  int current_ = 0;
  std::uint64_t gen_ = 0;
  mutable std::string phantom_;
};

}  // namespace wb::testing
