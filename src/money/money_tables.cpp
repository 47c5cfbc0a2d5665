/*
 * Opens and closes the work areas and screen variables of a money document screen of kind 1 or 2.
 * openMoneyScreen closes everything and seeds the screen variables. It then makes sure the
 * deleted-lines table exists on disk and opens each entry of moneyTables in list order. Because
 * the document table comes last, it is the "wdata" area that then gets the party relation and is
 * put on its last record. closeMoneyScreen closes all areas and erases every name
 * moneyScreenVariables lists, so that list has to cover what openMoneyScreen sets.
 */
#include "money_tables.h"

#include <filesystem>

#include "ledger/screen_step.h"
#include "money_kinds.h"
#include "shell/core/settings.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/catalog/table_check.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

// Defaults for the three remark labels, used when the settings file has no key; entry i-1 serves
// remark i, so only the first label has a non-empty default.
constexpr const char* kRemarkDefaults[3] = {"หมายเหตุ", "", ""};

// True when path plus ".DBF" names a file in its folder, whatever the letter case; a missing or
// unreadable folder sets ec and leaves the loop empty, so the answer is false rather than an
// exception.
bool exists(const std::string& path) {
  // File names match in any letter case.
  const std::filesystem::path p(path + ".DBF");
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(p.parent_path(), ec))
    if (equalsNoCase(e.path().filename().string(), p.filename().string())) return true;
  return false;
}

}  // namespace

// Data1 and Data2 get empty index and key, which sends them to OPENTRK; their open name is the
// first letter kept and the rest lowercased, so a table named "DATA1" shows as "Data1".
std::vector<MoneyTable> moneyTables(int kind) {
  const MoneyKind& k = moneyKind(kind);
  return {
      {k.partyTable, k.partyAlias, k.partyOpenName, k.partyTable, "code"},
      {"EMPLOYEE", "Employee", "Employee", "EMPLOYEE", "code"},
      {k.accountTable, "Account", k.accountOpenName, k.accountIndex, "code"},
      {"AUDIT", "Audit", th("บันทึกการแก้ไข"), "AUDIT", "dtos(date)+time"},
      {k.lineTable, "Detail", th(k.lineOpenName), k.lineTable, "Indent+Record"},
      {"DELLINE", "DelLine", findTable("DELLINE")->display, "DELLINE", "INDENT+RECORD"},
      {k.data1, "Data1", std::string(1, k.data1[0]) + lower(std::string(k.data1 + 1)), "", ""},
      {k.data2, "Data2", std::string(1, k.data2[0]) + lower(std::string(k.data2 + 1)), "", ""},
      {k.documentTable, "wdata", th(k.documentOpenName), k.documentTable, "dtos(date)+ticket"},
  };
}

std::vector<std::string> moneyScreenVariables(int kind) {
  const MoneyKind& k = moneyKind(kind);
  return {"CTICKET", k.partyVar, k.partyNameVar, "CREMARK1",  "CREMARK2",  "CREMARK3",  "CDATE",
          "CAMOUNT", "CCASH",    "CDRCR",        "CCHEQUE",   "CCHQ_NO",   "CCHQ_BANK", "NITEM",
          "CREMNAME1", "CREMNAME2", "CREMNAME3", "CVAR1", "CVAR2", "CVAR3", "CTRUSLEVEL", "LAPPEND",
          "CPOS", "CSTATUS", "CPOSITION", "CDTYPE", "CDTICKET", "CDDATE", "CDTIME", "CDAMOUNT", kStepVar};
}

bool openMoneyScreen(int kind, int level) {
  const MoneyKind& k = moneyKind(kind);
  WorkAreas& w = areas();
  w.closeAll();
  VarStore& v = vars();
  // CREMNAME1 to CREMNAME3 come from [Name] remarkKey followed by 1, 2 or 3.
  for (int i = 1; i <= 3; ++i)
    v.set("CREMNAME" + std::to_string(i),
          ReadScreenKey("Name", k.remarkKey + std::to_string(i), th(kRemarkDefaults[i - 1])));
  v.set("CTRUSLEVEL", Value(level));
  v.set(kStepVar, Value(0));
  v.set("CPOS", Value(-1));
  v.set("LAPPEND", Value(false));
  v.set("NITEM", Value(0));
  for (const char* n : {"CVAR1", "CVAR2", "CVAR3"}) v.set(n, Value(0.0));

  // The deleted-lines table is created first because the loop below opens it like every other
  // table.
  const TableDef& deleted = *findTable("DELLINE");
  if (!exists(catalogTablePath(deleted))) createCatalogTable(deleted, resolveFolder(v.text(deleted.folderVar)));
  for (const MoneyTable& t : moneyTables(kind)) {
    const TableDef& def = *findTable(t.file);
    const std::string folder = v.text(def.folderVar);
    // Area 0 is selected before each opening, the xBase way of asking for an unused area.
    w.select(0);
    const bool ok = t.indexFile.empty() ? OPENTRK(folder, t.file, t.alias)
                                        : OPEN(folder, t.file, t.key, false, t.openName, t.indexFile, t.alias);
    // A failed opening closes every table opened so far, so the caller never keeps a partial set.
    if (!ok) {
      w.closeAll();
      return false;
    }
    // Order 3 is set right after the opening, while the weighing table's area is still current.
    if (t.indexFile.empty()) w.cur().setOrder(3);
  }
  // After the loop the document area is selected by alias, related to the party alias on COMPANY
  // and put on its last record in dtos(date)+ticket order, so the screen starts on the latest
  // date.
  w.select("wdata");
  w.cur().setRelation(k.partyAlias, "COMPANY");
  w.cur().goBottom();
  return true;
}

void closeMoneyScreen(int kind) {
  areas().closeAll();
  for (const std::string& n : moneyScreenVariables(kind)) vars().erase(n);
}

}  // namespace wb
