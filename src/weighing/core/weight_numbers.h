#pragma once
// The weight log's entry numbers of each weighing, kept in their own table
// (WLOGNO in the transaction folder, one row per kind and ticket: the
// entry of the weigh-in and of the weigh-out, and whether each was typed
// by hand), so that the weighing tables keep their layout. The row is
// written inside the save's all-or-nothing unit, so a weighing and its
// numbers are saved together or not at all. Tickets print the numbers
// beside the weights; the log's check compares each weighing's stored
// weights with the entries its numbers name.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/core/value.h"
#include "weightlog/weight_log.h"

namespace wb {

inline constexpr const char* kWeightNumbersAlias = "WLogNo";

// A weight's entry in the log: its number (0 for none) and whether it was
// typed by hand.
struct KeptEntry {
  std::uint64_t number = 0;
  bool manual = false;
};

struct WeighingEntries {
  KeptEntry in, out;
};

// Creates WLOGNO with its index when the installation does not have it yet
// (one made before the log), under the log's lock so that two
// workstations do not both create it. False after telling the operator
// that it cannot be created.
bool ensureWeightNumbersTable();

// Inside the save's unit, with WLOGNO open under kWeightNumbersAlias:
// notes `entry` as the weigh-in (which 1) or the weigh-out (2) of the
// ticket of kind `kindCode`. A weigh-in starts the row afresh.
void keepEntryNumber(std::string_view kindCode, std::string_view ticket, int which, const KeptEntry& entry);

// The numbers kept for a ticket (zeros when none), from the open WLOGNO.
WeighingEntries keptEntries(std::string_view kindCode, std::string_view ticket);

// The print-time values of the current weighing of `kind` for its ticket:
// NWLOGIN and NWLOGOUT the entry numbers (0 for none), LWMANIN and
// LWMANOUT true for a weight typed by hand.
std::vector<std::pair<std::string, Value>> weightLogPrintValues(int kind);

// Message (UTF-8), followed by the file and why; the title is kTitleSave of record_guard.h.
inline constexpr const char* kMsgWeightNumbersNotCreated = "สร้างแฟ้มเลขรายการสมุดบันทึกน้ำหนักไม่ได้";

}  // namespace wb
