/*
 * Merges a transaction backup into the live tables and puts code tables back from copies. RESTLOOP
 * checks the backup's fields and values against the live table, raises the table's running-number
 * series, and then appends the backup records whose key and number are both new. It works in units
 * of kRecordsPerUnit, each under a Transaction and a whole-table lock. restoreTransactions runs
 * RESTLOOP for each transaction table. restoreCodeTables first copies every live code table into a
 * timestamped folder; restoreCodeTable then builds merged content, writes it through a
 * ReplacementFile and rebuilds the indexes. Each table runs under guardedAction, so one failure
 * does not stop the others, and the shared work areas are closed after each one.
 */
#include "restore.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <set>
#include <thread>

#include "backup.h"
#include "ledger/transaction.h"
#include "maintenance_files.h"
#include "progress.h"
#include "shell/core/screen_guard.h"
#include "shell/core/sound.h"
#include "storage/catalog/opening.h"
#include "storage/core/error_codes.h"
#include "storage/core/file_system.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/dbf_table.h"
#include "storage/table/file_util.h"
#include "storage/table/journal.h"
#include "storage/table/range_lock.h"
#include "storage/table/work_areas.h"
#include "users/rights.h"

namespace wb {

namespace {

// Records per all-or-nothing unit of a merge: a crash undoes at most these.
constexpr int kRecordsPerUnit = 100;

std::string_view bytesOf(std::string_view rec, const DbfField& f) {
  // rec must be a whole record of the table that f belongs to.
  return rec.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width));
}

