#pragma once
// Running balances kept in rows keyed by codes (Stock by product and
// warehouse, Account by party, Order by customer, product and order code).
// Each change reads and writes the row under its record lock, so that
// changes from several workstations add up. A missing Stock or Account
// row is created under the table's file lock after searching again, so
// two workstations creating the row of one key at once end with one row.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/core/value.h"

namespace wb {

class WorkArea;

using KeyFields = std::vector<std::pair<std::string, std::string>>;  // field, code
using Deltas = std::vector<std::pair<std::string, double>>;          // field, amount to add

// The open area of `alias`; RuntimeError(UnknownName) when none is open.
WorkArea& balanceArea(std::string_view alias);

// The seek key of `keys` in the controlling order of `a`: each code cut or
// padded to its field's width on disk, so that a code never matches a
// longer one that begins with it.
std::string balanceKey(const WorkArea& a, const KeyFields& keys);

// Seeks `code` (trailing blanks ignored) over the full width of the
// controlling key of `a`, so that "P1" does not find "P10". False for an
// empty code.
bool seekCode(WorkArea& a, std::string_view code);

// Adds `deltas` to the row of `keys` in the area `alias`, creating the
// row (key fields set, balances 0) when `create` and it is missing.
// Returns false, changing nothing, when the row is missing and not to be
// created. The caller's current area is current again afterwards.
bool addToBalanceRow(std::string_view alias, const KeyFields& keys, const Deltas& deltas, bool create);

// Locks the existing rows of `rows` in the area `alias` in key order, each
// kept until the open unit ends (rows that do not exist are left to
// `addToBalanceRow` to create). A change that
// moves amounts between rows takes them first this way, so that two
// stations moving amounts in opposite directions never hold one row each
// while waiting for the other's. The caller's current area stays current.
void lockBalanceRows(std::string_view alias, const std::vector<KeyFields>& rows);

// As `lockBalanceRows`, and makes the rows that do not exist: a change that
// moves several rows of `alias` in one all-or-nothing unit holds them all
// before it moves any.
void holdBalanceRows(std::string_view alias, const std::vector<KeyFields>& rows);

}  // namespace wb
