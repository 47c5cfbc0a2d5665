/*
 * Decides which buttons and field groups of a weighing screen are enabled, from the user level,
 * the step, the stored state and whether the weight was taken. browseButtons serves browse mode;
 * stepControls serves an open step; manualWeightAllowed gates typing a weight by hand.
 */
#include "step_controls.h"

#include "shell/core/settings.h"
#include "step.h"
#include "storage/core/text.h"
#include "weighing_kinds.h"

namespace wb {

// Example: level 4, with records and an undeleted current record, enables weigh, edit and print,
// but not delete.
BrowseButtons browseButtons(int level, std::uint32_t records, bool currentDeleted) {
  BrowseButtons b;
  b.weigh = level >= 3;
  b.del = level >= 5 && records > 0;
  b.edit = level >= 4 && records > 0 && !currentDeleted;
  b.print = level >= 2 && records > 0 && !currentDeleted;
  return b;
}

StepControls stepControls(int kind, int step, std::string_view storedStat, int level, bool weightTaken) {
  // The result is discarded; only the range check is wanted.
  weighingKind(kind);  // range check
  StepControls c;
  if (step < kStepFirst || step > kStepEdit) return c;
  const bool finished = trim(storedStat) == "2";
  const bool manual = manualWeightAllowed(level);
  c.cancel = true;
  c.header = true;
  if (step == kStepEdit) {
    c.ticketTruckDayIn = true;
    c.weightIn = manual;
    c.dayOut = finished;
    c.weightOut = finished && manual;
    c.save = true;
  } else {
    c.weighInButton = step == kStepFirst && !weightTaken;
    c.weighOutButton = step == kStepSecond && !weightTaken;
    // In steps 1 and 2 the save is enabled only once the weight is taken, and the weigh button
    // then disappears.
    c.save = weightTaken;
  }
  c.money = step == kStepSecond || (step == kStepEdit && finished);
  return c;
}

bool manualWeightAllowed(int level) {
  const std::string key = trim(settingText("CTRACKKEY"));
  // An empty CTRACKKEY never allows manual weights, whatever CTRACK holds.
  return level > 5 && !key.empty() && trim(settingText("CTRACK")) == key;
}

}  // namespace wb
