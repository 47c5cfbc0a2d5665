/*
 * Keeps the progress in force as a pointer that starts at a do-nothing default, which tests
 * replace with a recorder and ProgressTicker reports through.
 */
#include "progress.h"

namespace wb {

namespace {

class SilentProgress : public MaintenanceProgress {
 public:
  void begin(const std::string&, const std::string&) override {}
  void advance(std::uint64_t, std::uint64_t) override {}
  void end() override {}
};

SilentProgress silent;
MaintenanceProgress* current = &silent;

}  // namespace

MaintenanceProgress& maintenanceProgress() { return *current; }

MaintenanceProgress* setMaintenanceProgress(MaintenanceProgress* p) {
  MaintenanceProgress* old = current;
  current = p ? p : &silent;
  // Returns nullptr for the silent default, so restoring that value later installs silent again.
  return old == &silent ? nullptr : old;
}

void RecordingMaintenanceProgress::begin(const std::string& title, const std::string& caption) {
  steps.push_back({title, caption});
}

void RecordingMaintenanceProgress::advance(std::uint64_t done, std::uint64_t total) {
  // Calls before any begin are ignored.
  if (steps.empty()) return;
  steps.back().lastDone = done;
  steps.back().lastTotal = total;
  ++steps.back().advances;
}

void RecordingMaintenanceProgress::end() {
  if (!steps.empty()) steps.back().ended = true;
}

// An interval of 0 becomes 1, so tick never takes a modulus by zero.
ProgressTicker::ProgressTicker(std::uint64_t total, std::uint64_t every) : total_(total), every_(every ? every : 1) {
  maintenanceProgress().advance(0, total_);
}

void ProgressTicker::tick() {
  // With total 1000 and every 256, this reports at 256, 512 and 768; finish reports 1000.
  if (++done_ % every_ == 0) maintenanceProgress().advance(done_, total_);
}

// A total of 0 is reported as done of done, so an unknown total still ends full.
void ProgressTicker::finish() { maintenanceProgress().advance(done_, total_ ? total_ : done_); }

}  // namespace wb
