/*
 * Copies ledger data into the backup folder, one step per table. Transaction tables are filtered
 * by date, record by record, into new DBF files; balance and code tables are copied whole under
 * their file lock, and the weight log whole under its append lock. backupTransactions and
 * backupCodeTables first recover hot journals, then run each table through step, which opens a
 * progress notice, calls BACKLOOP or backupWeightLog and closes every work area. The callers then
 * write an audit entry for each step that finished. Each step starts and ends with no work area
 * open, so one step's failure holds no file for the next.
 */
#include "backup.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "ledger/transaction.h"
#include "maintenance_files.h"
#include "progress.h"
#include "shell/core/screen_guard.h"
#include "shell/core/sound.h"
#include "storage/catalog/catalog.h"
#include "storage/catalog/opening.h"
#include "storage/core/file_system.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/dbf_table.h"
#include "storage/table/file_util.h"
#include "storage/table/table_error.h"
#include "storage/table/work_areas.h"
#include "weightlog/weight_log.h"

namespace wb {

namespace {

// Records read per batch and the ticker's reporting interval in copyRange; a table of 1000 records
// is read as 512, then 488.
constexpr std::uint32_t kChunk = 512;

// Shows an operator notice under the backup step title, for a missing or unopenable file.
void say(const std::string& text) { prompter().alert(text, th(kTitleBackupStep)); }

// Only ASCII upper-case letters and digits pass; the name is upper-cased before this runs, and any
// other byte fails.
bool alnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The records of `src` that are not marked deleted and whose date field
// lies in `range`, in record order, into a new table at `target` with the
// same fields.
std::uint64_t copyRange(DbfTable& src, const std::string& dateField, const DateRange& range,
                        const std::string& target) {
  // BACKLOOP has already refused a table without this field, so di is not negative here.
  const int di = src.fieldIndex(dateField);
  const DbfField& f = src.fields()[static_cast<std::size_t>(di)];
  // DTOS gives YYYYMMDD text, so comparing the stored bytes as strings orders them by date.
  const std::string from = DTOS(range.from), to = DTOS(range.to);
  // The header first states zero records, because the real count is only known at the end; it is
  // rewritten below.
  std::string header = buildDbfHeader(src.fields(), 0, todayYmd());
  ReplacementFile out(target);
  out.write(header);
  const std::uint32_t count = src.recordCount();
  const std::size_t len = static_cast<std::size_t>(src.recordLength());
  ProgressTicker ticker(count, kChunk);
  std::uint32_t copied = 0;
  std::string buf;
  for (std::uint32_t first = 1; first <= count;) {
    // Reads at most kChunk records and never past the last one; n == 0 ends the loop rather than
    // repeating the same read.
    const std::uint32_t n = src.readRecords(first, std::min(kChunk, count - first + 1), buf);
    if (n == 0) break;
    for (std::uint32_t i = 0; i < n; ++i) {
      std::string_view rec(buf.data() + i * len, len);
      ticker.tick();
      // The tick comes before the filters, so the bar counts every record read, copied or not.
      if (rec[0] == kDbfDeleted) continue;
      std::string_view d = rec.substr(static_cast<std::size_t>(f.offset), 8);
      // A blank date (first byte a space) never matches the range.
      if (d[0] == ' ' || d < from || d > to) continue;
      out.write(rec);
      ++copied;
    }
    first += n;
  }
  ticker.finish();
  // The end-of-file mark follows the last record, then the header at offset 0 is replaced with the
  // copied count.
  out.write(std::string(1, kDbfEofMark));
  out.writeAt(buildDbfHeader(src.fields(), copied, todayYmd()), 0);
  // Only here does the finished file take the target's name, so an exception before this leaves
  // the target as it was.
  out.commit(true);
  return copied;
}

// Whole file, under the table's file lock so no save is half in the copy.
// The records copied; nothing when the table cannot be had.
std::optional<std::uint32_t> copyWhole(const std::string& source, const std::string& target) {
  std::unique_ptr<DbfTable> t = DbfTable::open(source, OpenMode::Shared);
  if (!t) return std::nullopt;
  // Waits up to five seconds for the file lock, retrying every 20 ms, so a save in progress can
  // finish first.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!t->lockFile()) {
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The whole copy counts as one unit: 0 of 1 before, 1 of 1 after.
  maintenanceProgress().advance(0, 1);
  // The count is read under the lock, so it matches the bytes copied.
  const std::uint32_t count = t->recordCount();
  copyFile(source, target);
  t->unlockAll();
  maintenanceProgress().advance(1, 1);
  return count;
}

// The date field a ranged mode filters on; every mode other than Weighing and Header uses
// DOC_DATE.
const char* dateFieldOf(TableMode mode) {
  switch (mode) {
    case TableMode::Weighing: return "DAYIN";
    case TableMode::Header: return "DATE";
    default: return "DOC_DATE";
  }
}

// The part after the last '/', or the whole path when there is none; it names the outcome and the
// audit entry.
std::string baseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The weight log, whole, beside the balance tables, copied under its
// append lock so that no entry is half in it. Counts the entries.
StepOutcome backupWeightLog(const std::string& data, const std::string& backup) {
  StepOutcome o;
  o.table = kWeightLogName;
  const std::string log = data + kWeightLogName, target = backup + kWeightLogName;
  // An existing target is kept unless the operator answers Yes.
  if (maintenanceFileExists(target)) {
    TSOUND(kCueOverwrite);
    if (!prompter().noYes(th(kMsgBackupOverwrite) + target + " ?", th(kTitleBackupStep))) {
      o.result = StepResult::Declined;
      return o;
    }
  }
  // Without this lock the step reports CannotOpen and copies nothing.
  WeightLogLock lock(log, false);
  if (!lock.held()) {
    say(th(kMsgCannotOpenFile) + log + th(kMsgCannotOpenEnd));
    o.result = StepResult::CannotOpen;
    return o;
  }
  // The size is read once, under the lock, and exactly that many bytes are copied.
  FileStatus st;
  if (fileSystem().statusOf(lock.fd(), st) != 0) ioError(ErrorId::ReadFailed, log);
  ReplacementFile out(target);
  // A 1 MiB buffer is refilled until the recorded size is copied; the last read is shorter.
  std::string buf(std::size_t{1} << 20, '\0');
  for (std::uint64_t at = 0; at < st.size;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), st.size - at));
    if (!readFully(lock.fd(), buf.data(), n, at)) ioError(ErrorId::ReadFailed, log);
    const std::string_view part(buf.data(), n);
    // Counts newline bytes: a log with a header line and three entries has four, which the
    // decrement below turns into three.
    for (char c : part) o.count += c == '\n';
    out.write(part);
    at += n;
  }
  out.commit(true);
  // The header is a line, not an entry.
  if (o.count) --o.count;
  o.result = StepResult::Done;
  return o;
}

