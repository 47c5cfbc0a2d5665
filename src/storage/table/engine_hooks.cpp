#include "engine_hooks.h"

#include "storage/core/date.h"
#include "table_error.h"

#ifdef WB_TABLE_HAVE_EXPR
#include "storage/expr/expr.h"
#endif
#ifdef WB_TABLE_HAVE_NTX
#include "storage/index/ntx_key.h"
#include "storage/index/ntx_order.h"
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

#ifdef WB_TABLE_HAVE_NTX
NtxOpenOptions ntxOptions(OpenMode mode) {
  NtxOpenOptions o;
  o.exclusive = mode == OpenMode::Exclusive;
  o.readOnly = mode == OpenMode::ReadOnly;
  return o;
}

NtxSpec ntxSpec(const OrderSpec& s) {
  return NtxSpec{s.keyText, s.keySize, s.keyDecimals, s.unique, s.descending, s.forText};
}
#endif

IndexBackend defaultBackend() {
  IndexBackend b;
#ifdef WB_TABLE_HAVE_NTX
  b.open = [](const std::string& path, OpenMode mode) -> std::unique_ptr<Order> {
    return NtxOrder::open(path, ntxOptions(mode));
  };
  b.build = [](const std::string& path, const OrderSpec& s, const std::vector<OrderKey>& entries,
               OpenMode mode) -> std::unique_ptr<Order> {
    createNtx(path, ntxSpec(s), entries);
    return NtxOrder::open(path, ntxOptions(mode));
  };
  b.buildFromTable = [](const std::string& path, const OrderSpec& s, KeyTable& entries,
                        OpenMode mode) -> std::unique_ptr<Order> {
    NtxBuilder builder(ntxSpec(s));
    builder.assign(std::move(entries.keys), std::move(entries.recnos));
    builder.write(path);
    return NtxOrder::open(path, ntxOptions(mode));
  };
  b.encodeKey = [](const Value& v, int size, int decimals, bool forSeek) {
    return forSeek ? ntxSeekKey(v, size, decimals) : ntxKey(v, size, decimals);
  };
#endif
  return b;
}

IndexBackend& backend() {
  static IndexBackend b = defaultBackend();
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

void setIndexBackend(IndexBackend b) { backend() = b.open ? std::move(b) : defaultBackend(); }

const IndexBackend& indexBackend() { return backend(); }

}  // namespace wb
