/*
 * Carries out the audit list's operations on the audit table without widgets. auditArea makes the
 * "Audit" area current for the find and the export. auditFind scans raw records through EntryText,
 * decoding only DATE. auditExport writes a date range and then restores the list's position;
 * auditCopy wraps it with the overwrite question and messages. auditPurge closes every table,
 * repacks the audit table exclusively, logs its own entry and reopens it shared.
 */
#include "audit_log.h"

#include "audit.h"

#include <iterator>
#include "storage/catalog/opening.h"
#include "storage/core/error.h"
#include "storage/core/file_system.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/dbf_format.h"
#include "storage/table/file_util.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

// The fields after DATE in the order the find text joins them; EntryText and auditEntryText both
// use this list, so they build the same text.
constexpr const char* kEntryFields[] = {"TIME", "TICKET", "STAFF", "DESCRIP", "OLDDATA", "NEWDATA"};

bool fileExists(const std::string& path) {
  FileStatus st;
  // A status result of 0 means the path exists.
  return fileSystem().status(path, st) == 0;
}

// The audit area made current, or nullptr when it is not open.
WorkArea* auditArea() {
  WorkArea* a = areas().find(kAuditLogAlias);
  if (a) areas().select(kAuditLogAlias);
  return a;
}

}  // namespace

std::string AuditRange::text() const { return DTOC(from) + "-" + DTOC(to); }

bool openAuditLog(bool exclusive) {
  return OPEN(vars().text("CDRV2"), kAuditLogTable, kAuditLogKey, exclusive, th(kAuditLogDisplay), kAuditLogTable,
              kAuditLogAlias);
}

namespace {

// The find's text of one entry, from the record's bytes: DATE as
// dd/mm/yyyy, then the other fields as stored.
class EntryText {
 public:
  // Field indices are resolved once per find rather than once per record; fields_ refers to the
  // area's own field list.
  explicit EntryText(const WorkArea& a) : fields_(a.fields()) {
    date_ = a.fieldIndex("DATE");
    for (const char* f : kEntryFields) others_.push_back(a.fieldIndex(f));
  }
  // Upper-cased into `out` (reused).
  void of(std::string_view record, std::string& out) const {
    // DATE is decoded and written as dd/mm/yyyy so a typed date can match; the other fields are
    // appended as raw bytes, padding included.
    out = DTOC(decodeField(fields_[static_cast<std::size_t>(date_)], bytes(record, date_)).dateValue());
    for (int f : others_) out += bytes(record, f);
    out = upper(out);
  }

 private:
  std::string_view bytes(std::string_view record, int i) const {
    const DbfField& f = fields_[static_cast<std::size_t>(i)];
    // Cuts a field out of the record by the offset and width of its descriptor.
    return record.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width));
  }
  const std::vector<DbfField>& fields_;
  int date_ = -1;
  std::vector<int> others_;
};

}  // namespace

std::string auditEntryText(const WorkArea& a) {
  std::string s = DTOC(a.field("DATE").dateValue());
  for (const char* f : kEntryFields) s += a.fieldBytes(a.fieldIndex(f));
  return upper(s);
}

bool auditFind(std::string_view text) {
  const std::string wanted = upper(trim(text));
  WorkArea* a = auditArea();
  if (wanted.empty() || !a) return false;
  // Kept so a search that finds nothing can return to the starting entry.
  const std::uint32_t start = a->recno();
  // At end of file nothing is scanned and the not-found message follows at once.
  if (!a->eof()) {
    // The entries are read in runs, not one movement each: a find through
    // a long log makes few calls of the system.
    const EntryText entry(*a);
    std::string s;
    if (a->scanForward([&](std::string_view record) {
          entry.of(record, s);
          return s.find(wanted) != std::string::npos;
        }))
      return true;
  }
  prompter().info(th(kMsgAuditNotFound), th(kTitleAuditFind));
  // Reached only when no entry matched.
  a->goTo(start);
  return false;
}

std::string auditCopyFile(const std::string& name) { return resolvePath(name, ".TXT"); }

std::uint32_t auditExport(const AuditRange& range, const std::string& file) {
  WorkArea* a = auditArea();
  if (!a) raise(ErrorKind::UnknownName, kAuditLogAlias, file, "export");
  const std::uint32_t at = a->recno();
  // At end of file the record number names no row, so back() reproduces that state by going to the
  // last entry and skipping one past it.
  const bool atEnd = a->eof();
  const int date = a->fieldIndex("DATE");
  // The copy walks the table; the list stays where it was.
  auto back = [&] {
    if (atEnd) {
      a->goBottom();
      a->skip(1);
    } else {
      a->goTo(at);
    }
  };
  try {
    // AuditRange::contains rejects an empty DATE, so undated entries are never exported.
    const std::uint32_t n = a->exportDelimited(file, [&] { return range.contains(a->field(date).dateValue()); });
    back();
    return n;
  } catch (...) {
    // The position is restored before the error reaches the caller.
    back();
    throw;
  }
}

bool auditCopy(const AuditRange& range, const std::string& name) {
  const std::string file = auditCopyFile(name);
  // The question is asked only when the file already exists; No returns false without writing.
  if (fileExists(file) && !prompter().noYes(th(kMsgAuditOverwrite) + file + th(" เดิม ?"), th(kTitleAuditOverwrite)))
    return false;
  try {
    auditExport(range, file);
  } catch (const RuntimeError&) {
    prompter().stop(th(kMsgAuditCopyFailed) + file + th(" ได้"), th(kTitleAuditCopy));
    return false;
  }
  prompter().info(th(kMsgAuditCopied), th(kTitleAuditCopy));
  return true;
}

AuditPurge auditPurge(const AuditRange& range, std::uint32_t* removed) {
  std::uint32_t n = 0;
  // No area of this program may still hold the table when it is opened exclusively.
  areas().closeAll();
  bool purged = false;
  if (openAuditLog(true)) {
    WorkArea& a = areas().cur();
    const DbfField& f = a.fields()[static_cast<std::size_t>(a.fieldIndex("DATE"))];
    const std::string from = DTOS(range.from), to = DTOS(range.to);
    n = a.packWhere([&](std::string_view rec) {
      // DATE is stored as yyyymmdd text, so comparing the raw bytes with DTOS values orders the
      // dates. The predicate is true for the records that stay: a blank date or one outside the
      // range.
      const std::string_view d = rec.substr(static_cast<std::size_t>(f.offset), 8);
      return d.front() == ' ' || d < from || d > to;
    });
    // The kinds list is the key itself, so this entry always passes the kind filter; it is written
    // after the pack, so it survives it.
    auditAddTexts(kAuditPurgeKey, range.text(), std::to_string(n), th(kAuditPurgeDescription), kAuditPurgeKey);
    a.commit();
    purged = true;
    prompter().info(th(kMsgAuditPurged), th(kTitleAuditPurge));
  }
  // When the exclusive open failed, n is still 0 here.
  if (removed) *removed = n;
  areas().closeAll();
  // Reopened shared in every case, purged or not.
  if (!openAuditLog(false)) {
    areas().closeAll();
    return AuditPurge::ReopenFailed;
  }
  areas().cur().goTop();
  return purged ? AuditPurge::Done : AuditPurge::InUse;
}

}  // namespace wb
