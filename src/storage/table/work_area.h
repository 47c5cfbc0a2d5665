#pragma once
// One work area: an open table with its order list and controlling order,
// the current record, EOF/BOF/FOUND, its locks and its relations to child
// areas. Areas live in a WorkAreas set (work_areas.h), which opens and
// closes them.
//
// Positioning follows the controlling order, or record numbers when it is
// 0. Moving past the last record gives EOF on the phantom record (number =
// count + 1, every field blank); skipping back before the first gives BOF
// on the first record; an empty table is at EOF and BOF. Deleted records
// stay visible everywhere. Every movement first writes back a changed
// record; the new one is read from the file when it is first used after
// the move (a field, the deletion mark, a write), so that a walk or a seek
// that only looks at the order reads no records, and what is read is never
// older than the move. After a movement the children of every relation are
// repositioned, in the order set.
//
// Index maintenance: changed records are written and their keys updated in
// every open order when the area leaves the record, unlocks or commits. An
// appended record's keys are inserted then, with its real values (an index
// never holds the blank record of an append). Each order gets a record's
// change (old key out, new key in) in one update. While the area holds the
// file lock or exclusive use, nobody else can change the table, so the
// changes are gathered and each order gets them all in one update when the
// area commits or unlocks, or before it next uses an order (orderAt(),
// every positioning by order): other workstations see them with the
// commit, as they see the records.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbf_table.h"
#include "engine_hooks.h"
#include "storage/core/order.h"

namespace wb {

class WorkAreas;

// A test of the current record; an empty Condition accepts every record.
using Condition = std::function<bool()>;

class WorkArea {
 public:
  WorkArea(WorkAreas& owner, int number) : owner_(owner), number_(number) {}
  ~WorkArea();
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  int number() const { return number_; }
  bool used() const { return table_ != nullptr; }
  const std::string& alias() const { return alias_; }
  // REQUIRES: used().
  DbfTable& table() { return *table_; }

  // Position. Each raises RuntimeError(Generic) on an unused area.
  void goTop();
  void goBottom();
  void goTo(std::uint32_t recno);  // outside 1..count: the phantom record
  void skip(long n = 1);           // 0 re-reads the current record
  // Seeks in the controlling order (RuntimeError without one). `key` is
  // encoded for the order: a text as its bytes (a shorter text matches every
  // key it begins), numbers, dates and logicals through the index plug-in.
  // Not found: EOF, or with `soft` the first greater key. Returns FOUND.
  bool seek(const Value& key, bool soft = false);
  bool seekKey(std::string_view keyBytes, bool soft = false);
  // From the record after the current one, in the controlling order (record
  // order without one), to the first whose bytes (deletion mark first)
  // `match` accepts: the area stands on it and true is returned; none, or
  // the area at EOF: EOF and false. Entries are taken from the order in
  // runs, and records of neighbouring numbers read together, so a long
  // search makes few calls of the system; each run is as the files hold it
  // when the search reaches it.
  bool scanForward(const std::function<bool(std::string_view record)>& match);
  // The same walk, read in the same runs, for a test that needs the area
  // itself (an expression, a relation's child): the area stands on each
  // record in turn, its relations' children positioned, while `match` is
  // asked; it stays on the first accepted. None: EOF and false.
  bool scanForwardOn(const std::function<bool()>& match);

  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  bool found() const { return found_; }
  std::uint32_t recno() const { return recno_; }
  std::uint32_t recordCount();
  // 1-based place of the current record in the controlling order (its
  // number in natural order); 0 at EOF.
  std::uint32_t keyPosition();

  // Fields of the current record (blanks on the phantom record).
  const std::vector<DbfField>& fields() const;
  int fieldIndex(std::string_view name) const;  // any case; -1 if absent
  Value field(int i) const;
  Value field(std::string_view name) const;  // RuntimeError(UnknownName)
  std::string_view fieldBytes(int i) const;
  // Needs the record lock, the file lock or exclusive use: RuntimeError
  // Locked otherwise, TypeMismatch / WidthOverflow for a bad value,
  // Generic on the phantom record.
  void setField(int i, const Value& v);
  void setField(std::string_view name, const Value& v);
  bool deleted() const;
  void markDeleted();  // same lock rules as setField
  void recall();