// The outcome stays Failed unless work returns one, and every work area is closed afterwards, so
// the next step starts with none open.
template <class F>
StepOutcome step(const char* title, const char* caption, F&& work) {
  MaintenanceProgress& p = maintenanceProgress();
  p.begin(th(title), th(caption));
  StepOutcome o;
  o.result = StepResult::Failed;
  guardedAction([&] { o = work(); });
  areas().closeAll();
  p.end();
  return o;
}

}  // namespace

// Returns the message constant as it stands; the name is upper-cased before the checks, so letter
// case never matters.
std::string backupNameProblem(std::string_view typed) {
  const std::string name = upper(trim(typed));
  bool ok = !name.empty() && name.size() <= static_cast<std::size_t>(kBackupNameWidth);
  for (char c : name) ok = ok && alnum(c);
  // Also rejects a name whose file for any transaction suffix would equal, ignoring case, a
  // balance or code table copied into the same folder.
  for (const TransactionTable& t : transactionTables()) {
    const std::string file = name + t.suffix;
    for (const auto* set : {&balanceTables(), &codeTables()})
      for (const WholeTable& w : *set) ok = ok && !equalsNoCase(file, w.table);
  }
  return ok ? std::string() : std::string(kMsgBadBackupName);
}

std::string backupFile(std::string_view name, char suffix) {
  // Trims and upper-cases like backupNameProblem, so the target matches the name that was checked.
  return resolvePath(resolveFolder(vars().text("CDRV3")) + upper(trim(name)) + suffix + ".DBF", ".DBF");
}

