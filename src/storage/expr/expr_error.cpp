#include "expr_error.h"

#include "expr.h"

namespace wb::expr {

namespace {

int generalCode(ErrorKind kind, int subCode) {
  // The general codes of the run-time error kinds of the family.
  switch (kind) {
    case ErrorKind::Syntax: return 7;
    case ErrorKind::UnknownFunction: return 12;
    case ErrorKind::UnknownName: return subCode == kNoAlias ? 15 : 14;
    case ErrorKind::TypeMismatch: return 1;
    default: return subCode == kBound ? 2 : (subCode == kStringOverflow ? 3 : 0);
  }
}

}  // namespace

void fail(ErrorKind kind, int subCode, std::string description, int pos) {
  ErrorInfo e;
  e.kind = kind;
  e.genCode = generalCode(kind, subCode);
  e.subsystem = "BASE";
  e.subCode = subCode;
  e.description = std::move(description);
  e.exprPos = pos;
  throw RuntimeError(std::move(e));
}

void syntaxError(const std::string& reason, int pos) {
  fail(ErrorKind::Syntax, kSyntax, "Syntax error: " + reason, pos);
}

void rethrowAt(const RuntimeError& e, int pos, const std::string& function) {
  // An error of another expression (evaluated inside a function) keeps its
  // own text and position.
  if (e.info().exprPos != 0 || !e.info().exprText.empty()) throw e;
  ErrorInfo info = e.info();
  info.exprPos = pos;
  if (!function.empty() && info.kind == ErrorKind::TypeMismatch) {
    static const std::string kArg = "Argument error";
    std::string rest = info.description.rfind(kArg, 0) == 0
                           ? info.description.substr(kArg.size())
                           : ": " + info.description;
    info.description = kArg + " in " + function + rest;
    if (info.subsystem.empty()) info.subsystem = "BASE";
    if (info.subCode == 0) info.subCode = kArgument;
    if (info.genCode == 0) info.genCode = 1;
  }
  throw RuntimeError(std::move(info));
}

RuntimeError withText(const RuntimeError& e, const std::string& text) {
  ErrorInfo info = e.info();
  info.exprText = text;
  if (info.operation.empty() && info.fileName.empty()) {
    info.operation = text;
    if (info.exprPos > 0) info.operation += "  (position " + std::to_string(info.exprPos) + ")";
  }
  return RuntimeError(std::move(info));
}

void checkLength(std::size_t n, int pos) {
  if (n > kMaxExprText)
    fail(ErrorKind::Generic, kStringOverflow, "String overflow", pos);
}

}  // namespace wb::expr
