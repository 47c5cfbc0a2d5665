#pragma once
// Where a printed document goes. PROPRN asks the output in force for a
// print job and hands the finished job back. The station's output chooses
// the ticket printer and the preview (printer_choice.h); the PDF export
// writes files (pdf_output.h); tests record the layout.

#include <memory>
#include <string>

#include "storage/core/print_job.h"

namespace wb {

// What is being printed (Windows-874 texts).
struct DocumentInfo {
  std::string name;    // the document name, e.g. "Ticket12"
  std::string ticket;  // the record's TICKET, trimmed; "" when it has none
};

class DocumentOutput {
 public:
  virtual ~DocumentOutput() = default;
  // A job named `jobName`, or nullptr when there is none to be had (the
  // operator cancelled the printer choice): then nothing is printed.
  virtual std::unique_ptr<PrintJob> begin(const std::string& jobName, const DocumentInfo& doc) = 0;
  // Called once the job is finished; `produced` is what finish() said.
  virtual void finished(PrintJob& job, const DocumentInfo& doc, bool produced) { (void)job, (void)doc, (void)produced; }
};

// The output in force: the station's printer choice until another is set.
DocumentOutput& documentOutput();
// Installs `o` (not owned); nullptr restores the station's. Returns the old.
DocumentOutput* setDocumentOutput(DocumentOutput* o);

// Installs an output for the lifetime of the object.
class ScopedDocumentOutput {
 public:
  explicit ScopedDocumentOutput(DocumentOutput& o) : old_(setDocumentOutput(&o)) {}
  ~ScopedDocumentOutput() { setDocumentOutput(old_); }
  ScopedDocumentOutput(const ScopedDocumentOutput&) = delete;
  ScopedDocumentOutput& operator=(const ScopedDocumentOutput&) = delete;

 private:
  DocumentOutput* old_;
};

}  // namespace wb
