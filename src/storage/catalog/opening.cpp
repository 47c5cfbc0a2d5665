#include "opening.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "file_problem.h"
#include "storage/core/error.h"
#include "storage/core/error_codes.h"
#include "storage/core/file_system.h"
#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"
#include "storage/table/file_util.h"
#include "storage/table/journal.h"
#include "storage/table/range_lock.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

using Clock = std::chrono::steady_clock;

// Between two attempts: long enough not to load the file server, short
// enough that a released lock is taken at once.
constexpr auto kRetryPause = std::chrono::milliseconds(20);

std::string defaultResolve(std::string_view folder) {
  std::string s = trim(folder);
  std::replace(s.begin(), s.end(), '\\', '/');
  if (s.empty()) return "./";
  if (s.back() != '/') s += '/';
  return s;
}

FolderResolver& resolver() {
  static FolderResolver r;
  return r;
}

// Attempts `attempt` until it succeeds or `seconds` (> 0) have passed.
template <class F>
bool retry(int seconds, F&& attempt) {
  const auto start = Clock::now();
  for (;;) {
    if (attempt()) return true;
    if (seconds > 0 && Clock::now() - start >= std::chrono::seconds(seconds)) return false;
    std::this_thread::sleep_for(kRetryPause);
  }
}

// How long a unit that holds locks waits for another one: long enough for
// any unit to finish, and spread, so that two units that gave up on each
// other do not meet again at the same moment.
Clock::duration unitLockWait() {
  static std::minstd_rand jitter(static_cast<unsigned>(processId()));
  return std::chrono::milliseconds(3000 + jitter() % 2000);
}

