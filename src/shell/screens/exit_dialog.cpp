/*
 * Builds the exit confirmation dialog, which plays cue 8 on opening and, when OK ends it with 1,
 * plays cue 9 to its end before returning true.
 */
#include "exit_dialog.h"

#include "main_window.h"
#include "shell/core/paths.h"
#include "shell/core/sound.h"
#include "storage/core/text.h"
#include "ui/controls.h"
#include "ui/dialog.h"

namespace wb {

bool FINISH() {
  ui::Dialog d(th("  ออกจากโปรแกรม"), 270, 230);
  d.bitmap(5, 5, 125, 60, libraryFile("goodbye.bmp")).name(QStringLiteral("goodbye"));
  d.label(70, 10, th("คุณต้องการออกจากโปรแกรม"), 120, 12).centred();
  d.button(90, 25, 30, 12, th("&ตกลง"), [&d] { d.end(1); });
  d.button(90, 75, 30, 12, th("&ยกเลิก"), [&d] { d.end(0); });
  d.onInit([] { TSOUND(8); });
  if (d.exec() != 1) return false;
  TSOUND(9, 0);
  return true;
}

}  // namespace wb