  // Locks. A record lock first releases this area's other record locks;
  // then the record and the record count are read again from the file.
  // All return false at once when another holder has the lock.
  bool lockRecord();
  bool lockFile();
  // Inside a journal's unit: the current record's lock (taken) stays until
  // the unit ends, even when this area locks another record or unlocks.
  void holdLockForUnit();
  // Writes back the current record, then releases this area's locks.
  void unlock();
  // Adds a blank record, positions on it and locks it (releasing the
  // area's other record locks). False, with the network-error flag set and
  // the position unchanged, when the append lock or the new record's lock
  // cannot be had; a success clears the flag.
  bool appendBlank();
  // Writes back the current record and its keys.
  void flush();
  // flush, then the header and every order made durable (fdatasync).
  void commit();
  // Writes `image` over record `recno` (a journal's recovery) and brings
  // every open order to its key: a key of the record as it was on the file
  // or of the image is taken out where the order holds it, the image's key
  // put in. Needs the record's lock, the file lock or exclusive use
  // (RuntimeError(Locked) otherwise); nothing happens beyond the last
  // record.
  void restoreRecord(std::uint32_t recno, std::string_view image);

  // Orders: numbered from 1 in the order added; 0 is natural order.
  // Adding the first order makes it controlling. Throws RuntimeError for a
  // missing index file or when no index plug-in is installed.
  void orderListAdd(const std::string& path);
  void orderListClear();
  void setOrder(int n);  // RuntimeError outside 0..orderCount()
  int order() const { return controlling_; }
  int orderCount() const { return static_cast<int>(orders_.size()); }
  // 1-based; nullptr outside the list. Gathered key changes are made first.
  Order* orderAt(int n);
  // Builds the index file `path` (".NTX" added) from the key text over all
  // records, deleted ones included, and makes it the only order, at the
  // top. In shared mode the file lock is held while building when it can
  // be had.
  void createIndex(const std::string& path, const std::string& keyText);

  // Relations: after every movement of this area the child seeks the key
  // text's value (evaluated with this area current) in its controlling
  // order, or goes to that record number when it has none. No match, or
  // this area at EOF, puts the child at EOF. The child is positioned at once.
  void setRelation(std::string_view childAlias, std::string_view keyText);
  void clearRelations();

  // Table operations.
  // Removes deleted records and rebuilds the open orders; exclusive only
  // (RuntimeError otherwise). Ends at the top.
  void pack();
  // Keeps exactly the records `keep` accepts (DbfTable::packWhere) and
  // rebuilds the open orders; exclusive only. The order files are removed
  // before the new table takes the name, so a crash leaves the old or the
  // new table, each with its own index or none (an open builds a missing
  // one), never a table with an index of the other. Ends at the top.
  // Returns the records removed.
  std::uint32_t packWhere(const DbfTable::RecordFilter& keep);
  // Rebuilds every open order from its key text over all records (deleted
  // ones included); exclusive only (RuntimeError otherwise). Ends at the top.
  void reindex();
  // Writes a new table `path` (".DBF" added) of the same fields with the
  // records, from the top in controlling order, for which `cond` holds;
  // deletion marks are copied. Ends at EOF.
  std::uint32_t copyTo(const std::string& path, const Condition& cond = {});
  // Appends one record per line of the text file (".TXT" added): the
  // fields take consecutive slices of the line by width. Lines end with LF
  // or CR LF; a 1Ah byte ends the file. Raises RuntimeError(AppendLocked)
  // when an append is refused. Returns the records added.
  std::uint32_t appendFromText(const std::string& path);
  // Writes the records for which `cond` holds as delimited text (".TXT"
  // added): per record one CR LF line, fields separated by commas, texts
  // without trailing blanks in double quotes (a quote inside doubled),
  // numbers without leading blanks, dates YYYYMMDD or nothing, logicals T
  // or F; one 1Ah byte at the end. Ends at EOF.
  std::uint32_t exportDelimited(const std::string& path, const Condition& cond = {});
  // Runs `action` on every record, from the top, for which `cond` holds.
  // Ends at EOF.
  void evalOver(const std::function<void()>& action, const Condition& cond = {});
  void deleteWhere(const Condition& cond) {
    evalOver([this] { markDeleted(); }, cond);
  }

