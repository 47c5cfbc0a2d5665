#pragma once
// The two plug-ins of the work areas: the expression evaluator (index keys,
// FOR conditions, relation keys, conditions given as text) and the index
// files (opening, building, key encoding). Installed once at start-up
// (initStorage()); the table engine itself knows neither format.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbf_table.h"
#include "storage/core/data_scope.h"
#include "storage/core/order.h"
#include "storage/core/value.h"

namespace wb {

// An expression text compiled once. It is evaluated against a scope whose
// current area is the area the text belongs to (the table of an index key,
// the parent of a relation); names qualified with an alias reach other areas.
using CompiledText = std::function<Value(DataScope& scope)>;
using TextCompiler = std::function<CompiledText(std::string_view text)>;

// Installs the compiler (replacing the previous one); an empty function
// leaves none. initStorage() installs the expression evaluator.
void setTextCompiler(TextCompiler c);
// Compiles through the installed compiler. Throws RuntimeError when there is
// none or the text does not compile.
CompiledText compileText(std::string_view text);

struct OrderSpec {
  std::string keyText;
  std::string forText;  // "" for none
  int keySize = 0;
  int keyDecimals = 0;
  bool unique = false;
  bool descending = false;
};

// The keys of many records at once, for building an index: entry i is the
// keySize bytes at keys[i * keySize] with record recnos[i].
struct KeyTable {
  int keySize = 0;
  std::string keys;
  std::vector<std::uint32_t> recnos;
  std::size_t size() const { return recnos.size(); }
};

struct IndexBackend {
  // Opens an existing index file (the exact path) as an order. In Shared
  // and ReadOnly mode the order takes its index locks per operation.
  std::function<std::unique_ptr<Order>(const std::string& path, OpenMode mode)> open;
  // Writes a new index file at `path`, replacing an old one, holding
  // `entries` (sorted ascending by key bytes, unsigned, then record number;
  // a descending order reverses them), and returns it open.
  std::function<std::unique_ptr<Order>(const std::string& path, const OrderSpec& spec,
                                       const std::vector<OrderKey>& entries, OpenMode mode)>
      build;
  // Optional, the same as `build` without the sorting by the caller: the
  // entries in any order, which the backend sorts (and, for a unique order,
  // keeps the lowest record of equal keys). It may take the table's
  // contents. Work areas use it when set.
  std::function<std::unique_ptr<Order>(const std::string& path, const OrderSpec& spec, KeyTable& entries,
                                       OpenMode mode)>
      buildFromTable;
  // Key bytes of a number, date or logical value for an order of this key
  // size and decimals (numbers in the order-preserving encoding, dates as
  // DTOS). `forSeek`: the bytes a seek compares, where a number too wide
  // for the key must not be an error. Text keys never come here: the work
  // area pads them (index maintenance) or keeps them short (partial seeks).
  std::function<std::string(const Value& v, int keySize, int keyDecimals, bool forSeek)> encodeKey;
};

// Installs the index plug-in (replacing the previous one); a backend
// without `open` leaves none, and opening or building an order fails.
// initStorage() installs the NTX index files.
void setIndexBackend(IndexBackend b);
const IndexBackend& indexBackend();

}  // namespace wb
