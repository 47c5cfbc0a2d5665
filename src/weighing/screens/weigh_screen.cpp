/*
 * Runs the weighing screen for kinds 1 to 5: kinds with goods get the goods layout, the others the
 * hire layout, both built on a RecordScreen. The screen switches between browsing the records of
 * kWdata, where browseButtons decides the tools, and an open weigh or edit step, where
 * stepControls decides which field groups and buttons are on. Actions run inside guardedAction,
 * and most end in display, which reloads the buffer and returns to browse mode. WeighScreen is
 * also the ScaleCaller handed to READW1, so the scale reading can refresh the weight fields and
 * switch buttons while it runs.
 */
#include "weigh_screen.h"

#include <optional>
#include <string>
#include <vector>

#include "documents/proprn.h"
#include "ledger/record_delete.h"
#include "records/screens/record_screen.h"
#include "scale/screens/read_weight.h"
#include "shell/core/screen_guard.h"
#include "shell/core/settings.h"
#include "shell/core/sound.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "truck_dialog.h"
#include "weighing/core/edit_buffer.h"
#include "weighing/core/navigation.h"
#include "weighing/core/orders.h"
#include "weighing/core/payment.h"
#include "weighing/core/save.h"
#include "weighing/core/screen_tables.h"
#include "weighing/core/step.h"
#include "weighing/core/step_controls.h"
#include "weighing/core/weigh_calc.h"
#include "weighing/core/weighing_kinds.h"
#include "weighing/core/weight_logging.h"
#include "weighing/core/weight_numbers.h"

namespace wb {

namespace {

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kBlue(0, 0, 128);
const QColor kBrightGreen(0, 255, 0);
const QColor kBrightRed(255, 0, 0);

// The tool row, left to right.
enum Tool { kPrev, kNext, kTop, kBottom, kWeigh, kEdit, kDelete, kSearch, kSave, kCancel, kPrint, kLeave, kTools };

// Which step controls switch a field or button on.
enum Group {
  // Fields in this group are never typed, such as names and totals; groupOn returns false for it
  // through its default.
  kNever,
  kTicketTruckDayIn,
  kWeightIn,
  kDayOut,
  kWeightOut,
  kHeader,
  kMoney,
  // The weigh buttons have their own groups, so a step can offer a button without opening the
  // weight field it fills.
  kWeighInButton,
  kWeighOutButton
};

// Net weight, quantity, amount and payment split mean nothing before the
// weigh-out: shown blank, not as 0. A record that cannot be read shows its
// figures as they are.
bool notWeighed() {
  try {
    return !figuresLive();
  } catch (...) {
    return false;
  }
}

// Maps each Group to its StepControls flag; kNever and unknown values are off.
bool groupOn(const StepControls& c, int group) {
  switch (group) {
    case kTicketTruckDayIn: return c.ticketTruckDayIn;
    case kWeightIn: return c.weightIn;
    case kDayOut: return c.dayOut;
    case kWeightOut: return c.weightOut;
    case kHeader: return c.header;
    case kMoney: return c.money;
    case kWeighInButton: return c.weighInButton;
    case kWeighOutButton: return c.weighOutButton;
    default: return false;
  }
}

// Owns the RecordScreen and the weigh-button pointers. The layout builders set the pointers, and
// browseMode and stepMode dereference them, so a layout must be built first, as run does.
class WeighScreen : public ScaleCaller {
 public:
  WeighScreen(int kind, int level);

  void run();

  // ScaleCaller
  void showWeight(int which) override { s_.refreshField(which == 1 ? "CWIN" : "CWOUT"); }
  void weighButtonOff(int which) override { (which == 1 ? weighIn_ : weighOut_)->setEnabled(false); }
  // Focus moves to save, so Enter saves once a reading is in.
  void saveButtonOn() override {
    s_.tool(kSave).setEnabled(true);
    s_.tool(kSave).setFocus(Qt::OtherFocusReason);
  }

 private:
  void buildGoods();
  void buildHire();
  ui::Label& label(int row, int col, const std::string& text, int width = 58);
  void gridHeads(int row);
  void weightRows(int row);
  void weighButtons(int row);
  void payButtons(int row, int layout, const std::vector<const char*>& tips);
  void toolRow(int row);
  void remarkFour(int row, int col);
  ui::Entry& recalc(int row, int col, const char* buffer, const char* mask, int group, int position, int width = 58);
  ui::Entry& code(int row, int col, const char* buffer, CodeFieldSpec spec);
  ui::Entry& payment(int row, int col, const char* buffer, int which);
  void refreshPayment();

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
  bool stepOpen() const { return currentStep() != kStepBrowse; }

