/*
 * Shows the audit list dialog and the date-range dialog that its copy, purge and print actions
 * share. AUDITLIST opens the audit table shared, runs an AuditList over it and closes it again.
 * AuditList binds a browse to the "Audit" work area and buttons whose handlers call the audit_log
 * functions inside guardedAction, then refresh the browse. The search text and the range dates
 * live in scoped variables for the life of their dialog, because the entries are bound to variable
 * names.
 */
#include "audit_list.h"

#include <QColor>

#include "documents/audit_trail.h"
#include "shell/browse/browse_style.h"
#include "shell/browse/work_area_browse.h"
#include "shell/core/scoped_vars.h"
#include "shell/core/screen_guard.h"
#include "storage/catalog/opening.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "ui/browse.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/entry.h"
#include "ui/pickers.h"
#include "users/station_clock.h"

namespace wb {

namespace {

// Both the entry's width and the length of the blank text the search variable starts with.
constexpr int kSearchWidth = 40;
// The cursor row of the code-table browse; rows keep the default background.
const QColor kCursorBackground(0, 255, 0);

// Widths in the browse's units: half the pixels they take in the dialog.
std::vector<ui::BrowseColumn> auditColumns() {
  return {{th("  วันที่"), "DTOC(DATE)", 50}, {th("  เวลา"), "TIME", 30},      {th("  ลำดับเข้า"), "TICKET", 55},
          {th("  พนักงาน"), "STAFF", 40},   {th("  รายการ"), "DESCRIP", 70}, {th("  ข้อมูลเดิม"), "OLDDATA", 70},
          {th("  ข้อมูลใหม่"), "NEWDATA", 70}};
}

// The message-bar text of a control, shown as its tip too.
template <class C>
C& says(C& c, const char* text) {
  c.tooltip(th(text));
  c.setStatusTip(ui::qs(th(text)));
  return c;
}

std::string ddmmyyyy(Date d) {
  const Ymd y = splitDate(d);
  char buf[16];
  // Digits only, without separators, for the suggested copy file name.
  std::snprintf(buf, sizeof buf, "%02d%02d%04d", y.day, y.month, y.year);
  return buf;
}

class AuditList {
 public:
  // level_ decides which buttons are enabled; source_ reads the work area by its alias.
  explicit AuditList(int level) : level_(level), source_(kAuditLogAlias, auditColumns()) {}
  void run();

 private:
  void top(bool first);
  void find();
  void copy();
  void purge();
  void print();
  void refresh() {
    // browse_ is null outside run(), so a refresh then does nothing.
    if (browse_) browse_->refresh();
  }

