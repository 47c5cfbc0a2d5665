#include "printer_choice.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QPrinterInfo>

#include "shell/core/settings.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "ui/pickers.h"
#include "ui/print_qt.h"

namespace wb {

namespace {

bool containsNoCase(std::string_view hay, std::string_view needle) {
  return lower(hay).find(lower(needle)) != std::string::npos;
}

// A Qt job that may be laid out at a resolution of our choosing instead of
// the printer's: the preview without any printer would otherwise take the
// PDF engine's 1200 dpi, at which fonts sized in printer dots shrink to
// nothing.
class DocumentPrintJob : public ui::QtPrintJob {
 public:
  DocumentPrintJob(ui::PrintTarget target, const std::string& jobName, const std::string& printer,
                   int dpi = 0)
      : QtPrintJob(target, {}, jobName, printer) {
    if (dpi <= 0) return;
    const QRect paint = ui::sharedPrinter().pageLayout().paintRectPixels(dpi);
    dpi_ = dpi;
    pageWidth_ = paint.width();
    pageHeight_ = paint.height();
  }
};

}  // namespace

std::optional<std::string> findPrinter(const std::vector<std::string>& installed, std::string_view model) {
  for (const std::string& n : installed)
    if (equalsNoCase(n, model)) return n;
  for (const std::string& n : installed)
    if (containsNoCase(n, model)) return n;
  return std::nullopt;
}

bool printsDirectly() { return beginsWithNoCase(settingText("CPRINTER"), "N"); }

std::unique_ptr<ui::PrintJob> StationDocumentOutput::begin(const std::string& jobName, const DocumentInfo&) {
  const ui::PrintTarget target = printsDirectly() ? ui::PrintTarget::Printer : ui::PrintTarget::Preview;
  std::vector<std::string> installed;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) installed.push_back(n.toStdString());
  if (auto name = findPrinter(installed, kTicketPrinterModel))
    return std::make_unique<DocumentPrintJob>(target, jobName, *name);

  prompter().beep();
  // Nothing to choose from: the preview still shows the document and
  // saves it as a PDF.
  if (installed.empty())
    return std::make_unique<DocumentPrintJob>(ui::PrintTarget::Preview, jobName, std::string(), kDocumentDpi);
  if (!ui::printerSetup()) return nullptr;
  return std::make_unique<DocumentPrintJob>(target, jobName, std::string());
}

void StationDocumentOutput::finished(ui::PrintJob&, const DocumentInfo&, bool) {
  // Lets the screens repaint what the preview covered before the counter
  // and audit writes that follow.
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

}  // namespace wb
