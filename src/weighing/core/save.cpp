#include "save.h"

#include <cmath>

#include "edit_buffer.h"
#include "ledger/balance_rows.h"
#include "ledger/balances.h"
#include "ledger/record_guard.h"
#include "ledger/transaction.h"
#include "orders.h"
#include "payment.h"
#include "shell/core/consec.h"
#include "shell/core/settings.h"
#include "step.h"
#include "storage/catalog/opening.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "weigh_calc.h"
#include "weighing_kinds.h"
#include "weight_logging.h"

namespace wb {

namespace {

bool refuse(const char* message) {
  prompter().alert(th(message), th(kTitleSave));
  return false;
}

bool blank(const char* buffer) { return trim(vars().text(buffer)).empty(); }

bool checksPass(const WeighingKind& k, int step) {
  bool missing = blank("CTRUCK") || blank(k.partyBuffer);
  if (k.goods) missing = missing || blank("CPRODUCT") || blank("CWHOUSE") || blank("CUNIT");
  if (missing) return refuse(kMsgIncomplete);
  const double in = vars().number("CWIN"), out = vars().number("CWOUT");
  // A step's weight of 0 was never read from the scale; a weigh-in of 0
  // saved could never be finished.
  if ((step == kStepFirst && in == 0) || (step == kStepSecond && out == 0)) return refuse(kMsgNoWeight);
  if (step == kStepSecond)
    if (const char* broken = weightRuleBroken(k.number, in, out)) return refuse(broken);
  if (in < 0 || out < 0) return refuse(kMsgNegativeWeight);
  if (k.goods && (step == kStepSecond || (step == kStepEdit && trim(stepRecord().stat) == "2")) &&
      vars().number("CADJ_W1") + vars().number("CADJ_W2") + vars().number("CADJ_W3") > std::fabs(in - out))
    return refuse(kMsgDeductionsAboveNet);
  if (!paymentAddsUp()) return refuse(kMsgPaymentWrong);
  return bufferFitsRecord(k.number);
}

// Releases every lock if the save is left by a run-time error, so that an
// error cannot keep other workstations out of the record.
struct LockRelease {
  bool armed = true;
  ~LockRelease() {
    if (!armed) return;
    try {
      areas().unlockAll();
    } catch (...) {}
  }
};

// An edit takes its amounts out of the rows the record names and puts them
// into the rows the buffer names; all of them are locked first, in key order.
void lockEditedRows(const WeighingKind& k, const WorkArea& a) {
  auto field = [&](const char* name) { return trimRight(a.field(name).text()); };
  if (k.goods)
    lockBalanceRows("Stock",
                    {{{"CODE", field("PRODUCT")}, {"WHOUSE", field("WHOUSE")}},
                     {{"CODE", trimRight(vars().text("CPRODUCT"))}, {"WHOUSE", trimRight(vars().text("CWHOUSE"))}}});
  lockBalanceRows("Account", {{{"CODE", field("COMPANY")}}, {{"CODE", trimRight(vars().text(k.partyBuffer))}}});
}

}  // namespace

SaveOutcome saveStep(int kind) {
  const WeighingKind& k = weighingKind(kind);
  const int step = currentStep();
  if (step < kStepFirst || step > kStepEdit) return {};
  if (!checksPass(k, step)) return {};
  if (k.quality && settingIs("CORCTRL", "1") && !blank("CREMARK4")) {
    if (!orderOfBufferExists()) {
      SaveOutcome refused;
      refused.refusedField = "CREMARK4";
      return refused;
    }
    if (kind == 3) saleCheck();
  }

  std::string stat;
  if (step == kStepFirst) {
    std::optional<std::string> ticket = takeRunningNumber(k.code, true);
    if (!ticket) return {};  // no record numbered "000000"
    vars().set("CTICKET", *ticket);
  }
  WorkArea& a = wdataArea();
  try {
    LockRelease release;
    // The record, its balance rows and audit entries reach the tables
    // together or not at all.
    Transaction unit;
    // The weight reaches the log before the weighing: a weighing is never
    // saved without its entry.
    if (step == kStepFirst) {
      if (!logStepWeight(kind, step)) return {};
      ADD_REC(0);
      stat = "1";
    } else {
      if (!lockUnchanged(a, stepRecord())) return {};
      if (step == kStepSecond && !logStepWeight(kind, step)) return {};
      stat = step == kStepSecond ? "2" : trim(a.field("STAT").text());
      if (step == kStepEdit && stat == "2") {
        lockEditedRows(k, a);
        UPSTATUS(k.code, -1);
      }
    }
    WEIGHCALC(kind, true, 0);
    wdataArea();
    writeBuffer(kind, stat);
    areas().commitAll();
    if (stat == "2") UPSTATUS(k.code, 1);
    unit.commit();
    release.armed = false;
    areas().unlockAll();
  } catch (const LockWaitGivenUp&) {
    // Undone already; the step stays open to be saved again.
    refuse(kMsgInUseElsewhere);
    return {};
  }

  wdataArea();
  // Read back as stored, the related code tables on its codes.
  a.goTo(a.recno());
  vars().set("CPOS", Value(static_cast<double>(a.recno())));
  endStep();
  loadBuffer(kind);
  SaveOutcome out;
  out.saved = true;
  if (step == kStepSecond && prompter().yesNo(th(kAskPrintTicket), th(kTitlePrintTicket)))
    out.printDocument = "Ticket" + std::to_string(kind) + "2";
  return out;
}

}  // namespace wb
