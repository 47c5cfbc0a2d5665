#include "save.h"

#include "edit_buffer.h"
#include "ledger/balances.h"
#include "ledger/record_guard.h"
#include "ledger/transaction.h"
#include "payment.h"
#include "shell/core/consec.h"
#include "step.h"
#include "storage/catalog/opening.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "weigh_calc.h"
#include "weighing_kinds.h"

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
  if (step == kStepSecond) {
    if (k.rule == WeightRule::InAtLeastOut && in < out) return refuse(kMsgInBelowOut);
    if (k.rule == WeightRule::InAtMostOut && in > out) return refuse(kMsgInAboveOut);
  }
  if (in < 0 || out < 0) return refuse(kMsgNegativeWeight);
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

}  // namespace

SaveOutcome saveStep(int kind) {
  const WeighingKind& k = weighingKind(kind);
  const int step = currentStep();
  if (step < kStepFirst || step > kStepEdit) return {};
  if (!checksPass(k, step)) return {};

  std::string stat;
  if (step == kStepFirst) {
    std::optional<std::string> ticket = takeRunningNumber(k.code, true);
    if (!ticket) return {};  // no record numbered "000000"
    vars().set("CTICKET", *ticket);
  }
  WorkArea& a = wdataArea();
  LockRelease release;
  // The record, its balance rows and audit entries reach the tables
  // together or not at all.
  Transaction unit;
  if (step == kStepFirst) {
    ADD_REC(0);
    stat = "1";
  } else {
    if (!lockUnchanged(a, stepRecord())) return {};
    stat = step == kStepSecond ? "2" : trim(a.field("STAT").text());
    if (step == kStepEdit && stat == "2") UPSTATUS(k.code, -1);
  }
  WEIGHCALC(kind, true, 0);
  wdataArea();
  writeBuffer(kind, stat);
  areas().commitAll();
  if (stat == "2") UPSTATUS(k.code, 1);
  unit.commit();
  release.armed = false;
  areas().unlockAll();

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
