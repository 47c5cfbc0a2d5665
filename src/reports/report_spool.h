#pragma once
// Report pages spooled to a file as they are laid out, so a report of
// thousands of pages keeps only the page being laid out in memory and a
// preview can show the first page while the rest are still coming.
//
// ReportSpool owns the file (created empty and held for this spool alone,
// removed when the spool goes) and reads any page that ended back by its
// number; SpoolPrintJob is the
// print job that writes each page to it when the page ends and then tells
// `pageDone`. Text is measured as RecordingPrintJob measures it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/core/print_job.h"

namespace wb {

class ReportSpool {
 public:
  // Creates (or empties) the file at `path`; ok() says whether it could.
  explicit ReportSpool(std::string path);
  ~ReportSpool();
  ReportSpool(const ReportSpool&) = delete;
  ReportSpool& operator=(const ReportSpool&) = delete;

  bool ok() const { return fd_ >= 0 && !failed_; }
  // The file is another spool's (held by another report of the user).
  bool busy() const { return busy_; }
  const std::string& path() const { return path_; }
  int pages() const { return static_cast<int>(offsets_.size()); }

  // Appends one page (its drawing operations, no page marks). False when
  // the file could not take it.
  bool add(const std::vector<PrintOp>& page);
  // The operations of page `n` (0-based); empty when it cannot be read.
  std::vector<PrintOp> page(int n) const;

 private:
  std::string path_;
  int fd_ = -1;
  bool failed_ = false;
  bool busy_ = false;
  std::uint64_t end_ = 0;
  std::vector<std::uint64_t> offsets_;  // the start of each page, then where the next one goes
  // Fonts and pens repeat on every page; the file holds their numbers.
  std::vector<FontDesc> fonts_;
  std::vector<PenSpec> pens_;
};

class SpoolPrintJob : public RecordingPrintJob {
 public:
  SpoolPrintJob(ReportSpool& spool, int dpi, int pageWidth, int pageHeight,
                std::function<void(int pages)> pageDone = {});

  void endPage() override;
  // True when every page reached the spool.
  bool finish() override;

 private:
  ReportSpool& spool_;
  std::function<void(int)> pageDone_;
  bool lost_ = false;
};

// The spool file of the user `user` in the work folder `folder` (with its
// separator); "" when the user code cannot name a file.
std::string reportSpoolPath(const std::string& folder, const std::string& user);

}  // namespace wb
