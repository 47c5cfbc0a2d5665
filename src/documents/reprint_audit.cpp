/*
 * Builds the reprint's description and writes its audit entry. When no table is open under the
 * audit alias, it opens the audit table there only for this write and closes it again. On every
 * return path, including failure, it selects again the work area that was current before.
 */
#include "reprint_audit.h"

#include <cstdio>

#include "proprn.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/core/text.h"
#include "storage/table/work_areas.h"
#include "users/audit.h"

namespace wb {

namespace {
constexpr const char* kAuditAlias = "audit";
}

std::string reprintDescription(int count) {
  char two[8];
  std::snprintf(two, sizeof two, "%2d", count);
  return th(kReprintDescription) + two;
}

bool writeReprintAudit(const std::string& documentName, const std::string& ticket, int count) {
  WorkAreas& w = areas();
  // Selected again before each return, so the caller keeps its current area whatever the opening
  // and the writer select.
  const int back = w.current();
  bool openedHere = false;
  if (!w.find(kAuditAlias)) {
    const TableDef* t = findTable("AUDIT");
    if (!t || !openCatalogTable(*t, false, kAuditAlias)) {
      w.select(back);
      return false;
    }
    openedHere = true;
  }
  // The document name is the key and its own kind list, so the entry is
  // always written.
  auditAddTexts(documentName, ticket, std::string(10, ' '), reprintDescription(count), documentName);
  if (openedHere) w.close(kAuditAlias);
  w.select(back);
  return true;
}

}  // namespace wb