// `bytes` padded with blanks or cut to `width`, as a key part of that width.
std::string fit(std::string_view bytes, int width) {
  // fit("AB", 4) gives "AB  " and fit("ABCDE", 3) gives "ABC".
  std::string s(bytes.substr(0, std::min(bytes.size(), static_cast<std::size_t>(width))));
  s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

std::unique_ptr<DbfTable> openWaiting(const std::string& path, OpenMode mode) {
  // Retries every 50 ms for up to 5 s of steady-clock time, and returns null when the table still
  // cannot be opened.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    if (auto t = DbfTable::open(path, mode)) return t;
    if (std::chrono::steady_clock::now() >= until) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The running-number series of a table's documents; "" when it has none.
std::string seriesOf(std::string_view table) {
  // WDATA3 gives TRK03 and MONEY2 gives MON02: the sixth character is the table's digit.
  if (table.substr(0, 5) == "WDATA") return "TRK0" + std::string(table.substr(5, 1));
  if (table.substr(0, 5) == "MONEY") return "MON0" + std::string(table.substr(5, 1));
  if (table == "STOCK1") return "STK01";
  return {};
}

struct FieldMap {
  std::vector<int> from;  // live field i <- backup field from[i], -1 none
  std::string problem;    // Windows-874; "" when the backup fits
};

FieldMap mapFields(const std::vector<DbfField>& live, DbfTable& backup) {
  FieldMap m;
  // One entry per live field, in live order. Only the first type mismatch becomes the problem, but
  // mapping goes on, so from always has live.size() entries.
  for (const DbfField& f : live) {
    const int j = backup.fieldIndex(f.name);
    if (j >= 0 && backup.fields()[static_cast<std::size_t>(j)].type != f.type && m.problem.empty())
      m.problem = th("ชนิดข้อมูลไม่ตรงกัน ") + f.name;
    m.from.push_back(j);
  }
  return m;
}

// A value of the backup that the live field cannot hold: "" when none.
std::string valueProblem(const std::vector<DbfField>& live, const FieldMap& m, DbfTable& backup) {
  std::string rec;
  std::string scratch(256, ' ');
  // Scans every undeleted backup record and stops at the first value that would not fit.
  for (std::uint32_t r = 1, n = backup.recordCount(); r <= n; ++r) {
    if (!backup.readRecord(r, rec) || rec[0] == kDbfDeleted) continue;
    for (std::size_t i = 0; i < live.size(); ++i) {
      if (m.from[i] < 0) continue;
      const DbfField& bf = backup.fields()[static_cast<std::size_t>(m.from[i])];
      const std::string_view b = bytesOf(rec, bf);
      bool fits = true;
      if (live[i].type == 'C') {
        // A character value fits when it is no wider once trailing blanks are dropped, so "AB   "
        // fits a width of 2.
        fits = trimRight(b).size() <= static_cast<std::size_t>(live[i].width);
      } else if (live[i].type == 'N') {
        // A numeric value fits when formatNumber can render it in the live width and decimals;
        // other types are not checked.
        fits = formatNumber(decodeField(bf, b).number(), live[i].width, live[i].decimals).has_value();
      }
      if (!fits) return th("ข้อมูลกว้างเกินช่อง ") + live[i].name + th(" ระเบียน ") + std::to_string(r);
    }
  }
  return {};
}

// The key of the table's controlling order, from a backup record.
std::string keyOf(TableMode mode, std::string_view rec, DbfTable& backup, const std::vector<DbfField>& live,
                  WorkArea& a) {
  auto part = [&](const char* name) {
    // A field the backup lacks gives a blank part of the live width, matching the blank it is
    // added with.
    const int j = backup.fieldIndex(name), i = a.fieldIndex(name);
    const int width = live[static_cast<std::size_t>(i)].width;
    return j < 0 ? std::string(static_cast<std::size_t>(width), ' ')
                 : fit(bytesOf(rec, backup.fields()[static_cast<std::size_t>(j)]), width);
  };
  // The parts are concatenated in the live table's controlling-order key sequence, since seekKey
  // compares the whole string.
  switch (mode) {
    case TableMode::Weighing: return part("DAYIN") + part("TMIN") + part("TICKET");
    case TableMode::Header: return part("DATE") + part("TICKET");
    default: return part("INDENT") + part("RECORD");
  }
}

const char* numberField(TableMode mode) { return mode == TableMode::Lines ? "RECORD" : "TICKET"; }

// Deleted records count too, so a number still held by a marked live record is never brought back;
// trimming makes padding irrelevant.
std::set<std::string> liveNumbers(WorkArea& a, const char* field) {
  std::set<std::string> out;
  DbfTable& t = a.table();
  const int i = t.fieldIndex(field);
  if (i < 0) return out;
  const DbfField f = t.fields()[static_cast<std::size_t>(i)];
  std::string rec;
  for (std::uint32_t r = 1, n = t.recordCount(); r <= n; ++r)
    if (t.readRecord(r, rec)) out.insert(trim(bytesOf(rec, f)));
  return out;
}

double highestNumber(DbfTable& backup, const char* field) {
  const int i = backup.fieldIndex(field);
  if (i < 0) return 0;
  const DbfField f = backup.fields()[static_cast<std::size_t>(i)];
  double top = 0;
  std::string rec;
  for (std::uint32_t r = 1, n = backup.recordCount(); r <= n; ++r) {
    if (!backup.readRecord(r, rec) || rec[0] == kDbfDeleted) continue;
    const std::string s = trim(bytesOf(rec, f));
    // Only all-digit values count, so "12A" or "-5" are ignored; the result is 0 when the field is
    // missing or no value qualifies.
    if (!s.empty() && s.find_first_not_of("0123456789") == std::string::npos) top = std::max(top, std::stod(s));
  }
  return top;
}

std::string stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  fileSystem().localTime(static_cast<std::int64_t>(now), tm);
  char buf[32];
  // Local time as yyyymmdd-hhmmss, used for the pre-restore folder name.
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace

bool raiseRunningNumber(std::string_view code, double next) {
  const TableDef& t = *findTable("CONSEC");
  WorkAreas& w = areas();
  // The area selected before is put back at the end, so the caller's current table stays current.
  const int before = w.current();
  w.select(0);
  // Opens CONSEC shared under its own alias, so it can be used while the caller's live table is
  // open.
  if (!NET_USE(catalogTablePath(t), false, 5, "ConsecRaise")) {
    w.close("ConsecRaise");
    w.select(before);
    return false;
  }
  WorkArea& a = w.cur();
  bool done = false;
  for (a.goTop(); !a.eof(); a.skip(1)) {
    if (a.deleted() || trim(a.field("CODE").text()) != code) continue;
    // Only the first undeleted record with the code is used; a failed record lock gives false.
    if (!REC_LOCK(0)) break;
    // Raises only, never lowers: with CSNO 120 and next 101 nothing changes.
    if (a.field("CSNO").number() < next) a.setField("CSNO", Value(next));
    a.commit();
    a.unlock();
    done = true;
    break;
  }
  w.close("ConsecRaise");
  w.select(before);
  return done;
}

StepOutcome RESTLOOP(const TransactionTable& t, std::string_view backupName) {
  StepOutcome o;
  o.table = t.table;
  const TableDef& def = *findTable(t.table);
  const std::string shownName = upper(trim(backupName)) + t.suffix;
  const std::string backupPath = backupFile(backupName, t.suffix);
  areas().closeAll();
  // Both the backup file and the live table must exist before anything is opened.
  if (!maintenanceFileExists(backupPath) || !maintenanceFileExists(maintenanceTableFile(def))) {
    prompter().alert(th(kMsgNoFile) + shownName, th(kTitleRestoreMissing));
    o.result = StepResult::Missing;
    return o;
  }
  areas().select(0);
  if (!openCatalogTable(def)) {
    areas().closeAll();
    o.result = StepResult::CannotOpen;
    return o;
  }
  WorkArea& a = areas().cur();
  const std::vector<DbfField> live = a.fields();
  std::unique_ptr<DbfTable> backup = openWaiting(backupPath, OpenMode::ReadOnly);
  if (!backup) {
    areas().closeAll();
    prompter().alert(th(kMsgCannotOpenFile) + shownName + th(kMsgCannotOpenEnd), th(kTitleRestoreOpen));
    o.result = StepResult::CannotOpen;
    return o;
  }
  const FieldMap m = mapFields(live, *backup);
  // A type mismatch is reported without scanning values; any problem refuses the table before a
  // single record is added.
  o.why = m.problem.empty() ? valueProblem(live, m, *backup) : m.problem;
  if (!o.why.empty()) {
    areas().closeAll();
    o.result = StepResult::Refused;
    return o;
  }
  const char* numField = numberField(t.mode);
  const std::string series = seriesOf(t.table);
  // The series is raised before the merge, so numbers handed out meanwhile stay above every backup
  // number.
  if (!series.empty()) raiseRunningNumber(series, highestNumber(*backup, numField) + 1);
  std::set<std::string> numbers = liveNumbers(a, numField);

  const std::uint32_t count = backup->recordCount();
  ProgressTicker ticker(count, 64);
  std::string rec;
  std::uint32_t r = 1;
  // Each pass is one unit of up to kRecordsPerUnit added records, committed together; skipped
  // records do not count toward the unit, and a rerun skips whatever a cut-short run already
  // added.
  while (r <= count) {
    Transaction unit;
    // Held whole to the unit's end, the table takes the unit's appends
    // noted in the journal together: one sync for them, not one each.
    FILE_LOCK(0);
    if (Journal* j = activeJournal()) j->noteAppendsAhead(a.table(), kRecordsPerUnit);
    for (int inUnit = 0; r <= count && inUnit < kRecordsPerUnit; ++r) {
      ticker.tick();
      if (!backup->readRecord(r, rec) || rec[0] == kDbfDeleted) continue;
      const int ni = backup->fieldIndex(numField);
      const std::string number =
          ni < 0 ? std::string() : trim(bytesOf(rec, backup->fields()[static_cast<std::size_t>(ni)]));
      // A record is skipped when its key is already in the live table, or its number is already
      // taken, live or added earlier in this run; a record without a number is judged by its key
      // alone.
      if (a.seekKey(keyOf(t.mode, rec, *backup, live, a)) || (!number.empty() && numbers.count(number))) {
        ++o.kept;
        continue;
      }
      // Only mapped fields are set; a live field without a backup counterpart stays blank.
      ADD_REC(0);
      for (std::size_t i = 0; i < live.size(); ++i) {
        if (m.from[i] < 0) continue;
        const DbfField& bf = backup->fields()[static_cast<std::size_t>(m.from[i])];
        a.setField(static_cast<int>(i), decodeField(bf, bytesOf(rec, bf)));
      }
      a.flush();
      // An empty number may be inserted, but empty numbers are never looked up.
      numbers.insert(number);
      ++o.count;
      ++inUnit;
    }
    unit.commit();
    // Releases the whole-table lock taken at the start of the unit, after the commit.
    areas().unlockAll();
  }
  ticker.finish();
  areas().closeAll();
  o.result = StepResult::Done;
  maintenanceAudit("FGRESTORE", t.table, shownName, o.count, th("อ่านข้อมูลการทำงาน"));
  return o;
}

std::vector<StepOutcome> restoreTransactions(std::string_view name) {
  std::vector<StepOutcome> out;
  // The callers ask again; a name that could leave the backup folder never reaches a path.
  if (!backupNameProblem(name).empty()) return out;
  guardedAction([] { recoverTransactions(); });
  for (const TransactionTable& t : transactionTables()) {
    MaintenanceProgress& p = maintenanceProgress();
    p.begin(th(kTitleRestoreTransactions), th(t.caption));
    StepOutcome o;
    o.table = t.table;
    o.result = StepResult::Failed;
    // o starts as Failed, so a throw inside RESTLOOP is reported as a failed step; every table is
    // followed by closing all areas.
    guardedAction([&] { o = RESTLOOP(t, name); });
    areas().closeAll();
    p.end();
    out.push_back(o);
  }
  return out;
}

namespace {

// The backup gives the user restoring it level 6 at the administrator's
// position, so nobody is locked out.
bool keepsAdministrator(DbfTable& backup) {
  const int code = backup.fieldIndex("CODE"), trustee = backup.fieldIndex("TRUSTEE");
  // Either field missing means the backup cannot keep the administrator.
  if (code < 0 || trustee < 0) return false;
  const std::string user = trim(vars().text("CUSER"));
  std::string rec;
  for (std::uint32_t r = 1, n = backup.recordCount(); r <= n; ++r) {
    if (!backup.readRecord(r, rec) || rec[0] == kDbfDeleted) continue;
    // Finds the current user's undeleted records by CODE and accepts the first whose TRUSTEE gives
    // level 6 at the administrator position.
    if (trim(bytesOf(rec, backup.fields()[static_cast<std::size_t>(code)])) != user) continue;
    if (rightsLevel(bytesOf(rec, backup.fields()[static_cast<std::size_t>(trustee)]), kAdministratorPosition) == 6)
      return true;
  }
  return false;
}

// The backup's records, CONSEC's series each at the larger number and the
// live series the backup lacks added.
std::string mergedContent(const std::string& table, DbfTable& backup, DbfTable& live) {
  std::vector<std::string> recs;
  std::string rec;
  for (std::uint32_t r = 1, n = backup.recordCount(); r <= n; ++r)
    if (backup.readRecord(r, rec)) recs.push_back(rec);
  if (table == "CONSEC") {
    const int bc = backup.fieldIndex("CODE"), bn = backup.fieldIndex("CSNO");
    const int lc = live.fieldIndex("CODE"), ln = live.fieldIndex("CSNO");
    if (bc >= 0 && bn >= 0 && lc >= 0 && ln >= 0) {
      const DbfField& fbc = backup.fields()[static_cast<std::size_t>(bc)];
      const DbfField& fbn = backup.fields()[static_cast<std::size_t>(bn)];
      const DbfField& flc = live.fields()[static_cast<std::size_t>(lc)];
      const DbfField& fln = live.fields()[static_cast<std::size_t>(ln)];
      std::set<std::string> seen;
      for (std::uint32_t r = 1, n = live.recordCount(); r <= n; ++r) {
        if (!live.readRecord(r, rec) || rec[0] == kDbfDeleted) continue;
        const std::string code = trim(bytesOf(rec, flc));
        const double liveNext = decodeField(fln, bytesOf(rec, fln)).number();
        bool found = false;
        // Every backup record with the code is raised. With live 250 and backup 180 the backup's
        // CSNO becomes 250; with backup 300 it stays 300.
        for (std::string& b : recs) {
          if (b[0] == kDbfDeleted || trim(bytesOf(b, fbc)) != code) continue;
          found = true;
          if (decodeField(fbn, bytesOf(b, fbn)).number() < liveNext)
            encodeField(fbn, Value(liveNext), b.data() + fbn.offset, backup.path());
        }
        // A live series the backup lacks is copied as raw bytes, so this happens only when both
        // layouts are identical.
        if (!found && backup.recordLength() == live.recordLength() && backup.fields() == live.fields())
          recs.push_back(rec);
      }
    }
  }
  // Header from the backup's fields and the number of records kept, then the records and the
  // end-of-file mark.
  std::string out = buildDbfHeader(backup.fields(), static_cast<std::uint32_t>(recs.size()), todayYmd());
  for (const std::string& r : recs) out += r;
  out += kDbfEofMark;
  return out;
}

StepOutcome restoreCodeTable(const WholeTable& w) {
  StepOutcome o;
  o.table = w.table;
  const TableDef& def = *findTable(w.table);
  // The source is the table's .DBF in the CDRV3 folder.
  const std::string source = resolvePath(resolveFolder(vars().text("CDRV3")) + w.table, ".DBF");
  const std::string target = maintenanceTableFile(def);
  areas().closeAll();
  if (!maintenanceFileExists(source)) {
    prompter().alert(th(kMsgNoFile) + source, th(kTitleBackupStep));
    o.result = StepResult::Missing;
    return o;
  }
  // Only an existing live table brings the question; No leaves the step Declined.
  if (maintenanceFileExists(target)) {
    TSOUND(kCueOverwrite);
    if (!prompter().noYes(th(kMsgBackupOverwrite) + target + " ?", th(kTitleBackupStep))) {
      o.result = StepResult::Declined;
      return o;
    }
  }
  std::unique_ptr<DbfTable> backup = openWaiting(source, OpenMode::ReadOnly);
  if (!backup) {
    prompter().alert(th(kMsgCannotOpenFile) + source + th(kMsgCannotOpenEnd), th(kTitleBackupStep));
    o.result = StepResult::CannotOpen;
    return o;
  }
  // Checked before the live table is taken: the current user needs level 6 at the administrator
  // position now, and also in the backup.
  if (def.file == "EMPLOYEE" && (userLevel(kAdministratorPosition) != 6 || !keepsAdministrator(*backup))) {
    prompter().alert(th(kMsgEmployeeAdminOnly), th(kTitleRestoreCodes));
    o.result = StepResult::Refused;
    o.why = th(kMsgEmployeeAdminOnly);
    return o;
  }
  // Held exclusively until after the rename, so nobody writes the live table in between.
  std::unique_ptr<DbfTable> live = openWaiting(target, OpenMode::Exclusive);
  if (!live) {
    prompter().alert(th(kMsgCannotOpenFile) + w.table + th(kMsgCannotOpenEnd), th(kTitleBackupStep));
    o.result = StepResult::CannotOpen;
    return o;
  }
  maintenanceProgress().advance(0, 2);
  const std::string content = mergedContent(def.file, *backup, *live);
  // Every backup record is counted, deleted ones included.
  o.count = backup->recordCount();
  backup.reset();
  {
    ReplacementFile out(target);
    out.write(content);
    // Held from before the rename, so nobody opens the new table with the
    // old index file; the index files go before it takes the name.
    if (!tryFlock(out.fd(), true)) raise(ErrorId::PackedFileLock, {}, target, "restore");
    removeFiles(maintenanceIndexFiles(def));
    out.commit(false);
    // The exclusive hold on the old table is dropped only after the new file has taken its name.
    live.reset();
    fileSystem().close(out.releaseFd());
  }
  maintenanceProgress().advance(1, 2);
  areas().select(0);
  // When this exclusive open fails, the indexes are not built here.
  if (NET_USE(catalogTablePath(def), true, 5, "Restored")) {
    for (std::size_t i = 0; i < def.indexes.size(); ++i)
      areas().cur().createIndex(maintenanceIndexFiles(def)[i], def.indexes[i].key);
  }
  // Held elsewhere in between: that opening built the index file.
  areas().closeAll();
  maintenanceProgress().advance(2, 2);
  o.result = StepResult::Done;
  maintenanceAudit("FGRESTORE", w.table, {}, o.count, th("อ่านข้อมูลตารางรหัส"));
  return o;
}

}  // namespace

std::vector<StepOutcome> restoreCodeTables(std::string* preRestoreFolder) {
  std::vector<StepOutcome> out;
  areas().closeAll();
  guardedAction([] { recoverTransactions(); });
  const std::string folder = resolveFolder(vars().text("CDRV3")) + kPreRestorePrefix + stamp() + "/";
  bool saved = false;
  guardedAction([&] {
    std::error_code ec;
    // A failure to create the folder or to copy a table raises inside guardedAction and leaves
    // saved false.
    std::filesystem::create_directories(folder, ec);
    if (ec) raise(ErrorKind::Io, ec.message(), folder, "restore");
    for (const WholeTable& w : codeTables()) {
      const std::string live = maintenanceTableFile(*findTable(w.table));
      if (maintenanceFileExists(live)) copyFile(live, folder + w.table + ".DBF");
    }
    saved = true;
  });
  // The folder is reported even when the copy failed.
  if (preRestoreFolder) *preRestoreFolder = folder;
  // Without the copy of the live tables nothing is replaced.
  if (!saved) return out;
  for (const WholeTable& w : codeTables()) {
    MaintenanceProgress& p = maintenanceProgress();
    p.begin(th(kTitleRestoreCodes), th(w.caption));
    StepOutcome o;
    o.table = w.table;
    o.result = StepResult::Failed;
    guardedAction([&] { o = restoreCodeTable(w); });
    areas().closeAll();
    p.end();
    out.push_back(o);
  }
  return out;
}

}  // namespace wb
