#pragma once
// Progress on screen: the bar of a maintenance dialog, and the step notice
// (a small modal dialog titled with the operation, showing the step's
// caption over a bar) that opens when a step begins and closes by itself
// when it ends.

#include <cstdint>
#include <memory>
#include <string>

#include "maintenance/progress.h"

namespace ui {
class Dialog;
class Progress;
}  // namespace ui

namespace wb {

// done of total on the bar; total 0 shows an empty bar.
void setBar(ui::Progress& bar, std::uint64_t done, std::uint64_t total);
// Lets the screen redraw while the work runs (input stays with the work).
void pumpEvents();

class NoticeProgress : public MaintenanceProgress {
 public:
  // `minimumMs`: a notice stays at least this long, so it can be read.
  explicit NoticeProgress(int minimumMs = 150);
  ~NoticeProgress() override;
  void begin(const std::string& title, const std::string& caption) override;
  void advance(std::uint64_t done, std::uint64_t total) override;
  void end() override;

 private:
  int minimumMs_;
  std::unique_ptr<ui::Dialog> dialog_;
  ui::Progress* bar_ = nullptr;
  std::int64_t shownAt_ = 0;
};

inline constexpr const char* kNoticeBarName = "noticeBar";
inline constexpr const char* kNoticeCaptionName = "noticeCaption";

}  // namespace wb
