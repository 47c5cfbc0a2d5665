#pragma once
// The catalog: every table of an installation with its folder, index files
// and key texts, default alias and field layout, plus the per-user work
// tables. Installation (wbsys-admin init), opening, reindexing and backup
// all read it from here.
//
// Widths are what a NEW installation gets. An existing installation's files
// keep theirs: the engine always reads widths from the file.

#include <string>
#include <string_view>
#include <vector>

namespace wb {

struct FieldDef {
  std::string name;
  char type = 'C';  // C N D L
  int width = 0;
  int decimals = 0;
};

struct IndexDef {
  std::string file;  // without ".NTX", beside the table
  std::string key;   // key expression text
};

struct TableDef {
  std::string file;       // upper case, without ".DBF"
  std::string folderVar;  // "CDRV1" codes, "CDRV2" data, "CDRV4" work
  std::string alias;      // default alias
  std::string display;    // name shown to the operator (Windows-874)
  std::vector<IndexDef> indexes;
  int workingOrder = 1;  // controlling order after opening; 0 natural
  std::vector<FieldDef> fields;
  bool optional = false;  // may be absent from an installation (LOGGER)
};

// Every permanent table, code tables first in their numbering 1-12.
const std::vector<TableDef>& catalogTables();
// By file name, case-insensitive; nullptr when unknown.
const TableDef* findTable(std::string_view file);

// The twelve code tables by number 1-12 ("FARMER" ... "REPLIST").
const TableDef& codeTable(int number);
// "WDATA1" ... "WDATA5", "MONEY1" ... "MONEY4".
const TableDef& weighingTable(int kind);
const TableDef& moneyTable(int kind);

// Index file `n` (1-based) of a table; REQUIRES 1 <= n <= indexes.size().
const IndexDef& indexOf(const TableDef& t, int n);

// Field layouts of the per-user work tables.
std::vector<FieldDef> lineTableFields();      // "R_"/"P_" + user: Code C200
std::vector<FieldDef> balanceWorkFields();    // "D_" + user, balance layout
std::vector<FieldDef> summaryWorkFields();    // "D_" + user, summary layout
std::vector<FieldDef> selectionWorkFields();  // "T_" + user, payment line selection
std::vector<FieldDef> stockCopyFields();      // "S_" + user: STOCK's codes and balances
std::vector<FieldDef> accountCopyFields();    // "AP_"/"AR_" + user: APACC's, ARACC's

// A per-user work table: created by its owner each time, in the work
// folder, named prefix + user code so that workstations do not collide.
struct WorkTableDef {
  std::string prefix;  // "R_", "P_", "D_", "T_", "S_", "AP_", "AR_"
  std::string alias;   // "RepPrn", "DocPrn", "detail", "DataSel", "stock", "apacc", "aracc"
  std::vector<FieldDef> fields;
  std::string indexKey;  // "" when it has none or its owner supplies one
};
// "R_" lines of a report definition, "P_" lines of a document template,
// "D_" in the balance and in the summary layout, "T_" the payment selection,
// "S_", "AP_", "AR_" the account reports' copies of STOCK, APACC, ARACC.
const std::vector<WorkTableDef>& workTables();
// prefix + the trimmed user code; empty when the code could name another
// folder or file (a separator, "..", a control byte) or is empty.
std::string workTableName(std::string_view prefix, std::string_view user);

// The running-number codes every installation has.
const std::vector<std::string>& runningNumberCodes();

}  // namespace wb
