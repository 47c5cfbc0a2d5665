/*
 * Styles a list browse in three parts: the palette sets the row and cursor backgrounds for the
 * active and inactive groups, a style sheet colours the header, and a delegate applies each row's
 * foreground colour from the model to the highlighted row as well.
 */
#include "browse_style.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

#include "ui/browse.h"

namespace wb {

namespace {

class RowTextDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant fg = index.data(Qt::ForegroundRole);
    // Without a foreground colour the style's default text colours stay; with one, both plain and
    // highlighted text take it.
    if (fg.canConvert<QColor>()) {
      const QColor c = fg.value<QColor>();
      option->palette.setColor(QPalette::Text, c);
      option->palette.setColor(QPalette::HighlightedText, c);
    }
  }
};

}  // namespace

void styleListBrowse(ui::Browse& b, const QColor& rowBackground, const QColor& cursorBackground) {
  QPalette p = b.palette();
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    // An invalid colour leaves the palette's own row background in place, while the cursor colour
    // is always set.
    if (rowBackground.isValid()) p.setColor(group, QPalette::Base, rowBackground);
    p.setColor(group, QPalette::Highlight, cursorBackground);
  }
  b.setPalette(p);
  b.horizontalHeader()->setStyleSheet("QHeaderView::section { color: white; background-color: rgb(255, 0, 0); }");
  b.setItemDelegate(new RowTextDelegate(&b));
  b.setShowGrid(true);
}

}  // namespace wb
