/*
 * Holds the installed compiler and index backend in function-local statics, built empty on first
 * use; the setters replace them.
 */
#include "engine_hooks.h"

#include "table_error.h"

namespace wb {

namespace {

TextCompiler& compiler() {
  static TextCompiler c;
  return c;
}

IndexBackend& backend() {
  static IndexBackend b;
  return b;
}

}  // namespace

void setTextCompiler(TextCompiler c) { compiler() = std::move(c); }

CompiledText compileText(std::string_view text) {
  // With no compiler installed, raises NoEvaluator naming the text.
  if (!compiler()) raise(ErrorId::NoEvaluator, {}, {}, std::string(text));
  return compiler()(text);
}

void setIndexBackend(IndexBackend b) { backend() = std::move(b); }

const IndexBackend& indexBackend() { return backend(); }

}  // namespace wb
