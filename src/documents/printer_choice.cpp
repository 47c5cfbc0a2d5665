#include "printer_choice.h"

#include "pdf_output.h"
#include "print_devices.h"
#include "shell/core/settings.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"

namespace wb {

namespace {

bool containsNoCase(std::string_view hay, std::string_view needle) {
  return lower(hay).find(lower(needle)) != std::string::npos;
}

}  // namespace

std::optional<std::string> findPrinter(const std::vector<std::string>& installed, std::string_view model) {
  for (const std::string& n : installed)
    if (equalsNoCase(n, model)) return n;
  for (const std::string& n : installed)
    if (containsNoCase(n, model)) return n;
  return std::nullopt;
}

bool printsDirectly() { return beginsWithNoCase(settingText("CPRINTER"), "N"); }

std::unique_ptr<PrintJob> StationDocumentOutput::begin(const std::string& jobName, const DocumentInfo& doc) {
  std::unique_ptr<PrintJob> job = jobFor(jobName);
  if (job) job->suggestFileName(printedFileStem(doc) + ".pdf");
  return job;
}

std::unique_ptr<PrintJob> StationDocumentOutput::jobFor(const std::string& jobName) {
  PrintDevices& devices = printDevices();
  const bool preview = !printsDirectly();
  const std::vector<std::string> installed = devices.installedPrinters();
  if (auto name = findPrinter(installed, kTicketPrinterModel)) return devices.printerJob(jobName, *name, preview);

  prompter().beep();
  // Nothing to choose from: the preview still shows the document and
  // saves it as a PDF. It is laid out at the ticket printers' resolution,
  // as without a printer there is none to take.
  if (installed.empty()) return devices.printerJob(jobName, std::string(), true, kDocumentDpi);
  if (!devices.choosePrinter()) return nullptr;
  return devices.printerJob(jobName, std::string(), preview);
}

void StationDocumentOutput::finished(PrintJob&, const DocumentInfo&, bool) { printDevices().afterJob(); }

}  // namespace wb
