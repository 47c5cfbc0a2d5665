#pragma once
// The balance and order editors without their windows: the four screens
// (1 stock, 2 sellers, 3 customers, 4 purchase orders), the tables they
// open, and the edit of one record of the balance table (alias "Status").
//
// The editors overwrite stored balances directly, but never over what
// another workstation wrote meanwhile: an edit remembers the record as it
// was on disk when the editor opened, and the save locks it, reads it
// again and writes only the fields the operator changed. When one of
// those, the key or the deletion mark changed meanwhile, nothing is
// written. A key that is added or changed is searched again under the
// table's file lock and written under it (as balance rows are created), so
// two workstations adding one key end with one row. Texts are Windows-874
// bytes; the constants below are UTF-8 (th() them).

#include <cstdint>
#include <string>
#include <vector>

#include "storage/core/value.h"

namespace wb {

inline constexpr const char* kStatusAlias = "Status";
inline constexpr int kBalanceScreenCount = 4;

// One column of a list: heading, expression on "Status", width in the
// list's units, right-aligned.
struct BalanceColumn {
  const char* heading;
  std::string expression;
  int width;
  bool right;
};

// One row of an editor: an entry of `field` (its buffer is
// balanceBuffer(field)) or, with `nameOf` set, the display-only name of the
// code typed in the field `nameOf`.
struct BalanceEditorRow {
  int row;
  const char* label;
  const char* field;    // nullptr on a name row
  const char* picture;  // "" for none
  int lookupTable = 0;  // code table the field is looked up in (0: none)
  const char* nameOf = nullptr;
};

struct BalanceScreen {
  int number;          // 1-4
  int rightsPosition;  // 11-14
  const char* file;    // catalog table
  const char* listTitle;
  std::vector<BalanceColumn> columns;
  const char* addTitle;
  const char* editTitle;
  int editorHeight;
  int buttonRow;
  int buttonHeight;
  std::vector<BalanceEditorRow> rows;
  std::vector<std::string> keyFields;     // what makes a record unique
  std::vector<std::string> editedFields;  // what the editor writes
  std::vector<int> codeTables;            // opened before the balance table
  const char* tourName;
};

// REQUIRES: 1 <= n <= 4 (std::out_of_range otherwise).
const BalanceScreen& balanceScreen(int n);

// What a rights level lets the lists do (levels 1-2 look only).
inline bool mayAddBalances(int level) { return level >= 3; }
inline bool mayEditBalances(int level) { return level >= 4; }
inline bool mayMarkBalances(int level) { return level >= 5; }

// The edit buffer of a field ("SCODE", "SBALANCE") and of the name shown
// for the code of a field ("SNAMECODE", "SNAMEPRODUCT").
std::string balanceBuffer(const std::string& field);
std::string balanceNameBuffer(const std::string& codeField);
// Every buffer an editor of screen n uses.
std::vector<std::string> balanceBuffers(int n);

// Closes every table, opens the code tables, then the balance table as
// "Status" with its relations for the names, and makes it current. A
// failure (the opening's message shown) closes every table again: false.
bool openBalanceScreen(int n);

// The name of `code` in code table `tableNo` ("" when it holds none). The
// current area stays current.
std::string codeName(int tableNo, const std::string& code);
// True when code table `tableNo` holds `code` (marked codes included).
bool codeExists(int tableNo, const std::string& code);

// True when a record of the order table other than `except` holds the
// order number `code` (upper-cased over the width of CODE; marked orders
// included), whatever its customer and product. Works on the open "Status"
// area of screen 4 and leaves its position alone.
bool orderNumberTaken(const std::string& code, std::uint32_t except);

// One editor session on "Status".
class BalanceEdit {
 public:
  enum class Outcome {
    Saved,
    Incomplete,        // no code (order number): nothing written
    UnknownCode,       // a looked-up field holds no code of its table: unknownField()
    Duplicate,         // another record holds the key: nothing written
    ChangedElsewhere,  // the record changed meanwhile: nothing written
  };

  // Loads the buffers: blanks when adding (today in an empty order date),
  // otherwise the current record of "Status" as it is on disk now. Editing
  // without a current record shows "ไม่มีข้อมูลในตารางรหัส !" and returns
  // false. The names follow the codes.
  bool begin(int n, bool adding);

  bool adding() const { return adding_; }
  // The record edited, 0 when adding.
  std::uint32_t recno() const { return recno_; }

  // The check on leaving a key field: true when the key in the buffers is
  // the loaded key or no other record holds it; otherwise alerts
  // "รหัสนี้มีในตารางข้อมูลแล้ว !" ("คำเตือน"). The position stays.
  bool keyFree() const;
  // Sets the name buffer of the field's code from its code table.
  void showName(const std::string& codeField) const;

  // Writes the buffers as the heading says. Incomplete, Duplicate and
  // ChangedElsewhere tell the operator; UnknownCode leaves that to the
  // caller (the picker). A Saved add leaves the new record current; every
  // other outcome leaves "Status" where it was when the edit began.
  Outcome save();
  const std::string& unknownField() const { return unknownField_; }

  // Back on the record "Status" stood on when the edit began (the names
  // related to it found again after the look-ups).
  void returnToStart() const;

 private:
  bool changed(const std::string& field) const;
  std::string bufferKey() const;
  std::string loadedKey() const;
  bool keyTakenNow() const;

  int n_ = 0;
  bool adding_ = false;
  std::uint32_t recno_ = 0;
  std::uint32_t startRecno_ = 0;  // where "Status" was when the edit began
  bool startAtEnd_ = true;
  bool deleted_ = false;
  std::vector<std::pair<std::string, std::string>> loadedBytes_;  // field, bytes on disk
  std::vector<std::pair<std::string, Value>> loadedValues_;       // field, value loaded
  std::string unknownField_;
};

// Messages (UTF-8).
inline constexpr const char* kMsgNoBalanceData = "ไม่มีข้อมูลในตารางรหัส !";
inline constexpr const char* kTitleEditBalance = "  ส่วนแก้ไขข้อมูลในตารางรหัส";
inline constexpr const char* kMsgKeyTaken = "รหัสนี้มีในตารางข้อมูลแล้ว !";
inline constexpr const char* kTitleKeyTaken = "คำเตือน";
// Its title is kTitleSave of ledger/record_guard.h.
inline constexpr const char* kMsgBalanceIncomplete = "การระบุข้อมูลยังไม่ครบถ้วน";

}  // namespace wb
