#pragma once
// What printing documents needs of the platform's printing: the installed
// printers, a job on a printer (at once or through the preview), the
// printer choice, a job that writes a PDF file, and a picture of a page.
// The program installs the user interface's (ui/print_devices_qt.h) as it
// installs its prompter. Without one, printing is not available: no
// printer is installed, a job cannot be had and the operator is told so.

#include <memory>
#include <string>
#include <vector>

#include "storage/core/print_job.h"

namespace wb {

class PrintDevices {
 public:
  virtual ~PrintDevices() = default;

  // The names (UTF-8) of the installed printers.
  virtual std::vector<std::string> installedPrinters() = 0;
  // A job named `jobName` for the printer named `printer` (empty: the
  // process's printer, as the printer choice left it) that prints when it
  // finishes or, with `preview`, shows the preview from which the operator
  // prints or saves a PDF. With `dpi` > 0 it is laid out at that many dots
  // per inch on the printer's page instead of at the printer's own.
  // nullptr when there is none to be had.
  virtual std::unique_ptr<PrintJob> printerJob(const std::string& jobName, const std::string& printer, bool preview,
                                               int dpi = 0) = 0;
  // The printer-selection dialog; false when the operator cancelled it.
  virtual bool choosePrinter() = 0;
  // A job that writes `pdfPath` on A4 pages without margins at `dpi`, its
  // title `title`. nullptr when there is none to be had.
  virtual std::unique_ptr<PrintJob> pdfJob(const std::string& pdfPath, const std::string& title, int dpi) = 0;
  // Draws the operations of one page (as RecordingPrintJob::pages() gives
  // them) on a white page of width x height dots at `dpi` and saves it as a
  // PNG, `scale` times as many pixels each way. False when nothing was
  // written.
  virtual bool pagePng(const std::vector<PrintOp>& page, int dpi, int width, int height, const std::string& path,
                       double scale) = 0;
  // Called after a job is done and before the record is written to, so
  // that what a preview covered is repainted.
  virtual void afterJob() {}
};

// The devices in force. Without installed ones, those that say printing
// is not available.
PrintDevices& printDevices();
// Installs `d` (not owned); nullptr restores the default. Returns the old.
PrintDevices* setPrintDevices(PrintDevices* d);

// The message of the default devices (UTF-8).
inline constexpr const char* kMsgNoPrinting = "โปรแกรมนี้พิมพ์เอกสารไม่ได้";

}  // namespace wb
