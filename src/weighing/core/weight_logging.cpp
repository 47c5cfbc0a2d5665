/*
 * Writes each saved weight to the weight log, noting whether the scale indicator delivered it. The
 * scale dialog records its readings for the open step. logStepWeight compares the buffer's weight
 * with that reading, then appends an entry carrying date, time, station, user, kind and ticket.
 */
#include "weight_logging.h"

#include <cmath>
#include <cstdio>

#include "ledger/record_guard.h"
#include "step.h"
#include "storage/catalog/opening.h"
#include "storage/core/date.h"
#include "storage/core/file_system.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "users/station_clock.h"
#include "weighing_kinds.h"
#include "weightlog/weight_log.h"

namespace wb {

namespace {

// The readings of the open step's weigh-in and weigh-out; kg 0 for none.
IndicatorReading gReadings[2];

std::string weightText(double kg) {
  char buf[32];
  // Whole weights are written without decimals, others with three: 12000 gives "12000", 12000.5
  // gives "12000.500".
  if (kg == std::floor(kg))
    std::snprintf(buf, sizeof buf, "%.0f", kg);
  else
    std::snprintf(buf, sizeof buf, "%.3f", kg);
  return buf;
}

}  // namespace

// Slot 0 holds the weigh-in; any other `which` goes to the weigh-out slot.
void noteIndicatorReading(int which, const IndicatorReading& reading) { gReadings[which == 1 ? 0 : 1] = reading; }

void forgetIndicatorReadings() { gReadings[0] = gReadings[1] = IndicatorReading(); }

std::string weightLogPath() { return resolveFolder(vars().text("CDRV2")) + kWeightLogName; }

std::optional<LoggedWeight> logStepWeight(int kind, int step) {
  const int which = step == kStepFirst ? 1 : 2;
  const double kg = vars().number(which == 1 ? "CWIN" : "CWOUT");
  WeightEntry e;
  e.date = DTOS(stationToday());
  e.time = stationTime();
  e.station = machineName();
  e.user = toUtf8(trim(vars().text("CUSER")));
  e.kind = weighingKind(kind).code;
  e.ticket = toUtf8(trim(vars().text("CTICKET")));
  e.direction = which == 1 ? "IN" : "OUT";
  e.weight = weightText(kg);
  e.unit = "KG";
  const IndicatorReading& r = gReadings[which - 1];
  // Only a non-zero reading exactly equal to the saved weight counts as the indicator's; a weight
  // changed by hand after the reading is logged as manual.
  if (r.kg != 0 && r.kg == kg) {
    e.source = std::string(kSourceIndicator);
    e.port = r.port;
    e.frameFormat = r.frameFormat;
    e.rawFrame = r.rawFrame;
  } else {
    e.source = std::string(kSourceManual);
  }
  const std::string path = weightLogPath();
  const AppendOutcome out = appendWeightEntry(path, e);
  if (!out.ok()) {
    std::string text = th(kMsgWeightLogFailed) + "\n" + path + ": " + describe(out);
    if (out.failure == AppendFailure::DamagedTail || out.failure == AppendFailure::NotALog)
      text += "\n" + th(kMsgWeightLogCallAdmin);
    prompter().alert(text, th(kTitleSave));
    return std::nullopt;
  }
  // The entry's number as it stands after the append, whether it was manual, and the weight text.
  return LoggedWeight{e.number, e.manual(), e.weight};
}

}  // namespace wb
