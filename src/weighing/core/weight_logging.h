#pragma once
// Every weight a weighing saves goes to the weight log (weightlog/) before
// the weighing itself is written: the weigh-in at the first weighing's
// save, the weigh-out at the second's. An edit writes nothing to the log.
// A weight counts as the indicator's when the scale dialog handed over a
// reading of exactly that weight during the step; any other is a weight
// typed by hand.

#include <cstdint>
#include <optional>
#include <string>

#include "weightlog/weight_log_index.h"

namespace wb {

// What the scale dialog handed over, as received.
struct IndicatorReading {
  double kg = 0;
  std::string port;         // "COM1"
  std::string frameFormat;  // the indicator's frame format
  std::string rawFrame;     // the frame's bytes
};

// Notes the reading of weight `which` (1 in, 2 out) of the open step; the
// step's end forgets it.
void noteIndicatorReading(int which, const IndicatorReading& reading);
void forgetIndicatorReadings();

// The log of the installation: WEIGHT.LOG in the transaction folder (CDRV2).
std::string weightLogPath();

// Appends the weight of `step` (kStepFirst: CWIN, kStepSecond: CWOUT) of
// the ticket in CTICKET. The entry's number and whether the weight was
// typed by hand, or empty after telling the operator that the log cannot
// be written (the save must then stop). A log whose end is damaged or
// that is not a weight log is for the administrator to mend: the message
// says so.
std::optional<LoggedWeight> logStepWeight(int kind, int step);

// Messages (UTF-8); the title is kTitleSave of record_guard.h.
inline constexpr const char* kMsgWeightLogFailed = "บันทึกน้ำหนักลงสมุดบันทึกน้ำหนักไม่ได้ จึงยังไม่บันทึกการชั่งครั้งนี้";
inline constexpr const char* kMsgWeightLogCallAdmin =
    "สมุดบันทึกน้ำหนักเสียหาย กรุณาแจ้งผู้ดูแลระบบให้ตรวจและซ่อมด้วยคำสั่ง wbsys-admin weight-log repair";

}  // namespace wb
