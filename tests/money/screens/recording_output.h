#pragma once
// The documents printed from a screen, by name, with the texts each drew
// (Windows-874), recorded instead of drawn.

#include <memory>
#include <string>
#include <vector>

#include "documents/document_output.h"
#include "storage/core/print_job.h"

namespace wb::money_test {

class RecordingOutput : public DocumentOutput {
 public:
  std::unique_ptr<PrintJob> begin(const std::string&, const DocumentInfo& doc) override {
    names.push_back(doc.name);
    return std::make_unique<RecordingPrintJob>();
  }
  void finished(PrintJob& job, const DocumentInfo&, bool) override {
    std::vector<std::string>& t = texts.emplace_back();
    if (auto* r = dynamic_cast<RecordingPrintJob*>(&job))
      for (const PrintOp& op : r->ops())
        if (op.kind == PrintOp::Kind::Text) t.push_back(op.text);
  }
  // Whether document `i` drew a text containing `part` (Windows-874).
  bool drew(std::size_t i, const std::string& part) const {
    if (i >= texts.size()) return false;
    for (const std::string& s : texts[i])
      if (s.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> texts;
};

}  // namespace wb::money_test
