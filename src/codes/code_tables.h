#pragma once
// The twelve code tables by number (1 sellers ... 12 report codes): the
// catalog table, the browse's title and column headings, the position of
// the rights string that guards it, and the key text the browse is
// repositioned by after an add. Texts are UTF-8 here; th() them.

#include <string>

#include "storage/catalog/catalog.h"

namespace wb {

inline constexpr int kCodeTableCount = 12;

struct CodeTableInfo {
  int number;
  const char* title;        // browse dialog title, two leading blanks
  const char* codeHeading;  // "  รหัส..." column heading
  const char* nameHeading;
  const char* thirdHeading;  // nullptr except for the running numbers (11)
  int rightsPosition;        // 17 ... 28
  const char* keyText;       // "Farmer->code" ...
  const char* tourName;      // "farmer" ...: screenshot names
};

// REQUIRES: 1 <= n <= 12 (std::out_of_range otherwise).
const CodeTableInfo& codeTableInfo(int n);
// The catalog table of code table n (its alias is the work-area alias).
inline const TableDef& codeTableDef(int n) { return codeTable(n); }

// The logged-in user's level for code table n: the digit of CTRUSTEE at
// its rights position (0 when it is not a digit).
int codeTableLevel(int n);

// What the browse lets a level do (allowMaintenance false: nothing).
inline bool mayAddCodes(int level, bool maintenance) { return maintenance && level >= 3; }
inline bool mayEditCodes(int level, bool maintenance) { return maintenance && level >= 4; }
inline bool mayDeleteCodes(int level, bool maintenance) { return maintenance && level >= 5; }

// The rights position of the employee table that also gives the password
// and rights buttons at level 6.
inline constexpr int kEmployeeRightsPosition = 20;
inline constexpr int kFullRights = 6;

}  // namespace wb
