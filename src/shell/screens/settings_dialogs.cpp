/*
 * The settings screens. VARSET snapshots every global it edits, pads the folder globals for
 * fixed-width editing, and runs a three-tab dialog whose entries edit those globals. On cancel it
 * restores the snapshot; otherwise it trims the values and writes the file with SAVEINI. DTSET
 * sets the computer's date through systemClock. FONTSEL edits one of six report or document fonts
 * and saves only the font keys. The folder and Y/N rules read their global when they run and stay
 * silent while the dialog is ending.
 */
#include "settings_dialogs.h"

#include <QColor>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <utility>
#include <vector>

#include "shell/core/settings.h"
#include "shell/core/sound.h"
#include "storage/core/date.h"
#include "storage/core/text.h"
#include "storage/core/value.h"
#include "storage/core/var_store.h"
#include "system_clock.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/entry.h"
#include "ui/messages.h"
#include "ui/pickers.h"
#include "ui/print_qt.h"
#include "ui/sound.h"

namespace wb {

namespace {

// The four folder globals of the Path tab, in the order of their labels.
constexpr const char* kFolders[] = {"CDRV1", "CDRV2", "CDRV3", "CDRV4"};
// The folders are padded to this width before the dialog opens and trimmed again after OK.
constexpr std::size_t kFolderEditWidth = 60;
// Every global the dialog edits, put back when it is cancelled.
constexpr const char* kEdited[] = {"CDRV1",    "CDRV2",     "CDRV3",   "CDRV4",   "CCPORT1",
                                   "CCPORT2",  "CCPORT3",   "CCPORT4", "CCPORT",  "CIOADDR",
                                   "CPLENGHT", "CSYSSOUND", "CPAGEL",  "CAUDITR", "CPRINTER"};

// A refused value is explained, except while the dialog closes: then it
// is simply not kept.
std::function<bool()> folderRule(const char* global, const ui::Dialog& d) {
  // The rule keeps a reference to the dialog, so it must not outlive that dialog.
  return [global, &d] {
    if (folderEndsWithSeparator(vars().text(global))) return true;
    if (!d.ending()) ui::alert(th(kMsgFolderSeparator), th(kTitleSettings));
    return false;
  };
}

std::function<bool()> yesNoRule(const char* global, const ui::Dialog& d) {
  return [global, &d] {
    const std::string v = vars().text(global);
    // Only the first letter is checked: "Yes" passes, while a blank or lower-case value fails.
    if (beginsWith(v, "Y") || beginsWith(v, "N")) return true;
    if (!d.ending()) ui::alert(th(kMsgYesOrNo), th(kTitleSettings));
    return false;
  };
}

// Matches a stem followed by exactly one digit from 1 to 6. For example, CFONT3 and CHEIGHT6 pass,
// while CFONT0 and CFONT12 fail.
bool isReportOrDocumentFont(const SettingKey& k) {
  for (const char* stem : {"CFONT", "CWIDTH", "CHEIGHT"}) {
    std::string_view g = k.global;
    if (g.starts_with(stem) && g.size() == std::string_view(stem).size() + 1 && g.back() >= '1' && g.back() <= '6')
      return true;
  }
  return false;
}

}  // namespace

bool folderEndsWithSeparator(const std::string& folder) {
  const std::string t = trimRight(folder);
  return !t.empty() && (t.back() == '\\' || t.back() == '/');
}

void VARSET() {
  VarStore& v = vars();
  std::vector<std::pair<std::string, Value>> before;
  // The snapshot is taken before padding, so a cancel restores the unpadded values.
  for (const char* g : kEdited) before.emplace_back(g, v.get(g));
  for (const char* g : kFolders) v.set(g, padRight(v.text(g), kFolderEditWidth));

  ui::Dialog d(th(kTitleSettings), 480, 300);
  ui::Tabs& tabs = d.tabs(5, 5, 230, 110, {"&Path", "&Communicate", "&Miscellaneous"});
  tabs.background(QColor(200, 200, 200));

  ui::Container& path = tabs.page(0);
  const char* folderLabels[] = {"&ตารางรหัส", "โ&ปรแกรม", "&สำเนา", "&ทำงาน"};
  for (int i = 0; i < 4; ++i) {
    const int row = 10 + 15 * i;
    path.label(row, 30, th(folderLabels[i]));
    // Only the folders and the three Y/N options carry rules; the port and number entries are
    // checked by their masks alone.
    path.entry(row, 70, 130, 12, kFolders[i], "@!S30").valid(folderRule(kFolders[i], d));
  }

  ui::Container& comm = tabs.page(1);
  for (int i = 0; i < 4; ++i) {
    const int row = 10 + 15 * i;
    comm.label(row, 10, "Port#&" + std::to_string(i + 1));
    comm.entry(row, 40, 100, 12, "CCPORT" + std::to_string(i + 1), "99999,!,9,9,999,999,999");
  }
  comm.label(10, 150, th("เครื่อง&ชั่ง"));
  comm.entry(10, 190, 20, 12, "CCPORT", "9");
  comm.label(25, 150, "I/O &Port");
  comm.entry(25, 190, 20, 12, "CIOADDR", "99999");
  comm.label(40, 150, "Line &Feed");
  comm.entry(40, 190, 20, 12, "CPLENGHT", "99999");

  ui::Container& misc = tabs.page(2);
  misc.label(10, 50, th("เ&สียงพูด"));
  misc.entry(10, 110, 60, 12, "CSYSSOUND", "!").valid(yesNoRule("CSYSSOUND", d));
  misc.label(25, 50, th("&บรรทัด"));
  misc.entry(25, 110, 60, 12, "CPAGEL", "99999");
  misc.label(40, 50, th("&บันทึกแก้ไข"));
  misc.entry(40, 110, 60, 12, "CAUDITR", "!").valid(yesNoRule("CAUDITR", d));
  misc.label(55, 50, "Preview");
  misc.entry(55, 110, 60, 12, "CPRINTER", "!").valid(yesNoRule("CPRINTER", d));

  // cancelled is set only by the Cancel button; d.cancelled() catches the dialog's own cancel.
  bool cancelled = false;
  d.button(125, 80, 30, 12, th("&ตกลง"), [&d] { d.end(1); });
  d.button(125, 130, 30, 12, th("&ยกเลิก"), [&d, &cancelled] {
    cancelled = true;
    d.end(0);
  });
  d.onInit([] { TSOUND(7); });
  d.exec();

  // Every snapshot value is restored, which also removes the folder padding.
  if (cancelled || d.cancelled()) {
    for (auto& [name, old] : before) v.set(name, old);
    return;
  }
  // OK or the close box: the edits stay and the file is written.
  for (const char* g : kFolders) v.set(g, trim(v.text(g)));
  // Fixed-width masks leave trailing blanks that the file has no use for.
  for (const char* g : {"CCPORT", "CIOADDR", "CPLENGHT", "CPAGEL"}) v.set(g, trimRight(v.text(g)));
  // Written only after the trimming, so the file receives the trimmed values.
  SAVEINI();
}

void DTSET() {
  // Returns without change when no day is chosen.
  std::optional<Date> day = ui::pickDate(kEmptyDate, th("  ส่วนกำหนดวันที่ของระบบ"));
  if (!day) return;
  const Ymd d = splitDate(*day);
  // setDate returns 0 on success, or an errno value on failure.
  const int err = systemClock().setDate(d.year, d.month, d.day);
  if (err == 0) return;
  // A permission error gets the message about missing rights; any other error gets the general
  // failure message.
  if (err == EPERM || err == EACCES)
    ui::stop(th(kMsgNoClockRight), th(kTitleClock));
  else
    ui::stop(th(kMsgClockFailed), th(kTitleClock));
}

void FONTSEL(int n) {
  // An n outside 1 to 6 does nothing, not even the save.
  if (n < 1 || n > 6) return;
  VarStore& v = vars();
  const std::string digit = std::to_string(n);
  const std::string face = "CFONT" + digit, width = "CWIDTH" + digit, height = "CHEIGHT" + digit;
  // The ratio ignores its sign and is at least 1: -1.5 gives 1.5, and 0 gives 1.
  const double ratio = std::max(1.0, std::fabs(v.number("NFONTRATIO")));

  ui::FontDesc initial;
  initial.face = v.text(face);
  initial.width = static_cast<int>(std::lround(v.number(width)));
  // Example: CHEIGHT3 = -18 with ratio 1.5 presets height -12. A chosen height of 12 is then
  // stored as -(12 x 1.5) = -18.
  initial.height = static_cast<int>(std::lround(v.number(height) / ratio));
  static const char* const kTitles[] = {"  อักษรรายงาน 1", "  อักษรรายงาน 2", "  อักษรรายงาน 3",
                                        "  อักษรเอกสาร 1", "  อักษรเอกสาร 2", "  อักษรเอกสาร 3"};
  std::optional<ui::FontDesc> chosen = ui::chooseFont(initial, th(kTitles[n - 1]));
  // A chosen height of 0 counts as no choice. The face is kept only when it converts from UTF-8.
  if (chosen && chosen->height != 0) {
    v.set(height, numberToPlainText(-(std::abs(chosen->height) * ratio)));
    v.set(width, numberToPlainText(std::abs(chosen->width)));
    if (auto face874 = fromUtf8(chosen->face)) v.set(face, *face874);
  }
  // Runs even when the dialog was cancelled, and writes the keys of all six fonts.
  saveSettingKeys(isReportOrDocumentFont);
}

void PRINTSETUP() { ui::printerSetup(); }

}  // namespace wb
