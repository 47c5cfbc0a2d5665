#include "engine_hooks.h"

#include "storage/core/date.h"
#include "table_error.h"

#ifdef WB_TABLE_HAVE_EXPR
#include "storage/expr/expr.h"
#endif

namespace wb {

namespace {

TextCompiler defaultCompiler() {
#ifdef WB_TABLE_HAVE_EXPR
  return [](std::string_view text) -> CompiledText {
    std::shared_ptr<const Expr> e = compile(text);
    return [e](DataScope& scope) {
      EvalContext ctx;
      ctx.data = &scope;
      return e->eval(ctx);
    };
  };
#else
  return {};
#endif
}

TextCompiler& compiler() {
  static TextCompiler c = defaultCompiler();
  return c;
}

IndexBackend& backend() {
  static IndexBackend b;
  return b;
}

}  // namespace

void setTextCompiler(TextCompiler c) { compiler() = c ? std::move(c) : defaultCompiler(); }

CompiledText compileText(std::string_view text) {
  if (!compiler())
    tableError(ErrorKind::Generic, kGenUnsupported, 1050, "No expression evaluator installed", {},
               std::string(text));
  return compiler()(text);
}

void setIndexBackend(IndexBackend b) { backend() = std::move(b); }

const IndexBackend& indexBackend() { return backend(); }

}  // namespace wb
