#pragma once
// The ledger's all-or-nothing unit. Every change that writes more than one
// record or table (a weighing save with its balance rows and audit
// entries, a delete or undelete with its balance effect, a money document
// with its lines, a loan, a production run, an editor's change, a purge or
// a restore) runs as one unit over the work areas of the process:
//
//   runAllOrNothing([&] { ...writes through the work areas... });
//
// Before a record is first overwritten its before-image goes to this
// workstation's journal in the transaction folder (CDRV2), synced; the
// records appended are noted there too (storage/table/journal.h). When the
// change returns, every area is committed and the journal emptied: the
// unit is done. When it throws (a full disk, an I/O error, a run-time
// error), the areas' locks are released, the tables are put back as they
// were and the exception goes on. When the process dies inside a unit, the
// next unit of any workstation, the program's start and wbsys-admin
// recover it.
//
// A unit inside a unit joins the outer one.

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace wb {

class Journal;

class Transaction {
 public:
  // Recovers hot journals of the transaction folder, then opens a unit
  // (or joins the open one). Throws RuntimeError(Io) when this
  // workstation's journal cannot be created.
  Transaction();
  // Not committed: rolls back.
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // Commits every work area, then ends the unit (an inner unit leaves
  // that to the outer one). On failure the unit rolls back and the error
  // is thrown.
  void commit();

 private:
  void rollback() noexcept;
  bool outer_ = false;
  bool done_ = false;
};

template <class F>
decltype(auto) runAllOrNothing(F&& change) {
  Transaction unit;
  if constexpr (std::is_void_v<decltype(change())>) {
    std::forward<F>(change)();
    unit.commit();
  } else {
    decltype(auto) result = std::forward<F>(change)();
    unit.commit();
    return result;
  }
}

// The folder of the journals: the transaction folder (CDRV2) as set.
std::string transactionFolder();
// Recovers the hot journals of the transaction folder; returns how many.
int recoverTransactions();
// This workstation's journal, while one is open (nullptr before the first
// unit).
Journal* transactionJournal();
// Closes this workstation's journal (the end of the process). A unit still
// open stays in it for recovery.
void closeTransactionJournal();

}  // namespace wb
