/*
 * Checks, creates and reindexes catalog tables on disk. verifyCatalogTable probes the DBF, reads
 * its header, fields and every record, removes leftover index-build temp files when the table can
 * be held exclusively, then opens it in a borrowed work area and verifies each NTX file against
 * keys recomputed from the records. rebuildCatalogIndexes takes the table exclusively, refuses it
 * when the header or any record is damaged, and rebuilds every index. BorrowedArea ties each use
 * of the shared work areas to one alias that is closed before and after.
 */
#include "table_check.h"

#include <optional>

#include "file_problem.h"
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

// A file is checked or rebuilt only when it can be opened as a table:
// Missing, Refused (problem given) or Ok.
Verdict probeVerdict(const std::string& path, bool write, std::string& problem) {
  // probeFile reports an empty string for a usable file and "missing" for an absent one. Any other
  // text is the refusal reason, handed back through `problem`.
  problem = probeFile(path, write);
  if (problem.empty()) return Verdict::Ok;
  if (problem == "missing") return Verdict::Missing;
  return Verdict::Refused;
}

std::string errorText(const RuntimeError& e) { return toUtf8(e.what()); }

// Key texts compare without regard to case and blanks: "dtos(date)+time"
// is the catalog's "DTOS(DATE)+TIME".
std::string normalizedKey(std::string_view key) {
  // Upper-cases and drops every blank, so "dtos(date) + time" and "DTOS(DATE)+TIME" both become
  // "DTOS(DATE)+TIME".
  std::string out;
  for (char c : upper(key))
    if (c != ' ') out += c;
  return out;
}

// Closes the borrowed area whatever happens.
struct BorrowedArea {
  // Closing first clears an area a previous check left open under the same alias.
  BorrowedArea() { areas().close(kWorkAlias); }
  ~BorrowedArea() {
    try {
      areas().close(kWorkAlias);
    } catch (...) {}
  }
  bool open(const std::string& path, OpenMode mode) {
    // The area number is read after select(0) and before the open, so area() and the number passed
    // to checkIndex name the area the table was opened in.
    areas().select(0);
    n = areas().current();
    return areas().open(path, kWorkAlias, mode);
  }
  WorkArea& area() { return areas().area(n); }
  int n = 0;
};

// Caps the per-record problem lines. Counting goes on past the cap, so a summary line can say how
// many were left out.
constexpr std::size_t kMaxRecordProblems = 20;

void addProblem(FileCheck& c, std::size_t& count, std::string text) {
  // The count grows on every call while only the first 20 texts are kept. With 25 damaged records,
  // 20 lines are kept and the caller adds "... and 5 more record problems".
  if (++count <= kMaxRecordProblems) c.problems.push_back(std::move(text));
}

// An all-blank field is an empty number and passes. Otherwise the trimmed text is an optional
// leading '-', then digits with at most one '.', and at least one digit. So "-12.5" passes, while
// "1.2.3", "-", "+5" and "1 2" fail.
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

