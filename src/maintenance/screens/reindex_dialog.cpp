/*
 * Runs the reindexing dialog. FGINDEX closes every work area, ticks the four group variables, and
 * builds check boxes bound to them. The start handler reads the ticks into ReindexGroups, disables
 * the controls and calls runReindex. DialogProgress routes the run's captions and counts to the
 * dialog's own status label and bar instead of to a notice. The areas are closed again once the
 * dialog ends.
 */
#include "reindex_dialog.h"

#include <QCoreApplication>

#include "maintenance/reindex.h"
#include "notice_progress.h"
#include "shell/core/scoped_vars.h"
#include "shell/core/sound.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "ui/controls.h"
#include "ui/dialog.h"

namespace wb {

namespace {

// The status label and the bar under it follow the run.
class DialogProgress : public MaintenanceProgress {
 public:
  // Holds references to controls the dialog owns, so it must live only inside the start handler.
  DialogProgress(ui::Label& status, ui::Progress& bar) : status_(status), bar_(bar) {}
  void begin(const std::string&, const std::string& caption) override {
    status_.caption(caption);
    setBar(bar_, 0, 0);
    pumpEvents();
  }
  void advance(std::uint64_t done, std::uint64_t total) override {
    setBar(bar_, done, total);
    pumpEvents();
  }
  void end() override {}

 private:
  ui::Label& status_;
  ui::Progress& bar_;
};

}  // namespace

void FGINDEX(int) {
  areas().closeAll();
  std::vector<std::string> names(std::begin(kReindexGroupVars), std::end(kReindexGroupVars));
  ScopedVars own(names);
  for (const char* v : kReindexGroupVars) vars().set(v, Value(true));
  TSOUND(5);
  bool running = false;
  ui::Dialog d(th(kTitleReindexDialog), 240, 240);
  // The dialog cannot be closed while a run is in progress.
  d.canClose([&running] { return !running; });
  std::vector<ui::CheckBox*> boxes;
  for (int g = 0; g < 4; ++g)
    boxes.push_back(&d.checkBox(10 + 15 * g, 20, 100, 12, th(kReindexGroupCaptions[g]), kReindexGroupVars[g]));
  ui::Label& status =
      d.label(75, 20, th(kReindexStatusStart), 80, 12).centred().colours(Qt::white, Qt::blue).name(kReindexStatusName);
  status.setAutoFillBackground(true);
  ui::Progress& bar = d.progress(88, 20, 80, 8).name(kReindexBarName);
  // Both pointers exist before the start handler is built. The handler captures them by reference
  // and disables cancel, which is only created after the handler.
  ui::Button* start = nullptr;
  ui::Button* cancel = nullptr;
  start = &d.button(100, 20, 30, 12, th("เ&ริ่ม"), [&] {
    ReindexGroups groups{};
    // Reads the bound variables rather than the boxes themselves.
    for (int g = 0; g < 4; ++g) groups[static_cast<std::size_t>(g)] = vars().get(kReindexGroupVars[g]).logical();
    running = true;
    for (ui::CheckBox* b : boxes) b->setEnabled(false);
    start->setEnabled(false);
    cancel->setEnabled(false);
    DialogProgress progress(status, bar);
    // For the length of the run, progress reports go to this dialog's label and bar.
    ScopedMaintenanceProgress shown(progress);
    runReindex(groups);
    running = false;
    // end(1) marks a finished run; cancel ends the dialog with 0.
    d.end(1);
  });
  start->makeDefault();
  cancel = &d.button(100, 70, 30, 12, th("&ยกเลิก"), [&d] { d.end(0); });
  d.exec();
  areas().closeAll();
}

}  // namespace wb
