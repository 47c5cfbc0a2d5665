/*
 * Runs the scale dialog for a weighing screen and passes an accepted weight on. READW1() builds a
 * POSIX port and settings from the globals, then defers to readWeight(). That function keeps the
 * dialog in an inner block, so the dialog and its session, which closes the port, are gone before
 * the caller's buttons change and the weight is spoken. screenshotScaleDialog() runs the same
 * dialog on a timer, capturing it as it closes.
 */
#include "scale/screens/read_weight.h"

#include <QTimer>

#include "scale/core/posix_serial_port.h"
#include "scale/screens/scale_dialog.h"
#include "shell/core/sound.h"
#include "storage/core/var_store.h"
#include "ui/dialog.h"
#include "ui/messages.h"
#include "ui/screenshot.h"

namespace wb {

namespace {
constexpr int kCueScaleDialog = 12;
}  // namespace

std::optional<double> READW1(int which, ScaleCaller* caller, HandedReading* reading) {
  PosixSerialPort port;
  return readWeight(which, caller, ScaleSettings::fromGlobals(), port, reading);
}

std::optional<double> readWeight(int which, ScaleCaller* caller, const ScaleSettings& settings, SerialPort& port,
                                 HandedReading* reading) {
  std::optional<double> weight;
  {
    ScaleDialog dialog(settings, port, which);
    TSOUND(kCueScaleDialog);
    dialog.exec();
    // The no-signal alert comes after the dialog closed, before the weight is checked.
    if (dialog.noSignal()) ui::alert(noSignalMessage(), noSignalTitle());
    weight = dialog.session().handedWeight();
    // Without a weight, nothing is set and neither `caller` nor `reading` is touched.
    if (!weight) return std::nullopt;
    dialog.session().handOver(vars());
    if (reading) {
      const ScaleSession& s = dialog.session();
      reading->port = "COM" + std::to_string(s.portNumber());
      reading->frameFormat = s.portNumber() > 0 ? settings.ports[s.portNumber() - 1] : std::string();
      reading->rawFrame = s.reader().lastFrame();
    }
  }
  if (caller) {
    caller->showWeight(which);
    caller->weighButtonOff(which);
  }
  NSOUND(*weight);
  if (caller) caller->saveButtonOn();
  return weight;
}

bool screenshotScaleDialog(const QString& path, int readMs) {
  PosixSerialPort port;
  ScaleDialog dialog(ScaleSettings::fromGlobals(), port, 1);
  dialog.setReportFailures(false);
  bool saved = false;
  // Saves at most once, however often closing is signalled.
  auto shoot = [&] {
    if (!saved) saved = ui::saveScreenshot(&dialog.dialog(), path);
  };
  dialog.onClosing(shoot);
  // The cancel after readMs closes the dialog, and onClosing then saves the screenshot; a dialog
  // that closes by itself first is captured the same way.
  QTimer::singleShot(readMs, &dialog.dialog(), [&] { dialog.cancel(); });
  dialog.exec();
  return saved;
}

}  // namespace wb
