/*
 * Plugs the engine's two hooks into real implementations: the index backend becomes NTX files,
 * opened, built and keyed through the NTX functions, and the text compiler becomes the expression
 * parser and evaluator. It also makes the process's work areas the data of the evaluator's default
 * context. initStorage runs both installers.
 */
#include "storage_init.h"

#include <memory>

#include "storage/expr/expr.h"
#include "storage/index/ntx_key.h"
#include "storage/index/ntx_order.h"
#include "storage/table/engine_hooks.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

// Any mode other than Exclusive or ReadOnly leaves both flags false, giving a shared, writable
// open.
NtxOpenOptions ntxOptions(OpenMode mode) {
  NtxOpenOptions o;
  o.exclusive = mode == OpenMode::Exclusive;
  o.readOnly = mode == OpenMode::ReadOnly;
  return o;
}

NtxSpec ntxSpec(const OrderSpec& s) {
  return NtxSpec{s.keyText, s.keySize, s.keyDecimals, s.unique, s.descending, s.forText};
}

}  // namespace

void installNtxIndexes() {
  IndexBackend b;
  b.open = [](const std::string& path, OpenMode mode) -> std::unique_ptr<Order> {
    return NtxOrder::open(path, ntxOptions(mode));
  };
  // Writes the whole file from the given entries first, then reopens it like any other index, so a
  // built order and an opened one go through the same path.
  b.build = [](const std::string& path, const OrderSpec& s, const std::vector<OrderKey>& entries,
               OpenMode mode) -> std::unique_ptr<Order> {
    createNtx(path, ntxSpec(s), entries);
    return NtxOrder::open(path, ntxOptions(mode));
  };
  b.buildFromTable = [](const std::string& path, const OrderSpec& s, KeyTable& entries,
                        OpenMode mode) -> std::unique_ptr<Order> {
    NtxBuilder builder(ntxSpec(s));
    // The key and record-number vectors are moved out, so the caller's KeyTable is left emptied
    // after the build.
    builder.assign(std::move(entries.keys), std::move(entries.recnos));
    builder.write(path);
    return NtxOrder::open(path, ntxOptions(mode));
  };
  // A seek key and a stored key are encoded by different functions; forSeek chooses which.
  b.encodeKey = [](const Value& v, int size, int decimals, bool forSeek) {
    return forSeek ? ntxSeekKey(v, size, decimals) : ntxKey(v, size, decimals);
  };
  setIndexBackend(std::move(b));
}

void installExprCompiler() {
  setTextCompiler([](std::string_view text) -> CompiledText {
    // Each text is parsed once. The shared_ptr captured by the returned closure keeps the compiled
    // tree alive for as long as any copy of the closure exists.
    std::shared_ptr<const Expr> e = compile(text);
    return [e](DataScope& scope) {
      // A fresh context per call, pointed at the caller's scope, so one compiled text can be
      // evaluated against different scopes.
      EvalContext ctx;
      ctx.data = &scope;
      return e->eval(ctx);
    };
  });
  defaultContext().data = &areas();
}

void initStorage() {
  installNtxIndexes();
  installExprCompiler();
}

}  // namespace wb
