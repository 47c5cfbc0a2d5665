/*
 * Holds the installed document output; when none is installed, one static station output serves.
 */
#include "document_output.h"

#include "printer_choice.h"

namespace wb {

namespace {
DocumentOutput* gOutput = nullptr;
}

DocumentOutput& documentOutput() {
  static StationDocumentOutput station;
  return gOutput ? *gOutput : station;
}

DocumentOutput* setDocumentOutput(DocumentOutput* o) {
  DocumentOutput* old = gOutput;
  gOutput = o;
  return old;
}

}  // namespace wb
