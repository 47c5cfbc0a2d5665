/*
 * Turns an error row into a RuntimeError that carries a 1-based position in the expression text,
 * and then adds context to it as it rises. fail builds and throws the error. rethrowAt stamps a
 * position on errors thrown without one. withText runs last and adds the text and a position note
 * to the message line.
 */
#include "expr_error.h"

#include "expr.h"

namespace wb::expr {

void fail(ErrorId id, int pos, ErrorValues values) {
  ErrorInfo e = errorInfo(id, values);
  e.exprPos = pos;
  throw RuntimeError(std::move(e));
}

void syntaxError(const std::string& reason, int pos) { fail(ErrorId::Syntax, pos, {reason}); }

void rethrowAt(const RuntimeError& e, int pos, const std::string& function) {
  // An error of another expression (evaluated inside a function) keeps its
  // own text and position.
  if (e.info().exprPos != 0 || !e.info().exprText.empty()) throw e;
  ErrorInfo info = e.info();
  info.exprPos = pos;
  if (!function.empty() && info.kind == ErrorKind::TypeMismatch) {
    static const std::string kArg = "Argument error";
    // The leading "Argument error" is cut off so the text is not repeated. "Argument error: too
    // long" leaves ": too long". Any other description gets ": " put in front of it.
    std::string rest =
        info.description.rfind(kArg, 0) == 0 ? info.description.substr(kArg.size()) : ": " + info.description;
    const ErrorRow& row = errorRow(ErrorId::FunctionArgument);
    info.description = errorText(row.id, {function, rest});
    // Only subsystem and codes that the thrown error left empty or zero are taken from the
    // FunctionArgument row.
    if (info.subsystem.empty()) info.subsystem = std::string(row.subsystem);
    if (info.subCode == 0) info.subCode = row.subCode;
    if (info.genCode == 0) info.genCode = row.genCode;
  }
  throw RuntimeError(std::move(info));
}

RuntimeError withText(const RuntimeError& e, const std::string& text) {
  ErrorInfo info = e.info();
  info.exprText = text;
  // The operation line is replaced only when the error names neither an operation nor a file. For
  // text "A+B" at position 3 it becomes "A+B  (position 3)".
  if (info.operation.empty() && info.fileName.empty()) {
    info.operation = text;
    if (info.exprPos > 0) info.operation += "  (position " + std::to_string(info.exprPos) + ")";
  }
  return RuntimeError(std::move(info));
}

void checkLength(std::size_t n, int pos) {
  // n is a byte count. Callers check before or after appending, so text exactly kMaxExprText long
  // passes.
  if (n > kMaxExprText) fail(ErrorId::StringOverflow, pos);
}

}  // namespace wb::expr
