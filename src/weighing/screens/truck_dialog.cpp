/*
 * Builds the modal dialogs a weighing screen opens: the plate prompt, the list of trucks waiting
 * for weigh-out, a search list over the table open as kWdata, and the purchase-order list. The two
 * fixed lists copy their rows into a VectorBrowseSource up front, while the search list browses
 * the work area directly through WorkAreaBrowse. Results pass through the shared var store. The
 * plate dialog edits CTRKINPUT, the pending list leaves its choice in CTRK for the plate dialog to
 * copy, and the search list uses CSEEKTEXT, each wrapped in a ScopedVars for the dialog's life.
 */
#include "truck_dialog.h"

#include "shell/browse/browse_helpers.h"
#include "shell/browse/browse_style.h"
#include "shell/browse/work_area_browse.h"
#include "shell/core/scoped_vars.h"
#include "shell/core/screen_guard.h"
#include "shell/core/text_helpers.h"
#include "storage/core/date.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/picture/picture.h"
#include "ui/browse.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/entry.h"
#include "ui/messages.h"
#include "weighing/core/navigation.h"
#include "weighing/core/orders.h"
#include "weighing/core/truck_search.h"
#include "weighing/core/weighing_kinds.h"

namespace wb {

namespace {

// Background of the row under the cursor in every list here.
const QColor kCursorRow(0, 255, 0);
// The plate entry holds 20 characters and starts as 20 spaces.
constexpr int kPlateWidth = 20;
// The search text of a search list; only while the list is open.
constexpr const char* kSearchVar = "CSEEKTEXT";

// The lists state their column widths in pixels; a browse takes the units
// of its dialog, two pixels each.
constexpr int kPixelsPerUnit = 2;
// 110 pixels become 55 dialog units.
constexpr int kListColumn = 110 / kPixelsPerUnit;

// Five columns in the order of pendingRow's cells; only the weight-in column is right aligned.
std::vector<ui::BrowseColumn> pendingColumns() {
  return {{th(" เลขที่"), "", kListColumn},
          {th("  ทะเบียนรถ"), "", kListColumn},
          {th("    วันที่"), "", kListColumn},
          {th("   เวลา"), "", kListColumn},
          {th("น้ำหนักเข้า "), "", kListColumn, Qt::AlignRight}};
}

// The weight is shown with a thousands separator, and SELCOLOR picks the text colour from the
// deleted flag.
ui::VectorBrowseSource::Row pendingRow(const PendingTruck& t) {
  ui::VectorBrowseSource::Row r;
  r.cells = {t.ticket, t.truck, DTOC(t.dayIn), t.timeIn, formatPicture(Value(t.weightIn), "99,999")};
  const Rgb c = SELCOLOR(t.deleted);
  r.colours.text = QColor(c.red, c.green, c.blue);
  return r;
}

// 90 pixels become 45 units.
constexpr int kOrderColumn = 90 / kPixelsPerUnit;

std::vector<ui::BrowseColumn> orderColumns() {
  return {{th(" เลขใบสั่งซื้อ"), "", kOrderColumn},
          {th("  วันที่สั่งซื้อ"), "", kOrderColumn},
          {th("น้ำหนักสั่ง  "), "", kOrderColumn, Qt::AlignRight},
          {th("ยอดเงินสั่ง  "), "", kOrderColumn, Qt::AlignRight},
          {th("น้ำหนักค้างส่ง  "), "", kOrderColumn, Qt::AlignRight},
          {th("ยอดค้างสั่ง  "), "", kOrderColumn, Qt::AlignRight}};
}

// Weights are formatted as whole numbers and amounts with two decimals.
ui::VectorBrowseSource::Row orderRow(const OrderRow& o) {
  ui::VectorBrowseSource::Row r;
  r.cells = {o.code,
             DTOC(o.date),
             formatPicture(Value(o.orderedWeight), "999,999,999"),
             formatPicture(Value(o.orderedAmount), "999,999,999.99"),
             formatPicture(Value(o.outstandingWeight), "999,999,999"),
             formatPicture(Value(o.outstandingAmount), "999,999,999.99")};
  const Rgb c = SELCOLOR(o.deleted);
  r.colours.text = QColor(c.red, c.green, c.blue);
  return r;
}

}  // namespace

// The cursor starts at `start`. A row counts as chosen only when chooseOrder accepts it; a refused
// row leaves the dialog open for another choice.
bool showOrderList(const std::vector<OrderRow>& orders, std::size_t start) {
  std::vector<ui::VectorBrowseSource::Row> rows;
  for (const OrderRow& o : orders) rows.push_back(orderRow(o));
  ui::VectorBrowseSource source(std::move(rows));
  source.goToRow(static_cast<int>(start));

  bool chosen = false;
  ui::Dialog d(th(kTitleOrderList), 602, 356);
  ui::Browse& list = d.browse(2, 2, 297, 150, source, orderColumns()).name(QStringLiteral("orders"));
  styleListBrowse(list, QColor(), kCursorRow);
  list.setStatusTip(ui::qs(th("รายการข้อมูลใบสั่งซื้อ")));
  // Shared by activation and the choose button; rows outside the list, including a negative index,
  // are ignored.
  auto choose = [&](int row) {
    if (row < 0 || row >= static_cast<int>(orders.size())) return;
    if (!guardedCheck([&] { return chooseOrder(orders[static_cast<std::size_t>(row)]); }, false)) return;
    chosen = true;
    d.end(1);
  };
  list.onActivate(choose);
  d.button(158, 125, 50, 14, th("เ&ลือก"), [&] { choose(list.currentRowIndex()); });
  d.initialFocus(&list);
  d.exec();
  return chosen;
}

// Opens nothing and returns false when GETTABLE yields no trucks. The assignment inside the check
// keeps the rows for the list below.
bool showPendingTrucks() {
  std::vector<PendingTruck> trucks;
  if (!guardedCheck([&] { return !(trucks = GETTABLE()).empty(); }, false)) return false;
  std::vector<ui::VectorBrowseSource::Row> rows;
  for (const PendingTruck& t : trucks) rows.push_back(pendingRow(t));
  ui::VectorBrowseSource source(std::move(rows));
  source.goToRow(0);

  bool chosen = false;
  ui::Dialog d(th(kTitlePendingList), 602, 356);
  ui::Browse& list = d.browse(2, 2, 297, 150, source, pendingColumns()).name(QStringLiteral("pending"));
  styleListBrowse(list, QColor(), kCursorRow);
  list.setStatusTip(ui::qs(th("ข้อมูลรถบรรทุกรอการชั่งออก")));
  auto choose = [&](int row) {
    if (row < 0 || row >= static_cast<int>(trucks.size())) return;
    // When choosePendingTruck refuses a row, the list stays open.
    if (!choosePendingTruck(trucks[static_cast<std::size_t>(row)])) return;
    chosen = true;
    d.end(1);
  };
  list.onActivate(choose);
  d.button(158, 125, 50, 14, th("เ&ลือก"), [&] { choose(list.currentRowIndex()); });
  d.initialFocus(&list);
  d.exec();
  return chosen;
}

// `leaving` lets the empty-plate check pass while the dialog closes through OK, cancel or the
// close box, so the alert never blocks an exit. `accepted` is set only by OK.
std::optional<std::string> askPlate() {
  ScopedVars scratch({"CTRKINPUT"});
  vars().set("CTRKINPUT", std::string(kPlateWidth, ' '));
  bool accepted = false;
  bool leaving = false;
  ui::Dialog d(th(kTitleTruckDialog), 360, 105);
  // Closing by the window sets `leaving` and allows the close.
  d.canClose([&] { return leaving = true; });
  d.label(10, 10, th("ทะเบียนรถ"));
  ui::Entry& plate = d.entry(10, 50, 100, 12, "CTRKINPUT", "@!").width(kPlateWidth);
  // An empty plate is refused with an alert unless the dialog is being left.
  plate.valid([&] {
    if (leaving || !trim(vars().text("CTRKINPUT")).empty()) return true;
    ui::alert(th(kMsgPlateMissing), th(kTitleTruckDialog));
    return false;
  });
  ui::Button& ok = d.button(30, 55, 30, 12, th("&ตกลง"), [&] {
    // leave() runs the entry's validation. If it fails or the plate is blank, focus returns to the
    // entry and the dialog stays open.
    if (!plate.leave() || trim(vars().text("CTRKINPUT")).empty()) {
      plate.setFocus(Qt::OtherFocusReason);
      return;
    }
    accepted = true;
    leaving = true;
    d.end(1);
  });
  ok.makeDefault();
  ui::Button& cancel = d.button(30, 95, 30, 12, th("&ยกเลิก"), [&] {
    leaving = true;
    d.end(0);
  });
  // With NoFocus, a click on cancel does not take focus from the plate entry.
  cancel.setFocusPolicy(Qt::NoFocus);
  ui::Button& list = d.button(10, 155, 14, 12, "...", [&] {
    // The list sets CTRK; the entry shows it.
    if (!showPendingTrucks()) return;
    // Copies the pending list's choice into the entry and shows it there.
    vars().set("CTRKINPUT", vars().get("CTRK"));
    plate.refresh();
    plate.setFocus(Qt::OtherFocusReason);
  });
  list.setFocusPolicy(Qt::NoFocus);
  list.name(QStringLiteral("pendingTrucks"));
  d.initialFocus(&plate);
  d.exec();
  // The plate is trimmed on the right and upper-cased; for example, "ab-12" padded to 20 spaces
  // comes back as "AB-12". A dialog closed without OK, or a blank plate, gives nullopt.
  const std::string typed = upper(trimRight(vars().text("CTRKINPUT")));
  if (!accepted || trim(typed).empty()) return std::nullopt;
  return typed;
}

// Column widths in the spec are pixels and are halved into units. Nothing opens if the work area
// cannot be selected. select() runs again after the dialog closes, so the table follows the list's
// last cursor.
void showSearchListDialog(const SearchList& spec) {
  std::vector<ui::BrowseColumn> columns;
  for (const SearchColumn& c : spec.columns)
    columns.push_back(
        {c.heading, c.expression, c.width / kPixelsPerUnit, c.rightAligned ? Qt::AlignRight : Qt::AlignLeft});
  WorkAreaBrowse source(kWdata, columns);
  if (!source.select()) return;
  ScopedVars scratch({kSearchVar});
  vars().set(kSearchVar, std::string(40, ' '));

  ui::Dialog d(spec.title, 602, 356);
  ui::Browse& list = d.browse(2, 2, 297, 150, source, columns).name(QStringLiteral("records"));
  styleListBrowse(list, QColor(), kCursorRow);
  // Activating a row closes the dialog with that row current.
  list.onActivate([&](int) { d.end(1); });
  // A right click on a row chooses it too.
  list.setContextMenuPolicy(Qt::CustomContextMenu);
  // A right click that misses every row still closes the dialog on the current row.
  QObject::connect(&list, &QWidget::customContextMenuRequested, &list, [&](const QPoint& at) {
    const QModelIndex i = list.indexAt(at);
    if (i.isValid()) list.setCurrentRow(i.row());
    d.end(1);
  });
  // Counts searches, so the find button can tell whether leaving the entry has just searched.
  int searches = 0;
  auto search = [&](int action) {
    ++searches;
    guardedAction([&] {
      // The two positioning buttons pass actions 1 and 2, and text searches pass 3, along with the
      // search text and the spec's rowText.
      if (source.select()) SACTION(list, action, vars().text(kSearchVar), spec.rowText);
    });
  };
  d.button(158, 20, 25, 14, th("&ตกลง"), [&] { d.end(1); });
  d.button(158, 55, 25, 14, th("&บนสุด"), [&] { search(1); });
  d.button(158, 90, 25, 14, th("&ล่างสุด"), [&] { search(2); });
  ui::Entry* searchEntry = nullptr;
  ui::Button& find = d.button(158, spec.searchButtonColumn, 25, 14, th("&ค้นหา"), [&] {
    // Leaving the search text searches already; the button does not search
    // again from the row just found.
    const int before = searches;
    // When the entry is being edited, leaving it validates and searches if text is present. For
    // example, searches goes from 0 to 1, so the button adds no second search. A refused leave
    // stops here.
    if (searchEntry && searchEntry->editing() && !searchEntry->leave()) return;
    if (searches == before) search(3);
  });
  find.setFocusPolicy(Qt::NoFocus);
  // Blank text passes without searching; any other text searches when the entry is left.
  searchEntry = &d.entry(158, 160, 120, 14, kSearchVar).width(40).valid([&] {
    if (!trim(vars().text(kSearchVar)).empty()) search(3);
    return true;
  });
  d.initialFocus(&list);
  // The list is refreshed once the dialog is up.
  d.onInit([&] { list.refresh(); });
  d.exec();
  source.select();
}

}  // namespace wb