  // A Condition from an expression text evaluated with this area current;
  // a result that is not logical raises RuntimeError(TypeMismatch).
  Condition condition(std::string_view text);
  // Evaluates a compiled text with this area current.
  Value evaluate(const CompiledText& text);

 private:
  friend class WorkAreas;
  // A record's key as the index file holds it and as it is to be, while
  // changes are gathered (see flush()).
  struct PendingKey {
    std::uint32_t recno;
    std::optional<std::string> inFile;
    std::optional<std::string> wanted;
  };
  // A key text that only joins fields of the table (a text field as it
  // is, DTOS() of a date field) is made straight from the record bytes;
  // it gives what the evaluator gives, without it.
  struct KeyPart {
    int offset;
    int width;
    bool dtos;
  };
  struct Slot {
    std::unique_ptr<Order> order;
    CompiledText key;
    CompiledText forCond;  // empty when the order has none
    std::optional<std::vector<KeyPart>> plan;
    std::vector<PendingKey> pending;  // in record-number order
  };
  // An order of another area of this process on a file being rebuilt.
  struct Borrowed {
    WorkArea* area;
    std::size_t slot;
  };
  struct Relation {
    int child;
    std::string text;
    CompiledText key;
  };

  void attach(std::unique_ptr<DbfTable> t, std::string alias);
  void close();  // writes back, releases locks, closes orders and table
  void requireUsed(const char* op) const;
  void requireWritable(const char* op) const;
  void load(std::uint32_t recno);
  void ensureLoaded() const;
  void setPhantom();
  Slot& slotFor(std::unique_ptr<Order> o);
  std::optional<std::vector<KeyPart>> planKey(std::string_view text) const;
  // The key of a planned key text, `size` bytes (cut or blank-padded),
  // appended to `out`.
  static void appendPlannedKey(const std::vector<KeyPart>& plan, std::string_view record, std::size_t size,
                               std::string& out);
  std::string keyBytes(const Value& v, const Order& o, bool forSeek) const;
  std::optional<OrderKey> entryFor(const Slot& s);
  const OrderKey& currentEntry();  // valid until the area moves
  void placeOn(const std::optional<OrderKey>& e);
  void afterMove();
  void syncRelations();
  void relationSeek(const Value& v);
  bool batching() const;
  void addPending(Slot& s, const std::optional<OrderKey>& before, const std::optional<OrderKey>& now);
  void applyPending();
  void applyPending(Slot& s);
  std::vector<KeyTable> collectKeys(const std::vector<const Slot*>& slots);
  std::unique_ptr<Order> buildOrder(const std::string& file, const OrderSpec& spec, KeyTable& keys);
  std::vector<Borrowed> borrowOrders(const std::string& file);
  void returnOrders(const std::string& file, std::vector<Borrowed>& borrowed);
  void rebuildOrders();

  WorkAreas& owner_;
  int number_;
  std::string alias_;
  std::unique_ptr<DbfTable> table_;
  std::vector<Slot> orders_;
  int controlling_ = 0;
  std::vector<Relation> relations_;

  std::uint32_t recno_ = 0;
  bool eof_ = true;
  bool bof_ = true;
  bool found_ = false;
  // The current record: read from the file when first used after a move
  // (`stale_` until then), so that moving alone reads nothing.
  mutable std::string buf_;
  mutable std::string orig_;  // the record as read or last written back
  mutable bool stale_ = false;
  bool dirty_ = false;
  bool fresh_ = false;          // appended; keys not yet in the orders
  std::optional<OrderKey> at_;  // place in the controlling order, when known
};

}  // namespace wb