// A lock wait of REC_LOCK(0) / FILE_LOCK(0) (see opening.h).
bool waitForLock(int seconds, WorkArea& a, const std::function<bool()>& attempt) {
  if (seconds > 0 || !activeJournal() || !holdsAnyRange()) return retry(seconds, attempt);
  const auto giveUp = Clock::now() + unitLockWait();
  for (;;) {
    if (attempt()) return true;
    if (Clock::now() >= giveUp) {
      ErrorInfo info = errorInfo(ErrorId::LockWaitGivenUp);
      info.fileName = a.table().path();
      info.operation = "lock";
      throw LockWaitGivenUp(std::move(info));
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

bool fileExists(const std::string& path) {
  FileStatus st;
  return fileSystem().status(path, st) == 0 && st.regular;
}

// folder setting + name, as a local path without extension. New files get
// upper-case names; existing ones are found in any letter case.
std::string localPath(std::string_view folder, std::string_view name) {
  return resolveFolder(folder) + upper(trim(name));
}

void say(const std::string& text, const char* title) { prompter().alert(text, th(title)); }

// The failure messages name the file on a line of its own, and why it could
// not be opened when that is known.
void sayNotFound(const std::string& shown, const std::string& file, const char* title) {
  say(th(kMsgFileNotFound) + shown + "\n" + escapeControls(file), title);
}
void sayCannotOpen(const std::string& shown, const std::string& file, const std::string& reason, const char* title) {
  say(th(kMsgCannotOpen) + shown + "\n" + escapeControls(file) + (reason.empty() ? "" : ": " + reason), title);
}

// A table that is missing or not a regular file is refused at once, with
// its message; the other refusals are retried by NET_USE.
bool tableCanBeOpened(const std::string& file, const std::string& shown, const char* title) {
  std::string problem = probeFile(file, false);
  if (problem == "missing") {
    sayNotFound(shown, file, title);
  } else if (problem == "not a regular file") {
    sayCannotOpen(shown, file, problem, title);
  } else {
    return true;
  }
  areas().unlockAll();
  return false;
}

// Why a table that exists could not be opened after the retries.
std::string refusal(const std::string& file) {
  std::string problem = probeFile(file, true);
  return problem.empty() ? "in use" : problem;
}

// Step 1 of both openings: an area holding the alias is closed.
void closeAlias(std::string_view alias) { areas().close(alias); }

// Builds the index file at `path` from `key` over the current area. When
// another workstation built the same missing file at the same moment, its
// file is as good as ours.
void buildIndex(const std::string& path, std::string_view key) {
  try {
    areas().cur().createIndex(path, std::string(key));
  } catch (const RuntimeError& e) {
    if (e.info().kind != ErrorKind::SharingConflict || !fileExists(resolvePath(path, ".NTX"))) throw;
  }
}

// Adds the index files as orders. False when one is held exclusively
// elsewhere (a rebuild on another workstation): the table cannot be used
// now, which the caller reports as a failed open of `busy`.
bool addOrders(WorkArea& a, std::initializer_list<std::string> paths, std::string& busy) {
  for (const std::string& p : paths) {
    try {
      a.orderListAdd(p);
    } catch (const RuntimeError& e) {
      if (e.info().kind != ErrorKind::SharingConflict) throw;
      busy = resolvePath(p, ".NTX");
      return false;
    }
  }
  return true;
}

}  // namespace

void setFolderResolver(FolderResolver r) { resolver() = std::move(r); }

std::string resolveFolder(std::string_view folderSetting) {
  if (resolver()) return resolver()(folderSetting);
  return defaultResolve(folderSetting);
}

bool NET_USE(const std::string& path, bool exclusive, int seconds, std::string_view alias) {
  std::string file = path;
  std::size_t sep = path.find_last_of("/\\");
  if (sep != std::string::npos) file = resolveFolder(std::string_view(path).substr(0, sep + 1)) + path.substr(sep + 1);
  const OpenMode mode = exclusive ? OpenMode::Exclusive : OpenMode::Shared;
  return retry(seconds, [&] {
    try {
      return areas().open(file, alias, mode) && !areas().netErr();
    } catch (const RuntimeError& e) {
      // A refusal by the file system counts as a sharing conflict: the
      // quiet outcome of the error handler for opens.
      if (e.info().kind != ErrorKind::SharingConflict && e.info().kind != ErrorKind::Permission) throw;
      areas().setNetErr(true);
      return false;
    }
  });
}

bool REC_LOCK(int seconds) {
  WorkArea& a = areas().cur();
  if (!a.used()) return false;
  return waitForLock(seconds, a, [&] { return a.lockRecord(); });
}

bool FILE_LOCK(int seconds) {
  WorkArea& a = areas().cur();
  if (!a.used()) return false;
  return waitForLock(seconds, a, [&] { return a.lockFile(); });
}

bool ADD_REC(int seconds) {
  WorkArea& a = areas().cur();
  if (!a.used()) return false;
  return retry(seconds, [&] { return a.appendBlank(); });
}

bool OPEN(std::string_view folder, std::string_view table, std::string_view key, bool exclusive,
          std::string_view display, std::string_view index, std::string_view alias) {
  return openWithIndexAt(folder, table, key, exclusive, display, localPath(folder, index), alias);
}

bool openWithIndexAt(std::string_view folder, std::string_view table, std::string_view key, bool exclusive,
                     std::string_view display, const std::string& indexPath, std::string_view alias) {
  const std::string name = trim(table);
  const std::string as = alias.empty() ? name : std::string(alias);
  const std::string tablePath = localPath(folder, name);
  const std::string shown(display);

  closeAlias(as);
  const std::string file = resolvePath(tablePath, ".DBF");
  if (!tableCanBeOpened(file, shown, kTitleOpen)) return false;
  areas().select(0);
  bool opened = runGuarded([&] { return NET_USE(tablePath, exclusive, kOpenWaitSeconds, as); }, false, true, false);
  if (!opened) {
    sayCannotOpen(shown, file, refusal(file), kTitleOpen);
    areas().unlockAll();
    return false;
  }
  const int n = areas().current();
  std::string busy = file;
  bool ok = runGuarded(
      [&] {
        areas().select(n);
        if (exclusive || !fileExists(resolvePath(indexPath, ".NTX"))) buildIndex(indexPath, key);
        WorkArea& a = areas().cur();
        a.orderListClear();
        return addOrders(a, {indexPath}, busy);
      },
      false, true, false);
  if (!ok) {
    areas().close(as);
    sayCannotOpen(shown, busy, busy == file ? "" : "in use", kTitleOpen);
    areas().unlockAll();
    return false;
  }
  areas().unlockAll();
  areas().select(n);
  return true;
}

bool OPENTRK(std::string_view folder, std::string_view table, std::string_view alias) {
  const std::string name = trim(table);
  const std::string as = alias.empty() ? name : std::string(alias);
  const std::string tablePath = localPath(folder, name);

  closeAlias(as);
  const std::string file = resolvePath(tablePath, ".DBF");
  if (!tableCanBeOpened(file, name, kTitleOpenTrk)) return false;
  areas().select(0);
  bool opened = runGuarded([&] { return NET_USE(tablePath, false, kOpenWaitSeconds, as); }, false, true, false);
  if (!opened) {
    sayCannotOpen(name, file, refusal(file), kTitleOpenTrk);
    areas().unlockAll();
    return false;
  }
  const int n = areas().current();
  std::string busy = file;
  static const char* const kKeys[] = {"STAT+TRUCK", "DTOS(DAYIN)+TMIN+TICKET", "COMPANY+ACCOUNT"};
  static const char* const kSuffix[] = {"", "2", "3"};
  bool ok = runGuarded(
      [&] {
        areas().select(n);
        for (int i = 0; i < 3; ++i) {
          std::string p = tablePath + kSuffix[i];
          if (!fileExists(resolvePath(p, ".NTX"))) buildIndex(p, kKeys[i]);
        }
        WorkArea& a = areas().cur();
        a.orderListClear();
        if (!addOrders(a, {tablePath, tablePath + "2", tablePath + "3"}, busy)) return false;
        a.setOrder(2);
        return true;
      },
      false, true, false);
  if (!ok) {
    areas().close(as);
    sayCannotOpen(name, busy, busy == file ? "" : "in use", kTitleOpenTrk);
    areas().unlockAll();
    return false;
  }
  areas().unlockAll();
  areas().select(n);
  return true;
}

std::string catalogTablePath(const TableDef& t) { return resolveFolder(vars().text(t.folderVar)) + t.file; }

std::string catalogIndexPath(const TableDef& t, int n) {
  return resolveFolder(vars().text(t.folderVar)) + indexOf(t, n).file;
}

bool openCatalogTable(const TableDef& t, bool exclusive, std::string_view alias) {
  const std::string folder = vars().text(t.folderVar);
  const std::string as = alias.empty() ? t.alias : std::string(alias);
  if (t.indexes.size() == 3 && !exclusive) return OPENTRK(folder, t.file, as);
  return OPEN(folder, t.file, t.indexes.front().key, exclusive, t.display, t.indexes.front().file, as);
}

}  // namespace wb