  int kind_;
  int level_;
  RecordScreen s_;
  ui::Button* weighIn_ = nullptr;
  ui::Button* weighOut_ = nullptr;
  // The first field focused in a weigh step; both builders set it.
  ui::Entry* partyEntry_ = nullptr;
  // Order control as it stood when the screen opened.
  bool orderControl_ = false;
};

// Goods screens are 640 units tall and hire screens 390. Order control needs a kind with a quality
// field and CORCTRL equal to "1".
WeighScreen::WeighScreen(int kind, int level)
    : kind_(kind),
      level_(level),
      s_(th(weighingKind(kind).titleUtf8), 520, weighingKind(kind).goods ? 640 : 390),
      orderControl_(weighingKind(kind).quality && settingIs("CORCTRL", "1")) {
  // The RecordScreen asks back whether a step is open. It may close only when screenMayClose
  // allows, and it uses showSearchListDialog for its search lists.
  s_.setStepOpen([this] { return stepOpen(); });
  s_.closeGuard([] { return screenMayClose(); });
  s_.onSearchList([](const SearchList& list) { showSearchListDialog(list); });
}

// ---- the layouts -------------------------------------------------------------

ui::Entry& WeighScreen::recalc(int row, int col, const char* buffer, const char* mask, int group, int position,
                               int width) {
  // Leaving such a field reruns the kind's recalculation from `position`, so figures after it
  // follow the edit.
  return s_.field(row, col, buffer, mask, group, width, [this, position] { TRPROCSAY(kind_, position); });
}

ui::Entry& WeighScreen::code(int row, int col, const char* buffer, CodeFieldSpec spec) {
  // Code fields belong to the header group, look their code up in kWdata's tables, and rerun the
  // recalculation from the header.
  return s_.codeField(row, col, buffer, spec, kHeader, kWdata, [this] { TRPROCSAY(kind_, kPosHeader); });
}

ui::Entry& WeighScreen::payment(int row, int col, const char* buffer, int which) {
  // Goods use payment layout 1 and hire layout 2. PAYMENT recomputes the split from field `which`
  // (1 cash, 2 on account, 3 cheque), and all three fields are redrawn because the split can
  // change any of them.
  const bool goods = weighingKind(kind_).goods;
  ui::Entry& e = s_.field(row, col, buffer, "999,999,999.99", kMoney, 58, [this, layout = goods ? 1 : 2, which] {
                     PAYMENT(layout, which);
                     refreshPayment();
                   }).centred();
  // The hire fee is typed, so its split is known before the weigh-out.
  if (goods) e.blankZeroWhile(notWeighed);
  return e;
}

void WeighScreen::refreshPayment() {
  // CCHEQUE exists only on goods layouts; it is refreshed on hire screens too.
  for (const char* b : {"CCASH", "CDRCR", "CCHEQUE"}) s_.refreshField(b);
}

ui::Label& WeighScreen::label(int row, int col, const std::string& text, int width) {
  return s_.label(row, col, text, width);
}

void WeighScreen::gridHeads(int row) {
  // Four heads 60 units apart, at columns 10, 70, 130 and 190, matching the columns weightRows
  // uses.
  int col = 10;
  for (const char* head : {"รายการ", "วันที่", "เวลา", "น้ำหนัก"}) {
    label(row, col, th(head)).colours(kWhite, kBlue);
    col += 60;
  }
  label(row + 15, 10, th("รถเข้า")).colours(kBlack, kBrightGreen);
  label(row + 30, 10, th("รถออก")).colours(kBlack, kBrightGreen);
}

// Weights are typed only where stepControls allows it; the weigh buttons
// take them from the scale.
void WeighScreen::weightRows(int row) {
  s_.field(row, 70, "CDAYIN", "", kTicketTruckDayIn).centred();
  s_.field(row, 130, "CTMIN", "99:99", kTicketTruckDayIn).centred();
  // Only the weight fields recalculate; day and time do not.
  recalc(row, 190, "CWIN", "99,999", kWeightIn, kPosWeightIn).centred();
  s_.field(row + 15, 70, "CDAYOUT", "", kDayOut).centred();
  s_.field(row + 15, 130, "CTMOUT", "99:99", kDayOut).centred();
  recalc(row + 15, 190, "CWOUT", "99,999", kWeightOut, kPosWeightOut).centred();
}

void WeighScreen::weighButtons(int row) {
  // The buttons pass 1 for weigh-in and 2 for weigh-out, the same numbers READW1 and takeWeight
  // receive.
  weighIn_ = &s_.button(row, 135, 48, 12, th("ชั่งรถเข้า"), kWeighInButton, [this] { weigh(1); }).tooltip(th("ชั่งรถเข้า"));
  weighOut_ = &s_.button(row, 195, 48, 12, th("ชั่งรถออก"), kWeighOutButton, [this] { weigh(2); }).tooltip(th("ชั่งรถออก"));
}

// One small button per tip, 15 units apart. Methods are numbered from 1 in tip order, so goods get
// 1 to 3 and hire 1 to 2.
void WeighScreen::payButtons(int row, int layout, const std::vector<const char*>& tips) {
  for (std::size_t i = 0; i < tips.size(); ++i) {
    const int method = static_cast<int>(i) + 1;
    s_.button(row + 15 * static_cast<int>(i), 15, 12, 12, " ", kMoney, [this, layout, method] {
        // A failing PAYBUTTON is contained, and the payment fields are redrawn either way.
        guardedAction([&] { PAYBUTTON(layout, method); });
        refreshPayment();
      }).tooltip(th(tips[i]));
  }
}

void WeighScreen::toolRow(int row) {
  // Entries must stay in the order of the Tool enum, because tool(k), browseMode and stepMode
  // index by it. The move codes passed are 2 for previous, 1 for next, 4 for top, 3 for bottom and
  // 5 for search.
  s_.tools(row, 15, 20,
           {
               {"prev.bmp", "ใบชั่งก่อนหน้า", [this] { move(2); }},
               {"next.bmp", "ใบชั่งถัดไป", [this] { move(1); }},
               {"top.bmp", "ใบชั่งแรกสุด", [this] { move(4); }},
               {"bottom.bmp", "ใบชั่งสุดท้าย", [this] { move(3); }},
               {"Process.bmp", "ชั่งรถเข้า-ออก", [this] { startStep(true); }},
               {"config.bmp", "แก้ไขข้อมูล", [this] { startStep(false); }},
               {"del.bmp", "สั่งลบใบชั่งนี้", [this] { remove(); }},
               {"inspsma.bmp", "ค้นหาใบชั่ง", [this] { move(5); }},
               {"save.bmp", "บันทึกข้อมูล", [this] { save(); }},
               {"cancel.bmp", "ยกเลิกการบันทึก", [this] { cancel(); }},
               {"report.bmp", "พิมพ์ใบชั่งนี้", [this] { print(false); }},
               {"door.bmp", "ออกจากส่วนนี้", [this] { s_.leave(); }},
           });
  // A right click prints the alternative document.
  s_.tool(kPrint).onRightClick([this] { print(true); });
}

// Kinds 1-4: the seller (1, 2) or the customer (3, 4), moisture and
// impurity (1, 2) or quality and remark 4 (3, 4).
void WeighScreen::buildGoods() {
  const WeighingKind& k = weighingKind(kind_);
  label(5, 10, th("เลขที่"));
  label(5, 130, th("ทะเบียนรถ"));
  label(20, 10, th(k.moisture ? "ผู้ขาย" : "ลูกค้า"));
  label(35, 10, th("สินค้า"));
  label(50, 10, th("คลัง"));
  label(65, 10, th("หน่วยนับ"));
  label(80, 10, th(k.moisture ? "ความชื้น" : "คุณภาพ"));
  label(95, 10, k.moisture ? th("สิ่งเจือปน") : vars().text("CREMNAME4"));
  // Heads for remarks 1 to 3 come from CREMNAME1 to CREMNAME3, at rows 65, 80 and 95.
  for (int i = 0; i < 3; ++i) label(65 + 15 * i, 130, vars().text("CREMNAME" + std::to_string(i + 1)));
  gridHeads(110);
  label(160, 10, th("ราคา"));
  // Money adjustment heads use CADJNAME4 to CADJNAME6; the weight adjustment heads below use
  // CADJNAME1 to CADJNAME3.
  for (int i = 0; i < 3; ++i) label(175 + 15 * i, 10, vars().text("CADJNAME" + std::to_string(i + 4)));
  label(220, 10, th("จำนวนเงิน"));
  label(160, 130, th("น้ำหนักสุทธิ"));
  for (int i = 0; i < 3; ++i) label(175 + 15 * i, 130, vars().text("CADJNAME" + std::to_string(i + 1)));
  label(220, 130, th("น้ำหนักคงเหลือ"));
  // A two-unit framed line separates the figures from the payment rows.
  s_.dialog().label(240, 0, "", 260, 2).frame();
  // Money comes in on goods returned out and on sales, goes out otherwise.
  const bool receiving = kind_ == 2 || kind_ == 3;
  label(250, 15, th("เงินสด"), 50).tooltip(th(receiving ? "รับเงินสด" : "จ่ายเงินสด"));
  label(265, 15, th("ลงบัญชี"), 50).tooltip(th("ลงบัญชี"));
  label(280, 15, th("เช็ค"), 50).tooltip(th(receiving ? "รับเช็ค" : "จ่ายเช็ค"));
  s_.statusText(265, 130, 58, kStateLabel, kBrightRed);
  s_.statusText(265, 190, 58, kCounterLabel, kBrightGreen);

  s_.field(5, 70, "CTICKET", "@9", kTicketTruckDayIn);
  s_.field(5, 190, "CTRUCK", "@!", kTicketTruckDayIn);
  // The party buffer, name buffer and code table come from the kind; the list shown is "farmer"
  // for kinds with moisture and "company" otherwise.
  partyEntry_ = &code(20, 70, k.partyBuffer, {k.partyCodeTable, k.partyNameBuffer, k.moisture ? "farmer" : "company"});
  s_.field(20, 130, k.partyNameBuffer, "", kNever, 118);
  code(35, 70, "CPRODUCT", {3, "CPRONAME", "product"});
  s_.field(35, 130, "CPRONAME", "", kNever, 118);
  code(50, 70, "CWHOUSE", {5, "CWHONAME", "whouse"});
  s_.field(50, 130, "CWHONAME", "", kNever, 118);
  code(65, 70, "CUNIT", {6});
  // Kinds with moisture take moisture and impurity codes; the others take quality and remark 4.
  if (k.moisture) {
    code(80, 70, "CMOISTURE", {8, nullptr, nullptr, true});
    code(95, 70, "CMIXTURE", {9, nullptr, nullptr, true});
  } else {
    code(80, 70, "CQUALITY", {10, nullptr, nullptr, true});
    remarkFour(95, 70);
  }
  recalc(65, 190, "CREMARK1", "", kHeader, kPosRemark1);
  recalc(80, 190, "CREMARK2", "", kHeader, kPosRemark2);
  recalc(95, 190, "CREMARK3", "", kHeader, kPosRemark3);
  weightRows(125);
  // Net, quantity and amount are never typed, and they stay blank until the truck is weighed out.
  s_.field(160, 190, "CNET", "99,999", kNever).centred().blankZeroWhile(notWeighed);
  recalc(175, 190, "CADJ_W1", "99,999.99", kMoney, kPosAdjustW1).centred();
  recalc(190, 190, "CADJ_W2", "99,999.99", kMoney, kPosAdjustW2).centred();
  recalc(205, 190, "CADJ_W3", "99,999.99", kMoney, kPosAdjustW3).centred();
  s_.field(220, 190, "CQTY", "99,999.99", kNever).centred().blankZeroWhile(notWeighed);
  recalc(160, 70, "CPRICE", "999,999,999.999", kMoney, kPosPrice).centred();
  recalc(175, 70, "CADJ_M1", "999,999,999.99", kMoney, kPosAdjustM1).centred();
  recalc(190, 70, "CADJ_M2", "999,999,999.99", kMoney, kPosAdjustM2).centred();
  recalc(205, 70, "CADJ_M3", "999,999,999.99", kMoney, kPosAdjustM3).centred();
  s_.field(220, 70, "CAMOUNT", "999,999,999.99", kNever).centred().blankZeroWhile(notWeighed);
  payment(250, 70, "CCASH", 1);
  payment(265, 70, "CDRCR", 2);
  payment(280, 70, "CCHEQUE", 3);
  s_.field(280, 130, "CCHQ_NO", "@!", kMoney).tooltip(th("เลขที่เช็ค"));
  s_.field(280, 190, "CCHQ_BANK", "@!", kMoney).tooltip(th("ธนาคาร"));

  // Both use payment layout 1; only the tooltips differ with the direction of the money.
  if (receiving)
    payButtons(250, 1, {"รับเงินสด", "ลงบัญชี", "รับเช็ค"});
  else
    payButtons(250, 1, {"จ่ายเงินสด", "ลงบัญชี", "จ่ายเช็ค"});
  weighButtons(250);
  toolRow(300);
}

// Remark 4 of kinds 3 and 4: a purchase-order number under order control,
// free text otherwise. Its chain leaves the remark-4 formula out, so that
// the formula does not overwrite what was just typed.
void WeighScreen::remarkFour(int row, int col) {
  ui::Entry& e = s_.field(row, col, "CREMARK4", "", kHeader);
  e.valid([this] {
    // No order check while the screen closes or while browsing.
    if (s_.closing() || !stepOpen()) return true;
    // Under order control, a refused or failing order choice keeps focus in remark 4.
    if (orderControl_ && !guardedCheck([] { return POPORDER(showOrderList); }, false)) return false;
    guardedAction([] { TRPROCSAY(1, kPosHeader); });
    return true;
  });
}

// Kind 5: the hirer, remark 1, the weights, the fee typed by the operator
// and its payment in cash or on account.
void WeighScreen::buildHire() {
  label(5, 10, th("เลขที่"));
  label(20, 10, th("ทะเบียนรถ"));
  label(35, 10, th("ผู้จ้าง"));
  label(50, 10, vars().text("CREMNAME1"));
  gridHeads(65);
  s_.statusText(15, 130, 58, kStateLabel, kBrightRed);
  // The counter keeps the default background, with black text.
  s_.statusText(15, 190, 58, kCounterLabel, QColor()).colours(kBlack);

  s_.field(5, 70, "CTICKET", "@9", kTicketTruckDayIn);
  s_.field(20, 70, "CTRUCK", "@!", kTicketTruckDayIn);
  partyEntry_ = &code(35, 70, "CCOMPANY", {2, "CCOMNAME", "company"});
  s_.field(35, 130, "CCOMNAME", "", kNever, 118);
  recalc(50, 70, "CREMARK1", "", kHeader, kPosRemark1, 178);
  weightRows(80);
  label(110, 10, th("ค่าชั่ง"));
  // The fee: its split follows it at once.
  s_.field(110, 70, "CAMOUNT", "999,999,999.99", kMoney, 58, [] { defaultPaymentSplit(5); }).centred();
  label(110, 130, th("น้ำหนักสุทธิ"));
  s_.field(110, 190, "CNET", "99,999", kNever).centred().blankZeroWhile(notWeighed);
  s_.dialog().label(130, 0, "", 260, 2).frame();
  label(140, 15, th("เงินสด"), 50).tooltip(th("รับเงินสด"));
  label(155, 15, th("ลงบัญชี"), 50).tooltip(th("ลงบัญชี"));
  payment(140, 70, "CCASH", 1);
  payment(155, 70, "CDRCR", 2);
  payButtons(140, 5, {"รับเงินสด", "ลงบัญชี"});
  weighButtons(145);
  toolRow(175);
}

// ---- browse and steps -------------------------------------------------------

void WeighScreen::display() {
  // Reloads the edit buffer from the current record, then switches to browse mode.
  guardedAction([&] { loadBuffer(kind_); });
  browseMode();
}

// A table that is not open counts as 0 records. The deleted flag is read only when a record is
// current (not eof).
void WeighScreen::browseMode() {
  std::uint32_t records = 0;
  bool deleted = false;
  guardedAction([&] {
    if (WorkArea* a = areas().find(kWdata); a && a->used()) {
      records = a->recordCount();
      deleted = !a->eof() && a->deleted();
    }
  });
  const BrowseButtons b = browseButtons(level_, records, deleted);
  std::vector<bool> on(kTools, false);
  // All navigation tools and search share one flag.
  for (Tool t : {kPrev, kNext, kTop, kBottom, kSearch}) on[t] = b.navigate;
  on[kWeigh] = b.weigh;
  on[kEdit] = b.edit;
  on[kDelete] = b.del;
  on[kPrint] = b.print;
  on[kLeave] = b.leave;
  s_.browseMode(on);
  // No weigh button is the default while browsing, so Enter does not weigh.
  for (ui::Button* b : {weighIn_, weighOut_}) b->setDefault(false);
}

void WeighScreen::stepMode(int step) {
  // Controls depend on the kind, the step, the record's stat, the user level and whether a weight
  // has been taken.
  const StepControls c = stepControls(kind_, step, stepRecord().stat, level_, weightTaken());
  std::vector<bool> on(kTools, false);
  on[kSave] = c.save;
  on[kCancel] = c.cancel;
  // An edit step starts on the ticket number; a weigh step starts on the party code.
  s_.stepMode([&c](int group) { return groupOn(c, group); }, on, step == kStepEdit ? s_.entry("CTICKET") : partyEntry_);
  // Enter after the last field weighs the truck when a weight is still to come,
  // rather than landing on a payment button.
  for (ui::Button* b : {weighIn_, weighOut_}) b->setDefault(b->isEnabled());
}

// Ignored while a step is open. wb::startStep asks for the plate through askPlate. `step` starts
// at 0, and a result of kStepBrowse redisplays instead of opening a step.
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

// The variable's value is kept first, because the reading writes into it. READW1 gives nothing
// when no reading is taken, and the screen is then left as it is. A taken weight is logged with
// the reading's port, frame format and raw frame.
void WeighScreen::weigh(int which) {
  if (!stepOpen()) return;
  const char* var = which == 1 ? "CWIN" : "CWOUT";
  const Value before = vars().get(var);
  std::optional<double> kg;
  HandedReading reading;
  guardedAction([&] { kg = READW1(which, this, &reading); });
  if (!kg) return;
  bool taken = false;
  guardedAction([&] { taken = takeWeight(kind_, which, *kg); });
  if (taken) noteIndicatorReading(which, IndicatorReading{*kg, reading.port, reading.frameFormat, reading.rawFrame});
  if (!taken && stepOpen()) {
    // Refused: the weight the dialog wrote goes, the weigh button comes back.
    vars().set(var, before);
    // Rebuilding the step controls re-enables the weigh button the reading switched off.
    stepMode(currentStep());
  }
  s_.redisplay();
}

// leaveEditedField validates the field being typed, and a refusal saves nothing. If a failed save
// closed the step, the screen redisplays; otherwise focus goes to the refused field, if one is
// named. A successful save may name a document to print before the return to browse.
void WeighScreen::save() {
  if (!stepOpen()) return;
  if (!s_.leaveEditedField()) return;
  SaveOutcome out;
  guardedAction([&] { out = saveStep(kind_); });
  if (!out.saved) {
    if (!stepOpen()) {
      display();
    } else if (ui::Entry* e = out.refusedField.empty() ? nullptr : s_.entry(out.refusedField)) {
      e->setFocus(Qt::OtherFocusReason);
    }
    return;
  }
  if (!out.printDocument.empty()) guardedAction([&] { PROPRN(out.printDocument, false, weightLogPrintValues(kind_)); });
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

// The document name is "Ticket" for a left click and "Print" for a right click, followed by the
// kind and the record's trimmed STAT; for example, kind 1 with STAT "A" gives Ticket1A.
void WeighScreen::print(bool alternative) {
  if (stepOpen()) return;
  guardedAction([&] {
    WorkArea* a = areas().find(kWdata);
    // Prints nothing when the table is not open or no record is current.
    if (!a || !a->used() || a->eof()) return;
    const std::string name =
        std::string(alternative ? "Print" : "Ticket") + std::to_string(kind_) + trim(a->field("STAT").text());
    PROPRN(name, false, weightLogPrintValues(kind_));
  });
  display();
}

// The layout is built before s_.run, so the weigh-button pointers exist when browseMode first
// runs; focus starts on the weigh tool.
void WeighScreen::run() {
  if (weighingKind(kind_).goods)
    buildGoods();
  else
    buildHire();
  s_.run(
      [this] {
        browseMode();
        TSOUND(26);
      },
      &s_.tool(kWeigh));
}

}  // namespace

// Only kinds 1 to 5 have a weighing screen; other kinds make runWeighingScreen return at once.
bool hasWeighingScreen(int kind) { return kind >= 1 && kind <= 5; }

void runWeighingScreen(int kind, int level) {
  if (!hasWeighingScreen(kind)) return;
  // runWithTables takes the opening of the screen's tables, the screen's run, and the closing of
  // its tables.
  runWithTables([&] { return openWeighingScreen(kind, level); }, [&] { WeighScreen(kind, level).run(); },
                [&] { closeWeighingScreen(kind); });
}

// One entry point per kind, each passing the user level through.
void TRPROC1(int level) { runWeighingScreen(1, level); }
void TRPROC2(int level) { runWeighingScreen(2, level); }
void TRPROC3(int level) { runWeighingScreen(3, level); }
void TRPROC4(int level) { runWeighingScreen(4, level); }
void TRPROC5(int level) { runWeighingScreen(5, level); }

}  // namespace wb
