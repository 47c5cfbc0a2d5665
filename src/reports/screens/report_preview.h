#pragma once
// Where reports go: pages laid out at kDocumentDpi on the printable area of
// the process's printer, spooled to the user's file in CDRV4 as they end.
// The preview opens at the first page and takes the operator's keys while
// the rest are laid out; it draws a page only when it is shown, so a report
// of thousands of pages costs one page of memory (a report laid out within
// a quarter of a second opens finished). Closing it before the end
// stops the report. From level 2 on it prints, saves a PDF (the same dots
// on the same page) and saves the report's rows as CSV; asked before the
// last page, these run once it is there. Below level 2 it only shows.

#include <QElapsedTimer>
#include <memory>
#include <string>

#include "documents/document_output.h"
#include "storage/core/print_job.h"

namespace wb {

class ReportCsv;
class ReportSpool;
class ReportPreviewDialog;

class ReportPreviewOutput : public DocumentOutput {
 public:
  ReportPreviewOutput(int level, const ReportCsv* csv);
  ~ReportPreviewOutput() override;
  // The rows to save as CSV, when they are known only after the output was made.
  void setCsv(const ReportCsv* csv) { csv_ = csv; }

  std::unique_ptr<PrintJob> begin(const std::string& jobName, const DocumentInfo& doc) override;
  void finished(PrintJob& job, const DocumentInfo& doc, bool produced) override;

  // While the preview is open and the report still runs: lets the preview
  // take the operator's input, at most every few hundredths of a second.
  void keepResponsive();
  // The operator closed the preview before the report ended.
  bool closed() const;
  // True when the operator printed or saved.
  bool produced() const;

 private:
  void pageDone(int pages);

  int level_;
  const ReportCsv* csv_;
  DocumentInfo doc_;
  std::unique_ptr<ReportSpool> spool_;
  std::unique_ptr<ReportPreviewDialog> dialog_;
  QElapsedTimer sinceBegin_, sinceEvents_;
};

// The output reports go to instead of the preview (the tour's PDF files,
// tests); nullptr restores the preview. Returns the old one.
DocumentOutput* setReportOutput(DocumentOutput* o);
DocumentOutput* reportOutput();

inline constexpr const char* kPreviewTitle = "  ตัวอย่างก่อนพิมพ์";
inline constexpr const char* kSaveCsv = "บันทึกเป็น CSV";
inline constexpr const char* kSavePdf = "บันทึกเป็น PDF";
inline constexpr const char* kPreviewPageName = "reportPage";
inline constexpr const char* kPreviewCountName = "reportPageCount";

}  // namespace wb
