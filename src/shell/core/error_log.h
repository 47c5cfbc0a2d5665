#pragma once
// "Error.log": the diagnostic file written for every run-time error that
// reaches the operator. Plain text with CR LF line ends, rewritten at every
// error, in eight sections: Application, Stack Calls, System, Variables in
// use, Linked RDDs, DataBases in use, Classes in use, Memory Analysis.
// Figures this platform cannot supply are written as "not available".
//
// Secrets never reach the file: a variable marked secret in the store
// (VarStore::markSecret), a variable whose name holds "PASS", the manual
// weight access code, a call parameter flagged secret, and any argument
// equal to the value of one of them are written masked.

#include <string>
#include <utility>
#include <vector>

#include "storage/core/error.h"
#include "storage/core/value.h"

namespace wb {

// One active call as the error report lists it. Code that wants its calls
// in the report declares a CallFrame at the start of the function
// (WB_CALL_FRAME); frames nest and unwind with the C++ scopes.
struct CallParam {
  std::string name;
  Value value;
  bool secret = false;
};

class CallFrame {
 public:
  CallFrame(const char* source, const char* function, int line, std::vector<CallParam> params = {});
  ~CallFrame();
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;

  const char* source;
  const char* function;
  int line;
  std::vector<CallParam> params;
};

#define WB_CALL_FRAME(function, ...) ::wb::CallFrame wbCallFrame_(__FILE__, function, __LINE__, ##__VA_ARGS__)

// The active frames, innermost first.
std::vector<const CallFrame*> activeCallFrames();

// "   Called from: source => FUNCTION(line)" per active call, innermost
// first; an expression error adds its text and the position of the fault
// as the innermost line.
std::vector<std::string> callLines(const ErrorInfo& e);

// The whole text of the file for `e` (Windows-874 bytes, CR LF).
std::string buildErrorLog(const ErrorInfo& e);

// Writes the file "Error.log" into the current folder, or into the work
// folder (CDRV4) when the current one cannot be written. Returns the path
// written, or "" when neither could be (a failure the handler ignores).
std::string writeErrorLog(const ErrorInfo& e);

}  // namespace wb
