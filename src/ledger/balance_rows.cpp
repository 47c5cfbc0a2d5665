#include "balance_rows.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "storage/catalog/opening.h"
#include "storage/core/error.h"
#include "storage/core/text.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

void apply(WorkArea& a, const Deltas& deltas) {
  for (const auto& [field, d] : deltas) a.setField(field, Value(a.field(field).number() + d));
}

// The row's key fields as stored, against the codes sought (as the seek
// compares them: each over its field's width).
bool holdsKey(const WorkArea& a, const KeyFields& keys) {
  for (const auto& [field, code] : keys) {
    const int i = a.fieldIndex(field);
    const std::size_t width = static_cast<std::size_t>(a.fields()[static_cast<std::size_t>(i)].width);
    std::string want = padRight(code, width);
    want.resize(width, ' ');
    if (a.fieldBytes(i) != want) return false;
  }
  return true;
}

struct CurrentArea {
  int before = areas().current();
  ~CurrentArea() {
    try {
      areas().select(before);
    } catch (...) {}
  }
};

}  // namespace

WorkArea& balanceArea(std::string_view alias) {
  WorkArea* a = areas().find(alias);
  if (!a || !a->used()) raise(ErrorKind::UnknownName, "Alias does not exist: " + std::string(alias));
  return *a;
}

std::string balanceKey(const WorkArea& a, const KeyFields& keys) {
  std::string key;
  for (const auto& [field, code] : keys) {
    int i = a.fieldIndex(field);
    if (i < 0) raise(ErrorKind::UnknownName, "Field does not exist: " + field);
    key += padRight(code, static_cast<std::size_t>(a.fields()[static_cast<std::size_t>(i)].width));
  }
  return key;
}

bool seekCode(WorkArea& a, std::string_view code) {
  if (trim(code).empty()) return false;
  std::string key = trimRight(code);
  if (const Order* o = a.orderAt(a.order())) key = padRight(key, static_cast<std::size_t>(o->keySize()));
  return a.seek(Value(key));
}

bool addToBalanceRow(std::string_view alias, const KeyFields& keys, const Deltas& deltas, bool create) {
  CurrentArea keep;
  WorkArea& a = balanceArea(alias);
  areas().select(a.number());
  const Value key(balanceKey(a, keys));
  std::uint32_t reKeyed = 0;
  while (a.seek(key)) {
    REC_LOCK(0);  // reads the row again: the balance as last committed
    // The row may no longer hold this key: an editor gave it another while
    // we waited (the change belongs to the row that holds this key now), or
    // it was appended by a unit that died and the recovery the lock waited
    // for blanked it. Either way the row is looked for again. The editor's
    // index change came with its commit, so the same row found again means
    // an index out of step with its table, which the seek is left to decide.
    if (!holdsKey(a, keys) && a.recno() != reKeyed) {
      reKeyed = a.recno();
      a.unlock();
      continue;
    }
    apply(a, deltas);
    a.commit();
    a.unlock();
    return true;
  }
  if (!create) return false;
  // Another workstation may be creating the same row: search again under
  // the file lock, which keeps every other writer of this table out.
  FILE_LOCK(0);
  if (!a.seek(key)) {
    while (!a.appendBlank()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const auto& [field, code] : keys) a.setField(field, Value(code));
  }
  apply(a, deltas);
  a.commit();
  a.unlock();
  return true;
}

void lockBalanceRows(std::string_view alias, const std::vector<KeyFields>& rows) {
  CurrentArea keep;
  WorkArea& a = balanceArea(alias);
  areas().select(a.number());
  std::vector<std::string> keys;
  for (const KeyFields& row : rows) {
    const bool blank = std::all_of(row.begin(), row.end(), [](const auto& f) { return trim(f.second).empty(); });
    if (!blank) keys.push_back(balanceKey(a, row));
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  for (const std::string& key : keys) {
    if (!a.seek(Value(key))) continue;
    REC_LOCK(0);
    a.holdLockForUnit();  // the next row's lock would let this one go
  }
}

void holdBalanceRows(std::string_view alias, const std::vector<KeyFields>& rows) {
  lockBalanceRows(alias, rows);
  // A missing row is made under the file lock; as the unit's append it
  // stays locked too.
  for (const KeyFields& r : rows) addToBalanceRow(alias, r, {}, true);
}

}  // namespace wb
