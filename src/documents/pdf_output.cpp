/*
 * Writes printed documents as PDF files, each optionally with a PNG of its first page. begin()
 * picks the target paths, creates the parent folder and asks the print devices for a PDF job.
 * finished() lists the files only when something was produced. printDocumentToPdf installs this
 * output for the length of one PROPRN call, then checks which file came first.
 */
#include "pdf_output.h"

#include <filesystem>
#include <utility>

#include "print_devices.h"
#include "proprn.h"
#include "shell/core/paths.h"
#include "storage/core/text.h"

namespace wb {

std::string printedFileStem(const DocumentInfo& doc) {
  const std::string name = trim(doc.name);
  const std::string ticket = trim(doc.ticket);
  const std::string stem = ticket.empty() ? name : name + "-" + ticket;
  // A stem that fails isSafeFileName is replaced by the fixed name "document".
  if (!isSafeFileName(stem)) return "document";
  return toUtf8(stem);
}

PdfDocumentOutput::PdfDocumentOutput(std::string folder, bool png, int dpi)
    : folder_(std::move(folder)), png_(png), dpi_(dpi) {}

std::unique_ptr<PrintJob> PdfDocumentOutput::begin(const std::string& jobName, const DocumentInfo& doc) {
  namespace fs = std::filesystem;
  if (!nextPdf_.empty()) {
    // exchange empties the fixed paths, so they serve one document only; later ones fall back to
    // the folder names.
    pdf_ = std::exchange(nextPdf_, {});
    pngPath_ = std::exchange(nextPng_, {});
  } else {
    const std::string stem = (fs::path(folder_) / printedFileStem(doc)).string();
    pdf_ = stem + ".pdf";
    pngPath_ = png_ ? stem + ".png" : std::string();
  }
  std::error_code ec;
  const fs::path parent = fs::path(pdf_).parent_path();
  // Errors from creating folders are held in ec and never thrown.
  if (!parent.empty()) fs::create_directories(parent, ec);
  // The document name is the PDF title, with jobName used when that name is empty.
  return printDevices().pdfJob(pdf_, doc.name.empty() ? jobName : doc.name, dpi_);
}

void PdfDocumentOutput::finished(PrintJob& job, const DocumentInfo&, bool produced) {
  if (!produced) return;
  files_.push_back(pdf_);
  // A picture needs the recorded pages, so it is drawn only for a RecordingPrintJob and only when
  // a PNG path is set.
  auto* rec = dynamic_cast<RecordingPrintJob*>(&job);
  if (pngPath_.empty() || !rec) return;
  const auto pages = rec->pages();
  if (!pages.empty() &&
      renderPagePng(pages.front(), job.dpiX(), job.pageWidth(), job.pageHeight(), pngPath_, kPngScale))
    files_.push_back(pngPath_);
}

bool printDocumentToPdf(std::string_view name, bool withDetail, const std::string& pdfPath,
                        const std::string& pngPath) {
  // The folder stays unused here because setNextFiles gives both paths; a picture is wanted only
  // when a PNG path was given.
  PdfDocumentOutput out(std::string(), !pngPath.empty());
  out.setNextFiles(pdfPath, pngPath);
  {
    ScopedDocumentOutput scope(out);
    PROPRN(name, withDetail);
  }
  // Succeeds only when the first file listed is the requested PDF.
  return !out.files().empty() && out.files().front() == pdfPath;
}

bool renderPagePng(const std::vector<PrintOp>& page, int dpi, int width, int height, const std::string& path,
                   double scale) {
  // Refuses non-positive sizes; !(scale > 0) also refuses a NaN scale.
  if (width <= 0 || height <= 0 || !(scale > 0)) return false;
  return printDevices().pagePng(page, dpi, width, height, path, scale);
}

}  // namespace wb
