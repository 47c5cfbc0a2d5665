/*
 * Menu commands for backup, purge and restore. Each command closes all work areas, collects its
 * input through ask where needed, and runs the maintenance work inside withNotices, which sends
 * the maintenance progress to on-screen notices and closes the areas afterwards. FGDELETE asks a
 * confirmation with No as the default before its dialog. Purge and transaction restore end by
 * showing a summary of their step outcomes.
 */
#include "file_commands.h"

#include <optional>

#include "maintenance/backup.h"
#include "maintenance/purge.h"
#include "maintenance/restore.h"
#include "maintenance/summary.h"
#include "notice_progress.h"
#include "shell/core/scoped_vars.h"
#include "shell/core/sound.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/entry.h"
#include "users/station_clock.h"

namespace wb {

namespace {

struct Asked {
  DateRange range;
  std::string name;
};

// The dialogs of backup (dates and name), purge (dates) and restore
// (name): dates start as today and must be given, "from" not after "to";
// the name is letters and digits that name no balance or code-table copy.
std::optional<Asked> ask(const std::string& title, int height, bool dates, bool name) {
  ScopedVars own({kVarMaintFrom, kVarMaintTo, kVarMaintName});
  vars().set(kVarMaintFrom, Value::date(stationToday()));
  vars().set(kVarMaintTo, Value::date(stationToday()));
  // The name starts as blanks of the full entry width.
  vars().set(kVarMaintName, std::string(kBackupNameWidth, ' '));
  std::optional<Asked> result;
  bool leaving = false;
  ui::Dialog d(title, 240, height);
  // Closing the window sets leaving, so the date validators let focus go without a date.
  d.canClose([&] { return leaving = true; });
  auto given = [&leaving](const char* var) {
    // A date entry is valid once it holds a date, and always once the dialog is leaving.
    return [&leaving, var] { return leaving || vars().get(var).dateValue() != kEmptyDate; };
  };
  int row = 10;
  if (dates) {
    d.label(10, 10, th("เ&ริ่มต้น"), 60, 13);
    d.entry(10, 50, 60, 13, kVarMaintFrom).valid(given(kVarMaintFrom));
    d.label(25, 10, th("&จนถึง"), 60, 13);
    d.entry(25, 50, 60, 13, kVarMaintTo).valid(given(kVarMaintTo));
    row = 40;
  }
  if (name) {
    d.label(row, 10, th("&ชื่อแฟ้ม"), 60, 13);
    d.entry(row, 50, 60, 13, kVarMaintName, "@!").width(kBackupNameWidth);
  }
  // Button row by the entries shown: 60 for dates and name, 45 for dates only, 30 for the name
  // only.
  const int buttons = dates && name ? 60 : (dates ? 45 : 30);
  d.button(buttons, 20, 35, 14, th("&ตกลง"), [&] {
     Asked a;
     if (dates) {
       a.range = {vars().get(kVarMaintFrom).dateValue(), vars().get(kVarMaintTo).dateValue()};
       // An empty date keeps the dialog open without a message.
       if (a.range.from == kEmptyDate || a.range.to == kEmptyDate) return;
       if (a.range.from > a.range.to) {
         prompter().alert(th(kMsgRangeReversedMaint), title);
         return;
       }
     }
     if (name) {
       // Checked in the trimmed, upper-cased form that is also passed on to backup or restore.
       a.name = upper(trim(vars().text(kVarMaintName)));
       if (!backupNameProblem(a.name).empty()) {
         prompter().alert(th(kMsgBadBackupName), title);
         return;
       }
     }
     result = a;
     leaving = true;
     // result is set before ending with 1; Cancel ends with 0 and leaves result empty.
     d.end(1);
   }).makeDefault();
  auto& cancel = d.button(buttons, 70, 35, 14, th("&ยกเลิก"), [&] {
    leaving = true;
    d.end(0);
  });
  cancel.setFocusPolicy(Qt::NoFocus);
  d.exec();
  return result;
}

template <class F>
void withNotices(F&& work) {
  NoticeProgress notices;
  // The progress goes to the notices only while shown is alive; the areas are closed once the work
  // returns.
  ScopedMaintenanceProgress shown(notices);
  work();
  areas().closeAll();
}

}  // namespace

void FGBACKUP1(int) {
  areas().closeAll();
  const auto a = ask(th(kTitleBackupDialog), 170, true, true);
  if (!a) return;
  withNotices([&] { backupTransactions(a->name, a->range); });
}

void FGBACKUP2(int) {
  areas().closeAll();
  withNotices([] { backupCodeTables(); });
}

void FGDELETE(int) {
  areas().closeAll();
  TSOUND(kCueOverwrite);
  if (!prompter().noYes(th(kMsgPurgeAsk), th(kTitlePurgeAsk))) return;
  const auto a = ask(th(kTitlePurgeDialog), 140, true, false);
  if (!a) return;
  std::vector<StepOutcome> steps;
  // The outcomes are kept after the notices close, so the summary can be shown once the work is
  // over.
  withNotices([&] { steps = purgeTransactions(a->range); });
  prompter().info(summaryText(steps, SummaryKind::Purge), th(kTitlePurgeSummary));
}

void FGRESTORE1(int) {
  areas().closeAll();
  const auto a = ask(th(kTitleRestoreDialog), 110, false, true);
  if (!a) return;
  std::vector<StepOutcome> steps;
  withNotices([&] { steps = restoreTransactions(a->name); });
  prompter().info(summaryText(steps, SummaryKind::Restore), th(kTitleRestoreSummary));
}

void FGRESTORE2(int) {
  areas().closeAll();
  withNotices([] { restoreCodeTables(); });
}

}  // namespace wb
