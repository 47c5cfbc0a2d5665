/*
 * Drives the pack-and-reindex run. groupTables fixes which tables each ticked group covers and in
 * what order, reindexRunList turns the ticked groups into catalog definitions, and runReindex
 * passes each one to FINDEX under guardedAction after journal recovery. FINDEX closes every work
 * area, opens one table exclusively in area 0, packs out the records marked deleted while removing
 * its index files, rebuilds each index from the catalog keys, then commits and closes. The shared
 * work areas and the maintenance progress are global state; every path out of FINDEX leaves all
 * areas closed.
 */
#include "reindex.h"

#include "ledger/transaction.h"
#include "maintenance_files.h"
#include "progress.h"
#include "shell/core/screen_guard.h"
#include "shell/core/sound.h"
#include "storage/catalog/opening.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/table/dbf_format.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

// Built once on first use and returned by reference; the group order, and the table order inside
// each group, are the run order.
const std::vector<std::pair<ReindexGroup, std::vector<const char*>>>& groupTables() {
  static const std::vector<std::pair<ReindexGroup, std::vector<const char*>>> list = {
      {ReindexGroup::Weighings, {"WDATA1", "WDATA2", "WDATA3", "WDATA4", "WDATA5"}},
      // The deleted-line side table goes with the lines it names.
      {ReindexGroup::Money,
       {"MONEY1", "MONEY2", "MONEY3", "MONEY4", "STOCK1", "DETAIL1", "DETAIL2", "DETAIL3", "DELLINE"}},
      {ReindexGroup::Balances, {"AUDIT", "STOCK", "APACC", "ARACC", "ORACC"}},
      {ReindexGroup::Codes,
       {"FARMER", "COMPANY", "PRODUCT", "EMPLOYEE", "WHOUSE", "UNIT", "TRUCKDT", "MOISTURE", "MIXTURE", "QUALITY",
        "CONSEC", "REPLIST", "LOGGER"}},
  };
  return list;
}

void alert(const std::string& text) { prompter().alert(text, th(kTitleReindexAlert)); }

}  // namespace

std::vector<ReindexEntry> reindexRunList(const ReindexGroups& groups) {
  std::vector<ReindexEntry> out;
  for (const auto& [group, names] : groupTables()) {
    // ReindexGroup values start at 1, so Money (2) reads groups[1] and Codes (4) reads groups[3].
    if (!groups[static_cast<std::size_t>(group) - 1]) continue;
    for (const char* n : names) out.push_back({group, findTable(n)});
  }
  return out;
}

FindexResult FINDEX(const TableDef& t, std::uint32_t* removed) {
  // Zeroed first, so a caller sees 0 after every early return; it gets the pack count only after a
  // successful commit.
  if (removed) *removed = 0;
  WorkAreas& w = areas();
  w.closeAll();
  MaintenanceProgress& progress = maintenanceProgress();
  progress.begin(th(kTitleReindexDialog), th(kReindexStatusTable) + t.file);
  // Ends the progress step on every exit, early returns and exceptions included.
  struct EndStep {
    MaintenanceProgress& p;
    ~EndStep() { p.end(); }
  } endStep{progress};

  const std::string file = maintenanceTableFile(t);
  if (!maintenanceFileExists(file)) {
    // An optional table that is absent returns quietly; a required one that is absent is shown and
    // reported Missing.
    if (t.optional) return FindexResult::Absent;
    alert(th(kMsgReindexMissing) + t.file);
    return FindexResult::Missing;
  }
  w.select(0);
  // Nothing is touched when the exclusive open fails within the wait; the area is closed again.
  if (!NET_USE(catalogTablePath(t), true, kMaintenanceWaitSeconds, t.alias)) {
    w.closeAll();
    alert(t.file + th(kMsgReindexInUse));
    return FindexResult::InUse;
  }
  std::uint32_t gone = 0;
  try {
    WorkArea& a = w.cur();
    const std::vector<std::string> indexes = maintenanceIndexFiles(t);
    const std::uint64_t total = a.table().recordCount();
    // Records, then one unit per index file.
    const std::uint64_t units = total + indexes.size();
    std::uint64_t done = 0;
    progress.advance(0, units);
    gone = a.table().packWhere(
        [&](std::string_view rec) {
          // Only every 512th record redraws the progress; the predicate keeps each record whose
          // first byte is not the deletion mark.
          if (++done % 512 == 0) progress.advance(done, units);
          return rec[0] != kDbfDeleted;
        },
        [&indexes] { removeFiles(indexes); });
    // Reset to the record total, so the index steps count on from there.
    done = total;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
      // Index file i is built from catalog key i, so the two lists must stay aligned.
      a.createIndex(indexes[i], t.indexes[i].key);
      progress.advance(++done, units);
    }
    a.commit();
  } catch (...) {
    // Every area is closed before the rethrow, so the caller never finds the table still held.
    w.closeAll();
    throw;
  }
  w.closeAll();
  if (removed) *removed = gone;
  maintenanceAudit("FGINDEX", t.file, {}, gone, th("จัดระเบียบแฟ้มข้อมูล"));
  soundPlayer().tone(kReindexToneHertz, kClockTickMs);
  return FindexResult::Done;
}

std::vector<ReindexOutcome> runReindex(const ReindexGroups& groups) {
  std::vector<ReindexOutcome> out;
  guardedAction([] { recoverTransactions(); });
  for (const ReindexEntry& e : reindexRunList(groups)) {
    ReindexOutcome o{e.table, FindexResult::Failed, 0};
    // o starts as Failed, so a throw caught by guardedAction leaves Failed; only in that case are
    // the areas closed again.
    guardedAction([&] { o.result = FINDEX(*e.table, &o.removed); });
    if (o.result == FindexResult::Failed) areas().closeAll();
    out.push_back(o);
  }
  return out;
}

}  // namespace wb
