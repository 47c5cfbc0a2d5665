/*
 * Screen helpers that expression texts can call. GETDAY edits one value in a small dialog through
 * a temporary global variable. SHOWIMAGE shows a picture from the IMAGE folder of CDRV1, or a
 * library fallback image. registerScreenFunctions binds both to names in the evaluator with fixed
 * argument counts.
 */
#include "screen_helpers.h"

#include <QCoreApplication>
#include <atomic>
#include <filesystem>

#include "main_window.h"
#include "shell/core/paths.h"
#include "shell/core/settings.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/expr/expr.h"
#include "storage/table/work_areas.h"
#include "ui/browse.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/entry.h"

namespace wb {

Value GETDAY(const std::string& title, const std::string& label, const Value& value) {
  // A variable of its own per call, so nested calls cannot share one.
  static std::atomic<int> serial{0};
  // Example: the third call uses GETDAY_VALUE_3. The entry edits that global, and its value is
  // read back before the variable is erased.
  const std::string var = "GETDAY_VALUE_" + std::to_string(++serial);
  vars().set(var, value);
  Value result;
  {
    ui::Dialog d(title, 300, 130);
    d.label(15, 10, label, 40, 12);
    d.entry(15, 50, 80, 12, var);
    d.button(40, 60, 30, 12, th("&ตกลง"), [&d] { d.end(1); });
    d.exec();
    // Read while the dialog still exists, whichever way it was ended.
    result = vars().get(var);
  }
  // Erased after the dialog is gone, so the variable does not outlive the call.
  vars().erase(var);
  return result;
}

std::string showImageFile(const std::string& fileName) {
  std::error_code ec;
  const std::string name = trim(fileName);
  // The library image is used when joinPath refuses the name or the file is not a regular file.
  // The error_code keeps filesystem errors from throwing.
  if (auto p = joinPath(settingText("CDRV1"), "IMAGE", name); p && std::filesystem::is_regular_file(*p, ec)) return *p;
  return libraryFile("noimage.bmp");
}

void SHOWIMAGE(const std::string& fileName, const std::string& title) {
  ui::Dialog d("  " + title, 300, 200);
  // A click anywhere on the picture ends the dialog.
  d.bitmap(0, 0, 150, 100, showImageFile(fileName)).name(QStringLiteral("image")).onClick([&d](int, int) { d.end(0); });
  d.exec();
}

void registerScreenFunctions() {
  // GETDAY takes exactly 3 arguments and SHOWIMAGE exactly 2; SHOWIMAGE yields an empty Value.
  registerFunction("GETDAY", 3, 3,
                   [](EvalContext&, std::span<const Value> a) { return GETDAY(a[0].text(), a[1].text(), a[2]); });
  registerFunction("SHOWIMAGE", 2, 2, [](EvalContext&, std::span<const Value> a) {
    SHOWIMAGE(a[0].text(), a[1].text());
    return Value();
  });
}

}  // namespace wb
