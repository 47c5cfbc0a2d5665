/*
 * Appends entries to the table open under the alias "audit". AUDITADD evaluates its two expression
 * texts and hands the results to auditAddTexts, which filters by kind, skips unchanged values and
 * writes one record stamped with the station's date and time and with CUSER. The new record stays
 * current in the audit area.
 */
#include "audit.h"

#include "station_clock.h"
#include "storage/catalog/opening.h"
#include "storage/core/error.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/expr/expr.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

constexpr const char* kAuditAlias = "audit";

bool kindListed(std::string_view key, std::string_view kinds) {
  // Only the first five characters of the key are searched for, anywhere in `kinds`; a key shorter
  // than five is searched whole.
  return kinds.find(key.substr(0, 5)) != std::string_view::npos;
}

// Non-text values are compared and stored in their display form.
std::string asText(const Value& v) { return v.isText() ? v.text() : v.toDisplay(); }

}  // namespace

bool auditSameText(std::string_view oldText, std::string_view newText) {
  return trimRight(oldText) == trimRight(newText);
}

void AUDITADD(std::string_view key, std::string_view oldExpr, std::string_view newExpr, std::string_view description,
              std::string_view kinds) {
  if (!kindListed(key, kinds)) return;
  // A failed evaluation that the handler defaults yields the empty text given here.
  std::string oldText = asText(evaluateOr(oldExpr, defaultContext(), Value(std::string())));
  std::string newText = asText(evaluateOr(newExpr, defaultContext(), Value(std::string())));
  auditAddTexts(key, oldText, newText, description, kinds);
}

void auditAddTexts(std::string_view key, const std::string& oldText, const std::string& newText,
                   std::string_view description, std::string_view kinds) {
  if (!kindListed(key, kinds)) return;
  if (auditSameText(oldText, newText)) return;
  WorkAreas& w = areas();
  // Selecting the audit area here is why it is left current for the caller.
  w.select(kAuditAlias);
  // ADD_REC appends a blank record and makes it the current one, so the setField calls fill that
  // new entry.
  ADD_REC(0);
  WorkArea& a = w.cur();
  a.setField("DATE", Value::date(stationToday()));
  a.setField("TIME", Value(stationTime()));
  a.setField("TICKET", Value(std::string(key)));
  a.setField("STAFF", Value(vars().text("CUSER")));
  a.setField("OLDDATA", Value(oldText));
  a.setField("NEWDATA", Value(newText));
  a.setField("DESCRIP", Value(std::string(description)));
  a.commit();
  // Only this entry's lock: the caller may hold the lock of the record it
  // is saving.
  a.unlock();
}

}  // namespace wb