StepOutcome BACKLOOP(const std::string& source, const std::string& target, TableMode mode, const DateRange& range) {
  StepOutcome o;
  o.table = baseName(source);
  // Every work area is closed first, so none keeps the source open from an earlier step.
  areas().closeAll();
  if (!maintenanceFileExists(source)) {
    say(th(kMsgNoFile) + source);
    o.result = StepResult::Missing;
    return o;
  }
  if (maintenanceFileExists(target)) {
    TSOUND(kCueOverwrite);
    if (!prompter().noYes(th(kMsgBackupOverwrite) + target + " ?", th(kTitleBackupStep))) {
      o.result = StepResult::Declined;
      return o;
    }
  }
  // Whole-file mode skips the work areas and copies the file under its own lock.
  if (mode == TableMode::WholeFile) {
    const std::optional<std::uint32_t> copied = copyWhole(source, target);
    if (!copied) {
      say(th(kMsgCannotOpenFile) + source + th(kMsgCannotOpenEnd));
      o.result = StepResult::CannotOpen;
      return o;
    }
    o.result = StepResult::Done;
    o.count = *copied;
    return o;
  }
  areas().select(0);
  // Opened shared, so other stations may keep working while the table is read.
  if (!NET_USE(source, false, 5, "Source")) {
    areas().closeAll();
    say(th(kMsgCannotOpenFile) + source + th(kMsgCannotOpenEnd));
    o.result = StepResult::CannotOpen;
    return o;
  }
  DbfTable& src = areas().cur().table();
  // A table without the mode's date field cannot be filtered; the step is refused and why names
  // the field, e.g. "DAYIN?".
  if (src.fieldIndex(dateFieldOf(mode)) < 0) {
    areas().closeAll();
    o.result = StepResult::Refused;
    o.why = std::string(dateFieldOf(mode)) + "?";
    return o;
  }
  o.count = copyRange(src, dateFieldOf(mode), range, target);
  areas().closeAll();
  o.result = StepResult::Done;
  return o;
}

std::vector<StepOutcome> backupTransactions(std::string_view name, const DateRange& range) {
  std::vector<StepOutcome> out;
  // The callers ask again; a name that could leave the backup folder never reaches a path.
  if (!backupNameProblem(name).empty() || range.from > range.to || range.from == kEmptyDate) return out;
  // Hot journals are recovered first, so a unit interrupted mid-save is undone before its tables
  // are copied.
  guardedAction([] { recoverTransactions(); });
  const std::string data = resolveFolder(vars().text("CDRV2"));
  const std::string backup = resolveFolder(vars().text("CDRV3"));
  for (const TransactionTable& t : transactionTables()) {
    const std::string target = backupFile(name, t.suffix);
    // Each transaction table is copied by date into CDRV3 as the operator's name plus the table's
    // suffix.
    StepOutcome o = step(kTitleBackupTransactions, t.caption,
                         [&] { return BACKLOOP(resolvePath(data + t.table, ".DBF"), target, t.mode, range); });
    o.table = t.table;
    // Only finished steps are audited; the entry names the range and the backup file's base name.
    if (o.result == StepResult::Done)
      maintenanceAudit("FGBACKUP", t.table, range.text() + " " + baseName(target), o.count, th("ทำสำเนาข้อมูล"));
    out.push_back(o);
  }
  // Balance tables are copied whole under their own names, whatever the range.
  for (const WholeTable& t : balanceTables()) {
    StepOutcome o = step(kTitleBackupTransactions, t.caption, [&] {
      return BACKLOOP(resolvePath(data + t.table, ".DBF"), resolvePath(backup + t.table, ".DBF"), TableMode::WholeFile,
                      range);
    });
    o.table = t.table;
    if (o.result == StepResult::Done) maintenanceAudit("FGBACKUP", t.table, {}, o.count, th("ทำสำเนาข้อมูล"));
    out.push_back(o);
  }
  // A station that has logged no weight has no log to carry.
  if (maintenanceFileExists(data + kWeightLogName)) {
    // The weight log comes last, copied whole under its own name into CDRV3.
    StepOutcome o = step(kTitleBackupTransactions, kCaptionWeightLog, [&] { return backupWeightLog(data, backup); });
    if (o.result == StepResult::Done) maintenanceAudit("FGBACKUP", kWeightLogName, {}, o.count, th("ทำสำเนาข้อมูล"));
    out.push_back(o);
  }
  return out;
}

std::vector<StepOutcome> backupCodeTables() {
  std::vector<StepOutcome> out;
  guardedAction([] { recoverTransactions(); });
  const std::string codes = resolveFolder(vars().text("CDRV1"));
  const std::string backup = resolveFolder(vars().text("CDRV3"));
  for (const WholeTable& t : codeTables()) {
    // The empty range is never read, because whole-file mode ignores it.
    StepOutcome o = step(kTitleBackupCodes, t.caption, [&] {
      return BACKLOOP(resolvePath(codes + t.table, ".DBF"), resolvePath(backup + t.table, ".DBF"), TableMode::WholeFile,
                      {});
    });
    o.table = t.table;
    if (o.result == StepResult::Done) maintenanceAudit("FGBACKUP", t.table, {}, o.count, th("ทำสำเนาข้อมูลตารางรหัส"));
    out.push_back(o);
  }
  return out;
}

}  // namespace wb
