#include "money_screen.h"

#include <array>
#include <string>
#include <vector>

#include "documents/proprn.h"
#include "ledger/kind_codes.h"
#include "ledger/record_guard.h"
#include "ledger/screen_step.h"
#include "line_dialogs.h"
#include "money/money_document.h"
#include "money/money_kinds.h"
#include "money/money_lines.h"
#include "money/money_tables.h"
#include "records/screens/record_screen.h"
#include "shell/browse/work_area_browse.h"
#include "shell/core/screen_guard.h"
#include "shell/core/sound.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "ui/browse.h"
#include "weighing/core/navigation.h"
#include "weighing/core/payment.h"
#include "weighing/screens/truck_dialog.h"

namespace wb {

namespace {

const QColor kBrightGreen(0, 255, 0);
const QColor kBrightRed(255, 0, 0);
const QColor kGrey(192, 192, 192);

enum Tool { kPrev, kNext, kTop, kBottom, kNew, kEdit, kDelete, kSearch, kSave, kCancel, kPrint, kLeave, kTools };
enum Group { kNever, kNumber, kHeader };

struct ScreenTexts {
  const char* title;
  const char* partyLabel;
  const char* payTips[3];
  int payLabelWidth;
};
const ScreenTexts kTexts[2] = {
    {"  ส่วนบันทึกข้อมูลการจ่ายเงิน", "จ่ายให้", {"จ่ายเงินสด", "หักจากเงินกู้", "จ่ายเช็ค"}, 50},
    {"  ส่วนบันทึกข้อมูลการรับเงิน", "รับจาก", {"รับเงินสด", "หักเงินกู้", "รับเช็ค"}, 58},
};

class MoneyScreen {
 public:
  MoneyScreen(int kind, int level);
  void run();

 private:
  void build();
  void display(bool keepLine = false);
  void browseMode();
  void edit(bool append);
  void save();
  void cancel();
  bool guard();
  void move(int code);
  void remove();
  void print();
  void editLine(bool add);
  void switchLine();
  void refreshLines();
  bool editing() const { return screenStep() != 0; }

