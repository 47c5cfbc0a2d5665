/*
 * Runs the login dialog, whose picture opens the notice dialog. The name and password entries edit
 * the shared variables CLOGNAME and CLOGPASS. The OK button checks them with USERCHK and ends the
 * dialog only when they are accepted. Whether someone logged in is then read from the user
 * variable, not from the dialog's result.
 */
#include "login_dialog.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "main_window.h"
#include "shell/core/paths.h"
#include "shell/core/settings.h"
#include "shell/core/sound.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/entry.h"
#include "ui/messages.h"
#include "users/login.h"

namespace wb {

namespace {

std::optional<std::string> readWholeFile(const std::string& path) {
  std::error_code ec;
  // A missing, non-regular or unopenable file gives no text; the error_code overload keeps
  // is_regular_file from throwing.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

bool WELMESS() {
  auto file = joinPath(settingText("CDRV1"), "DocFile.txt");
  if (!file) return false;
  auto text = readWholeFile(*file);
  if (!text) return false;
  ui::Dialog d(th("  ประกาศ"), 560, 420);
  d.memo(10, 10, 260, 170).setContent(*text).name(QStringLiteral("notice"));
  d.button(190, 100, 70, 14, th("&กลับสู่โปรแกรม"), [&d] { d.end(0); });
  d.exec();
  return false;
}

bool PASSWC() {
  VarStore& v = vars();
  // The variables are filled with spaces to the entry widths before the entries are built, so each
  // entry starts blank at its full width.
  v.set(kVarLoginName, std::string(kLoginNameWidth, ' '));
  v.set(kVarLoginPassword, std::string(kPasswordWidth, ' '));
  v.markSecret(kVarLoginPassword);

  ui::Dialog d(th("  ส่วนการระบุชื่อผู้ใช้โปรแกรม"), 370, 330);
  d.bitmap(5, 5, 175, 100, libraryFile("welcome.bmp")).name(QStringLiteral("welcome")).onClick([](int, int) {
    WELMESS();
  });
  d.label(110, 40, th("ผู้ใช้โปรแกรม"));
  d.label(125, 40, th("รหัสผ่าน"));
  d.entry(110, 100, 50, 12, kVarLoginName, "@!");
  d.entry(125, 100, 50, 12, kVarLoginPassword, "!!!!!!").password();
  d.button(145, 50, 30, 12, th("&ตกลง"), [&d] {
    if (USERCHK(vars().text(kVarLoginName), vars().text(kVarLoginPassword)))
      d.end(1);
    else
      ui::alert(th(kMsgBadLogin), th(kTitleBadLogin));
  });
  d.button(145, 110, 30, 12, th("&ยกเลิก"), [&d] { d.end(0); });
  d.onInit([] { TSOUND(1); });
  d.exec();
  // The typed password stays no longer than the dialog.
  v.set(kVarLoginPassword, std::string(kPasswordWidth, ' '));

  // Success is judged from the user variable, so a cancelled dialog counts as a login only if that
  // variable already held a name.
  const bool in = !trim(v.text(kVarUser)).empty();
  if (in) {
    // The welcome sound ignores the "Sound" setting.
    auto wave = joinPath(settingText("CDRV1"), "sounds", "loop1.wav");
    std::error_code ec;
    if (wave && std::filesystem::is_regular_file(*wave, ec)) soundPlayer().play(*wave, false);
  }
  areas().closeAll();
  return in;
}

}  // namespace wb
