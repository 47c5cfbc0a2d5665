#include "report_run.h"

#include <filesystem>
#include <vector>

#include "report_work.h"
#include "revcalc.h"
#include "shell/core/paths.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/core/error.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/expr/expr.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

void say(const std::string& text, const char* title) { prompter().alert(text, th(title)); }

// The definition file CDRV1 + code + ".txt"; nothing when it does not exist
// or the code could name a file outside the folder.
std::optional<std::string> definitionFile(const std::string& code) {
  auto p = joinPath(vars().text("CDRV1"), code + ".txt");
  std::error_code ec;
  if (!p || !std::filesystem::is_regular_file(*p, ec)) return std::nullopt;
  return p;
}

// Loads the definition's lines through the work table "R_" + CUSER, held
// exclusively while it is read. Nothing when the table cannot be had.
std::optional<std::vector<std::string>> loadLines(const std::string& file) {
  const std::string name = workTableName(kRepPrnPrefix, vars().text("CUSER"));
  if (name.empty()) return std::nullopt;
  const std::string path = resolveFolder(vars().text("CDRV4")) + name;
  WorkAreas& w = areas();
  w.close(kRepPrnAlias);
  std::vector<DbfField> fields;
  for (const FieldDef& f : lineTableFields()) fields.push_back(DbfField{f.name, f.type, f.width, f.decimals, 0});
  std::vector<std::string> lines;
  try {
    createTable(path, fields);
    w.select(0);
    if (!NET_USE(path, true, kRepPrnWaitSeconds, kRepPrnAlias)) return std::nullopt;
    WorkArea& a = w.cur();
    a.appendFromText(file);
    for (a.goTop(); !a.eof(); a.skip(1)) lines.emplace_back(trimRight(a.fieldBytes(0)));
  } catch (const RuntimeError&) {
    w.close(kRepPrnAlias);
    return std::nullopt;
  }
  w.close(kRepPrnAlias);
  return lines;
}

std::string dataFolder(const ReportTables& t) { return vars().text(t.folderVar); }

// The code of the first (or last) record of an open code table.
std::string edgeCode(const std::string& alias, bool first) {
  WorkArea* a = areas().find(alias);
  if (!a) return {};
  first ? a->goTop() : a->goBottom();
  if (a->eof()) return {};
  const int f = a->fieldIndex("CODE");
  return f < 0 ? std::string() : std::string(a->fieldBytes(f));
}

struct BoundTest {
  WorkArea* area;
  int field;
  bool date;
  bool orNone;
  std::string from, to;
  Date fromDate = kEmptyDate, toDate = kEmptyDate;
};

std::vector<BoundTest> boundTests(const ReportTables& t) {
  std::vector<BoundTest> out;
  for (const RangeTest& r : t.tests) {
    WorkArea* a = areas().find(r.alias);
    if (!a) raise(ErrorKind::UnknownName, "Alias does not exist: " + r.alias, {}, "report range");
    const int f = a->fieldIndex(r.field);
    if (f < 0) raise(ErrorKind::UnknownName, "Field does not exist: " + r.field, {}, "report range");
    BoundTest b{a, f, r.date, r.orNone, {}, {}};
    if (r.date) {
      const Value* from = vars().find(r.fromVar);
      const Value* to = vars().find(r.toVar);
      b.fromDate = from && from->isDate() ? from->dateValue() : kEmptyDate;
      b.toDate = to && to->isDate() ? to->dateValue() : kEmptyDate;
    } else {
      b.from = vars().text(r.fromVar);
      b.to = vars().text(r.toVar);
    }
    out.push_back(std::move(b));
  }
  return out;
}

bool passes(const std::vector<BoundTest>& tests) {
  const std::string none = noneCode();
  for (const BoundTest& b : tests) {
    if (b.orNone && trimRight(b.area->fieldBytes(b.field)) == none) continue;
    if (b.date) {
      const Value v = b.area->field(b.field);
      const Date d = v.isDate() ? v.dateValue() : kEmptyDate;
      if (d < b.fromDate || d > b.toDate) return false;
    } else if (!inTextRange(b.area->fieldBytes(b.field), b.from, b.to)) {
      return false;
    }
  }
  return true;
}

// A table related to "detail": where it goes is the key's value.
struct Follower {
  WorkArea* child;
  std::shared_ptr<const Expr> key;
};

// Puts each related table where a relation from "detail" would: on the key
// in its order (on the record of that number without one), at its end when
// "detail" is at its end or the key is not there.
void follow(const std::vector<Follower>& followers, WorkArea& detail) {
  for (const Follower& f : followers) {
    if (detail.eof()) {
      f.child->goTo(0);
      continue;
    }
    areas().select(detail.number());
    const Value v = f.key->eval(defaultContext());
    if (f.child->order() > 0) {
      f.child->seek(v, false);
    } else {
      const double n = v.isNumber() ? v.number() : 0;
      f.child->goTo(n >= 1 && n < 4294967295.0 ? static_cast<std::uint32_t>(n) : 0);
    }
  }
  areas().select(detail.number());
}

}  // namespace

