#pragma once
// The Qt backend of wb::PrintJob: the operations are kept as they come and
// rendered when the job finishes, onto the printer, into a PDF file, or
// into a preview dialog from which the operator prints or saves a PDF.
// Text is measured with the fonts it will print in.

#include <QPageLayout>
#include <QString>

#include "storage/core/print_job.h"

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QPrinter;

namespace ui {

enum class PrintTarget { Printer, Pdf, Preview };

class QtPrintJob : public wb::RecordingPrintJob {
 public:
  // Printer and Preview lay out for the process's printer (printerSetup()
  // chooses it) or, when `printerName` names an installed printer, for that
  // one. Pdf writes `pdfPath` at `pdfDpi` on A4 paper without margins.
  QtPrintJob(PrintTarget target, std::string pdfPath = {}, std::string documentName = {}, std::string printerName = {},
             int pdfDpi = 300);
  ~QtPrintJob() override;

  int textWidth(const std::string& text, const wb::FontDesc& font) const override;
  int textHeight(const wb::FontDesc& font) const override;
  // Preview: true only when the operator printed or saved the document.
  bool finish() override;
  void suggestFileName(const std::string& name) override { suggested_ = name; }

  // Draws recorded operations onto a paged device whose resolution is `dpi`.
  static bool render(const std::vector<wb::PrintOp>& ops, QPagedPaintDevice& device, int dpi);

 private:
  PrintTarget target_;
  std::string pdfPath_;
  std::string documentName_;
  QPrinter* printer_;  // the shared printer or an owned named one
  bool ownsPrinter_ = false;
  QPageLayout layout_;
  std::string suggested_;
};

// The printer of the process; printer setup changes it, nothing stores it.
QPrinter& sharedPrinter();

// Draws the operations of one page with `p`, which paints on `device`
// (text is measured on it) in dots of `dpi`.
void paintPage(QPainter& p, const std::vector<wb::PrintOp>& page, QPaintDevice& device, int dpi);

// Writes operations as a PDF with the given page layout.
bool writePdf(const std::vector<wb::PrintOp>& ops, int dpi, const QPageLayout& layout, const QString& path,
              const QString& title = {});

}  // namespace ui
