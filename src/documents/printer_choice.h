#pragma once
// The printer a document goes to. Documents are printed for the printer
// model "Ticket": the installed printer of that name (any case), else the
// first whose name contains it; with none the station beeps and shows the
// printer-selection dialog. The setting [Misc] Printer (CPRINTER) "N"
// prints at once; any other value shows the preview first, from which the
// operator prints or saves a PDF. With no printer installed at all the
// preview is shown, so the document can still be saved as a PDF.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document_output.h"

namespace wb {

inline constexpr const char* kTicketPrinterModel = "Ticket";

// The resolution documents are laid out at where no printer gives one
// (the preview without any printer, the PDF export): 120 dots per inch, a
// dot-matrix ticket printer's, in whose dots the default document fonts
// and pens are sized (Font4-Font6 cells of 30, 50 and 80 dots: a body line
// of a quarter inch, a heading, a title).
inline constexpr int kDocumentDpi = 120;

// The installed printer (names in UTF-8) documents of `model` go to:
// the one named `model` without regard to case, else the first whose name
// contains it (also without regard to case). Empty when none.
std::optional<std::string> findPrinter(const std::vector<std::string>& installed, std::string_view model);

// CPRINTER begins with "N" or "n": print without the preview.
bool printsDirectly();

// The station's output: the printer choice above, on the installed
// print devices (print_devices.h). The job proposes the document's PDF
// file name (printedFileStem) when the operator saves it from the preview.
class StationDocumentOutput : public DocumentOutput {
 public:
  std::unique_ptr<PrintJob> begin(const std::string& jobName, const DocumentInfo& doc) override;
  void finished(PrintJob& job, const DocumentInfo& doc, bool produced) override;

 private:
  std::unique_ptr<PrintJob> jobFor(const std::string& jobName);
};

}  // namespace wb
