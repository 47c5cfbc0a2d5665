#include "balance_rows.h"

#include <chrono>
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

bool rowHasCodes(const WorkArea& a, const KeyFields& keys) {
  for (const auto& [field, code] : keys)
    if (trimRight(a.field(field).text()) != trimRight(code)) return false;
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
  while (a.seek(key)) {
    REC_LOCK(0);  // reads the row again: the balance as last committed
    // A row appended by a unit that died is blanked by the recovery the
    // lock waited for: the row is looked for again.
    if (!rowHasCodes(a, keys)) {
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

}  // namespace wb
