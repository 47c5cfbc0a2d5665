/*
 * Shows a BrowseSource in a QTableView and keeps the view's current row and the source's in step.
 * BrowseModel serves the row count it read at construction or at its last reload, and asks the
 * source for each cell's text and each row's colours. Browse owns the model and selects whole
 * rows. refresh pushes the source's row into the view with syncing_ set, so nothing is sent back.
 * A move made by the user goes through currentChanged, which calls goToRow and then onMove.
 * VectorBrowseSource keeps rows in memory and records every row made current.
 */
#include "browse.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include "qt_text.h"

namespace ui {

// ---- VectorBrowseSource -----------------------------------------------------

void VectorBrowseSource::goToRow(int row) {
  // Rows out of range are ignored and not recorded. A valid row is recorded even if it is already
  // current.
  if (row < 0 || row >= rowCount()) return;
  current_ = row;
  moves_.push_back(row);
}

std::string VectorBrowseSource::cellText(int row, const BrowseColumn&, int columnIndex) {
  if (row < 0 || row >= rowCount()) return {};
  const auto& cells = rows_[static_cast<std::size_t>(row)].cells;
  // A row with fewer cells than there are columns shows the missing cells blank.
  return columnIndex < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(columnIndex)] : std::string();
}

RowColours VectorBrowseSource::rowColours(int row) {
  if (row < 0 || row >= rowCount()) return {};
  return rows_[static_cast<std::size_t>(row)].colours;
}

// ---- model ------------------------------------------------------------------

class BrowseModel : public QAbstractTableModel {
 public:
  BrowseModel(BrowseSource& source, const std::vector<BrowseColumn>& columns, QObject* parent)
      : QAbstractTableModel(parent), source_(source), columns_(columns) {
    // The count is cached. Rows the source gains later show only after reload().
    rows_ = source_.rowCount();
  }

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    // The column index is in range because columnCount is columns_.size().
    const auto& col = columns_[static_cast<std::size_t>(index.column())];
    switch (role) {
      case Qt::DisplayRole: {
        // The blanks that pad a field to its width would only make a
        // left-aligned name look cut off ("…") where it fits.
        QString text = qs(source_.cellText(index.row(), col, index.column()));
        if (!(col.align & Qt::AlignRight)) {
          // Only trailing blanks go: "ABC   " becomes "ABC". Right-aligned cells are shown as the
          // source gives them.
          qsizetype end = text.size();
          while (end > 0 && text[end - 1] == u' ') --end;
          text.truncate(end);
        }
        return text;
      }
      case Qt::ForegroundRole: {
        QColor c = source_.rowColours(index.row()).text;
        // An invalid colour returns an empty QVariant, so the view uses its palette.
        return c.isValid() ? QVariant(c) : QVariant();
      }
      case Qt::BackgroundRole: {
        QColor c = source_.rowColours(index.row()).background;
        return c.isValid() ? QVariant(c) : QVariant();
      }
      // Every cell is centred vertically, whatever horizontal alignment its column has.
      case Qt::TextAlignmentRole: return QVariant::fromValue(col.align | Qt::AlignVCenter);
      default: return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= static_cast<int>(columns_.size())) return {};
    return qs(columns_[static_cast<std::size_t>(section)].heading);
  }

  // The reset makes the view drop its cached rows and its current index, which is why refresh
  // selects the row again afterwards.
  void reload() {
    beginResetModel();
    rows_ = source_.rowCount();
    endResetModel();
  }

 private:
  BrowseSource& source_;
  // Refers to the Browse's own columns_ vector rather than copying it.
  const std::vector<BrowseColumn>& columns_;
  int rows_ = 0;
};

// ---- Browse -----------------------------------------------------------------

Browse::Browse(QWidget* parent, BrowseSource& source, std::vector<BrowseColumn> columns, int scale)
    : QTableView(parent), source_(source), columns_(std::move(columns)) {
  // columns_ has already been moved into the member, so the model refers to the stored vector, not
  // to the moved-from parameter.
  model_ = new BrowseModel(source_, columns_, this);
  setModel(model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setTabKeyNavigation(false);
  setWordWrap(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // A fixed row height of font height plus 4 px is what visibleRows divides by.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setHighlightSections(false);
  // Widths are stated units times scale: 40 units at scale 2 is 80 px.
  for (std::size_t i = 0; i < columns_.size(); ++i) setColumnWidth(static_cast<int>(i), columns_[i].width * scale);
  connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
    if (activate_ && i.isValid()) activate_(i.row());
  });
  refresh();
}

Browse::~Browse() = default;

void Browse::refresh() {
  // While syncing_ is set, currentChanged neither calls goToRow nor onMove, so reloading never
  // moves the record pointer.
  syncing_ = true;
  model_->reload();
  int row = source_.currentRow();
  // A current row of -1, or one past the new count, leaves nothing selected after the reset.
  if (row >= 0 && row < model_->rowCount({})) {
    QModelIndex idx = model_->index(row, 0);
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(idx);
  }
  syncing_ = false;
}

Browse& Browse::onActivate(std::function<void(int)> fn) {
  activate_ = std::move(fn);
  return *this;
}

Browse& Browse::onMove(std::function<void(int)> fn) {
  move_ = std::move(fn);
  return *this;
}

void Browse::setCurrentRow(int row) {
  if (row < 0 || row >= model_->rowCount({})) return;
  // Keeps the cursor's column. This is not guarded by syncing_, so it moves the source and fires
  // onMove through currentChanged.
  QModelIndex idx = model_->index(row, currentIndex().isValid() ? currentIndex().column() : 0);
  selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(idx);
}

int Browse::currentRowIndex() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

int Browse::visibleRows() const {
  int h = verticalHeader()->defaultSectionSize();
  // For example, a 200 px viewport with 20 px rows gives 10. The result is never below 1.
  return h > 0 ? std::max(1, viewport()->height() / h) : 1;
}

void Browse::placeCurrentAt(int n) {
  int row = currentRowIndex();
  if (row < 0) return;
  // With ScrollPerItem the scroll value counts rows. Row 12 with n = 3 scrolls to row 9 at the
  // top. Row 3 with n = 5 clamps to 0, so the row shows at visible row 3. A negative n counts as
  // 0.
  int top = std::max(0, row - std::max(0, n));
  verticalScrollBar()->setValue(top);
}

void Browse::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (syncing_ || !current.isValid()) return;
  // A move to another column of the same row does not move the source.
  if (previous.isValid() && previous.row() == current.row()) return;
  source_.goToRow(current.row());
  if (move_) move_(current.row());
}

void Browse::keyPressEvent(QKeyEvent* e) {
  // Enter activates only when there is a handler and a current row. Otherwise the table gets the
  // key.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && activate_ && currentIndex().isValid()) {
    activate_(currentIndex().row());
    e->accept();
    return;
  }
  QTableView::keyPressEvent(e);
}

}  // namespace ui
