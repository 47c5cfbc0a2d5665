#include "weight_numbers.h"

#include <cerrno>
#include <cstring>

#include "ledger/record_guard.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/catalog/table_check.h"
#include "storage/core/error.h"
#include "storage/core/file_system.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/file_util.h"
#include "storage/table/work_areas.h"
#include "weighing_kinds.h"
#include "weight_logging.h"
#include "weightlog/weight_log.h"

namespace wb {

namespace {

const TableDef& numbersTable() { return *findTable(kWeightNumbersTable); }

bool tableExists(const TableDef& t) {
  FileStatus st;
  return fileSystem().status(resolvePath(catalogTablePath(t), ".DBF"), st) == 0;
}

std::string rowKey(std::string_view kindCode, std::string_view ticket) {
  std::string key(kindCode);
  key.resize(5, ' ');
  std::string t(trim(ticket));
  t.resize(6, ' ');
  return key + t;
}

// Selects WLOGNO positioned on the ticket's row; the area, or nullptr when
// WLOGNO is not open. The caller puts the current area back.
WorkArea* rowOf(std::string_view kindCode, std::string_view ticket) {
  WorkArea* a = areas().find(kWeightNumbersAlias);
  if (!a || !a->used()) return nullptr;
  areas().select(a->number());
  a->seekKey(rowKey(kindCode, ticket));
  return a;
}

KeptEntry entryIn(WorkArea& a, const char* number, const char* manual) {
  return KeptEntry{static_cast<std::uint64_t>(a.field(number).number()), a.field(manual).logical()};
}

}  // namespace

bool ensureWeightNumbersTable() {
  const TableDef& t = numbersTable();
  if (tableExists(t)) return true;
  std::string why;
  try {
    WeightLogLock lock(weightLogPath(), true);
    if (!lock.held()) {
      why = weightLogPath() + ": " + std::strerror(errno);
    } else {
      if (!tableExists(t)) createCatalogTable(t, resolveFolder(vars().text(t.folderVar)));
      return true;
    }
  } catch (const RuntimeError& e) {
    why = e.what();
  }
  prompter().alert(th(kMsgWeightNumbersNotCreated) + "\n" + catalogTablePath(t) + ".DBF\n" + why, th(kTitleSave));
  return false;
}

void keepEntryNumber(std::string_view kindCode, std::string_view ticket, int which, const KeptEntry& entry) {
  WorkAreas& w = areas();
  const int before = w.current();
  WorkArea* a = rowOf(kindCode, ticket);
  if (!a) raise(ErrorKind::UnknownName, std::string("Alias not open: ") + kWeightNumbersAlias);
  const bool existing = a->found();
  if (!(existing ? REC_LOCK(0) : ADD_REC(0)))
    raise(ErrorKind::Locked, "Record lock refused", catalogTablePath(numbersTable()), "keepEntryNumber");
  if (!existing) {
    a->setField("KIND", Value(std::string(kindCode)));
    a->setField("TICKET", Value(std::string(trim(ticket))));
  }
  const bool in = which == 1;
  a->setField(in ? "IN_ENTRY" : "OUT_ENTRY", Value(static_cast<double>(entry.number)));
  a->setField(in ? "IN_MANUAL" : "OUT_MANUAL", Value(entry.manual));
  if (in) {
    a->setField("OUT_ENTRY", Value(0.0));
    a->setField("OUT_MANUAL", Value(false));
  }
  w.select(before);
}

WeighingEntries keptEntries(std::string_view kindCode, std::string_view ticket) {
  WorkAreas& w = areas();
  const int before = w.current();
  WeighingEntries e;
  WorkArea* a = rowOf(kindCode, ticket);
  if (a && a->found()) {
    e.in = entryIn(*a, "IN_ENTRY", "IN_MANUAL");
    e.out = entryIn(*a, "OUT_ENTRY", "OUT_MANUAL");
  }
  w.select(before);
  return e;
}

std::vector<std::pair<std::string, Value>> weightLogPrintValues(int kind) {
  WeighingEntries e;
  if (WorkArea* wd = areas().find("wdata"); wd && wd->used() && !wd->eof())
    e = keptEntries(weighingKind(kind).code, wd->field("TICKET").text());
  return {{"NWLOGIN", Value(static_cast<double>(e.in.number))},
          {"NWLOGOUT", Value(static_cast<double>(e.out.number))},
          {"LWMANIN", Value(e.in.manual)},
          {"LWMANOUT", Value(e.out.manual)}};
}

}  // namespace wb
