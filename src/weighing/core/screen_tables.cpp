/*
 * Lists, for each kind, the catalog tables a weighing screen opens and their aliases, and which
 * field of the weighing record relates to which code table. openWeighingScreen closes everything,
 * loads the settings and resets the step variables. It then opens the tables in screenTables
 * order, sets the relations on wdata and loads the buffer from the last record.
 * closeWeighingScreen reverses this.
 */
#include "screen_tables.h"

#include "edit_buffer.h"
#include "ledger/record_guard.h"
#include "screen_settings.h"
#include "step.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/core/var_store.h"
#include "storage/table/work_areas.h"
#include "weighing_kinds.h"

namespace wb {

namespace {

// A child table name paired with the field of the weighing record that setRelation uses to look it
// up.
struct Relation {
  const char* child;
  const char* key;
};

// Any kind other than 1-4 relates only to the company table.
std::vector<Relation> relations(int kind) {
  switch (kind) {
    case 1:
    case 2:
      return {{"farmer", "COMPANY"},    {"product", "PRODUCT"}, {"whouse", "WHOUSE"},
              {"moisture", "MOISTURE"}, {"mixture", "MIXTURE"}, {"truckdt", "TRUCK"}};
    case 3:
    case 4:
      return {{"company", "COMPANY"},
              {"product", "PRODUCT"},
              {"whouse", "WHOUSE"},
              {"quality", "QUALITY"},
              {"truckdt", "TRUCK"}};
    default: return {{"company", "COMPANY"}};
  }
}

}  // namespace

std::vector<ScreenTable> screenTables(int kind) {
  const WeighingKind& k = weighingKind(kind);
  std::vector<ScreenTable> t;
  if (kind == 5) {
    t = {{"COMPANY", "Company"}, {"EMPLOYEE", "Employee"}};
  } else if (k.moisture) {
    t = {{"FARMER", "Farmer"}, {"EMPLOYEE", "Employee"}, {"PRODUCT", "Product"}, {"WHOUSE", "WHouse"},
         {"UNIT", "Unit"},     {"MOISTURE", "Moisture"}, {"MIXTURE", "Mixture"}, {"TRUCKDT", "TruckDt"}};
  } else {
    t = {{"COMPANY", "Company"}, {"EMPLOYEE", "Employee"}, {"PRODUCT", "Product"}, {"WHOUSE", "WHouse"},
         {"UNIT", "Unit"},       {"QUALITY", "Quality"},   {"TRUCKDT", "TruckDt"}};
  }
  t.push_back({"STOCK", "Stock"});
  t.push_back({k.accountTable, "Account"});
  // Only kinds with quality open the order table, under the alias "Order" that the order checks
  // look for.
  if (k.quality) t.push_back({"ORACC", "Order"});
  t.push_back({"AUDIT", "Audit"});
  t.push_back({k.table, kWdata});
  return t;
}

bool openWeighingScreen(int kind, int level) {
  WorkAreas& w = areas();
  w.closeAll();
  loadScreenSettings(kind);
  VarStore& v = vars();
  v.set("CTRUSLEVEL", Value(level));
  endStep();
  v.set("CPOS", Value(-1));
  for (const char* n : {"CVAR1", "CVAR2", "CVAR3"}) v.set(n, Value(0.0));
  for (const ScreenTable& t : screenTables(kind)) {
    // One failed open closes the tables already opened, so the screen is either fully open or not
    // open at all.
    if (!openCatalogTable(*findTable(t.file), false, t.alias)) {
      w.closeAll();
      return false;
    }
  }
  WorkArea& a = wdataArea();
  // Relations are set only after every table is open, because each child alias must already exist.
  for (const Relation& r : relations(kind)) a.setRelation(r.child, r.key);
  // The buffer is loaded from the last record, so the screen starts on the most recent weighing.
  a.goBottom();
  loadBuffer(kind);
  return true;
}

void closeWeighingScreen(int kind) {
  areas().closeAll();
  releaseScreenValues(kind);
}

}  // namespace wb