  int kind_;
  int level_;
  const MoneyKind& k_;
  RecordScreen s_;
  std::vector<ui::BrowseColumn> columns_;
  WorkAreaBrowse lines_;
  ui::Browse* list_ = nullptr;
  std::array<ui::Button*, 3> lineButtons_{};
  ui::Entry* party_ = nullptr;
};

MoneyScreen::MoneyScreen(int kind, int level)
    : kind_(kind),
      level_(level),
      k_(moneyKind(kind)),
      s_(th(kTexts[kind - 1].title), 520, 610),
      columns_({{th("  ประเภท"), "TYPE", 120},
                {th("  เลขเอกสาร"), "TICKET", 120},
                {th("   วันที่"), "DTOC(DATE)", 120},
                {th("จำนวนเงิน  "), "TRANSFORM(AMOUNT,'999,999,999.99')", 120, Qt::AlignRight}}),
      lines_("Detail", columns_, kGrey) {
  s_.setStepOpen([this] { return editing(); });
  s_.closeGuard([this] { return !editing() && guard(); });
  s_.onSearchList([](const SearchList& list) { showSearchListDialog(list); });
}

void MoneyScreen::build() {
  const ScreenTexts& t = kTexts[kind_ - 1];
  s_.label(5, 10, th("เลขที่"));
  s_.field(5, 70, "CTICKET", "@9", kNumber);
  s_.label(5, 130, th("วันที่"));
  s_.field(5, 190, "CDATE", "", kHeader);
  s_.label(20, 10, th(t.partyLabel));
  party_ = &s_.codeField(20, 70, k_.partyVar, {k_.pickerTable, k_.partyNameVar, k_.partyAlias}, kHeader, k_.partyAlias,
                         [] {});
  s_.field(20, 130, k_.partyNameVar, "", kNever, 118);
  for (int i = 0; i < 3; ++i) {
    s_.label(35 + 15 * i, 10, vars().text("CREMNAME" + std::to_string(i + 1)));
    s_.field(35 + 15 * i, 70, ("CREMARK" + std::to_string(i + 1)).c_str(), "", kHeader, 178);
  }
  list_ = &s_.dialog().browse(85, 2, 256, 105, lines_, columns_);
  const char* captions[3] = {"เ&พิ่ม", "แ&ก้ไข", "&ลบ"};
  for (int i = 0; i < 3; ++i)
    lineButtons_[static_cast<std::size_t>(i)] =
        &s_.button(200, 10 + 40 * i, 30, 12, th(captions[i]), kNever, [this, i] {
          if (i == 2)
            switchLine();
          else
            editLine(i == 0);
        });
  s_.label(200, 130, th("รวมเงิน"));
  s_.field(200, 190, "CAMOUNT", "999,999,999.99", kNever).centred();
  s_.dialog().label(220, 0, "", 260, 2).frame();
  const char* payLabels[3] = {"เงินสด", "หักเงินกู้", "เช็ค"};
  const char* payVars[3] = {"CCASH", "CDRCR", "CCHEQUE"};
  for (int i = 0; i < 3; ++i) {
    s_.label(230 + 15 * i, 15, th(payLabels[i]), t.payLabelWidth);
    s_.button(230 + 15 * i, 15, 12, 12, " ", kHeader, [this, i] {
        guardedAction([&] { PAYBUTTON(1, i + 1); });
        for (const char* b : {"CCASH", "CDRCR", "CCHEQUE"}) s_.refreshField(b);
      }).tooltip(th(t.payTips[i]));
    s_.field(230 + 15 * i, 70, payVars[i], "999,999,999.99", kHeader, 58, [this, i] {
        PAYMENT(1, i + 1);
        for (const char* b : {"CCASH", "CDRCR", "CCHEQUE"}) s_.refreshField(b);
      }).centred();
  }
  s_.field(260, 130, "CCHQ_NO", "@!", kHeader);
  s_.field(260, 190, "CCHQ_BANK", "@!", kHeader);
  s_.statusText(235, 135, 45, "CSTATUS", kBrightRed);
  s_.statusText(235, 195, 45, "CPOSITION", kBrightGreen);
  s_.tools(285, 15, 20,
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
               {"inspsma.bmp", "ค้นหาข้อมูล", [this] { move(k_.searchList); }},
               {"save.bmp", "บันทึกข้อมูล", [this] { save(); }},
               {"cancel.bmp", "ยกเลิกการบันทึก", [this] { cancel(); }},
               {"report.bmp", "พิมพ์เอกสารนี้", [this] { print(); }},
               {"door.bmp", "ออกจากส่วนนี้", [this] { s_.leave(); }},
           });
  s_.bindDoubleClick(*list_, lineButtons_[1], [this] { editLine(false); });
}

void MoneyScreen::refreshLines() {
  WorkArea* d = areas().find(kWdata);
  std::string prefix;
  if (d && !d->eof())
    prefix = padRight(d->field("INDENT").text(), 15);
  else
    prefix = std::string(15, '\xff');  // no document: no lines
  lines_.setKeyPrefix(prefix);
  list_->refresh();
}

void MoneyScreen::display(bool keepLine) {
  guardedAction([&] { MNDISP(kind_, keepLine); });
  refreshLines();
  browseMode();
}

void MoneyScreen::browseMode() {
  std::uint32_t records = 0;
  bool deleted = false;
  guardedAction([&] {
    if (WorkArea* a = areas().find(kWdata); a && a->used()) {
      records = a->recordCount();
      deleted = !a->eof() && a->deleted();
    }
  });
  const MoneyRights r = moneyRights(level_);
  const bool live = records > 0 && !deleted;
  std::vector<bool> on(kTools, false);
  for (Tool t : {kPrev, kNext, kTop, kBottom, kSearch, kLeave}) on[t] = true;
  on[kNew] = r.add;
  on[kEdit] = live && r.edit;
  on[kDelete] = records > 0 && r.del;
  on[kPrint] = live && r.print;
  s_.browseMode(on);
  lineButtons_[0]->setEnabled(live && r.addLine);
  lineButtons_[1]->setEnabled(live && r.editLine);
  lineButtons_[2]->setEnabled(live && r.deleteLine);
  list_->setEnabled(records > 0);
  s_.bindEnter(lineButtons_[1], [this] { editLine(false); });
}

void MoneyScreen::edit(bool append) {
  if (editing()) return;
  bool started = false;
  guardedAction([&] { started = MNEDIT(kind_, append); });
  if (!started) return;
  refreshLines();
  std::vector<bool> on(kTools, false);
  on[kSave] = on[kCancel] = true;
  for (ui::Button* b : lineButtons_) b->setEnabled(false);
  list_->setEnabled(false);
  s_.bindEnter(nullptr, {});
  s_.stepMode([append](int group) { return group == kHeader || (group == kNumber && !append); }, on,
              append ? static_cast<QWidget*>(party_) : s_.entry("CTICKET"));
}

void MoneyScreen::save() {
  if (!editing()) return;
  if (!s_.leaveEditedField()) return;
  bool saved = false;
  guardedAction([&] { saved = MNSAVE(kind_); });
  if (saved) display();
}

void MoneyScreen::cancel() {
  if (!editing()) return;
  guardedAction([&] { cancelEdit(kind_); });
  display();
}

bool MoneyScreen::guard() {
  bool ok = true;
  guardedAction([&] { ok = PAYCHECK(); });
  return ok;
}

void MoneyScreen::move(int code) {
  if (editing() || !guard()) return;
  guardedAction([&] { PROCMOVE(code); });
  display();
}

void MoneyScreen::remove() {
  if (editing() || !guard()) return;
  guardedAction([&] { deleteDocument(kind_); });
  display();
}

void MoneyScreen::print() {
  if (editing() || !guard()) return;
  guardedAction([&] { PROPRN(k_.templateName, true); });
  display();
}

void MoneyScreen::editLine(bool add) {
  if (editing()) return;
  s_.bindEnter(nullptr, {});
  MNDTEDIT(kind_, add);
  display(true);
}

void MoneyScreen::switchLine() {
  if (editing()) return;
  guardedAction([&] { MNDTDELE(k_.detailCode); });
  display(true);
}

void MoneyScreen::run() {
  build();
  s_.run(
      [this] {
        display();
        TSOUND(26);
      },
      &s_.tool(kNew));
}

}  // namespace

MoneyRights moneyRights(int level) {
  MoneyRights r{true, true, true, true, true, true, true};
  if (level <= 2) r.addLine = r.editLine = r.deleteLine = r.add = r.edit = r.del = false;
  if (level <= 1) r.print = false;
  if (level == 3) r.editLine = r.deleteLine = r.edit = r.del = false;
  if (level == 4) r.deleteLine = r.del = false;
  return r;
}

void runMoneyScreen(int kind, int level) {
  runWithTables([&] { return openMoneyScreen(kind, level); }, [&] { MoneyScreen(kind, level).run(); },
                [&] { closeMoneyScreen(kind); });
}

void MNPROC1(int level) { runMoneyScreen(1, level); }
void MNPROC2(int level) { runMoneyScreen(2, level); }

}  // namespace wb
