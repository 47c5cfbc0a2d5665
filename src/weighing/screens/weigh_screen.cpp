#include "weigh_screen.h"

#include <QApplication>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "codes/screens/code_browser.h"
#include "documents/proprn.h"
#include "ledger/record_delete.h"
#include "scale/screens/read_weight.h"
#include "shell/core/screen_guard.h"
#include "shell/core/paths.h"
#include "shell/core/sound.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "truck_dialog.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/entry.h"
#include "weighing/core/edit_buffer.h"
#include "weighing/core/navigation.h"
#include "weighing/core/payment.h"
#include "weighing/core/save.h"
#include "weighing/core/screen_tables.h"
#include "weighing/core/step.h"
#include "weighing/core/step_controls.h"
#include "weighing/core/weigh_calc.h"
#include "weighing/core/weigh_view.h"
#include "weighing/core/weighing_kinds.h"

namespace wb {

namespace {

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kBlue(0, 0, 128);
const QColor kBrightGreen(0, 255, 0);
const QColor kBrightRed(255, 0, 0);

// The tool row, left to right.
enum Tool { kPrev, kNext, kTop, kBottom, kWeigh, kEdit, kDelete, kSearch, kSave, kCancel, kPrint, kLeave, kTools };

struct ToolDef {
  const char* bitmap;
  const char* tooltip;
};
constexpr std::array<ToolDef, kTools> kToolDefs = {{
    {"prev.bmp", "ใบชั่งก่อนหน้า"},
    {"next.bmp", "ใบชั่งถัดไป"},
    {"top.bmp", "ใบชั่งแรกสุด"},
    {"bottom.bmp", "ใบชั่งสุดท้าย"},
    {"Process.bmp", "ชั่งรถเข้า-ออก"},
    {"config.bmp", "แก้ไขข้อมูล"},
    {"del.bmp", "สั่งลบใบชั่งนี้"},
    {"inspsma.bmp", "ค้นหาใบชั่ง"},
    {"save.bmp", "บันทึกข้อมูล"},
    {"cancel.bmp", "ยกเลิกการบันทึก"},
    {"report.bmp", "พิมพ์ใบชั่งนี้"},
    {"door.bmp", "ออกจากส่วนนี้"},
}};

// Which step controls switch a field on.
enum class Group { Never, TicketTruckDayIn, WeightIn, DayOut, WeightOut, Header, Money };

// A code field: its code table, the name shown beside it, and whether an
// empty code is accepted without the picker (the codes the save does not
// require).
struct CodeField {
  int table;
  const char* nameBuffer = nullptr;
  const char* nameAlias = nullptr;
  bool optional = false;
};

class WeighScreen : public WeighView, public ScaleCaller {
 public:
  WeighScreen(int kind, int level) : kind_(kind), level_(level) {}

  void run();

  // WeighView
  void refreshField(std::string_view buffer) override;
  void redisplay() override;
  void showSearchList(const SearchList& list) override { showSearchListDialog(list); }

  // ScaleCaller
  void showWeight(int which) override { refreshField(which == 1 ? "CWIN" : "CWOUT"); }
  void weighButtonOff(int which) override { (which == 1 ? weighIn_ : weighOut_)->setEnabled(false); }
  void saveButtonOn() override {
    tools_[kSave]->setEnabled(true);
    tools_[kSave]->setFocus(Qt::OtherFocusReason);
  }

 private:
  void buildPurchase(ui::Dialog& d);
  ui::Entry& field(ui::Dialog& d, int row, int col, const char* buffer, const char* mask, Group group,
                   int width = 58);
  ui::Entry& codeField(ui::Dialog& d, int row, int col, const char* buffer, CodeField code);
  ui::Entry& recalcField(ui::Dialog& d, int row, int col, const char* buffer, const char* mask, Group group,
                         int position);
  ui::Entry& paymentField(ui::Dialog& d, int row, int col, const char* buffer, int which);
  void buildTools(ui::Dialog& d);

  void display();
  void browseMode();
  void stepMode(int step);
  void startStep(bool weigh);
  void weigh(int which);
  void save();
  void cancel();
  void move(int code);
  void remove();
  void print(bool alternative);
  void leave();
  bool stepOpen() const { return currentStep() != kStepBrowse; }

