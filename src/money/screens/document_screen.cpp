/*
 * Implements DocumentScreen over a RecordScreen; the constructor hands the record screen callbacks
 * for the open-step test, the close guard and the search list. Movement, delete and print are
 * refused while editing or when the kind's guard says no, and each ends in display(). display()
 * reloads the document through the kind's show action, refreshes the line list and reapplies
 * view-mode enablement. edit() switches to step mode with only save and cancel on, and save() and
 * cancel() return to view mode through display(). An edit is open whenever screenStep() is
 * nonzero.
 */
#include "document_screen.h"

#include "ledger/screen_step.h"
#include "shell/core/screen_guard.h"
#include "shell/core/sound.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "weighing/core/navigation.h"
#include "weighing/screens/truck_dialog.h"

namespace wb {

namespace {

const QColor kGrey(192, 192, 192);

}  // namespace

// The cuts add up by level. Level 1 or below keeps nothing, and level 2 keeps only print. Level 3
// keeps add, addLine and print. Level 4 adds edit and editLine. Level 5 and above keep all seven.
DocumentRights documentRights(int level) {
  DocumentRights r{true, true, true, true, true, true, true};
  if (level <= 2) r.addLine = r.editLine = r.deleteLine = r.add = r.edit = r.del = false;
  if (level <= 1) r.print = false;
  if (level == 3) r.editLine = r.deleteLine = r.edit = r.del = false;
  if (level == 4) r.deleteLine = r.del = false;
  return r;
}

DocumentScreen::DocumentScreen(const char* title, int width, int height, int level, DocumentActions actions)
    : level_(level), a_(std::move(actions)), s_(th(title), width, height) {
  s_.setStepOpen([this] { return editing(); });
  s_.closeGuard([this] { return mayClose(); });
  s_.onSearchList([](const SearchList& list) { showSearchListDialog(list); });
}

bool DocumentScreen::editing() const { return screenStep() != 0; }

void DocumentScreen::lines(int row, int col, int width, int height, const char* alias,
                           std::vector<ui::BrowseColumn> columns, int buttonRow, LineActions actions) {
  columns_ = std::move(columns);
  lines_ = std::make_unique<WorkAreaBrowse>(alias, columns_, kGrey);
  lineActions_ = std::move(actions);
  list_ = &s_.dialog().browse(row, col, width, height, *lines_, columns_);
  const char* captions[3] = {"เ&พิ่ม", "แ&ก้ไข", "&ลบ"};
  // Pointers into lineActions_, so each button runs what is stored there when pressed; the third
  // button runs toggle.
  const std::function<void()>* run[3] = {&lineActions_.add, &lineActions_.edit, &lineActions_.toggle};
  for (int i = 0; i < 3; ++i)
    lineButtons_.push_back(&s_.button(buttonRow, 10 + 40 * i, 30, 12, th(captions[i]), kNeverEdited,
                                      [this, f = run[i]] { lineAction(*f); }));
  // A double-click on a line does what the second (edit) button does.
  s_.bindDoubleClick(*list_, lineButtons_[1], [this] { lineAction(lineActions_.edit); });
}

void DocumentScreen::tools(int row) {
  s_.tools(row, 15, 20,
           {
               {"prev.bmp", "ข้อมูลก่อนหน้า", [this] { move(2); }},
               {"next.bmp", "ข้อมูลถัดไป", [this] { move(1); }},
               {"top.bmp", "ข้อมูลแรกสุด", [this] { move(4); }},
               {"bottom.bmp", "ข้อมูลสุดท้าย", [this] { move(3); }},
               {"New.bmp", "เพิ่มข้อมูลใหม่",
                [this] {
                  if (guard()) edit(true);
                }},
               {"config.bmp", "แก้ไขข้อมูล", [this] { edit(false); }},
               {"del.bmp", "สั่งลบข้อมูลนี้", [this] { remove(); }},
               {"inspsma.bmp", "ค้นหาข้อมูล", [this] { move(a_.searchList); }},
               {"save.bmp", "บันทึกข้อมูล", [this] { save(); }},
               {"cancel.bmp", "ยกเลิกการบันทึก", [this] { cancel(); }},
               {"report.bmp", "พิมพ์เอกสารนี้", [this] { print(); }},
               {"door.bmp", "ออกจากส่วนนี้", [this] { s_.leave(); }},
           });
}

void DocumentScreen::refreshLines() {
  if (!list_) return;
  WorkArea* d = areas().find("wdata");
  std::string prefix;
  // The key prefix is the document's INDENT padded to 15 characters, so only that document's lines
  // are listed.
  if (d && !d->eof())
    prefix = padRight(d->field("INDENT").text(), 15);
  else
    prefix = std::string(15, '\xff');  // no document: no lines
  lines_->setKeyPrefix(prefix);
  list_->refresh();
}

void DocumentScreen::display(bool keepLine) {
  guardedAction([&] { a_.show(keepLine); });
  refreshLines();
  browseMode();
}

void DocumentScreen::browseMode() {
  std::uint32_t records = 0;
  bool deleted = false;
  // A missing or unused wdata leaves zero records, so only navigation, search, leave and (by
  // rights) new stay on.
  guardedAction([&] {
    if (WorkArea* a = areas().find("wdata"); a && a->used()) {
      records = a->recordCount();
      deleted = !a->eof() && a->deleted();
    }
  });
  const DocumentRights r = documentRights(level_);
  const bool live = records > 0 && !deleted;
  std::vector<bool> on(kTools, false);
  for (Tool t : {kPrev, kNext, kTop, kBottom, kSearch, kLeave}) on[t] = true;
  on[kNew] = r.add;
  on[kEdit] = live && r.edit;
  // Delete needs a record but not a live one, so a deleted document can still be passed to the
  // kind's remove action.
  on[kDelete] = records > 0 && r.del;
  on[kPrint] = live && r.print;
  s_.browseMode(on);
  if (list_) {
    const bool lineOn[3] = {r.addLine, r.editLine, r.deleteLine};
    // Line buttons need a live document as well as the level's right.
    for (std::size_t i = 0; i < lineButtons_.size(); ++i) lineButtons_[i]->setEnabled(live && lineOn[i]);
    list_->setEnabled(records > 0);
    s_.bindEnter(lineButtons_[1], [this] { lineAction(lineActions_.edit); });
  }
}

void DocumentScreen::edit(bool append) {
  if (editing()) return;
  bool started = false;
  guardedAction([&] { started = a_.edit(append); });
  if (!started) return;
  refreshLines();
  std::vector<bool> on(kTools, false);
  on[kSave] = on[kCancel] = true;
  for (ui::Button* b : lineButtons_) b->setEnabled(false);
  if (list_) list_->setEnabled(false);
  s_.bindEnter(nullptr, {});
  // The header group is enabled in every edit and the number group only when an existing document
  // is edited. For a new document the focus goes to the field set by newDocumentFocus, if any,
  // otherwise to CTICKET.
  s_.stepMode([append](int group) { return group == kHeaderGroup || (group == kNumberGroup && !append); }, on,
              append && newFocus_ ? newFocus_ : s_.entry("CTICKET"));
}

void DocumentScreen::save() {
  if (!editing()) return;
  // If the field being edited refuses to be left, no save is attempted and the edit stays open.
  if (!s_.leaveEditedField()) return;
  // Read before the save action runs, and passed to saved afterwards as whether the document was
  // new.
  const bool wasNew = vars().get("LAPPEND").logical();
  bool saved = false;
  std::string focus;
  guardedAction([&] { saved = a_.save(focus); });
  if (!saved) {
    // A refused save keeps the edit open and moves the focus to the named field when there is one.
    if (ui::Entry* e = focus.empty() ? nullptr : s_.entry(focus)) e->setFocus();
    return;
  }
  display();
  if (a_.saved) guardedAction([&] { a_.saved(wasNew); });
}

void DocumentScreen::cancel() {
  if (!editing()) return;
  guardedAction([&] { a_.cancel(); });
  display();
}

bool DocumentScreen::guard() {
  if (!a_.guard) return true;
  bool ok = true;
  guardedAction([&] { ok = a_.guard(); });
  return ok;
}

bool DocumentScreen::mayClose() {
  if (editing()) {
    // Without closeCancelsEdit a close during an edit is refused; with it, the close goes through
    // only if the cancel actually ended the edit.
    if (!a_.closeCancelsEdit) return false;
    guardedAction([&] { a_.cancel(); });
    return !editing();
  }
  return guard();
}

void DocumentScreen::move(int code) {
  if (editing() || !guard()) return;
  guardedAction([&] { PROCMOVE(code); });
  display();
}

void DocumentScreen::remove() {
  if (editing() || !guard()) return;
  guardedAction([&] { a_.remove(); });
  display();
}

void DocumentScreen::print() {
  if (editing() || !guard()) return;
  guardedAction([&] { a_.print(); });
  display();
}

void DocumentScreen::lineAction(const std::function<void()>& action) {
  if (editing()) return;
  // Enter is unbound while the line action runs; display(true) keeps the line position and rebinds
  // Enter through browseMode.
  s_.bindEnter(nullptr, {});
  action();
  display(true);
}

void DocumentScreen::run() {
  s_.run(
      [this] {
        display();
        TSOUND(26);
      },
      &s_.tool(kNew));
}

}  // namespace wb
