#pragma once
// The two money document kinds that carry settlement lines: 1 payments to
// sellers, 2 receipts from customers. Everything that tells them apart is
// in this table; the logic and the screen are shared.

#include <string_view>

namespace wb {

struct MoneyKind {
  int kind;
  const char* code;           // kind code and running-number series: "MON01"
  const char* detailCode;     // balance rule of its lines: "MON_1"
  const char* documentTable;  // catalog table of the documents: "MONEY1"
  const char* lineTable;      // "DETAIL1"
  const char* accountTable;   // "APACC"
  const char* partyTable;     // "FARMER"
  const char* partyAlias;     // "Farmer"
  const char* partyOpenName;  // name in opening messages
  const char* accountOpenName;
  const char* accountIndex;  // index file of the balance table
  const char* data1;         // weighing tables settled by the lines
  const char* data2;
  const char* partyVar;          // screen variable of the party code
  const char* partyNameVar;      // and of its name
  const char* firstType;         // line type of a Data1 weighing: "REC"
  const char* secondType;        // of a Data2 weighing: "CAN"
  int pickerTable;               // code table of the party (POPCODE)
  int searchList;                // PROCMOVE code of the search list
  const char* templateName;      // printed document
  const char* remarkKey;         // settings keys "Remark21" + 1..3
  const char* documentOpenName;  // UTF-8
  const char* lineOpenName;      // UTF-8
};

// REQUIRES: kind is 1 or 2 (std::out_of_range otherwise).
const MoneyKind& moneyKind(int kind);

// The line types a document of `kind` accepts: its two weighing types and
// "OTH", compared on the first three characters of `type`.
bool lineTypeAccepted(int kind, std::string_view type);
// Whether a line of this type settles a weighing (Data1 or Data2).
bool settlesWeighing(std::string_view type);
// "Data1" or "Data2" for a settling type; nullptr for "OTH".
const char* weighingAliasOf(std::string_view type);

inline constexpr const char* kOtherType = "OTH";

}  // namespace wb
