#include "table_check.h"

#include <optional>

#include "opening.h"
#include "storage/core/error_codes.h"
#include "storage/core/file_system.h"
#include "storage/core/text.h"
#include "storage/index/ntx_key.h"
#include "storage/index/ntx_order.h"
#include "storage/table/dbf_table.h"
#include "storage/table/engine_hooks.h"
#include "storage/table/file_util.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

// Aliases of the areas these functions borrow; not names any screen uses.
constexpr const char* kWorkAlias = "WB_TABLE_CHECK";

bool fileExists(const std::string& path) {
  FileStatus st;
  return fileSystem().status(path, st) == 0 && st.regular;
}

std::string errorText(const RuntimeError& e) { return toUtf8(e.what()); }

// Key texts compare without regard to case and blanks: "dtos(date)+time"
// is the catalog's "DTOS(DATE)+TIME".
std::string normalizedKey(std::string_view key) {
  std::string out;
  for (char c : upper(key))
    if (c != ' ') out += c;
  return out;
}

// Closes the borrowed area whatever happens.
struct BorrowedArea {
  BorrowedArea() { areas().close(kWorkAlias); }
  ~BorrowedArea() {
    try {
      areas().close(kWorkAlias);
    } catch (...) {}
  }
  bool open(const std::string& path, OpenMode mode) {
    areas().select(0);
    n = areas().current();
    return areas().open(path, kWorkAlias, mode);
  }
  WorkArea& area() { return areas().area(n); }
  int n = 0;
};

constexpr std::size_t kMaxRecordProblems = 20;

void addProblem(FileCheck& c, std::size_t& count, std::string text) {
  if (++count <= kMaxRecordProblems) c.problems.push_back(std::move(text));
}

bool validNumberBytes(std::string_view s) {
  std::string t = trim(s);
  if (t.empty()) return true;
  std::size_t i = 0;
  if (t[0] == '-') i = 1;
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      digits = true;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

void checkTableContent(const TableDef& t, DbfTable& tab, FileCheck& c) {
  const std::uint32_t count = tab.recordCount();
  const std::uint32_t stated = tab.header().recordCount;
  c.summary = std::to_string(count) + " records";
  if (stated != count)
    c.problems.push_back("the header counts " + std::to_string(stated) + " records, the file holds " +
                         std::to_string(count));

  for (const FieldDef& f : t.fields) {
    int i = tab.fieldIndex(f.name);
    if (i < 0) {
      c.problems.push_back("field " + f.name + " is missing");
      continue;
    }
    const DbfField& have = tab.fields()[static_cast<std::size_t>(i)];
    if (have.type != f.type) {
      c.problems.push_back("field " + f.name + " is of type " + std::string(1, have.type) + ", expected " +
                           std::string(1, f.type));
    } else if (have.width != f.width || have.decimals != f.decimals) {
      c.notes.push_back("field " + f.name + " is " + std::to_string(have.width) + "." + std::to_string(have.decimals) +
                        " wide (new installations: " + std::to_string(f.width) + "." + std::to_string(f.decimals) +
                        ")");
    }
  }

  std::size_t bad = 0;
  std::string rec;
  for (std::uint32_t r = 1; r <= count; ++r) {
    if (!tab.readRecord(r, rec)) {
      addProblem(c, bad, "record " + std::to_string(r) + " cannot be read");
      continue;
    }
    if (rec[0] != ' ' && rec[0] != kDbfDeleted)
      addProblem(c, bad, "record " + std::to_string(r) + " has a bad deletion byte");
    for (const DbfField& f : tab.fields()) {
      std::string_view bytes =
          std::string_view(rec).substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width));
      bool ok = true;
      if (f.type == 'N') {
        ok = validNumberBytes(bytes);
      } else if (f.type == 'D') {
        ok = trim(bytes).empty() || STOD(bytes) != kEmptyDate;
      } else if (f.type == 'L') {
        ok = std::string_view("TtFfYyNn? ").find(bytes[0]) != std::string_view::npos;
      }
      if (!ok)
        addProblem(c, bad, "record " + std::to_string(r) + ": field " + f.name + " holds \"" + toUtf8(bytes) + "\"");
    }
  }
  if (bad > kMaxRecordProblems)
    c.problems.push_back("... and " + std::to_string(bad - kMaxRecordProblems) + " more record problems");
}

