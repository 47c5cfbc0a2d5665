#include "work_area_browse.h"

#include "shell/core/text_helpers.h"
#include "storage/core/error.h"
#include "storage/core/order.h"
#include "storage/expr/expr.h"
#include "storage/table/work_areas.h"

namespace wb {

WorkAreaBrowse::WorkAreaBrowse(std::string alias, std::vector<ui::BrowseColumn> columns, QColor background)
    : alias_(std::move(alias)), columns_(std::move(columns)), background_(background) {}

WorkArea* WorkAreaBrowse::area() const {
  WorkArea* a = areas().find(alias_);
  return a && a->used() ? a : nullptr;
}

bool WorkAreaBrowse::select() const {
  WorkArea* a = area();
  if (!a) return false;
  areas().select(a->number());
  return true;
}

void WorkAreaBrowse::reload() {
  rows_.clear();
  rowOf_.clear();
  WorkArea* a = area();
  if (!a) return;
  try {
    // The order alone gives the rows; no record is read until it is shown.
    if (Order* o = a->orderAt(a->order())) {
      const auto inRange = [&](const OrderKey& e) { return e.key.compare(0, prefix_.size(), prefix_) == 0; };
      for (auto e = prefix_.empty() ? o->first() : o->seek(prefix_, false).entry; e && inRange(*e); e = o->next(*e))
        rows_.emplace_back(e->recno);
    } else {
      const std::uint32_t n = a->recordCount();
      for (std::uint32_t r = 1; r <= n; ++r) rows_.emplace_back(r);
    }
  } catch (const RuntimeError&) {
    // A damaged index shows what was read; the screen's own operations
    // report the damage through the error handler.
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) rowOf_[rows_[i].recno] = static_cast<int>(i);
}

int WorkAreaBrowse::rowCount() {
  reload();
  return static_cast<int>(rows_.size());
}

int WorkAreaBrowse::currentRow() {
  WorkArea* a = area();
  if (!a || a->eof()) return -1;
  auto it = rowOf_.find(a->recno());
  return it == rowOf_.end() ? -1 : it->second;
}

void WorkAreaBrowse::goToRow(int row) {
  WorkArea* a = area();
  if (!a || row < 0 || row >= static_cast<int>(rows_.size())) return;
  try {
    a->goTo(rows_[static_cast<std::size_t>(row)].recno);
  } catch (const RuntimeError&) {}
}

void WorkAreaBrowse::readCurrent(WorkArea& a, Row& r) {
  r.deleted = a.deleted();
  r.cells.clear();
  auto scope = areas().scopeFor(a.number());
  EvalContext ctx{&scope, &vars()};
  for (const ui::BrowseColumn& c : columns_) {
    std::string text;
    try {
      Value v = evaluate(c.expression, ctx);
      text = v.isText() ? v.text() : v.toDisplay();
    } catch (const RuntimeError&) {
      // A column that cannot be shown stays empty rather than stopping the paint.
    }
    r.cells.push_back(std::move(text));
  }
  r.loaded = true;
}

WorkAreaBrowse::Row* WorkAreaBrowse::load(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
  Row& r = rows_[static_cast<std::size_t>(row)];
  if (r.loaded) return &r;
  WorkArea* a = area();
  if (!a) return nullptr;
  try {
    if (!a->eof() && a->recno() == r.recno) {
      readCurrent(*a, r);
    } else {
      const std::uint32_t back = a->eof() ? 0 : a->recno();  // 0: the phantom again
      a->goTo(r.recno);
      readCurrent(*a, r);
      a->goTo(back);
    }
  } catch (const RuntimeError&) {
    r.loaded = true;  // shown empty; the next refresh tries again
  }
  return &r;
}

std::string WorkAreaBrowse::cellText(int row, const ui::BrowseColumn&, int columnIndex) {
  Row* r = load(row);
  if (!r || columnIndex < 0 || columnIndex >= static_cast<int>(r->cells.size())) return {};
  return r->cells[static_cast<std::size_t>(columnIndex)];
}

ui::RowColours WorkAreaBrowse::rowColours(int row) {
  Row* r = load(row);
  ui::RowColours c;
  c.background = background_;
  const Rgb rgb = SELCOLOR(r && r->deleted);
  c.text = QColor(rgb.red, rgb.green, rgb.blue);
  return c;
}

}  // namespace wb
