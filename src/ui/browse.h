#pragma once
// A browse: rows of a source shown in columns, with per-row colours; moving
// the cursor moves the source's current row (the record pointer of a work
// area). The source is an interface so the table engine can supply rows of
// an index order and tests can supply a vector.

#include <QColor>
#include <QTableView>
#include <functional>
#include <string>
#include <vector>

#include "control.h"

namespace ui {

struct BrowseColumn {
  std::string heading;     // Windows-874
  std::string expression;  // expression text the source evaluates per row
  int width = 40;          // stated units (drawn at the container's scale)
  Qt::Alignment align = Qt::AlignLeft;
};

struct RowColours {
  QColor text;        // invalid: the default
  QColor background;  // invalid: the default
};

class BrowseSource {
 public:
  virtual ~BrowseSource() = default;
  virtual int rowCount() = 0;
  // The current row, or -1 when there is none.
  virtual int currentRow() = 0;
  // Makes `row` current (moves the record pointer).
  virtual void goToRow(int row) = 0;
  // The text of one cell (Windows-874). REQUIRES: leaves the current row as
  // it was; painting reads rows other than the current one.
  virtual std::string cellText(int row, const BrowseColumn& column, int columnIndex) = 0;
  // The row's colours (deleted records red). Same requirement.
  virtual RowColours rowColours(int row) = 0;
};

// Rows held in memory, for tests and small lists.
class VectorBrowseSource : public BrowseSource {
 public:
  struct Row {
    std::vector<std::string> cells;
    RowColours colours;
  };
  explicit VectorBrowseSource(std::vector<Row> rows = {}) : rows_(std::move(rows)) {}

  int rowCount() override { return static_cast<int>(rows_.size()); }
  int currentRow() override { return current_; }
  void goToRow(int row) override;
  std::string cellText(int row, const BrowseColumn&, int columnIndex) override;
  RowColours rowColours(int row) override;

  std::vector<Row>& rows() { return rows_; }
  // Every row made current, in order (the pointer moves tests look at).
  const std::vector<int>& moves() const { return moves_; }

 private:
  std::vector<Row> rows_;
  int current_ = -1;
  std::vector<int> moves_;
};

class BrowseModel;

class Browse : public QTableView, public ControlBase<Browse> {
 public:
  Browse(QWidget* parent, BrowseSource& source, std::vector<BrowseColumn> columns, int scale);
  ~Browse() override;

  // Re-reads the row count and shows the source's current row.
  void refresh() override;
  // Double click or Enter on a row.
  Browse& onActivate(std::function<void(int row)> fn);
  // After the cursor moved to another row (the source already moved).
  Browse& onMove(std::function<void(int row)> fn);

  void setCurrentRow(int row);
  int currentRowIndex() const;
  // Rows the browse shows at once.
  int visibleRows() const;
  // Scrolls so the current row shows on visible row `n` (0 = top), as far
  // as the rows above it allow.
  void placeCurrentAt(int n);
  const std::vector<BrowseColumn>& columns() const { return columns_; }
  BrowseSource& source() { return source_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  BrowseSource& source_;
  std::vector<BrowseColumn> columns_;
  BrowseModel* model_;
  std::function<void(int)> activate_;
  std::function<void(int)> move_;
  bool syncing_ = false;
};

}  // namespace ui
