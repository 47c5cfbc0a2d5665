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

std::string key(std::string_view kindCode, std::string_view ticket) {
  return std::string(trim(kindCode)) + "-" + trim(ticket);
}

// Opens a catalog table read-only in a free area for the walk, and closes
// it again; false when the installation does not have it.
class ReadArea {
 public:
  explicit ReadArea(const TableDef& t) {
    FileStatus st;
    if (fileSystem().status(resolvePath(catalogTablePath(t), ".DBF"), st) != 0) return;
    areas().close(kCheckAlias);
    areas().select(0);
    if (!areas().open(catalogTablePath(t), kCheckAlias, OpenMode::ReadOnly))
      raise(ErrorKind::SharingConflict, "Table in use", catalogTablePath(t) + ".DBF", "weight-log verify");
    area_ = &areas().cur();
    area_->goTop();
  }
  ~ReadArea() {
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
  return !logged.empty() && end && *end == '\0' && std::round(w * unit) == std::round(stored * unit);
}

}  // namespace

std::string WeighingMismatch::text() const {
  const std::string weighing = kindCode + "-" + ticket + " " + direction;
  const std::string name = "entry " + std::to_string(entry);
  char weight[32];
  std::snprintf(weight, sizeof weight, "%.0f", stored);
  switch (kind) {
    case Kind::NoNumber: return weighing + " " + weight + ": no weight log entry kept with the weighing";
    case Kind::NotInLog: return weighing + " " + weight + ": " + name + " is not in the log";
    case Kind::OtherWeighing: return weighing + " " + weight + ": " + name + " is the weight of another weighing";
    case Kind::WeightDiffers:
      return weighing + ": the stored weight " + weight + " differs from " + name + ", which logged " + logged;
  }
  return weighing;
}

WeighingLogCheck::WeighingLogCheck() {
  ReadArea rows(*findTable(kWeightNumbersTable));
  WorkArea* a = rows.get();
  if (!a) return;
  for (; !a->eof(); a->skip(1)) {
    WeighingEntries e;
    e.in = KeptEntry{static_cast<std::uint64_t>(a->field("IN_ENTRY").number()), a->field("IN_MANUAL").logical()};
    e.out = KeptEntry{static_cast<std::uint64_t>(a->field("OUT_ENTRY").number()), a->field("OUT_MANUAL").logical()};
    if (e.in.number) wanted_.insert(e.in.number);
    if (e.out.number) wanted_.insert(e.out.number);
    kept_[key(a->field("KIND").text(), a->field("TICKET").text())] = e;
  }
}

void WeighingLogCheck::see(const WeightEntry& e) {
  if (wanted_.count(e.number)) logged_[e.number] = Logged{e.kind, e.ticket, e.direction == "IN", e.weight};
}

std::vector<WeighingMismatch> WeighingLogCheck::mismatches() {
  std::vector<WeighingMismatch> out;
  for (int kind = 1; kind <= 5; ++kind) {
    const WeighingKind& k = weighingKind(kind);
    ReadArea weighings(weighingTable(kind));
    WorkArea* a = weighings.get();
    if (!a) continue;
    const int decimals = a->fields()[static_cast<std::size_t>(a->fieldIndex("WIN"))].decimals;
    const double unit = std::pow(10.0, decimals);
    for (; !a->eof(); a->skip(1)) {
      const std::string stat = trim(a->field("STAT").text());
      if (stat != "1" && stat != "2") continue;
      ++weighings_;
      const std::string ticket = trim(a->field("TICKET").text());
      auto row = kept_.find(key(k.code, ticket));
      for (const bool in : {true, false}) {
        if (!in && stat != "2") continue;
        WeighingMismatch m;
        m.kindCode = k.code;
        m.ticket = ticket;
        m.direction = in ? "IN" : "OUT";
        m.stored = a->field(in ? "WIN" : "WOUT").number();
        m.entry = row == kept_.end() ? 0 : (in ? row->second.in : row->second.out).number;
        auto logged = logged_.find(m.entry);
        if (m.entry == 0) {
          m.kind = WeighingMismatch::Kind::NoNumber;
        } else if (logged == logged_.end()) {
          m.kind = WeighingMismatch::Kind::NotInLog;
        } else if (logged->second.kindCode != k.code || logged->second.ticket != ticket || logged->second.in != in) {
          m.kind = WeighingMismatch::Kind::OtherWeighing;
        } else if (!sameWeight(logged->second.weight, m.stored, unit)) {
          m.kind = WeighingMismatch::Kind::WeightDiffers;
        } else {
          continue;
        }
        if (logged != logged_.end()) m.logged = logged->second.weight;
        out.push_back(std::move(m));
      }
    }
  }
  return out;
}

}  // namespace wb