std::optional<PreparedReport> prepareReport(std::string_view code, std::string_view name) {
  PreparedReport r;
  r.code = trim(code);
  r.name = trim(name);
  r.style = reportStyleFromSettings();
  if (r.style.pageLines < 1) {
    say(th(kMsgPageLines), kReportTitle);
    return std::nullopt;
  }
  const std::optional<std::string> file = definitionFile(r.code);
  if (!file) {
    say(th(kMsgNoDefinition) + r.code, kReportTitle);
    return std::nullopt;
  }
  const std::optional<std::vector<std::string>> lines = loadLines(*file);
  if (!lines) {
    say(th(kMsgDefinitionInUse), kReportFormTitle);
    return std::nullopt;
  }
  r.def = parseReportDefinition(*lines);
  if (!r.def.info.complete()) {
    say(th(kMsgDefinitionIncomplete), kReportTitle);
    return std::nullopt;
  }
  std::optional<ReportTables> t = reportTables(r.code, r.def.info);
  if (!t) {
    say(th(kMsgNotCovered), kReportTitle);
    return std::nullopt;
  }
  r.tables = std::move(*t);
  vars().set("CREPCODE", r.code);
  vars().set("CREPNAME", r.name);
  return r;
}

bool openReportTables(const PreparedReport& r) {
  const ReportTables& t = r.tables;
  for (int n : t.codeTables) {
    const TableDef& c = codeTable(n);
    if (!OPEN(vars().text(c.folderVar), c.file, "CODE", false, c.display, c.file, codeAlias(n))) return false;
  }
  if (t.work != ReportWork::None) return true;
  if (!t.head.empty()) {
    const TableDef* h = findTable(t.head);
    if (!h || !OPEN(vars().text(h->folderVar), h->file, h->indexes.front().key, false, h->display,
                    h->indexes.front().file, "head"))
      return false;
  }
  const TableDef* d = findTable(t.table);
  const std::string display = d ? d->display : t.table;
  if (!t.exclusive) return OPEN(dataFolder(t), t.table, "CODE", false, display, t.table, "detail");
  const std::string index = workTableName(kReportIndexPrefix, vars().text("CUSER"));
  if (index.empty()) return false;
  return openWithIndexAt(dataFolder(t), t.table, r.def.info.index, true, display,
                         resolveFolder(vars().text("CDRV4")) + index, "detail");
}

void setDefaultRanges(const ReportTables& t, Date today) {
  for (const char* v : kRangeVars) vars().set(v, std::string());
  for (const ReportRange& r : t.ranges) {
    switch (r.kind) {
      case RangeKind::Code: {
        // A code table's own listing walks it as "detail".
        const std::string alias =
            equalsNoCase(t.table, codeTable(r.codeTable).file) ? "detail" : codeAlias(r.codeTable);
        vars().set(r.fromVar, edgeCode(alias, true));
        vars().set(r.toVar, edgeCode(alias, false));
        break;
      }
      case RangeKind::Number:
        vars().set(r.fromVar, std::string("000000"));
        vars().set(r.toVar, std::string("999999"));
        break;
      case RangeKind::Date:
        vars().set(r.fromVar, Value::date(today));
        vars().set(r.toVar, Value::date(today));
        break;
    }
  }
}

namespace {

// The start and end of the date range as dates; empty when not dates.
Date rangeDate(const char* var) {
  const Value* v = vars().find(var);
  return v && v->isDate() ? v->dateValue() : kEmptyDate;
}

// Builds the work table of a computed report; false when it was not built
// (its message was shown).
bool buildWork(const PreparedReport& r, ReportHooks& hooks) {
  if (r.tables.work == ReportWork::None) return true;
  const std::function<void(int)> progress = hooks.progress;
  bool built = false;
  if (r.tables.work == ReportWork::Account) {
    std::function<void(int)> half;
    if (progress) half = [progress](int p) { progress(p / 2); };
    built = buildAccountTable(r.def.info.index, rangeDate("CDAYBEG"), half);
  } else {
    built = buildSummaryTable(r.def.info.index, rangeDate("CDAYBEG"), rangeDate("CDAYEND"));
  }
  if (progress) hooks.progress = [progress](int p) { progress(50 + p / 2); };
  return built;
}

}  // namespace

ReportResult REPCREA(const PreparedReport& r, DocumentOutput& output, ReportHooks hooks) {
  if (!buildWork(r, hooks)) return ReportResult{ReportOutcome::NotBuilt};
  WorkAreas& w = areas();
  WorkArea* detail = w.find("detail");
  if (!detail) raise(ErrorKind::UnknownName, "Alias does not exist: detail", {}, "report");
  // The tables related to "detail" follow it only onto records that passed
  // the range tests on its own fields: a day's report over a year of
  // weighings looks up no name for the records it passes over.
  std::vector<Follower> followers;
  for (const ReportRelation& rel : r.tables.relations) {
    WorkArea* parent = w.find(rel.parent);
    if (!parent) raise(ErrorKind::UnknownName, "Alias does not exist: " + rel.parent, {}, "report relation");
    if (parent == detail) {
      WorkArea* child = w.find(rel.child);
      if (!child) raise(ErrorKind::UnknownName, "Alias does not exist: " + rel.child, {}, "report relation");
      followers.push_back({child, compile(rel.key)});
      continue;
    }
    w.select(parent->number());
    parent->setRelation(rel.child, rel.key);
  }
  std::vector<BoundTest> own, others;
  for (BoundTest& b : boundTests(r.tables)) (b.area == detail ? own : others).push_back(std::move(b));
  hooks.ownRanges = [&own] { return passes(own); };
  hooks.follow = [&followers, detail] { follow(followers, *detail); };
  hooks.inRanges = [&others] { return passes(others); };
  if (hooks.ready) hooks.ready();
  const ReportResult result = REPSTART(r.def, *detail, output, DocumentInfo{r.code, {}}, r.style, hooks);
  if (result.outcome == ReportOutcome::NoData) say(th(kMsgNoData), kReportTitle);
  return result;
}

}  // namespace wb