FileCheck checkIndex(const IndexDef& idx, const std::string& folder, WorkArea& area, int areaNo, std::uint32_t count) {
  FileCheck c;
  c.path = resolvePath(folder + idx.file, ".NTX");
  if (!fileExists(c.path)) {
    c.verdict = Verdict::Missing;
    return c;
  }
  try {
    NtxOpenOptions o;
    o.readOnly = true;
    std::unique_ptr<NtxOrder> order = NtxOrder::open(c.path, o);
    if (normalizedKey(order->keyText()) != normalizedKey(idx.key))
      c.problems.push_back("built on the key " + toUtf8(order->keyText()) + ", expected " + idx.key);
    CompiledText key = compileText(order->keyText());
    CompiledText cond;
    if (!order->forText().empty()) cond = compileText(order->forText());
    const int size = order->keySize();
    const int decimals = order->keyDecimals();
    NtxKeyOfRecord keyOf = [&](std::uint32_t recno) -> std::optional<std::string> {
      area.goTo(recno);
      WorkAreas::AreaScope scope = areas().scopeFor(areaNo);
      if (cond && !cond(scope).logical()) return std::nullopt;
      return ntxKey(key(scope), size, decimals);
    };
    NtxVerifyReport rep = order->verify(&keyOf, count);
    c.summary = std::to_string(rep.entries) + " keys";
    for (const std::string& p : rep.problems) c.problems.push_back(toUtf8(p));
    if (rep.moreProblems) c.problems.push_back("... and " + std::to_string(rep.moreProblems) + " more");
  } catch (const RuntimeError& e) {
    if (e.info().kind == ErrorKind::SharingConflict) {
      c.verdict = Verdict::Busy;
      return c;
    }
    c.problems.push_back(errorText(e));
  }
  if (!c.problems.empty()) c.verdict = Verdict::Damaged;
  return c;
}

}  // namespace

const char* verdictName(Verdict v) {
  switch (v) {
    case Verdict::Ok: return "OK";
    case Verdict::Damaged: return "DAMAGED";
    case Verdict::Missing: return "MISSING";
    case Verdict::Busy: return "BUSY";
    case Verdict::Absent: return "ABSENT";
  }
  return "?";
}

void createCatalogTable(const TableDef& t, const std::string& folder) {
  std::vector<DbfField> fields;
  for (const FieldDef& f : t.fields) {
    DbfField d;
    d.name = f.name;
    d.type = f.type;
    d.width = f.width;
    d.decimals = f.decimals;
    fields.push_back(d);
  }
  createTable(folder + t.file, std::move(fields));
  BorrowedArea b;
  if (!b.open(folder + t.file, OpenMode::Exclusive)) raise(ErrorId::TableInUse, {}, folder + t.file + ".DBF", "create");
  for (const IndexDef& idx : t.indexes) b.area().createIndex(folder + idx.file, idx.key);
}

std::vector<FileCheck> verifyCatalogTable(const TableDef& t, const std::string& folder) {
  std::vector<FileCheck> out;
  FileCheck tc;
  tc.path = resolvePath(folder + t.file, ".DBF");
  if (!fileExists(tc.path)) {
    tc.verdict = t.optional ? Verdict::Absent : Verdict::Missing;
    out.push_back(tc);
    return out;
  }
  std::uint32_t count = 0;
  try {
    std::unique_ptr<DbfTable> tab = DbfTable::open(tc.path, OpenMode::ReadOnly);
    if (!tab) {
      tc.verdict = Verdict::Busy;
      out.push_back(tc);
      return out;
    }
    checkTableContent(t, *tab, tc);
    count = tab->recordCount();
  } catch (const RuntimeError& e) {
    tc.verdict = Verdict::Damaged;
    tc.problems.push_back(errorText(e));
    out.push_back(tc);
    return out;
  }
  if (!tc.problems.empty()) tc.verdict = Verdict::Damaged;
  out.push_back(tc);

  BorrowedArea b;
  try {
    if (!b.open(tc.path, OpenMode::ReadOnly)) {
      out.front().verdict = Verdict::Busy;
      return out;
    }
  } catch (const RuntimeError& e) {
    out.front().verdict = Verdict::Damaged;
    out.front().problems.push_back(errorText(e));
    return out;
  }
  for (const IndexDef& idx : t.indexes) out.push_back(checkIndex(idx, folder, b.area(), b.n, count));
  return out;
}

RebuildResult rebuildCatalogIndexes(const TableDef& t, const std::string& folder, int waitSeconds) {
  if (!fileExists(resolvePath(folder + t.file, ".DBF"))) return RebuildResult::Missing;
  BorrowedArea b;
  areas().select(0);
  b.n = areas().current();
  if (!NET_USE(folder + t.file, true, waitSeconds, kWorkAlias)) return RebuildResult::InUse;
  for (const IndexDef& idx : t.indexes) b.area().createIndex(folder + idx.file, idx.key);
  return RebuildResult::Rebuilt;
}

}  // namespace wb
