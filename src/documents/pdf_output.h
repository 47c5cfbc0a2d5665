#pragma once
// Documents printed straight into PDF files, without a printer or a
// preview, each with a PNG picture of its first page: the tour keeps the
// tickets it prints this way, and tests read them back.

#include <string>
#include <string_view>
#include <vector>

#include "document_output.h"
#include "printer_choice.h"

namespace wb {

// The file name of a printed document without extension, in UTF-8: the
// document name, "-" and the ticket ("Ticket12-000001"); the name alone
// when there is no ticket; "document" when the result could name another
// folder.
std::string printedFileStem(const DocumentInfo& doc);

// Writes every document printed while it is in force into `folder` as
// printedFileStem + ".pdf" and, with `png`, the first page beside it as
// ".png". Pages are A4 at `dpi`.
class PdfDocumentOutput : public DocumentOutput {
 public:
  explicit PdfDocumentOutput(std::string folder, bool png = true, int dpi = kDocumentDpi);

  std::unique_ptr<PrintJob> begin(const std::string& jobName, const DocumentInfo& doc) override;
  void finished(PrintJob& job, const DocumentInfo& doc, bool produced) override;

  // The files written so far, in order.
  const std::vector<std::string>& files() const { return files_; }

  // Fixed target files for the next document instead of the folder's names
  // (an empty png path: no picture).
  void setNextFiles(std::string pdf, std::string png) {
    nextPdf_ = std::move(pdf);
    nextPng_ = std::move(png);
  }

 private:
  std::string folder_;
  bool png_;
  int dpi_;
  std::vector<std::string> files_;
  std::string nextPdf_, nextPng_;
  std::string pdf_, pngPath_;  // of the job in progress
};

// Prints the document `name` for the current record of `wdata` (PROPRN,
// with the print counter and the reprint audit) into `pdfPath`, and its
// first page into `pngPath` unless that is empty. True when the PDF was
// written.
bool printDocumentToPdf(std::string_view name, bool withDetail, const std::string& pdfPath,
                        const std::string& pngPath = {});

// Draws the operations of one page (as RecordingPrintJob::pages() gives
// them) on a white page of width x height dots at `dpi` and saves it as a
// PNG, `scale` times as many pixels each way (sharper than the layout's
// own dots), through the installed print devices. False when the file
// could not be written.
bool renderPagePng(const std::vector<PrintOp>& page, int dpi, int width, int height, const std::string& path,
                   double scale = 1.0);

// The scale of the pictures PdfDocumentOutput writes.
inline constexpr double kPngScale = 2.0;

}  // namespace wb
