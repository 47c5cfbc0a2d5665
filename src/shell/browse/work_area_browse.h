#pragma once
// The rows of a browse from a work area: its records in the controlling
// order (record order without one), each column an expression text
// evaluated on the record, the row text red for a record carrying the
// deletion mark (SELCOLOR) and the row background given by the screen.
// Moving the browse's cursor moves the area's record pointer.
//
// Painting reads rows other than the current one: it moves the record
// pointer there and back, so the current record, and the phantom record
// past the end, are the same afterwards. Only the rows shown are read: a
// row is a place in the order, found through the index's own counts, and
// the rows read are kept until the next refresh of the browse, which
// counts the rows again.

#include <QColor>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/browse.h"

namespace wb {

class WorkArea;

class WorkAreaBrowse : public ui::BrowseSource {
 public:
  // `alias`: the area's alias; `columns`: the same columns the browse shows.
  WorkAreaBrowse(std::string alias, std::vector<ui::BrowseColumn> columns, QColor background = QColor());

  int rowCount() override;
  int currentRow() override;
  void goToRow(int row) override;
  std::string cellText(int row, const ui::BrowseColumn& column, int columnIndex) override;
  ui::RowColours rowColours(int row) override;

  // Only the records whose key in the controlling order begins with
  // `prefix` (key bytes; "" for all): a document's lines among all lines.
  void setKeyPrefix(std::string prefix) { prefix_ = std::move(prefix); }

  const std::string& alias() const { return alias_; }
  // The area, or nullptr when the alias is not open.
  WorkArea* area() const;
  // Makes the area current; false when the alias is not open.
  bool select() const;

 private:
  struct Row {
    std::uint32_t recno = 0;
    bool loaded = false;
    bool deleted = false;
    std::vector<std::string> cells;
  };
  void reload();
  // The record number of `row`, or 0 when there is none.
  std::uint32_t recnoAt(WorkArea& a, int row);
  Row* load(int row);
  void readCurrent(WorkArea& a, Row& r);

  std::string alias_;
  std::string prefix_;
  std::vector<ui::BrowseColumn> columns_;
  QColor background_;
  // Rows are the order's positions first_ + 1 .. first_ + count_ (record
  // numbers in natural order).
  std::uint32_t first_ = 0;
  int count_ = 0;
  std::unordered_map<int, Row> seen_;
};

}  // namespace wb
