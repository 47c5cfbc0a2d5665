#include "storage_init.h"

#include "storage/index/ntx_key.h"
#include "storage/index/ntx_order.h"
#include "storage/table/engine_hooks.h"

namespace wb {

void initStorage() {
  IndexBackend b;
  b.open = [](const std::string& path, OpenMode mode) -> std::unique_ptr<Order> {
    NtxOpenOptions o;
    o.exclusive = mode == OpenMode::Exclusive;
    o.readOnly = mode == OpenMode::ReadOnly;
    return NtxOrder::open(path, o);
  };
  b.build = [](const std::string& path, const OrderSpec& s, const std::vector<OrderKey>& entries,
               OpenMode mode) -> std::unique_ptr<Order> {
    createNtx(path, NtxSpec{s.keyText, s.keySize, s.keyDecimals, s.unique, s.descending, s.forText},
              entries);
    NtxOpenOptions o;
    o.exclusive = mode == OpenMode::Exclusive;
    o.readOnly = mode == OpenMode::ReadOnly;
    return NtxOrder::open(path, o);
  };
  b.encodeKey = [](const Value& v, int size, int decimals, bool forSeek) {
    return forSeek ? ntxSeekKey(v, size, decimals) : ntxKey(v, size, decimals);
  };
  setIndexBackend(std::move(b));
  setTextCompiler({});  // the expression evaluator
}

}  // namespace wb
