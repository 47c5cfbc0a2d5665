/*
 * Compares the weights stored in the five weighing tables with the weight log. The caller first
 * feeds the log's entries into two indexes: one for the intact part and one for what follows the
 * first break. mismatches() then walks each table read-only, one table at a time. It reports each
 * weighing whose entry is missing, lies past the break or holds another weight. A table not on
 * disk is passed over.
 */
#include "weighing_log_check.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/core/file_system.h"
#include "storage/core/text.h"
#include "storage/table/file_util.h"
#include "storage/table/work_areas.h"
#include "weighing_kinds.h"

namespace wb {

namespace {

constexpr const char* kCheckAlias = "WLOGCHECK";

// Opens a catalog table read-only in a free area for the walk, and closes
// it again; no area when the installation does not have it.
class ReadArea {
 public:
  explicit ReadArea(const TableDef& t) {
    FileStatus st;
    // No file means no area, and get() returns null, which the walk takes as a table not
    // installed.
    if (fileSystem().status(resolvePath(catalogTablePath(t), ".DBF"), st) != 0) return;
    // Any area left under the same alias is closed first, so the open below does not clash with
    // it.
    areas().close(kCheckAlias);
    areas().select(0);
    if (!areas().open(catalogTablePath(t), kCheckAlias, OpenMode::ReadOnly))
      raise(ErrorKind::SharingConflict, "Table in use", catalogTablePath(t) + ".DBF", "weight-log verify");
    area_ = &areas().cur();
    area_->goTop();
  }
  ~ReadArea() {
    // Closing may throw, and a destructor must not let the exception out.
    try {
      areas().close(kCheckAlias);
    } catch (...) {}
  }
  ReadArea(const ReadArea&) = delete;
  ReadArea& operator=(const ReadArea&) = delete;
  WorkArea* get() { return area_; }

 private:
  WorkArea* area_ = nullptr;
};

// The field holds the weight rounded to its decimals (`unit` = 10^decimals).
bool sameWeight(const std::string& logged, double stored, double unit) {
  char* end = nullptr;
  const double w = std::strtod(logged.c_str(), &end);
  // Both sides are rounded to the field's decimals before comparing. With 0 decimals a logged
  // "12000.4" matches a stored 12000; with 1 decimal "12000.4" gives 120004 on both sides. Empty
  // text, or text with anything after the number such as "12000kg", never matches.
  return !logged.empty() && end && *end == '\0' && std::round(w * unit) == std::round(stored * unit);
}

}  // namespace

std::string WeighingMismatch::text() const {
  const std::string weighing = kindCode + "-" + ticket + " " + direction;
  char weight[32];
  // The stored weight is printed with no decimals, so 12000.4 shows as 12000.
  std::snprintf(weight, sizeof weight, "%.0f", stored);
  if (kind == Kind::NoEntry) return weighing + " " + weight + ": no entry of the weighing in the log";
  if (kind == Kind::PastTheBreak)
    return weighing + " " + weight + ": entry " + std::to_string(entry) + " is past the break, not checked";
  return weighing + ": the stored weight " + weight + " differs from entry " + std::to_string(entry) +
         ", which logged " + logged;
}

std::vector<WeighingMismatch> WeighingLogCheck::mismatches() {
  std::vector<WeighingMismatch> out;
  for (int kind = 1; kind <= 5; ++kind) {
    const WeighingKind& k = weighingKind(kind);
    ReadArea weighings(weighingTable(kind));
    WorkArea* a = weighings.get();
    if (!a) continue;
    // WOUT is compared with the decimals of WIN as well.
    const int decimals = a->fields()[static_cast<std::size_t>(a->fieldIndex("WIN"))].decimals;
    const double unit = std::pow(10.0, decimals);
    for (; !a->eof(); a->skip(1)) {
      const std::string stat = trim(a->field("STAT").text());
      if (stat != "1" && stat != "2") continue;
      // Every record with STAT 1 or 2 counts, deleted ones included; records in other states are
      // not weighings to check.
      ++weighings_;
      const std::string ticket = trim(a->field("TICKET").text());
      const WeighingWeights logged = log_.find(k.code, ticket), past = past_.find(k.code, ticket);
      for (const bool in : {true, false}) {
        // A weigh-out exists only on a finished weighing (STAT 2).
        if (!in && stat != "2") continue;
        const LoggedWeight& entry = in ? logged.in : logged.out;
        WeighingMismatch m;
        m.kindCode = k.code;
        m.ticket = ticket;
        m.direction = in ? "IN" : "OUT";
        m.stored = a->field(in ? "WIN" : "WOUT").number();
        m.entry = entry.number;
        // An entry past the break with a higher number than the intact one, including when the
        // intact part has none, makes the weighing unchecked, and its number is reported instead.
        if (const LoggedWeight& later = in ? past.in : past.out; later.number > entry.number) {
          m.kind = WeighingMismatch::Kind::PastTheBreak;
          m.entry = later.number;
        } else if (entry.number == 0) {
          m.kind = WeighingMismatch::Kind::NoEntry;
        } else if (!sameWeight(entry.weight, m.stored, unit)) {
          m.kind = WeighingMismatch::Kind::WeightDiffers;
          m.logged = entry.weight;
        } else {
          continue;
        }
        out.push_back(std::move(m));
      }
    }
  }
  return out;
}

}  // namespace wb
