#include "transaction.h"

#include "storage/catalog/opening.h"
#include "storage/core/file_system.h"
#include "storage/core/var_store.h"
#include "storage/table/journal.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

std::unique_ptr<Journal>& journal() {
  static std::unique_ptr<Journal> j;
  // A child of fork() shares the parent's journal file: it takes its own.
  static bool once = (whenForked([] {
                        if (Journal* p = journal().get()) p->detach();
                        journal().reset();
                      }),
                      true);
  (void)once;
  return j;
}

int depth = 0;

// Every lock the engine grants afresh is checked against the journals of
// this folder (journalHolding), in whatever process links the units.
[[maybe_unused]] const bool kJournalsWatched = (setJournalFolderSource(&transactionFolder), true);

Journal& journalIn(const std::string& folder) {
  std::unique_ptr<Journal>& j = journal();
  if (!j || folderOfPath(j->path()) + "/" != folder) {
    j.reset();
    j = std::make_unique<Journal>(folder + journalFileName());
  }
  return *j;
}

}  // namespace

std::string transactionFolder() { return resolveFolder(vars().text("CDRV2")); }

int recoverTransactions() { return recoverJournals(transactionFolder()); }

Journal* transactionJournal() { return journal().get(); }

void closeTransactionJournal() { journal().reset(); }

Transaction::Transaction() {
  if (depth > 0) {
    ++depth;
    return;
  }
  const std::string folder = transactionFolder();
  recoverJournals(folder);
  journalIn(folder).begin();
  outer_ = true;
  ++depth;
}

Transaction::~Transaction() {
  if (!done_) rollback();
}

void Transaction::commit() {
  if (done_) return;
  if (!outer_) {
    done_ = true;
    --depth;
    return;
  }
  try {
    areas().commitAll();
    journal()->commit();
  } catch (...) {
    rollback();
    throw;
  }
  done_ = true;
  --depth;
}

void Transaction::rollback() noexcept {
  done_ = true;
  --depth;
  if (!outer_) return;
  // Our own locks first: the undo takes each table's file lock.
  try {
    areas().unlockAll();
  } catch (...) {}
  if (Journal* j = journal().get()) {
    // A unit that cannot be undone now stays hot; the journal is let go so
    // that the next opener (this process's next unit included) recovers it.
    if (!j->rollback()) journal().reset();
  }
}

}  // namespace wb
