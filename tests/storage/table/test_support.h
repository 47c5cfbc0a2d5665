/*
 * Keeps indexes in a process-wide map keyed by path, and each MemoryOrder is a view onto a shared
 * MemoryIndex, so two opens of one path see the same entries and counters. installMemoryIndexes
 * registers open, build and encodeKey hooks. A build must come before any open of its path, or the
 * open raises NotFound. The map outlives each test, so a fixture clears it before installing.
 * compileTestText splits a key text into terms once and returns a closure that reads fields
 * through the DataScope it is given on each call.
 */
#pragma once
// Stand-ins for the two plug-ins of the work areas, and small helpers:
// an in-memory Order (entries shared by path, as two opens share a file)
// and a compiler for the key texts the tests use: terms joined by "+",
// each a field (bare, FIELD->name or alias->name), DTOS(field) or a
// quoted text. The scratch folder and file helpers come from tests/support.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "storage/core/error.h"
#include "storage/core/text.h"
#include "storage/table/engine_hooks.h"
#include "storage/table/work_areas.h"
#include "support/files.h"
#include "support/fixture_paths.h"
#include "support/scratch_dir.h"

namespace wb::testing_support {

// Compares keys bytewise, and a key sorts before any longer key it begins. Ties are broken by
// record number, so one key may hold several records, e.g. {"AB",5} < {"ABC",1} < {"ABC",2}.
struct EntryLess {
  bool operator()(const OrderKey& a, const OrderKey& b) const {
    int c = std::memcmp(a.key.data(), b.key.data(), std::min(a.key.size(), b.key.size()));
    if (c) return c < 0;
    if (a.key.size() != b.key.size()) return a.key.size() < b.key.size();
    return a.recno < b.recno;
  }
};

struct MemoryIndex {
  OrderSpec spec;
  std::set<OrderKey, EntryLess> entries;
  // Counters bumped through any view of this index, so tests can count syncs and batched updates.
  int syncs = 0;
  int updates = 0;  // calls of update()
};

inline std::map<std::string, std::shared_ptr<MemoryIndex>>& memoryIndexes() {
  // Function-local static: one map for the whole process, built on first call.
  static std::map<std::string, std::shared_ptr<MemoryIndex>> m;
  return m;
}

class MemoryOrder : public Order {
 public:
  MemoryOrder(std::string path, std::shared_ptr<MemoryIndex> ix) : path_(std::move(path)), ix_(std::move(ix)) {}
  const std::string& path() const override { return path_; }
  const std::string& keyText() const override { return ix_->spec.keyText; }
  const std::string& forText() const override { return ix_->spec.forText; }
  int keySize() const override { return ix_->spec.keySize; }
  int keyDecimals() const override { return ix_->spec.keyDecimals; }
  bool unique() const override { return ix_->spec.unique; }
  bool descending() const override { return false; }
  std::optional<OrderKey> first() override {
    if (ix_->entries.empty()) return {};
    return *ix_->entries.begin();
  }
  std::optional<OrderKey> last() override {
    if (ix_->entries.empty()) return {};
    return *ix_->entries.rbegin();
  }
  // upper_bound skips an entry equal to `at`; `at` need not be in the set.
  std::optional<OrderKey> next(const OrderKey& at) override {
    auto it = ix_->entries.upper_bound(at);
    if (it == ix_->entries.end()) return {};
    return *it;
  }
  // The entry just before the first one not less than `at`; empty when none precedes it.
  std::optional<OrderKey> prev(const OrderKey& at) override {
    auto it = ix_->entries.lower_bound(at);
    if (it == ix_->entries.begin()) return {};
    return *--it;
  }
  // Linear scan in key order over the first prefix.size() bytes of each key, a shorter key
  // counting as less. The first equal head is found; otherwise a soft seek stops on the first
  // greater key and a hard seek returns nothing. With keys A, B1, B2, prefix "B" finds B1, and an
  // empty prefix finds the first key.
  SeekResult seek(std::string_view prefix, bool soft) override {
    for (const OrderKey& e : ix_->entries) {
      std::string_view head = std::string_view(e.key).substr(0, prefix.size());
      int c = std::memcmp(head.data(), prefix.data(), std::min(head.size(), prefix.size()));
      if (c == 0 && head.size() < prefix.size()) c = -1;
      if (c < 0) continue;
      if (c == 0) return SeekResult{e, true};
      return soft ? SeekResult{e, false} : SeekResult{};
    }
    return {};
  }
  bool contains(const OrderKey& k) override { return ix_->entries.count(k) > 0; }
  // 1-based rank in key order, or 0 when absent.
  std::uint32_t position(const OrderKey& k) override {
    auto it = ix_->entries.find(k);
    if (it == ix_->entries.end()) return 0;
    return static_cast<std::uint32_t>(std::distance(ix_->entries.begin(), it)) + 1;
  }
  std::uint32_t count() override { return static_cast<std::uint32_t>(ix_->entries.size()); }
  void insert(const OrderKey& k) override {
    // For a unique order, a key already held by any record is not added again.
    if (unique())
      for (const auto& e : ix_->entries)
        if (e.key == k.key) return;
    ix_->entries.insert(k);
  }
  void remove(const OrderKey& k) override { ix_->entries.erase(k); }
  void update(std::span<const OrderKey> removes, std::span<const OrderKey> inserts) override {
    // Counts each batch, then passes the spans to Order::update.
    ++ix_->updates;
    Order::update(removes, inserts);
  }
  // Only counts; there is nothing to flush.
  void sync() override { ++ix_->syncs; }

