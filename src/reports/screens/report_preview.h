#pragma once
// Where reports go: a recording job laid out at kDocumentDpi on the
// printable area of the process's printer, shown when it finishes in the
// report preview. The preview draws a page only when it is shown, so a
// report of thousands of pages opens at once. From level 2 on it prints,
// saves a PDF (the same dots on the same page) and saves the report's rows
// as CSV; below, it only shows.

#include <memory>
#include <string>
#include <vector>

#include "documents/document_output.h"
#include "storage/core/print_job.h"

namespace wb {

class ReportCsv;

class ReportPreviewOutput : public DocumentOutput {
 public:
  ReportPreviewOutput(int level, const ReportCsv* csv) : level_(level), csv_(csv) {}
  // The rows to save as CSV, when they are known only after the output was made.
  void setCsv(const ReportCsv* csv) { csv_ = csv; }
  std::unique_ptr<PrintJob> begin(const std::string& jobName, const DocumentInfo& doc) override;
  void finished(PrintJob& job, const DocumentInfo& doc, bool produced) override;

 private:
  int level_;
  const ReportCsv* csv_;
};

// The preview of finished pages; true when the operator printed or saved.
// `title` and `fileStem` are Windows-874.
bool showReportPreview(std::vector<std::vector<PrintOp>> pages, int dpi, int width, int height,
                       const std::string& title, const std::string& fileStem, int level, const ReportCsv* csv);

// The output reports go to instead of the preview (the tour's PDF files,
// tests); nullptr restores the preview. Returns the old one.
DocumentOutput* setReportOutput(DocumentOutput* o);
DocumentOutput* reportOutput();

inline constexpr const char* kPreviewTitle = "  ตัวอย่างก่อนพิมพ์";
inline constexpr const char* kSaveCsv = "บันทึกเป็น CSV";
inline constexpr const char* kSavePdf = "บันทึกเป็น PDF";
inline constexpr const char* kPreviewPageName = "reportPage";

}  // namespace wb