std::string plural(std::uint64_t n, const char* one, const char* many) {
  // plural(1, "key", "keys") gives "1 key"; plural(0, ...) gives "0 keys".
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Calls `bad(recno, problem)` for each damaged record of `tab`; returns how
// many records were read.
template <class F>
std::uint32_t eachDamagedRecord(DbfTable& tab, F&& bad) {
  const std::uint32_t count = tab.recordCount();
  std::string rec;
  // Record numbers are 1-based. An unreadable record is reported and skipped, so one bad record
  // does not stop the scan.
  for (std::uint32_t r = 1; r <= count; ++r) {
    if (!tab.readRecord(r, rec)) {
      bad(r, std::string("cannot be read"));
      continue;
    }
    std::string p = recordProblem(tab.fields(), rec);
    if (!p.empty()) bad(r, p);
  }
  return count;
}

void checkTableContent(const TableDef& t, DbfTable& tab, FileCheck& c) {
  const std::uint32_t count = tab.recordCount();
  c.summary = plural(count, "record", "records");
  std::string note = headerCountNote(tab);
  if (!note.empty()) c.notes.push_back(note);
  std::string header = headerLengthProblem(tab.header());
  if (!header.empty()) c.problems.push_back(header);

  // Only the catalog's fields are looked at; extra fields in the file are not reported. A wrong
  // type is damage, while a different width or decimals is only a note.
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
  if (!header.empty()) return;  // every record is read at the wrong offset: one line says it

  std::size_t bad = 0;
  eachDamagedRecord(tab, [&](std::uint32_t r, const std::string& p) {
    addProblem(c, bad, "record " + std::to_string(r) + ": " + p);
  });
  if (bad > kMaxRecordProblems)
    c.problems.push_back("... and " + std::to_string(bad - kMaxRecordProblems) + " more record problems");
}

// Temporary files that an index build of this table writes beside each
// index file ("WDATA12.NTX.tmp<pid>_<n>") and renames when done. Only a
// build that was killed leaves one; called while the table is held
// exclusively, so no build of its index files can be running. Returns the
// names removed.
std::vector<std::string> removeStrayBuildFiles(const TableDef& t, const std::string& folder) {
  std::vector<std::string> removed;
  std::vector<std::string> names;
  // When the folder cannot be listed, nothing is removed and the result is empty.
  if (!fileSystem().list(folder, names)) return removed;
  for (const std::string& name : names) {
    for (const IndexDef& idx : t.indexes) {
      const std::string prefix = idx.file + ".NTX.tmp";
      // The name must be longer than the prefix and match it without regard to case, so a file
      // named exactly "X.NTX.tmp" is kept.
      if (name.size() <= prefix.size() || !equalsNoCase(std::string_view(name).substr(0, prefix.size()), prefix))
        continue;
      std::string_view rest = std::string_view(name).substr(prefix.size());
      std::size_t sep = rest.find('_');
      auto digits = [](std::string_view d) {
        return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
      };
      // Only names of the form <digits>_<digits> after the prefix are removed.
      // "WDATA12.NTX.tmp1234_3" qualifies; "WDATA12.NTX.tmp1234" and "WDATA12.NTX.tmpa_3" do not.
      if (sep == std::string_view::npos || !digits(rest.substr(0, sep)) || !digits(rest.substr(sep + 1))) continue;
      // A return of 0 means the remove succeeded; only then is the name reported.
      if (fileSystem().remove(folder + name) == 0) removed.push_back(name);
    }
  }
  return removed;
}

FileCheck checkIndex(const IndexDef& idx, const std::string& folder, WorkArea& area, int areaNo, std::uint32_t count) {
  FileCheck c;
  c.path = resolvePath(folder + idx.file, ".NTX");
  std::string problem;
  // Indexes are probed for reading only; a missing index file is reported as Missing, never
  // Absent.
  c.verdict = probeVerdict(c.path, false, problem);
  if (c.verdict != Verdict::Ok) {
    if (c.verdict == Verdict::Refused) c.problems.push_back(problem);
    return c;
  }
  try {
    NtxOpenOptions o;
    o.readOnly = true;
    std::unique_ptr<NtxOrder> order = NtxOrder::open(c.path, o);
    // A key text different from the catalog's is a problem, but verification still runs with the
    // file's own key.
    if (normalizedKey(order->keyText()) != normalizedKey(idx.key))
      c.problems.push_back("built on the key " + toUtf8(order->keyText()) + ", expected " + idx.key);
    // Keys are recomputed from the key and FOR texts stored in the file, so entries are checked
    // against what the file claims to index.
    CompiledText key = compileText(order->keyText());
    CompiledText cond;
    if (!order->forText().empty()) cond = compileText(order->forText());
    const int size = order->keySize();
    const int decimals = order->keyDecimals();
    // Moves the borrowed area to the record and evaluates in that area's scope. A record failing
    // the FOR condition gives nullopt, meaning it must have no entry.
    NtxKeyOfRecord keyOf = [&](std::uint32_t recno) -> std::optional<std::string> {
      area.goTo(recno);
      WorkAreas::AreaScope scope = areas().scopeFor(areaNo);
      if (cond && !cond(scope).logical()) return std::nullopt;
      return ntxKey(key(scope), size, decimals);
    };
    // `count` is the table's record count taken while it was open read-only, so verify knows how
    // many records should be accounted for.
    NtxVerifyReport rep = order->verify(&keyOf, count);
    c.summary = plural(rep.entries, "key", "keys");
    for (const std::string& p : rep.problems) c.problems.push_back(toUtf8(p));
    if (rep.moreProblems) c.problems.push_back("... and " + std::to_string(rep.moreProblems) + " more");
  } catch (const RuntimeError& e) {
    // A sharing conflict means another holder has the index; it ends as Busy with no problem line
    // and is not marked Damaged.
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
    case Verdict::Refused: return "REFUSED";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

void createCatalogTable(const TableDef& t, const std::string& folder) {
  std::vector<DbfField> fields;
  // Only name, type, width and decimals come from the catalog; other DbfField members keep their
  // defaults.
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
  // The table was just created; failing to open it exclusively means another holder has it, which
  // is raised as TableInUse.
  if (!b.open(folder + t.file, OpenMode::Exclusive)) raise(ErrorId::TableInUse, {}, folder + t.file + ".DBF", "create");
  // Indexes are built over the still-empty table, so each file holds its key definition and no
  // entries.
  for (const IndexDef& idx : t.indexes) b.area().createIndex(folder + idx.file, idx.key);
}

std::vector<FileCheck> verifyCatalogTable(const TableDef& t, const std::string& folder) {
  std::vector<FileCheck> out;
  FileCheck tc;
  tc.path = resolvePath(folder + t.file, ".DBF");
  std::string problem;
  tc.verdict = probeVerdict(tc.path, false, problem);
  // Missing becomes Absent only for an optional table; a missing required table stays Missing.
  if (tc.verdict == Verdict::Missing && t.optional) tc.verdict = Verdict::Absent;
  if (tc.verdict != Verdict::Ok) {
    if (tc.verdict == Verdict::Refused) tc.problems.push_back(problem);
    out.push_back(tc);
    return out;
  }
  std::uint32_t count = 0;
  try {
    std::unique_ptr<DbfTable> tab = DbfTable::open(tc.path, OpenMode::ReadOnly);
    // A null table, as opposed to an exception, means the open was refused as busy.
    if (!tab) {
      tc.verdict = Verdict::Busy;
      out.push_back(tc);
      return out;
    }
    checkTableContent(t, *tab, tc);
    // The record count is kept for the index checks, which run after this table object is closed.
    count = tab->recordCount();
  } catch (const RuntimeError& e) {
    tc.verdict = Verdict::Damaged;
    tc.problems.push_back(errorText(e));
    out.push_back(tc);
    return out;
  }
  // Content problems mark the table Damaged, but the index checks below still run.
  if (!tc.problems.empty()) tc.verdict = Verdict::Damaged;
  try {
    // Held exclusively for a moment, when nobody else has it open.
    if (std::unique_ptr<DbfTable> held = DbfTable::open(tc.path, OpenMode::Exclusive))
      for (const std::string& name : removeStrayBuildFiles(t, folder))
        tc.notes.push_back("removed " + name + ", left by an index build that did not finish");
  } catch (const RuntimeError&) {
    // A table this station may not write: its stray files stay.
  }
  // The table's check is pushed before the index entries, so out.front() is always the table from
  // here on.
  out.push_back(tc);

  BorrowedArea b;
  try {
    // A refused open or a throw here changes the table's own verdict, and no index entries follow.
    if (!b.open(tc.path, OpenMode::ReadOnly)) {
      out.front().verdict = Verdict::Busy;
      return out;
    }
  } catch (const RuntimeError& e) {
    out.front().verdict = Verdict::Damaged;
    out.front().problems.push_back(errorText(e));
    return out;
  }
  // Index checks are appended in catalog order, after the table.
  for (const IndexDef& idx : t.indexes) out.push_back(checkIndex(idx, folder, b.area(), b.n, count));
  return out;
}

RebuildResult rebuildCatalogIndexes(const TableDef& t, const std::string& folder, int waitSeconds,
                                    RebuildReport* report) {
  RebuildReport local;
  // Callers that pass no report get a local one, so the code below can always write through `r`.
  RebuildReport& r = report ? *report : local;
  std::string problem;
  // Probed for writing, since a rebuild writes index files beside the table.
  switch (probeVerdict(resolvePath(folder + t.file, ".DBF"), true, problem)) {
    case Verdict::Ok: break;
    case Verdict::Missing: return RebuildResult::Missing;
    default: r.problems.push_back(problem); return RebuildResult::Refused;
  }
  BorrowedArea b;
  areas().select(0);
  b.n = areas().current();
  try {
    // Opened exclusively, waiting up to waitSeconds; a false result means someone still holds it.
    if (!NET_USE(folder + t.file, true, waitSeconds, kWorkAlias)) return RebuildResult::InUse;
  } catch (const RuntimeError& e) {
    // Only a Corrupt open is turned into a Refused result; any other error goes on to the caller.
    if (e.info().kind != ErrorKind::Corrupt) throw;
    r.problems.push_back(toUtf8(fileProblem(e)));
    return RebuildResult::Refused;
  }
  DbfTable& tab = b.area().table();
  // Assigned, not appended: any earlier content of the caller's report.problems is replaced, and a
  // non-empty list refuses the rebuild before any index file is touched.
  r.problems = untrustedTable(tab);
  if (!r.problems.empty()) return RebuildResult::Refused;
  std::string note = headerCountNote(tab);
  if (!note.empty()) r.notes.push_back(note);
  // Safe to remove here because the table is held exclusively, so no build of its indexes can be
  // running.
  for (const std::string& name : removeStrayBuildFiles(t, folder))
    r.notes.push_back("removed " + name + ", left by an index build that did not finish");
  for (const IndexDef& idx : t.indexes) b.area().createIndex(folder + idx.file, idx.key);
  return RebuildResult::Rebuilt;
}

std::string headerLengthProblem(const DbfHeader& h) {
  const int full = dbfHeaderLength(h.fields.size());
  // Both the full length and one byte less are accepted; any other length is reported with the
  // expected full value.
  if (h.headerLength == full || h.headerLength == full - 1) return {};
  return "header length " + std::to_string(h.headerLength) + " does not match the " +
         plural(h.fields.size(), "field", "fields") + " (" + std::to_string(full) + ")";
}

std::string recordProblem(const std::vector<DbfField>& fields, std::string_view rec) {
  if (rec.empty()) return "empty";
  // The first byte must be a blank (live) or the deletion mark.
  if (rec[0] != ' ' && rec[0] != kDbfDeleted) return "bad deletion byte";
  for (const DbfField& f : fields) {
    std::string_view bytes = rec.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width));
    bool ok = true;
    if (f.type == 'N') {
      ok = validNumberBytes(bytes);
    } else if (f.type == 'D') {
      // A date passes when blank or when STOD yields a real day; "20240230" and "2024AB01" fail.
      ok = trim(bytes).empty() || STOD(bytes) != kEmptyDate;
    } else if (f.type == 'L') {
      // Only the first byte of a logical field is looked at; a blank or '?' counts as not yet set.
      ok = std::string_view("TtFfYyNn? ").find(bytes[0]) != std::string_view::npos;
    }
    if (!ok) return "field " + f.name + " holds \"" + toUtf8(bytes) + "\"";
  }
  return {};
}

std::vector<std::string> untrustedTable(DbfTable& t) {
  std::vector<std::string> out;
  std::string header = headerLengthProblem(t.header());
  // A wrong header length is returned alone: every record would be read at the wrong offset, so
  // record checks would be noise.
  if (!header.empty()) {
    out.push_back(header);
    return out;
  }
  std::size_t bad = 0;
  eachDamagedRecord(t, [&](std::uint32_t r, const std::string& p) {
    if (++bad <= kMaxRecordProblems) out.push_back("record " + std::to_string(r) + ": " + p);
  });
  if (bad > kMaxRecordProblems) out.push_back("... and " + std::to_string(bad - kMaxRecordProblems) + " more");
  return out;
}

std::string headerCountNote(DbfTable& t) {
  const std::uint32_t count = t.recordCount();
  const std::uint32_t stated = t.header().recordCount;
  // Only a header count below the file's count gives a note. With a stated count of 10 and 12
  // records in the file, the note says "the header counts 10 records, the file holds 12".
  if (stated >= count) return {};
  return "the header counts " + plural(stated, "record", "records") + ", the file holds " + std::to_string(count) +
         " (accepted: the file size counts; the next write corrects the header)";
}

}  // namespace wb