 private:
  std::string path_;
  std::shared_ptr<MemoryIndex> ix_;
};

// The index plug-in over memoryIndexes(); build() also touches the file so
// that the path exists, as a real index file would.
inline void installMemoryIndexes() {
  IndexBackend b;
  b.open = [](const std::string& path, OpenMode) -> std::unique_ptr<Order> {
    auto it = memoryIndexes().find(path);
    if (it == memoryIndexes().end()) raise(ErrorKind::NotFound, "no such memory index", path);
    return std::make_unique<MemoryOrder>(path, it->second);
  };
  // Replaces any index already at the path. The size check catches duplicate key and record pairs,
  // which the set would merge silently.
  b.build = [](const std::string& path, const OrderSpec& spec, const std::vector<OrderKey>& entries,
               OpenMode) -> std::unique_ptr<Order> {
    auto ix = std::make_shared<MemoryIndex>();
    ix->spec = spec;
    for (const auto& e : entries) {
      EXPECT_EQ(e.key.size(), static_cast<std::size_t>(spec.keySize));
      ix->entries.insert(e);
    }
    EXPECT_EQ(ix->entries.size(), entries.size()) << "duplicate entries given to build";
    memoryIndexes()[path] = ix;
    // Creates the file so that the path exists on disk.
    std::ofstream(path) << "memory index\n";
    return std::make_unique<MemoryOrder>(path, ix);
  };
  // Dates become DTOS text and numbers are padded on the left to `size`. Anything else becomes "T"
  // or "F" through logical().
  b.encodeKey = [](const Value& v, int size, int, bool) -> std::string {
    if (v.isDate()) return DTOS(v.dateValue());
    if (v.isNumber()) return padLeft(numberToPlainText(v.number()), static_cast<std::size_t>(size));
    return v.logical() ? "T" : "F";
  };
  setIndexBackend(b);
}

// Test compiler: "A+B", "alias->F", "FIELD->F", "DTOS(F)", "'lit'".
inline CompiledText compileTestText(std::string_view text) {
  std::vector<std::string> terms;
  std::string cur;
  bool quoted = false;
  for (char c : text) {
    // Either quote sign flips the same flag, so "+" inside quotes stays in its term; "CODE+'!'"
    // gives terms CODE and '!'.
    if (c == '\'' || c == '"') quoted = !quoted;
    if (c == '+' && !quoted) {
      terms.push_back(trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  terms.push_back(trim(cur));
  return [terms](DataScope& scope) -> Value {
    Value out;
    for (const std::string& t0 : terms) {
      std::string t = t0;
      bool dtos = false;
      // The DTOS( test ignores letter case; the five leading characters and the closing
      // parenthesis are removed.
      if (upper(t).rfind("DTOS(", 0) == 0) {
        dtos = true;
        t = trim(t.substr(5, t.size() - 6));
      }
      Value v;
      if (!t.empty() && (t[0] == '\'' || t[0] == '"')) {
        // The quotes are dropped by cutting the first and last characters.
        v = Value(t.substr(1, t.size() - 2));
      } else {
        std::string alias, name = t;
        auto arrow = t.find("->");
        if (arrow != std::string::npos) {
          alias = t.substr(0, arrow);
          name = t.substr(arrow + 2);
        }
        // A bare name passes an empty alias, and FIELD->name passes "FIELD" unchanged.
        auto ref = scope.findField(alias, name);
        if (!ref) raise(ErrorKind::UnknownName, "Variable does not exist: " + t);
        v = scope.readField(*ref);
      }
      if (dtos) v = Value(DTOS(v.dateValue()));
      // A single term keeps its own type; joined terms become text, e.g. "A    " and "!" give "A
      // !".
      if (out.isNil())
        out = v;
      else
        out = Value(out.text() + v.text());
    }
    return out;
  };
}

inline void installTestCompiler() { setTextCompiler(compileTestText); }

using test::readFile;
using test::ScratchDir;
using test::writeFile;

// Width and decimals default to 0.
inline DbfField fld(const char* name, char type, int width = 0, int dec = 0) {
  DbfField f;
  f.name = name;
  f.type = type;
  f.width = width;
  f.decimals = dec;
  return f;
}

// Expects `fn` to throw a RuntimeError of `kind`; returns it.
template <class F>
ErrorInfo expectError(ErrorKind kind, F&& fn) {
  // Exceptions other than RuntimeError are not caught here. When nothing is thrown, the test fails
  // and an empty ErrorInfo is returned.
  try {
    fn();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(static_cast<int>(e.info().kind), static_cast<int>(kind)) << e.what();
    return e.info();
  }
  ADD_FAILURE() << "no RuntimeError thrown";
  return {};
}

}  // namespace wb::testing_support
