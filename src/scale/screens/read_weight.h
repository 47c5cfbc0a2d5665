#pragma once
// `READW1`: the weighing screens' weigh-in and weigh-out buttons take the
// truck's weight from the indicator through the scale dialog.

#include <QString>
#include <optional>
#include <string>

#include "scale/core/scale_settings.h"

namespace wb {

class SerialPort;

// What the weighing screen that called READW1 does with an accepted weight.
// The weight is already in the screen's global (`CWIN` for the weigh-in,
// `CWOUT` otherwise) when these run; they are called in this order, with
// the weight spoken between weighButtonOff() and saveButtonOn().
class ScaleCaller {
 public:
  virtual ~ScaleCaller() = default;
  // Refreshes the weight's display field (`OWIN` for 1, `OWOUT` otherwise).
  virtual void showWeight(int which) = 0;
  // Disables the button that was used (`OBTN_13` for 1, `OBTN_14` otherwise).
  virtual void weighButtonOff(int which) = 0;
  // Enables the save button `OBTN_09` and gives it the focus.
  virtual void saveButtonOn() = 0;
};

// Where a handed-over weight came from, for the weight log.
struct HandedReading {
  std::string port;         // "COM1"
  std::string frameFormat;  // the port's setting text, which lays out its frames
  std::string rawFrame;     // the frame the weight was taken from, as received
};

// Reads the weight: `which` 1 for the weigh-in, anything else the weigh-out.
// Plays cue 12, runs the dialog on the port the [Comm] globals name, and on
// an accepted weight sets `CWIN` / `CWOUT`, tells `caller` (may be null) and
// speaks the weight (NSOUND). Returns the weight handed over, and fills
// `reading` (may be null) for it; without one nothing on the screen changes.
std::optional<double> READW1(int which, ScaleCaller* caller = nullptr, HandedReading* reading = nullptr);

// The same with the settings and the port given (tests, tools).
std::optional<double> readWeight(int which, ScaleCaller* caller, const ScaleSettings& settings, SerialPort& port,
                                 HandedReading* reading = nullptr);

// For the screenshot tour: opens the dialog on the configured port as
// READW1(1) does, lets it read for `readMs` (or until it would close by
// itself), saves a screenshot to `path` and cancels it. Nothing is handed
// over, nothing is played, and a port that cannot be opened shows the
// dialog with 0 instead of a message box. True when the file was written.
bool screenshotScaleDialog(const QString& path, int readMs = 1500);

}  // namespace wb
