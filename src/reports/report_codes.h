#pragma once
// What a report code stands for: the parameter form, the table the report
// walks as "detail" and how it is opened, the head table and the code
// tables it relates to, the ranges the form asks for and the test a record
// must pass. The code alone decides; a definition whose FORMS or FILES
// line does not fit the code is not printed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report_definition.h"

namespace wb {

enum class RangeKind { Code, Number, Date };

// One row of a parameter form: a "from" and a "to" variable.
struct ReportRange {
  const char* label;  // UTF-8
  RangeKind kind;
  int codeTable;  // Code: the picker's code table 1-12; else 0
  const char* fromVar;
  const char* toVar;
};

// A range test: `alias`->`field` between the two variables, both ends
// included.
struct RangeTest {
  std::string alias, field;
  const char* fromVar;
  const char* toVar;
  bool date = false;
  bool orNone = false;  // the none code (noneCode(), revcalc.h) passes too
};

struct ReportRelation {
  std::string parent, child, key;
};

// The work table REPCREA builds as "detail" before printing: none, the
// account lines with their openings ("ACC") or the period summary ("GLR").
enum class ReportWork { None, Account, Summary };

struct ReportTables {
  int form = 0;
  ReportWork work = ReportWork::None;  // with a work table, `table` is empty
  std::string table;                   // the table walked as "detail"
  std::string folderVar;               // where it lives
  bool exclusive = false;              // exclusive, in the definition's INDEX order (else shared, "code" order)
  std::string head;                    // the head table ("" for none), shared in "DTOS(DATE)+TICKET" order
  std::vector<int> codeTables;         // opened shared under their aliases
  std::vector<ReportRelation> relations;
  std::vector<ReportRange> ranges;  // the form's rows, top to bottom
  std::vector<RangeTest> tests;
};

// The tables of `code` (trimmed, any case) under the definition `info`;
// nothing when the code is not one the system prints, or the definition's
// FORMS (or, for "COD" codes, FILES) does not fit it. "ACC" and "GLR" are
// prefixes: "ACC01" is an account report too.
std::optional<ReportTables> reportTables(std::string_view code, const ReportInfo& info);

// The alias a code table is opened under in reports: "farmer", "company",
// "product", "whouse" ... (its file name in lower case).
std::string codeAlias(int codeTable);

// Every range variable a form can set.
inline constexpr const char* kRangeVars[] = {"CCODBEG", "CCODEND", "CCOD2BEG", "CCOD2END", "CDOCBEG", "CDOCEND",
                                             "CDAYBEG", "CDAYEND", "CPROBEG",  "CPROEND",  "CWHOBEG", "CWHOEND"};

// `value` (a field's bytes) lies between `from` and `to`, both included;
// a bound is compared over its own length without trailing blanks, so
// "A" to "B" takes "B0001" and every code takes an empty "from".
bool inTextRange(std::string_view value, std::string_view from, std::string_view to);

}  // namespace wb