  int kind_;
  int level_;
  ui::Dialog* d_ = nullptr;
  std::map<std::string, ui::Entry*, std::less<>> entries_;
  std::vector<std::pair<ui::Entry*, Group>> groups_;
  std::map<std::string, ui::Label*, std::less<>> labels_;
  std::array<ui::Button*, 3> pay_{};
  ui::Button* weighIn_ = nullptr;
  ui::Button* weighOut_ = nullptr;
  std::array<ui::PictureButton*, kTools> tools_{};
  ui::Entry* partyEntry_ = nullptr;
  bool closing_ = false;
};

// ---- building ---------------------------------------------------------------

ui::Entry& WeighScreen::field(ui::Dialog& d, int row, int col, const char* buffer, const char* mask, Group group,
                              int width) {
  ui::Entry& e = d.entry(row, col, width, 12, buffer, mask).keepColoursWhenDisabled();
  entries_[buffer] = &e;
  groups_.emplace_back(&e, group);
  return e;
}

ui::Entry& WeighScreen::codeField(ui::Dialog& d, int row, int col, const char* buffer, CodeField code) {
  ui::Entry& e = field(d, row, col, buffer, "@!", Group::Header);
  const std::string var = buffer;
  e.valid([this, &e, var, code] {
    if (closing_ || !stepOpen()) return true;
    if (code.optional && trim(vars().text(var)).empty()) {
      guardedAction([&] { TRPROCSAY(kind_, kPosHeader); });
      return true;
    }
    const bool accepted = guardedCheck(
        [&] { return POPCODE(kLookupMode, code.table, vars().text(var), &e, var, kWdata); }, false);
    if (!accepted) return false;
    guardedAction([&] {
      if (code.nameBuffer) {
        // The code table stands on the accepted code.
        if (WorkArea* a = areas().find(code.nameAlias); a && a->used()) vars().set(code.nameBuffer, a->field("NAME"));
        refreshField(code.nameBuffer);
      }
      areas().select(kWdata);
      TRPROCSAY(kind_, kPosHeader);
    });
    return true;
  });
  return e;
}

ui::Entry& WeighScreen::recalcField(ui::Dialog& d, int row, int col, const char* buffer, const char* mask,
                                    Group group, int position) {
  ui::Entry& e = field(d, row, col, buffer, mask, group);
  e.valid([this, position] {
    if (!closing_ && stepOpen()) guardedAction([&] { TRPROCSAY(kind_, position); });
    return true;
  });
  return e;
}

ui::Entry& WeighScreen::paymentField(ui::Dialog& d, int row, int col, const char* buffer, int which) {
  ui::Entry& e = field(d, row, col, buffer, "999,999,999.99", Group::Money).centred();
  e.valid([this, which] {
    if (!closing_ && stepOpen()) {
      guardedAction([&] { PAYMENT(1, which); });
      for (const char* b : {"CCASH", "CDRCR", "CCHEQUE"}) refreshField(b);
    }
    return true;
  });
  return e;
}

void WeighScreen::buildPurchase(ui::Dialog& d) {
  auto label = [&](int row, int col, const std::string& text, int w = 58) -> ui::Label& {
    return d.label(row, col, text, w, 12).centred();
  };
  label(5, 10, th("เลขที่"));
  label(5, 130, th("ทะเบียนรถ"));
  label(20, 10, th("ผู้ขาย"));
  label(35, 10, th("สินค้า"));
  label(50, 10, th("คลัง"));
  label(65, 10, th("หน่วยนับ"));
  label(80, 10, th("ความชื้น"));
  label(95, 10, th("สิ่งเจือปน"));
  for (int i = 0; i < 3; ++i) label(65 + 15 * i, 130, vars().text("CREMNAME" + std::to_string(i + 1)));
  int col = 10;
  for (const char* head : {"รายการ", "วันที่", "เวลา", "น้ำหนัก"}) {
    label(110, col, th(head)).colours(kWhite, kBlue);
    col += 60;
  }
  label(125, 10, th("รถเข้า")).colours(kBlack, kBrightGreen);
  label(140, 10, th("รถออก")).colours(kBlack, kBrightGreen);
  label(160, 10, th("ราคา"));
  for (int i = 0; i < 3; ++i) label(175 + 15 * i, 10, vars().text("CADJNAME" + std::to_string(i + 4)));
  label(220, 10, th("จำนวนเงิน"));
  label(160, 130, th("น้ำหนักสุทธิ"));
  for (int i = 0; i < 3; ++i) label(175 + 15 * i, 130, vars().text("CADJNAME" + std::to_string(i + 1)));
  label(220, 130, th("น้ำหนักคงเหลือ"));
  d.label(240, 0, "", 260, 2).frame();
  label(250, 15, th("เงินสด"), 50);
  label(265, 15, th("ลงบัญชี"), 50);
  label(280, 15, th("เช็ค"), 50);
  labels_[kStateLabel] =
      &label(265, 130, "").bind(kStateLabel).colours(kWhite, kBrightRed).name(QString::fromLatin1(kStateLabel));
  labels_[kCounterLabel] =
      &label(265, 190, "").bind(kCounterLabel).colours(kWhite, kBrightGreen).name(QString::fromLatin1(kCounterLabel));

  field(d, 5, 70, "CTICKET", "@9", Group::TicketTruckDayIn);
  field(d, 5, 190, "CTRUCK", "@!", Group::TicketTruckDayIn);
  partyEntry_ = &codeField(d, 20, 70, "CFARMER", {1, "CFARNAME", "farmer"});
  field(d, 20, 130, "CFARNAME", "", Group::Never, 118);
  codeField(d, 35, 70, "CPRODUCT", {3, "CPRONAME", "product"});
  field(d, 35, 130, "CPRONAME", "", Group::Never, 118);
  codeField(d, 50, 70, "CWHOUSE", {5, "CWHONAME", "whouse"});
  field(d, 50, 130, "CWHONAME", "", Group::Never, 118);
  codeField(d, 65, 70, "CUNIT", {6});
  codeField(d, 80, 70, "CMOISTURE", {8, nullptr, nullptr, true});
  codeField(d, 95, 70, "CMIXTURE", {9, nullptr, nullptr, true});
  recalcField(d, 65, 190, "CREMARK1", "", Group::Header, kPosRemark1);
  recalcField(d, 80, 190, "CREMARK2", "", Group::Header, kPosRemark2);
  recalcField(d, 95, 190, "CREMARK3", "", Group::Header, kPosRemark3);
  field(d, 125, 70, "CDAYIN", "", Group::TicketTruckDayIn).centred();
  field(d, 125, 130, "CTMIN", "99:99", Group::TicketTruckDayIn).centred();
  recalcField(d, 125, 190, "CWIN", "99,999", Group::WeightIn, kPosWeightIn).centred();
  field(d, 140, 70, "CDAYOUT", "", Group::DayOut).centred();
  field(d, 140, 130, "CTMOUT", "99:99", Group::DayOut).centred();
  recalcField(d, 140, 190, "CWOUT", "99,999", Group::WeightOut, kPosWeightOut).centred();
  field(d, 160, 190, "CNET", "99,999", Group::Never).centred();
  recalcField(d, 175, 190, "CADJ_W1", "99,999.99", Group::Money, kPosAdjustW1).centred();
  recalcField(d, 190, 190, "CADJ_W2", "99,999.99", Group::Money, kPosAdjustW2).centred();
  recalcField(d, 205, 190, "CADJ_W3", "99,999.99", Group::Money, kPosAdjustW3).centred();
  field(d, 220, 190, "CQTY", "99,999.99", Group::Never).centred();
  recalcField(d, 160, 70, "CPRICE", "999,999,999.999", Group::Money, kPosPrice).centred();
  recalcField(d, 175, 70, "CADJ_M1", "999,999,999.99", Group::Money, kPosAdjustM1).centred();
  recalcField(d, 190, 70, "CADJ_M2", "999,999,999.99", Group::Money, kPosAdjustM2).centred();
  recalcField(d, 205, 70, "CADJ_M3", "999,999,999.99", Group::Money, kPosAdjustM3).centred();
  field(d, 220, 70, "CAMOUNT", "999,999,999.99", Group::Never).centred();
  paymentField(d, 250, 70, "CCASH", 1);
  paymentField(d, 265, 70, "CDRCR", 2);
  paymentField(d, 280, 70, "CCHEQUE", 3);
  field(d, 280, 130, "CCHQ_NO", "@!", Group::Money);
  field(d, 280, 190, "CCHQ_BANK", "@!", Group::Money);

  const std::array<const char*, 3> payTips = {"จ่ายเงินสด", "ลงบัญชี", "จ่ายเช็ค"};
  for (int i = 0; i < 3; ++i) {
    pay_[static_cast<std::size_t>(i)] = &d.button(250 + 15 * i, 15, 12, 12, " ", [this, i] {
                                           guardedAction([&] { PAYBUTTON(1, i + 1); });
                                           for (const char* b : {"CCASH", "CDRCR", "CCHEQUE"}) refreshField(b);
                                         })
                                             .tooltip(th(payTips[static_cast<std::size_t>(i)]));
  }
  weighIn_ = &d.button(250, 135, 48, 12, th("ชั่งรถเข้า"), [this] { weigh(1); }).tooltip(th("ชั่งรถเข้า"));
  weighOut_ = &d.button(250, 195, 48, 12, th("ชั่งรถออก"), [this] { weigh(2); }).tooltip(th("ชั่งรถออก"));
  buildTools(d);
}

void WeighScreen::buildTools(ui::Dialog& d) {
  const std::array<std::function<void()>, kTools> actions = {
      [this] { move(2); },          [this] { move(1); },      [this] { move(4); },
      [this] { move(3); },          [this] { startStep(true); }, [this] { startStep(false); },
      [this] { remove(); },         [this] { move(5); },      [this] { save(); },
      [this] { cancel(); },         [this] { print(false); }, [this] { leave(); },
  };
  for (int i = 0; i < kTools; ++i) {
    const ToolDef& t = kToolDefs[static_cast<std::size_t>(i)];
    ui::PictureButton& b = d.pictureButton(300, 15 + 20 * i, 14, 14, libraryFile(t.bitmap), th(t.tooltip),
                                           actions[static_cast<std::size_t>(i)]);
    // The tools never take the focus: a field being edited is left only
    // where the action asks for it (the save).
    b.setFocusPolicy(Qt::NoFocus);
    tools_[static_cast<std::size_t>(i)] = &b;
  }
  tools_[kPrint]->onRightClick([this] { print(true); });
}

// ---- the view ---------------------------------------------------------------

void WeighScreen::refreshField(std::string_view buffer) {
  if (auto it = entries_.find(buffer); it != entries_.end()) it->second->refresh();
  if (auto it = labels_.find(buffer); it != labels_.end()) it->second->refresh();
}

void WeighScreen::redisplay() {
  if (d_) d_->refresh();
}

// ---- browse and steps -------------------------------------------------------

void WeighScreen::display() {
  guardedAction([&] { loadBuffer(kind_); });
  browseMode();
}

void WeighScreen::browseMode() {
  std::uint32_t records = 0;
  bool deleted = false;
  guardedAction([&] {
    if (WorkArea* a = areas().find(kWdata); a && a->used()) {
      records = a->recordCount();
      deleted = !a->eof() && a->deleted();
    }
  });
  for (auto& [e, g] : groups_) e->setEnabled(false);
  const BrowseButtons b = browseButtons(level_, records, deleted);
  for (Tool t : {kPrev, kNext, kTop, kBottom, kSearch}) tools_[t]->setEnabled(b.navigate);
  tools_[kWeigh]->setEnabled(b.weigh);
  tools_[kEdit]->setEnabled(b.edit);
  tools_[kDelete]->setEnabled(b.del);
  tools_[kPrint]->setEnabled(b.print);
  tools_[kLeave]->setEnabled(b.leave);
  tools_[kSave]->setEnabled(false);
  tools_[kCancel]->setEnabled(false);
  weighIn_->setEnabled(false);
  weighOut_->setEnabled(false);
  for (ui::Button* p : pay_) p->setEnabled(false);
  d_->refresh();
}

void WeighScreen::stepMode(int step) {
  const StepControls c = stepControls(kind_, step, stepRecord().stat, level_, weightTaken());
  for (auto& [e, g] : groups_) {
    bool on = false;
    switch (g) {
      case Group::Never: on = false; break;
      case Group::TicketTruckDayIn: on = c.ticketTruckDayIn; break;
      case Group::WeightIn: on = c.weightIn; break;
      case Group::DayOut: on = c.dayOut; break;
      case Group::WeightOut: on = c.weightOut; break;
      case Group::Header: on = c.header; break;
      case Group::Money: on = c.money; break;
    }
    e->setEnabled(on);
  }
  for (ui::Button* p : pay_) p->setEnabled(c.money);
  weighIn_->setEnabled(c.weighInButton);
  weighOut_->setEnabled(c.weighOutButton);
  for (Tool t : {kPrev, kNext, kTop, kBottom, kWeigh, kEdit, kDelete, kSearch, kPrint, kLeave})
    tools_[t]->setEnabled(false);
  tools_[kSave]->setEnabled(c.save);
  tools_[kCancel]->setEnabled(c.cancel);
  d_->refresh();
  ui::Entry* first = step == kStepEdit ? entries_.at("CTICKET") : partyEntry_;
  first->setFocus(Qt::OtherFocusReason);
}

void WeighScreen::startStep(bool weigh) {
  if (stepOpen()) return;
  int step = 0;
  guardedAction([&] { step = wb::startStep(kind_, weigh, [] { return askPlate(); }); });
  if (step == kStepBrowse) {
    display();
    return;
  }
  stepMode(step);
}

void WeighScreen::weigh(int which) {
  if (!stepOpen()) return;
  std::optional<double> kg;
  guardedAction([&] { kg = READW1(which, this); });
  if (!kg) return;
  guardedAction([&] { takeWeight(kind_, which, *kg); });
  d_->refresh();
}

void WeighScreen::save() {
  if (!stepOpen()) return;
  // The field being edited is checked first, as leaving it would. (No
  // event loop runs here: the check is done when leave() returns.)
  if (auto* e = dynamic_cast<ui::Entry*>(QApplication::focusWidget()); e && e->editing() && !e->leave()) return;
  SaveOutcome out;
  guardedAction([&] { out = saveStep(kind_); });
  if (!out.saved) {
    if (!stepOpen()) display();
    return;
  }
  if (!out.printDocument.empty()) guardedAction([&] { PROPRN(out.printDocument); });
  display();
}

void WeighScreen::cancel() {
  if (!stepOpen()) return;
  guardedAction([] { PCANCEL(); });
  display();
}

void WeighScreen::move(int code) {
  if (stepOpen()) return;
  guardedAction([&] { PROCMOVE(code); });
  display();
}

void WeighScreen::remove() {
  if (stepOpen()) return;
  guardedAction([&] { PDELETE(weighingKind(kind_).code); });
  display();
}

void WeighScreen::print(bool alternative) {
  if (stepOpen()) return;
  guardedAction([&] {
    WorkArea* a = areas().find(kWdata);
    if (!a || !a->used() || a->eof()) return;
    const std::string name = std::string(alternative ? "Print" : "Ticket") + std::to_string(kind_) +
                             trim(a->field("STAT").text());
    PROPRN(name);
  });
  display();
}

void WeighScreen::leave() {
  if (!screenMayClose()) return;
  closing_ = true;
  d_->end(0);
}

void WeighScreen::run() {
  ui::Dialog d(weighingKind(kind_).titleUtf8 ? th(weighingKind(kind_).titleUtf8) : std::string(), 520, 640);
  d_ = &d;
  d.canClose([this] {
    if (!screenMayClose()) return false;
    closing_ = true;
    return true;
  });
  buildPurchase(d);
  d.onInit([this] {
    browseMode();
    TSOUND(26);
  });
  d.initialFocus(tools_[kWeigh]);
  WeighView* old = setWeighView(this);
  d.exec();
  setWeighView(old);
  d_ = nullptr;
}

}  // namespace

bool hasWeighingScreen(int kind) { return kind == 1; }

void runWeighingScreen(int kind, int level) {
  if (!hasWeighingScreen(kind)) return;
  bool opened = false;
  guardedAction([&] { opened = openWeighingScreen(kind, level); });
  if (!opened) return;
  {
    WeighScreen screen(kind, level);
    screen.run();
  }
  guardedAction([&] { closeWeighingScreen(kind); });
}

void TRPROC1(int level) { runWeighingScreen(1, level); }

}  // namespace wb
