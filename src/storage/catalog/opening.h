#pragma once
// Opening tables the system's way, on the work areas of the process
// (areas()): a bounded retry while another workstation holds a table
// exclusively, a missing index file rebuilt from its key text, a fixed
// order list, and a message to the operator when a table cannot be opened.
// Record locks and appends are retried until they succeed or time runs out.
//
// Waits are measured on a monotonic clock, so a wait that passes midnight
// (or a clock set back) still lasts its full time, and attempts are spaced
// by a short sleep instead of spinning. A seconds value of 0 means: retry
// until it succeeds.
//
// Messages go through prompter() with the texts and titles below: the text
// and the table's name, then on a line of its own the file (control
// characters escaped) and, for a file that exists, why it could not be
// opened: "not a regular file" (refused at once, never waited on),
// "permission denied", "in use".

#include <functional>
#include <string>
#include <string_view>

#include "catalog.h"
#include "storage/core/error.h"

namespace wb {

// Turns a folder setting (CDRV1 ... CDRV4: Windows-874 text ending with "\"
// or "/") into a local folder ending with "/". The shell installs its own
// (drive-letter defaults, letter case of copied folders); the default
// only turns "\" into "/" and adds the final "/". An empty function
// restores the default.
using FolderResolver = std::function<std::string(std::string_view folderSetting)>;
void setFolderResolver(FolderResolver r);
std::string resolveFolder(std::string_view folderSetting);

// Opens the table `path` (folder + name, no extension; a folder written
// with "\" is resolved as a folder setting) in the current area under
// `alias` (default: the file name), shared or exclusive. Retries while the
// open meets a sharing conflict or a refusal of access, for at most
// `seconds`. Other failures (missing or damaged file) raise RuntimeError.
bool NET_USE(const std::string& path, bool exclusive, int seconds, std::string_view alias = {});

// Locks the current record of the current area, retrying for at most
// `seconds`. False at once when the current area holds no table.
// With 0 it waits for ever, except inside an all-or-nothing unit that
// holds locks already: two such units, each waiting for a record the other
// keeps, would wait for ever, so after a few seconds it throws
// LockWaitGivenUp and the unit rolls back, letting the other one on.
bool REC_LOCK(int seconds);
// The same for the file lock of the current area.
bool FILE_LOCK(int seconds);

class LockWaitGivenUp : public RuntimeError {
 public:
  using RuntimeError::RuntimeError;
};
// Appends a blank record (locked) to the current area, retrying likewise.
bool ADD_REC(int seconds);

// Opens folder + table with its one index file folder + index (built from
// `key` when the file is missing, and always when opening exclusively) as
// the only order, under `alias` (default: the table name). Closes what the
// alias held first. On failure shows the message of the failure table,
// releases all locks and returns false. On success all locks are released
// and the table's area is current.
bool OPEN(std::string_view folder, std::string_view table, std::string_view key, bool exclusive,
          std::string_view display, std::string_view index, std::string_view alias = {});

// OPEN with the index file at `indexPath` (a local path without
// extension) instead of beside the table: a private order of a shared
// table, built in the user's own work folder.
bool openWithIndexAt(std::string_view folder, std::string_view table, std::string_view key, bool exclusive,
                     std::string_view display, const std::string& indexPath, std::string_view alias = {});

// Opens a weighing table ("WDATA1" ... "WDATA5") shared with its three
// index files (each built when missing) as orders 1, 2, 3, order 2
// controlling. Messages name the table.
bool OPENTRK(std::string_view folder, std::string_view table, std::string_view alias = {});

// Opens a catalog table from its folder setting as the screens do: the
// weighing tables through OPENTRK, the others through OPEN with their
// first index file. `alias` defaults to the catalog's alias.
bool openCatalogTable(const TableDef& t, bool exclusive = false, std::string_view alias = {});

// The local paths of a catalog table and of its index file n (1-based),
// from the folder setting in vars(); no extension.
std::string catalogTablePath(const TableDef& t);
std::string catalogIndexPath(const TableDef& t, int n);

// The seconds OPEN and OPENTRK give NET_USE.
inline constexpr int kOpenWaitSeconds = 10;

// Texts of the failure table (UTF-8; th() them for comparison).
inline constexpr const char* kMsgFileNotFound = "ไม่พบแฟ้ม ";
inline constexpr const char* kMsgCannotOpen = "ไม่สามารถเปิดแฟ้ม ";
inline constexpr const char* kTitleOpen = "ส่วนการเปิดแฟ้ม";
inline constexpr const char* kTitleOpenTrk = "  ส่วนการเปิดแฟ้ม";

}  // namespace wb
