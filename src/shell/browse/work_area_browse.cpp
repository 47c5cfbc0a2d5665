#include "work_area_browse.h"

#include <cstdlib>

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

namespace {

// Rows read between two refreshes before the oldest reading is dropped; a
// long scroll need not keep every row it passed.
constexpr std::size_t kRowsKept = 4096;

bool hasPrefix(const OrderKey& e, const std::string& prefix) { return e.key.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

void WorkAreaBrowse::reload() {
  seen_.clear();
  first_ = 0;
  count_ = 0;
  WorkArea* a = area();
  if (!a) return;
  try {
    Order* o = a->orderAt(a->order());
    if (!o) {
      count_ = static_cast<int>(a->recordCount());
    } else if (prefix_.empty()) {
      count_ = static_cast<int>(o->count());
    } else {
      // A document's lines: few, counted by walking them.
      std::optional<OrderKey> e = o->seek(prefix_, false).entry;
      if (!e || !hasPrefix(*e, prefix_)) return;
      const std::uint32_t from = o->position(*e);
      if (from == 0) return;
      first_ = from - 1;
      for (; e && hasPrefix(*e, prefix_); e = o->next(*e)) ++count_;
    }
  } catch (const RuntimeError&) {
    // A damaged index shows what was counted; the screen's own operations
    // report the damage through the error handler.
  }
}

int WorkAreaBrowse::rowCount() {
  reload();
  return count_;
}

std::uint32_t WorkAreaBrowse::recnoAt(WorkArea& a, int row) {
  if (row < 0 || row >= count_) return 0;
  if (auto it = seen_.find(row); it != seen_.end() && it->second.recno) return it->second.recno;
  if (!a.orderAt(a.order())) return static_cast<std::uint32_t>(row) + 1;
  // Stepping through the order from the nearest row already placed: the
  // first, the last, the current one or one read before.
  int from = 0;
  std::uint32_t fromRecno = 0;  // 0: the first row, found from the top
  const int current = currentRow();
  if (current >= 0 && std::abs(row - current) < row) {
    from = current;
    fromRecno = a.recno();
  }
  for (const auto& [r, seen] : seen_)
    if (seen.recno && std::abs(row - r) < std::abs(row - from)) {
      from = r;
      fromRecno = seen.recno;
    }
  const bool fromBottom = prefix_.empty() && count_ - 1 - row < std::abs(row - from);
  const std::uint32_t back = a.eof() ? 0 : a.recno();  // 0: the phantom again
  std::uint32_t found = 0;
  try {
    if (fromBottom) {
      a.goBottom();
      from = count_ - 1;
    } else if (fromRecno) {
      a.goTo(fromRecno);
    } else if (prefix_.empty()) {
      a.goTop();
    } else {
      a.seekKey(prefix_);
    }
    if (row != from) a.skip(row - from);
    found = a.eof() ? 0 : a.recno();
  } catch (const RuntimeError&) {}
  a.goTo(back);
  return found;
}

int WorkAreaBrowse::currentRow() {
  WorkArea* a = area();
  if (!a || a->eof()) return -1;
  try {
    const std::uint32_t pos = a->keyPosition();
    if (pos <= first_ || pos > first_ + static_cast<std::uint32_t>(count_)) return -1;
    return static_cast<int>(pos - first_ - 1);
  } catch (const RuntimeError&) {
    return -1;
  }
}

void WorkAreaBrowse::goToRow(int row) {
  WorkArea* a = area();
  if (!a || row < 0 || row >= count_) return;
  try {
    if (const std::uint32_t r = recnoAt(*a, row)) a->goTo(r);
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
  if (row < 0 || row >= count_) return nullptr;
  if (auto it = seen_.find(row); it != seen_.end() && it->second.loaded) return &it->second;
  WorkArea* a = area();
  if (!a) return nullptr;
  if (seen_.size() >= kRowsKept) seen_.clear();
  Row& r = seen_[row];
  try {
    if (!r.recno) r.recno = recnoAt(*a, row);
    if (!r.recno) {
      r.loaded = true;  // the index changed under the browse: shown empty until the next refresh
      return &r;
    }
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
