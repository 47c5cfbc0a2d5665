#include "consec.h"

#include "shell/core/number_helpers.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

constexpr const char* kAlias = "Consec";

// Closes "Consec" and makes the caller's area current again, however the
// function ends.
struct ConsecScope {
  explicit ConsecScope(int previous) : previous(previous) {}
  ~ConsecScope() {
    try {
      areas().close(kAlias);
      areas().select(previous);
    } catch (...) {}
  }
  int previous;
};

}  // namespace

std::optional<std::string> takeRunningNumber(std::string_view key, bool take) {
  WorkAreas& w = areas();
  ConsecScope scope(w.current());
  const TableDef& t = codeTable(11);
  if (!OPEN(vars().text("CDRV1"), t.file, t.indexes.front().key, false, t.display, t.indexes.front().file, kAlias)) {
    prompter().alert(th(kConsecCannotOpen), th(kConsecTitle));
    return std::nullopt;
  }
  WorkArea& a = w.cur();
  // The whole code: "TRK01" must not find a series "TRK010".
  const Order* o = a.orderAt(a.order());
  std::string code(key);
  if (o && code.size() < static_cast<std::size_t>(o->keySize()))
    code = padRight(code, static_cast<std::size_t>(o->keySize()));
  if (!a.seek(Value(code))) {
    prompter().alert(th(kConsecNotFound) + std::string(key), th(kConsecTitle));
    return std::nullopt;
  }
  if (!take) return ZERO(a.field("CSNO").number(), 6);

  // Locking reads the record again, so CSNO is the value the last
  // workstation committed.
  REC_LOCK(0);
  double n = a.field("CSNO").number();
  a.setField("CSNO", Value(n + 1));
  w.commitAll();
  w.unlockAll();
  return ZERO(n, 6);
}

std::string CONSEC(std::string_view key, std::string_view mode) {
  bool take = !mode.empty() && (mode[0] == 'W' || mode[0] == 'w');
  return takeRunningNumber(key, take).value_or("000000");
}

}  // namespace wb