  const int level_;
  WorkAreaBrowse source_;
  ui::Dialog* dialog_ = nullptr;
  ui::Browse* browse_ = nullptr;
};

void AuditList::run() {
  // The search variable exists only while this dialog runs and starts as 40 blanks.
  ScopedVars own({kVarAuditSearch});
  vars().set(kVarAuditSearch, std::string(kSearchWidth, ' '));
  ui::Dialog d(th(kAuditListTitle), 798, 530);
  dialog_ = &d;
  browse_ = &d.browse(2, 2, 395, 240, source_, auditColumns()).name(kAuditBrowseName);
  says(*browse_, "รายการบันทึกการแก้ไขข้อมูล");
  styleListBrowse(*browse_, QColor(), kCursorBackground);
  // Level 6 is needed for top, bottom, print and purge; copy, find and exit are always enabled.
  const bool full = level_ >= 6;
  says(d.button(245, 10, 30, 14, th("&บนสุด"), [this] { top(true); }), "ไปยังตำแหน่งข้อมูลแรกสุด").enable(full);
  says(d.button(245, 50, 30, 14, th("&ล่างสุด"), [this] { top(false); }), "ไปยังตำแหน่งข้อมูลหลังสุด").enable(full);
  says(d.button(245, 90, 30, 14, th("&พิมพ์"), [this] { print(); }), "ส่วนการพิมพ์รายงานการแก้ไขข้อมูล").enable(full);
  says(d.button(245, 130, 30, 14, th("&สำเนา"), [this] { copy(); }), "ทำสำเนาการบันทึกข้อมูลการแก้ไข");
  says(d.button(245, 170, 30, 14, th("&ลบ"), [this] { purge(); }), "ทำการลบบันทึกข้อมูลการแก้ไข").enable(full);
  says(d.button(245, 210, 30, 14, th("&ออก"), [&d] { d.end(0); }), "ออกจากส่วนบันทึกข้อมูลการแก้ไข");
  d.entry(246, 250, 95, 13, kVarAuditSearch).width(kSearchWidth);
  says(d.button(245, 355, 30, 14, th("&ค้นหา"), [this] { find(); }), "ส่วนทำการค้นหาข้อมูลบันทึกการแก้ไขข้อมูล");
  d.initialFocus(browse_);
  d.exec();
  // Cleared because the dialog they point into is destroyed when run() returns.
  dialog_ = nullptr;
  browse_ = nullptr;
}

void AuditList::top(bool first) {
  guardedAction([&] {
    // When the area can no longer be selected nothing moves, but the browse is still refreshed.
    if (!source_.select()) return;
    first ? areas().cur().goTop() : areas().cur().goBottom();
  });
  refresh();
}

void AuditList::find() {
  const std::string text = vars().text(kVarAuditSearch);
  guardedAction([&] { auditFind(text); });
  refresh();
  // Focus returns to the browse so keyboard work continues from the entry found.
  browse_->setFocus(Qt::OtherFocusReason);
}

void AuditList::copy() {
  const auto range = askAuditRange(th(kTitleRangeCopy));
  if (!range) return;
  const std::optional<std::string> name =
      ui::chooseFile(th(kTitleCopyFile), resolveFolder(vars().text("CDRV3")),
                     "Audit trail (" + ddmmyyyy(stationToday()) + ".TXT)", true, {}, false);
  // A cancelled chooser or an empty name copies nothing.
  if (!name || name->empty()) return;
  guardedAction([&] { auditCopy(*range, *name); });
  refresh();
}

void AuditList::purge() {
  const auto range = askAuditRange(th(kTitleRangePurge));
  if (!range) return;
  if (!prompter().noYes(th(kMsgPurgeConfirm), th(kTitlePurgeConfirm))) return;
  AuditPurge result = AuditPurge::ReopenFailed;
  guardedAction([&] { result = auditPurge(*range); });
  // The purge closes and reopens every table, so the area is checked again before the browse is
  // used.
  if (result == AuditPurge::ReopenFailed || !source_.area()) {
    // No browse over a closed table.
    dialog_->end(0);
    return;
  }
  refresh();
}

void AuditList::print() {
  if (const auto range = askAuditRange(th(kTitleRangePrint))) {
    guardedAction([&] { printAuditTrail(*range); });
  }
  // After printing, or a cancelled range, the list returns to its first entry.
  guardedAction([&] {
    if (source_.select()) areas().cur().goTop();
  });
  refresh();
}

}  // namespace

std::optional<AuditRange> askAuditRange(const std::string& title) {
  ScopedVars own({kVarRangeFrom, kVarRangeTo});
  vars().set(kVarRangeFrom, Value::date(stationToday()));
  vars().set(kVarRangeTo, Value::date(stationToday()));
  std::optional<AuditRange> result;
  bool leaving = false;
  ui::Dialog d(title, 240, 140);
  // Closing the window sets leaving, which lets the entries' checks pass so an empty date cannot
  // hold the window open.
  d.canClose([&] { return leaving = true; });
  auto given = [&leaving](const char* var) {
    // Each entry accepts its date when it is not empty or when the dialog is being left.
    return [&leaving, var] { return leaving || vars().get(var).dateValue() != kEmptyDate; };
  };
  d.label(10, 15, th("เ&ริ่มต้น"), 60, 13);
  d.entry(10, 50, 60, 13, kVarRangeFrom).valid(given(kVarRangeFrom));
  d.label(25, 15, th("&จนถึง"), 60, 13);
  d.entry(25, 50, 60, 13, kVarRangeTo).valid(given(kVarRangeTo));
  d.button(45, 20, 35, 14, th("&ตกลง"), [&] {
     const AuditRange r{vars().get(kVarRangeFrom).dateValue(), vars().get(kVarRangeTo).dateValue()};
     // With an empty date the dialog simply stays open.
     if (r.from == kEmptyDate || r.to == kEmptyDate) return;
     // A reversed range is refused with a message and the dialog stays.
     if (r.from > r.to) {
       prompter().alert(th(kMsgRangeReversed), title);
       return;
     }
     result = r;
     leaving = true;
     d.end(1);
   }).makeDefault();
  auto& cancel = d.button(45, 70, 35, 14, th("&ยกเลิก"), [&] {
    leaving = true;
    d.end(0);
  });
  // With no focus policy, clicking Cancel does not move focus away from the entry being edited.
  cancel.setFocusPolicy(Qt::NoFocus);
  d.exec();
  return result;
}

void AUDITLIST(int level) {
  bool opened = false;
  guardedAction([&] {
    opened = openAuditLog(false);
    if (opened) areas().cur().goTop();
  });
  if (!opened) {
    // A failed open leaves no table open at all.
    areas().closeAll();
    return;
  }
  AuditList(level).run();
  // Only the audit area is closed; other areas are left as they are.
  areas().close(kAuditLogAlias);
}

}  // namespace wb
