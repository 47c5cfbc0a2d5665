/*
 * Holds the installed print devices. Without them, a fallback reports no printers, refuses the
 * printer choice and pictures, and answers every job request with an alert and nullptr.
 */
#include "print_devices.h"

#include "proprn.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"

namespace wb {

namespace {

class NoPrintDevices : public PrintDevices {
 public:
  std::vector<std::string> installedPrinters() override { return {}; }
  std::unique_ptr<PrintJob> printerJob(const std::string&, const std::string&, bool, int) override {
    return unavailable();
  }
  bool choosePrinter() override { return false; }
  std::unique_ptr<PrintJob> pdfJob(const std::string&, const std::string&, int) override { return unavailable(); }
  bool pagePng(const std::vector<PrintOp>&, int, int, int, const std::string&, double) override { return false; }

 private:
  // Alerts the operator on every request, then returns nullptr so the caller prints nothing.
  static std::unique_ptr<PrintJob> unavailable() {
    prompter().alert(th(kMsgNoPrinting), th(kDocPrintTitle));
    return nullptr;
  }
};

PrintDevices* gDevices = nullptr;

}  // namespace

PrintDevices& printDevices() {
  static NoPrintDevices none;
  return gDevices ? *gDevices : none;
}

PrintDevices* setPrintDevices(PrintDevices* d) {
  PrintDevices* old = gDevices;
  gDevices = d;
  return old;
}

}  // namespace wb
