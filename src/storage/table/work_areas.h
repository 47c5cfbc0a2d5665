#pragma once
// The set of work areas of the process: numbered areas 1..kMaxAreas with
// case-insensitive aliases, the current area, the network-error flag, and
// the operations over all areas (unlock all, commit all, close all). It is
// the DataScope through which the expression evaluator reads and writes
// fields: an empty alias or "FIELD" means the current area.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbf_table.h"
#include "storage/core/data_scope.h"
#include "work_area.h"

namespace wb {

class WorkAreas : public DataScope {
 public:
  static constexpr int kMaxAreas = 250;

  WorkAreas();
  ~WorkAreas() override;  // closes every area; never throws

  int current() const { return current_; }
  WorkArea& cur() { return area(current_); }
  // REQUIRES: 1 <= n <= kMaxAreas (RuntimeError otherwise).
  WorkArea& area(int n);
  const WorkArea& area(int n) const;
  // The area of an open alias (any case); 0 / nullptr when none is open.
  int areaNumber(std::string_view alias) const;
  WorkArea* find(std::string_view alias);

  // 0 selects the lowest free area.
  void select(int n);
  // RuntimeError(UnknownName) when no area has the alias.
  void select(std::string_view alias);

  // Opens the table (path without ".DBF", any letter case) in the current
  // area, closing what it held, and goes to the top. The alias defaults to
  // the file name; an alias open in another area is a RuntimeError. On a
  // sharing conflict the area stays empty, the network-error flag is set and
  // false is returned; a successful open clears the flag. A missing or bad
  // file raises RuntimeError.
  bool open(const std::string& path, std::string_view alias = {}, OpenMode mode = OpenMode::Shared);
  void close();                        // the current area
  void close(std::string_view alias);  // no-op when not open
  void closeAll();

  bool netErr() const { return netErr_; }
  void setNetErr(bool v) { netErr_ = v; }

  void unlockAll();  // every area: write back, release record and file locks
  void commitAll();  // every area: write back, header, orders, fdatasync

  // A view in which area `n` is the current one (for key and relation
  // texts that belong to that area).
  class AreaScope;
  AreaScope scopeFor(int n);

  // DataScope, over the current area.
  std::uint64_t generation() const override { return generation_ << 8; }
  std::optional<FieldRef> findField(std::string_view alias, std::string_view name) const override;
  FieldInfo fieldInfo(FieldRef f) const override;
  Value readField(FieldRef f) const override;
  std::string_view fieldBytes(FieldRef f) const override;
  void writeField(FieldRef f, const Value& v) override;
  bool eof() const override;
  bool bof() const override;
  bool found() const override;
  bool deleted() const override;
  std::uint32_t recno() const override;
  std::uint32_t reccount() const override;

 private:
  friend class WorkArea;
  std::optional<FieldRef> findFieldIn(int cur, std::string_view alias, std::string_view name) const;
  // Generations come from one process-wide counter, so a compiled
  // expression never mistakes a new set of areas for an old one.
  static std::uint64_t nextGeneration();
  void bump() { generation_ = nextGeneration(); }
  void dropRelationsTo(int n);

  std::vector<std::unique_ptr<WorkArea>> areas_;  // index 0 unused
  int current_ = 1;
  bool netErr_ = false;
  std::uint64_t generation_ = nextGeneration();
  int relationDepth_ = 0;
};

class WorkAreas::AreaScope : public DataScope {
 public:
  AreaScope(WorkAreas& w, int n) : w_(w), n_(n) {}
  std::uint64_t generation() const override { return (w_.generation_ << 8) | static_cast<unsigned>(n_); }
  std::optional<FieldRef> findField(std::string_view alias, std::string_view name) const override {
    return w_.findFieldIn(n_, alias, name);
  }
  FieldInfo fieldInfo(FieldRef f) const override { return w_.fieldInfo(f); }
  Value readField(FieldRef f) const override { return w_.readField(f); }
  std::string_view fieldBytes(FieldRef f) const override { return w_.fieldBytes(f); }
  void writeField(FieldRef f, const Value& v) override { w_.writeField(f, v); }
  bool eof() const override { return w_.area(n_).eof(); }
  bool bof() const override { return w_.area(n_).bof(); }
  bool found() const override { return w_.area(n_).found(); }
  bool deleted() const override;
  std::uint32_t recno() const override { return w_.area(n_).recno(); }
  std::uint32_t reccount() const override;

 private:
  WorkAreas& w_;
  int n_;
};

inline WorkAreas::AreaScope WorkAreas::scopeFor(int n) { return AreaScope(*this, n); }

// The work areas of the process. When the engine is built with the
// expression evaluator, its default context reads fields through them.
WorkAreas& areas();

// Creates an empty table (".DBF" added), replacing an existing file
// unless another holder has it open (RuntimeError(Io) "File in use").
// Field names are upper-cased; D and L widths are implied.
void createTable(const std::string& path, std::vector<DbfField> fields);

// Byte copy of a file, written beside the target and renamed into place.
// RuntimeError(Io) when the source is held exclusively or the target is
// open elsewhere, or on any failure of the system.
void copyFile(const std::string& source, const std::string& target);

}  // namespace wb
