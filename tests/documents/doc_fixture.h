#pragma once
// A scratch station for document printing: the table folder (CDRV1, where
// templates live), the data folder (CDRV2, with the audit table) and the
// work folder (CDRV4); a small document table open as `wdata` and its line
// table as `detail`; a recording prompter, sound player and error handler;
// and an output that records each printed job.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "documents/document_output.h"
#include "documents/proprn.h"
#include "shell/core/installation.h"
#include "shell/core/shell_functions.h"
#include "shell/core/sound.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/catalog/table_check.h"
#include "storage/core/error.h"
#include "storage/core/print_job.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/expr/expr.h"
#include "storage/table/work_areas.h"
#include "support/scopes.h"
#include "support/scratch_dir.h"

namespace wb::doc_test {

// Records the errors shown; answers Default where allowed, else Quit, which
// throws so that a test fails instead of the program ending.
class RecordingHandler : public ErrorHandler {
 public:
  std::vector<ErrorInfo> errors;
  ErrorAnswer handle(const ErrorInfo& e) override {
    errors.push_back(e);
    return e.canDefault ? ErrorAnswer::Default : ErrorAnswer::Quit;
  }
  [[noreturn]] void quit(const ErrorInfo& e) override { throw RuntimeError(e); }
};

// A recording job per document; what it drew is kept after PROPRN.
class RecordingOutput : public DocumentOutput {
 public:
  struct Printed {
    DocumentInfo doc;
    std::string jobName;
    std::vector<std::vector<PrintOp>> pages;
    bool produced = false;
  };
  int dpi = 300;
  bool refuse = false;  // as an operator cancelling the printer choice
  int begun = 0;
  std::vector<Printed> printed;

  std::unique_ptr<PrintJob> begin(const std::string& jobName, const DocumentInfo& doc) override {
    ++begun;
    if (refuse) return nullptr;
    printed.push_back({doc, jobName, {}, false});
    return std::make_unique<RecordingPrintJob>(dpi);
  }
  void finished(PrintJob& job, const DocumentInfo&, bool produced) override {
    printed.back().pages = static_cast<RecordingPrintJob&>(job).pages();
    printed.back().produced = produced;
  }
  const std::vector<std::vector<PrintOp>>& pages() const { return printed.back().pages; }
};

// The texts of a page, in drawing order.
inline std::vector<std::string> texts(const std::vector<PrintOp>& page) {
  std::vector<std::string> out;
  for (const PrintOp& op : page)
    if (op.kind == PrintOp::Kind::Text) out.push_back(op.text);
  return out;
}

inline const PrintOp* findText(const std::vector<PrintOp>& page, const std::string& text) {
  for (const PrintOp& op : page)
    if (op.kind == PrintOp::Kind::Text && op.text == text) return &op;
  return nullptr;
}

class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_.path();
    for (const char* sub : {"tables", "data", "work"}) std::filesystem::create_directories(root_ + "/" + sub);
    vars().set("CDRV1", root_ + "/tables/");
    vars().set("CDRV2", root_ + "/data/");
    vars().set("CDRV4", root_ + "/work/");
    vars().set("CUSER", std::string("CLERK"));
    initShellStorage();
    registerShellFunctions();
    oldSound_ = setSoundPlayer(&sound);
    oldOutput_ = setDocumentOutput(&output);
    createTable(
        root_ + "/data/DOCS",
        {{"TICKET", 'C', 6, 0, 0}, {"INDENT", 'C', 15, 0, 0}, {"AMOUNT", 'N', 12, 2, 0}, {"PRINT", 'N', 2, 0, 0}});
    createTable(
        root_ + "/data/LINES",
        {{"INDENT", 'C', 15, 0, 0}, {"RECORD", 'C', 15, 0, 0}, {"AMOUNT", 'N', 12, 2, 0}, {"NOTE", 'C', 20, 0, 0}});
    WorkAreas& w = areas();
    w.select(0);
    ASSERT_TRUE(w.open(root_ + "/data/DOCS", "wdata"));
    w.select(0);
    ASSERT_TRUE(w.open(root_ + "/data/LINES", "detail"));
    w.cur().createIndex(root_ + "/data/LINES", "INDENT+RECORD");
    createCatalogTable(*findTable("AUDIT"), root_ + "/data/");
    ASSERT_TRUE(openCatalogTable(*findTable("AUDIT"), false, "audit"));
  }

  void TearDown() override {
    areas().closeAll();
    setDocumentOutput(oldOutput_);
    setSoundPlayer(oldSound_);
  }

  // Writes a template (lines given without line ends) as the station's
  // files are: Windows-874 with CR LF.
  void writeTemplate(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream out(root_ + "/tables/" + name + ".txt", std::ios::binary);
    for (const std::string& l : lines) out << l << "\r\n";
  }

  // Appends a document; it becomes the current record of `wdata`.
  void addDocument(const std::string& ticket, const std::string& indent, double print = 0) {
    WorkArea& a = *areas().find("wdata");
    ASSERT_TRUE(a.appendBlank());
    a.setField("TICKET", Value(ticket));
    a.setField("INDENT", Value(indent));
    a.setField("PRINT", Value(print));
    a.commit();
    a.unlock();
  }
  void addLine(const std::string& indent, const std::string& record, double amount, bool deleted = false,
               const std::string& note = "") {
    WorkArea& a = *areas().find("detail");
    ASSERT_TRUE(a.appendBlank());
    a.setField("INDENT", Value(indent));
    a.setField("RECORD", Value(record));
    a.setField("AMOUNT", Value(amount));
    a.setField("NOTE", Value(note));
    if (deleted) a.markDeleted();
    a.commit();
    a.unlock();
  }
  WorkArea& wdata() { return *areas().find("wdata"); }
  double printCount() {
    wdata().skip(0);
    return wdata().field("PRINT").number();
  }

  // The entries of the audit table, in record order.
  struct Entry {
    std::string ticket, staff, olddata, newdata, descrip, time;
  };
  std::vector<Entry> auditEntries() {
    std::vector<Entry> out;
    WorkArea& a = *areas().find("audit");
    const std::uint32_t keep = a.recno();
    for (std::uint32_t r = 1; r <= a.recordCount(); ++r) {
      a.goTo(r);
      out.push_back({trimRight(a.fieldBytes(a.fieldIndex("TICKET"))), trimRight(a.fieldBytes(a.fieldIndex("STAFF"))),
                     trimRight(a.fieldBytes(a.fieldIndex("OLDDATA"))),
                     std::string(a.fieldBytes(a.fieldIndex("NEWDATA"))),
                     trimRight(a.fieldBytes(a.fieldIndex("DESCRIP"))), trimRight(a.fieldBytes(a.fieldIndex("TIME")))});
    }
    a.goTo(keep);
    return out;
  }

  std::string root_;
  RecordingPrompter said;
  RecordingHandler handler;
  RecordingSoundPlayer sound;
  RecordingOutput output;

 private:
  // Destroyed bottom-up: the work areas close first, the folder goes last.
  test::ScratchDir scratch_{"wbdocs"};
  test::ScopedPrompter prompter_{&said};
  test::ScopedErrorHandler errors_{&handler};
  test::ScopedClock clock_{std::chrono::system_clock::from_time_t(1781870400)};  // 19/06/2026 12:00 UTC
  test::ScopedProcessState state_;
  SoundPlayer* oldSound_ = nullptr;
  DocumentOutput* oldOutput_ = nullptr;
};

}  // namespace wb::doc_test
