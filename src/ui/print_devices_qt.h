#pragma once
// The print devices of the program (documents/print_devices.h) through Qt:
// the installed printers, the Qt print job on a printer, in the preview or
// into a PDF file, the printer-setup dialog and page pictures.

#include "documents/print_devices.h"

namespace ui {

class QtPrintDevices : public wb::PrintDevices {
 public:
  std::vector<std::string> installedPrinters() override;
  std::unique_ptr<wb::PrintJob> printerJob(const std::string& jobName, const std::string& printer, bool preview,
                                           int dpi = 0) override;
  bool choosePrinter() override;
  std::unique_ptr<wb::PrintJob> pdfJob(const std::string& pdfPath, const std::string& title, int dpi) override;
  bool pagePng(const std::vector<wb::PrintOp>& page, int dpi, int width, int height, const std::string& path,
               double scale) override;
  void afterJob() override;
};

// Installs the process's QtPrintDevices as the print devices in force.
void installQtPrinting();

}  // namespace ui
