/*
 * Shows maintenance progress on screen. setBar maps a done/total pair onto a bar running from 0 to
 * 1000. NoticeProgress implements MaintenanceProgress with a modal notice that begin opens,
 * advance updates and end closes once it has been on screen for a minimum time. Every call pumps
 * events so the screen redraws while the work runs.
 */
#include "notice_progress.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <algorithm>

#include "ui/controls.h"
#include "ui/dialog.h"

namespace wb {

namespace {

constexpr int kBarSteps = 1000;

std::int64_t nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

void setBar(ui::Progress& bar, std::uint64_t done, std::uint64_t total) {
  bar.setRange(0, kBarSteps);
  // Done is clamped to total before scaling: 3 of 8 gives 3*1000/8 = 375, and 9 of 8 shows 1000.
  const std::uint64_t shown = total == 0 ? 0 : std::min<std::uint64_t>(done, total) * kBarSteps / total;
  bar.setValue(static_cast<int>(shown));
}

void pumpEvents() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

NoticeProgress::NoticeProgress(int minimumMs) : minimumMs_(minimumMs) {}

NoticeProgress::~NoticeProgress() = default;

void NoticeProgress::begin(const std::string& title, const std::string& caption) {
  // A begin without a matching end first closes the earlier notice, so only one notice is ever
  // open.
  end();
  dialog_ = std::make_unique<ui::Dialog>(title, 240, 80);
  // The user cannot close the notice; only end() closes it.
  dialog_->canClose([] { return false; });
  dialog_->label(6, 10, caption, 100, 13).centred().name(kNoticeCaptionName);
  bar_ = &dialog_->progress(23, 10, 100, 8).name(kNoticeBarName);
  setBar(*bar_, 0, 0);
  dialog_->setModal(true);
  dialog_->show();
  shownAt_ = nowMs();
  pumpEvents();
}

void NoticeProgress::advance(std::uint64_t done, std::uint64_t total) {
  if (!bar_) return;
  setBar(*bar_, done, total);
  pumpEvents();
}

void NoticeProgress::end() {
  if (!dialog_) return;
  // Waits out the minimum, pumping events every 5 ms. A step that finishes after 40 ms with
  // minimumMs 150 keeps its notice up about 110 ms longer.
  while (nowMs() - shownAt_ < minimumMs_) {
    pumpEvents();
    QThread::msleep(5);
  }
  dialog_->end(0);
  dialog_.reset();
  bar_ = nullptr;
  // No events until the next notice shows: between two steps the caller's
  // window must not look idle.
}

}  // namespace wb
