/*
 * Tracks a weighing screen's open step through CSTEP in the variable store and three process
 * globals: the place to return to on cancel, the record's state when the step began, and whether a
 * weight was taken. startStep moves from browse into step 1, 2 or 3; takeWeight records a scale
 * reading; the save compares against stepRecord and finishes through endStep; PCANCEL goes back to
 * the remembered place. endStep must run between steps, because startStep refuses to start unless
 * CSTEP is browse.
 */
#include "step.h"

#include "edit_buffer.h"
#include "ledger/record_guard.h"
#include "ledger/record_view.h"
#include "ledger/screen_step.h"
#include "save.h"
#include "shell/core/consec.h"
#include "shell/core/number_helpers.h"
#include "shell/core/sound.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "users/station_clock.h"
#include "weigh_calc.h"
#include "weighing_kinds.h"
#include "weight_logging.h"

namespace wb {

namespace {

// One screen is open at a time (the screens are modal), so the step's
// memory is the process's.
RecordPlace gCancelPlace;
// Read when a step starts and compared again when the save locks the record.
RecordState gSeen;
// Reset by endStep and by each startStep. Only takeWeight sets it.
bool gWeightTaken = false;

void setStep(int step) { vars().set(kStepVar, Value(step)); }

// Also publishes the record number in CPOS.
void remember(WorkArea& a) {
  gCancelPlace = placeOf(a);
  vars().set("CPOS", Value(static_cast<double>(a.recno())));
}

}  // namespace

int currentStep() { return screenStep(); }

void endStep() {
  setStep(kStepBrowse);
  gSeen = RecordState();
  gWeightTaken = false;
  forgetIndicatorReadings();
}

// While a step is already open it returns browse, so a second button press does nothing.
int startStep(int kind, bool weigh, const PlateAsker& askPlate) {
  const WeighingKind& k = weighingKind(kind);
  if (currentStep() != kStepBrowse) return kStepBrowse;
  WorkArea& a = wdataArea();
  if (!weigh) {
    if (a.eof()) return kStepBrowse;
    // Skipping 0 rereads the current record, so the deletion mark and CLEAR checks below see its
    // stored state.
    a.skip(0);  // the edit starts from the record as it is now
    if (a.deleted()) {
      prompter().alert(th(kMsgMarkedDeleted), th(kTitleNotAllowed));
      return kStepBrowse;
    }
    // Any settled part, even on a record whose DRCR was edited down to 0
    // since, belongs to a payment line that would no longer match.
    if (XROUND(a.field("CLEAR").number(), 2) != 0) {
      prompter().alert(th(kMsgSettled), th(kTitleNotAllowed));
      return kStepBrowse;
    }
  }
  // The place is remembered before GETTRUCK, which may move wdata. When no step is chosen,
  // returnTo puts the screen back there.
  remember(a);
  const int step = GETTRUCK(weigh, askPlate);
  wdataArea();
  if (step == kStepBrowse) {
    returnTo(a, gCancelPlace);
    return kStepBrowse;
  }
  setStep(step);
  gWeightTaken = false;
  VarStore& v = vars();
  const std::string truck = v.text("CTRK");
  if (step == kStepFirst) {
    // The buffer is loaded from the new-record position, and the fields below then overwrite it.
    a.goTo(0);  // the new-record position
    loadBuffer(kind);
    // This is only a preview. The number itself is taken at save time.
    v.set("CTICKET", CONSEC(k.code, "R"));
    v.set("CTRUCK", truck);
    v.set("CDAYIN", Value::date(stationToday()));
    v.set("CTMIN", stationHourMinute());
    if (k.goods) v.set("CRATE", Value(1.0));
  } else if (step == kStepSecond) {
    // Remembering again here means a cancelled second weighing returns to the truck's record that
    // GETTRUCK found, not to where browse stood.
    remember(a);
    loadBuffer(kind);
    v.set("CTRUCK", truck);
    v.set("CDAYOUT", Value::date(stationToday()));
    v.set("CTMOUT", stationHourMinute());
  } else {
    remember(a);
    loadBuffer(kind);
  }
  wdataArea();
  // Read after the buffer is loaded, from the same position the save will lock.
  gSeen = recordState(a);
  recordView().redisplay();
  return step;
}

// Example: with the rule InAtLeastOut, in 8000 and out 12000, this returns kMsgInBelowOut.
const char* weightRuleBroken(int kind, double in, double out) {
  const WeighingKind& k = weighingKind(kind);
  if (k.rule == WeightRule::InAtLeastOut && in < out) return kMsgInBelowOut;
  if (k.rule == WeightRule::InAtMostOut && in > out) return kMsgInAboveOut;
  return nullptr;
}

bool takeWeight(int kind, int which, double kg) {
  const char* refused = nullptr;
  // A reading of 0 is refused for either weight. Only a weigh-out is checked against the rule,
  // using the CWIN already in the buffer.
  if (kg == 0)
    refused = kMsgNoWeight;
  else if (which != 1)
    refused = weightRuleBroken(kind, vars().number("CWIN"), kg);
  if (refused) {
    prompter().alert(th(refused), th(kTitleSave));
    return false;
  }
  vars().set(which == 1 ? "CWIN" : "CWOUT", Value(kg));
  recordView().refreshField(which == 1 ? "CWIN" : "CWOUT");
  gWeightTaken = true;
  // Runs the recalculation chain from the field that was just set.
  TRPROCSAY(kind, which == 1 ? kPosWeightIn : kPosWeightOut);
  return true;
}

bool weightTaken() { return gWeightTaken; }

const RecordState& stepRecord() { return gSeen; }

void PCANCEL() {
  TSOUND(11);
  WorkArea& a = wdataArea();
  returnTo(a, gCancelPlace);
  endStep();
}

bool screenMayClose() { return currentStep() == kStepBrowse; }

}  // namespace wb
