#pragma once
// The weight log file: a header line, then one line per accepted weight
// (weight_entry.h), only ever appended. Every workstation appends under the
// log's own lock, so the running numbers have no gap and no duplicate and
// each entry chains to the one written before it. An append writes the
// line with one write and makes it durable with one data sync before it
// returns (the first entry syncs the folder as well).
//
// An append never repairs the file: a header that is not the log's, or a
// last line cut short (a crash in the middle of an append) or unreadable,
// refuses the append and leaves the file as it is, for the check to report.

#include <cstdint>
#include <string>
#include <string_view>

#include "weightlog/weight_entry.h"

namespace wb {

inline constexpr std::string_view kWeightLogHeader = "WBSYS WEIGHT LOG 1\n";
// The log's name in the transaction folder (CDRV2), beside the weighing tables.
inline constexpr const char* kWeightLogName = "WEIGHT.LOG";

enum class AppendFailure { None, Open, Lock, Read, NotALog, DamagedTail, Write, Sync };

struct AppendOutcome {
  AppendFailure failure = AppendFailure::None;
  int error = 0;  // errno of a failed system call
  bool ok() const { return failure == AppendFailure::None; }
};

// Appends `e` to the log at `path`, creating the log when it does not
// exist. Gives `e` its number and hash. On a failure the log holds what it
// held before (a write that failed part way is taken back).
AppendOutcome appendWeightEntry(const std::string& path, WeightEntry& e);

// What a failure means, for messages and the tools (English).
std::string describe(const AppendOutcome& outcome);

// Reads the whole log into `content`; false with errno set when it cannot be read.
bool readWeightLog(const std::string& path, std::string& content);

// Holds the log's append lock while it lives, waiting for it: no
// workstation appends meanwhile, so a copy or a repair sees whole entries.
// With `create` a missing log is created empty (an empty log holds no
// entries and takes its header with the first append).
class WeightLogLock {
 public:
  WeightLogLock(const std::string& path, bool create);
  ~WeightLogLock();
  WeightLogLock(const WeightLogLock&) = delete;
  WeightLogLock& operator=(const WeightLogLock&) = delete;

  // False when the log could not be opened or locked (errno tells why;
  // ENOENT: there is no log).
  bool held() const { return held_; }
  int fd() const { return fd_; }
  // The whole log; false with errno set when it cannot be read.
  bool read(std::string& content) const;

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace wb
