#pragma once
// How file maintenance shows what it is doing: each step (a table packed,
// copied, purged or restored) begins with its title and caption, moves as
// records are done and ends. The user interface implements it with the
// reindexing dialog's label and bar or with a step notice; tests record it.
// Texts are Windows-874 bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace wb {

class MaintenanceProgress {
 public:
  virtual ~MaintenanceProgress() = default;
  virtual void begin(const std::string& title, const std::string& caption) = 0;
  // `done` of `total` units (records, files); total 0 when not known yet.
  virtual void advance(std::uint64_t done, std::uint64_t total) = 0;
  virtual void end() = 0;
};

// The progress in force: a silent one until one is installed.
MaintenanceProgress& maintenanceProgress();
MaintenanceProgress* setMaintenanceProgress(MaintenanceProgress* p);  // not owned; returns the old

// Installs a progress for its lifetime.
class ScopedMaintenanceProgress {
 public:
  explicit ScopedMaintenanceProgress(MaintenanceProgress& p) : old_(setMaintenanceProgress(&p)) {}
  ~ScopedMaintenanceProgress() { setMaintenanceProgress(old_); }
  ScopedMaintenanceProgress(const ScopedMaintenanceProgress&) = delete;
  ScopedMaintenanceProgress& operator=(const ScopedMaintenanceProgress&) = delete;

 private:
  MaintenanceProgress* old_;
};

// Records the steps, for tests.
class RecordingMaintenanceProgress : public MaintenanceProgress {
 public:
  struct Step {
    std::string title;
    std::string caption;
    std::uint64_t lastDone = 0;
    std::uint64_t lastTotal = 0;
    int advances = 0;
    bool ended = false;
  };
  std::vector<Step> steps;
  void begin(const std::string& title, const std::string& caption) override;
  void advance(std::uint64_t done, std::uint64_t total) override;
  void end() override;
};

// Tells the progress about every `every`-th unit and the last one, so a
// long loop does not redraw for each record.
class ProgressTicker {
 public:
  ProgressTicker(std::uint64_t total, std::uint64_t every = 256);
  void tick();  // one unit done
  void finish();
  std::uint64_t done() const { return done_; }

 private:
  std::uint64_t total_;
  std::uint64_t every_;
  std::uint64_t done_ = 0;
};

}  // namespace wb
