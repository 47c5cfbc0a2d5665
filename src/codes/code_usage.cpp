/*
 * Decides whether a code is still referred to by scanning the places that usesOf lists for its
 * code table. codeInUse opens each listed table under one scratch alias, scans it with used,
 * closes it and stops at the first hit. The area that was current before is selected again on
 * return and on an exception.
 */
#include "code_usage.h"

#include <filesystem>
#include <vector>

#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/core/text.h"
#include "storage/table/file_util.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

constexpr const char* kScanAlias = "CODEUSE";

// One place where a code can be referred to: a table, the field holding the code, and the test
// that makes a matching row count.
struct Use {
  const char* table;
  const char* field;
  bool waitingOnly;              // weighings: only STAT "1"
  const char* balanceFields[2];  // balance rows: any of these not 0
};

std::vector<Use> usesOf(int tableNo) {
  switch (tableNo) {
    case 1:
      return {{"WDATA1", "COMPANY", true, {}},
              {"WDATA2", "COMPANY", true, {}},
              {"APACC", "CODE", false, {"BALANCE", "BORROW"}}};
    case 2:
      return {{"WDATA3", "COMPANY", true, {}},
              {"WDATA4", "COMPANY", true, {}},
              {"WDATA5", "COMPANY", true, {}},
              {"ARACC", "CODE", false, {"BALANCE", "BORROW"}}};
    case 3:
    case 5: {
      const char* field = tableNo == 3 ? "PRODUCT" : "WHOUSE";
      std::vector<Use> u;
      for (const char* t : {"WDATA1", "WDATA2", "WDATA3", "WDATA4"}) u.push_back({t, field, true, {}});
      // Stock rows hold a product under CODE but a warehouse under WHOUSE; only BALANCE is tested,
      // and the null second slot is skipped.
      u.push_back({"STOCK", tableNo == 3 ? "CODE" : "WHOUSE", false, {"BALANCE", nullptr}});
      return u;
    }
    case 6: {
      std::vector<Use> u;
      for (const char* t : {"WDATA1", "WDATA2", "WDATA3", "WDATA4"}) u.push_back({t, "UNIT", true, {}});
      return u;
    }
    default: return {};
  }
}

bool used(WorkArea& a, const Use& u, const std::string& code) {
  for (a.goTop(); !a.eof(); a.skip(1)) {
    // Codes are compared with trailing blanks removed on both sides, and marked rows never count.
    if (a.deleted() || trimRight(a.field(u.field).text()) != code) continue;
    if (u.waitingOnly) {
      if (trim(a.field("STAT").text()) == "1") return true;
      continue;
    }
    for (const char* f : u.balanceFields)
      if (f && a.field(f).number() != 0) return true;
  }
  return false;
}

}  // namespace

bool codeInUse(int tableNo, const std::string& code) {
  const std::string want = trimRight(code);
  // A blank code is never in use, so no table is opened for it.
  if (trim(want).empty()) return false;
  WorkAreas& w = areas();
  const int before = w.current();
  bool found = false;
  for (const Use& u : usesOf(tableNo)) {
    const TableDef* t = findTable(u.table);
    if (!t) continue;
    const std::string path = catalogTablePath(*t);
    std::error_code ec;
    if (!std::filesystem::exists(resolvePath(path, ".DBF"), ec)) continue;
    w.select(0);
    try {
      if (w.open(path, kScanAlias, OpenMode::Shared)) found = used(w.cur(), u, want);
    } catch (...) {
      w.close(kScanAlias);
      w.select(before);
      throw;
    }
    w.close(kScanAlias);
    if (found) break;
  }
  w.select(before);
  return found;
}

}  // namespace wb
