/*
 * Looks up a weighing's entries in the weight log and turns them into values a printed ticket can
 * use.
 */
#include "weight_numbers.h"

#include "storage/core/text.h"
#include "storage/table/work_areas.h"
#include "weighing_kinds.h"
#include "weight_logging.h"

namespace wb {

WeighingWeights keptEntries(std::string_view kindCode, std::string_view ticket) {
  return loggedWeights(weightLogPath(), kindCode, ticket);
}

std::vector<std::pair<std::string, Value>> weightLogPrintValues(int kind) {
  WeighingWeights e;
  if (WorkArea* wd = areas().find("wdata"); wd && wd->used() && !wd->eof()) {
    e = keptEntries(weighingKind(kind).code, wd->field("TICKET").text());
    // Before the weighing is finished its weigh-out entry is dropped, so the print shows 0 and not
    // manual.
    if (trim(wd->field("STAT").text()) != "2") e.out = {};
  }
  // With no open or current weighing record all four values are 0 or false.
  return {{"NWLOGIN", Value(static_cast<double>(e.in.number))},
          {"NWLOGOUT", Value(static_cast<double>(e.out.number))},
          {"LWMANIN", Value(e.in.manual)},
          {"LWMANOUT", Value(e.out.manual)}};
}

}  // namespace wb
