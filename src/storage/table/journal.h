#pragma once
// The journal of an all-or-nothing unit of table changes: a save that
// writes several records of several tables either reaches every table or,
// after a crash, a full disk or an I/O error, none.
//
// While a unit is open, the engine hands the journal every record before
// its first overwrite in the unit (the journal writes its before-image and
// syncs, then the write goes ahead) and every record it appends (after the
// blank record is written, before any value reaches it). A record changed
// or appended in the unit stays locked until the unit ends, so nobody
// builds on a change that may still be undone. commit() empties the
// journal and syncs: that is the moment the unit is done.
//
// A journal file belongs to one process, which holds an exclusive lock on
// it (lockWhole) for its life. A non-empty journal whose lock is free is
// hot: its owner died within a unit. Recovery, holding the lock of every
// record the journal names, writes the before-images back, turns the
// records the unit appended into blank deleted records, and brings every
// open index of those tables to the keys of the records as they now are (a
// key the crash left behind is removed, a missing one inserted). Then the
// journal is removed. Record locks rather than file locks: the units of
// other workstations keep their own records locked while they run, and
// none of them holds a record of a dead unit (journalHolding), so the
// recovery can always finish. Layout: docs/formats/journal.md.
//
// One unit at a time per process; the engine is single-threaded.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace wb {

class DbfTable;

class Journal {
 public:
  // Creates the journal file `path` and locks it for this process; throws
  // RuntimeError(Io) naming it when that fails.
  explicit Journal(std::string path);
  // Closes the file. A unit still open, or one that could not be rolled
  // back, is left in it, hot, for recovery; an empty journal is removed.
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  const std::string& path() const { return path_; }
  // Lets the file go without a word (the child of a fork(), which shares
  // the parent's open file): nothing is written, emptied or removed.
  void detach();

  // Opens a unit and makes this the engine's active journal.
  // REQUIRES: no unit open in the process.
  void begin();
  // Ends the unit as done: empties the journal (synced), releases the
  // record locks the unit kept. Throws RuntimeError(Io) when the journal
  // cannot be emptied; the unit is then still open.
  void commit();
  // Undoes the open unit from its journal (as recovery does) and ends it.
  // The caller releases its own locks on the tables first. False when
  // that could not be done now (the journal then stays for the next
  // recovery, which any opener runs); never throws.
  bool rollback();
  bool open() const { return open_; }

  // Figures of this journal's life, for benchmarks and tests.
  std::uint64_t syncs() const { return syncs_; }

  // Notes the next `count` records this unit appends to `t` together: one
  // entry and one sync at the first of them, instead of one each. Only
  // while `t` is held whole (exclusive, or its file lock) when that first
  // append comes; otherwise each append is noted on its own. The numbers
  // noted stay the unit's until it ends: another station's append that
  // would take one of them is refused meanwhile (journalHolding), so the
  // file lock is best kept to the end of the unit. A number noted but
  // never appended names no record.
  void noteAppendsAhead(DbfTable& t, std::uint32_t count);

  // The engine's side (DbfTable).
  void beforeWrite(DbfTable& t, std::uint32_t recno);
  void appended(DbfTable& t, std::uint32_t recno);
  bool keepsLock(const DbfTable& t, std::uint32_t recno) const;
  // Keeps the lock of a record the unit has not changed (yet) until it
  // ends, as it keeps those it changed.
  void hold(const DbfTable& t, std::uint32_t recno);
  std::vector<std::uint32_t> changedRecords(const DbfTable& t) const;  // ascending
  void forget(const DbfTable& t);

 private:
  struct Table {
    std::uint32_t id = 0;
    std::set<std::uint32_t> records;  // written or appended in the unit
    std::set<std::uint32_t> appends;
    std::uint32_t ahead = 0;                   // appends to note together at the next one
    std::uint32_t notedFrom = 0, notedTo = 0;  // numbers noted together, inclusive
  };
  Table& tableOf(DbfTable& t);
  void add(char kind, const std::string& payload);
  void sync();
  void endUnit();

  std::string path_;
  int fd_ = -1;
  bool open_ = false;
  std::uint64_t size_ = 0;
  std::uint64_t syncs_ = 0;
  std::uint32_t nextId_ = 1;
  std::map<const DbfTable*, Table> tables_;
  std::map<const DbfTable*, std::set<std::uint32_t>> held_;
};

// The journal of the open unit; nullptr outside one.
Journal* activeJournal();

// A new file name for a journal of this process (ends in ".WBJ"): the
// machine's name, the process id and a serial number.
std::string journalFileName();

// Where the journals are (the transaction folder), asked whenever a lock
// is granted afresh; none set, or "", leaves that check out.
void setJournalFolderSource(std::function<std::string()> source);

// For a lock on `t` just granted afresh (record `recno`, or every record
// with 0): the path of another process's journal that names one of those
// records, "" when none does. A unit keeps the records it changed locked
// until it ends, so such a journal's owner died (its locks went with it)
// or is undoing its unit: the records may hold values about to be undone,
// and nobody may build on them before that journal is recovered.
std::string journalHolding(const DbfTable& t, std::uint32_t recno);

// Recovers the journal `path` when it is hot; true when it is (now) empty
// or gone, false when its owner lives or it could not be recovered yet
// (a table held elsewhere): it then stays for the next opener.
bool recoverJournal(const std::string& path);
// Recovers every hot journal (*.WBJ) of `folder`; returns how many were
// recovered. Journals of living owners are left alone.
int recoverJournals(const std::string& folder);

}  // namespace wb
