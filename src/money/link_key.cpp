#include "link_key.h"

#include <algorithm>

#include "ledger/record_guard.h"
#include "shell/core/date_helpers.h"
#include "shell/core/indent.h"
#include "shell/core/number_helpers.h"
#include "storage/catalog/opening.h"
#include "storage/core/date.h"
#include "storage/core/text.h"
#include "storage/core/value.h"
#include "storage/table/work_areas.h"

namespace wb {

namespace {

constexpr int kSecondsOfDay = 86400;

std::string fieldText(WorkArea& a, const char* name) {
  return a.fieldIndex(name) >= 0 ? trimRight(a.field(name).text()) : std::string();
}

// The newest key a table holds in `field`: keys are issued in rising order
// and appended at once, so the last record holds it; a few records back
// are looked at as well, for records appended before this rule.
std::string newestKey(WorkArea& a, const char* field) {
  std::string newest;
  const int order = a.order();
  a.setOrder(0);
  a.goBottom();
  for (int i = 0; i < 8 && !a.eof() && !a.bof(); ++i, a.skip(-1)) newest = std::max(newest, fieldText(a, field));
  a.setOrder(order);
  return newest;
}

// Inside a unit that holds locks the wait is bounded (LockWaitGivenUp).
void lockWaiting(WorkArea& a) {
  areas().select(a.number());
  FILE_LOCK(0);
}

}  // namespace

std::string nextLinkKey(const std::string& key) {
  Date day = STOD(key.substr(0, 8));
  long seconds = std::stol(key.substr(8, 5));
  long hundredths = std::stol(key.substr(13, 2)) + 1;
  if (hundredths == 100) {
    hundredths = 0;
    if (++seconds == kSecondsOfDay) {
      seconds = 0;
      ++day;
    }
  }
  return DTOS(day) + ZERO(static_cast<double>(seconds), 5) + ZERO(static_cast<double>(hundredths), 2);
}

std::string takeLinkKey(WorkArea& lines, WorkArea& documents, const std::string& document,
                        const std::function<void(const std::string&)>& append) {
  const int before = areas().current();
  lockWaiting(lines);
  const RecordPlace documentPlace{documents.recno(), documents.eof()};
  std::string floor =
      std::max({newestKey(lines, "RECORD"), newestKey(lines, "INDENT"), newestKey(documents, "INDENT")});
  documents.goTo(documentPlace.atEnd ? 0 : documentPlace.recno);
  areas().select(lines.number());
  std::string key = indentKeyNow();
  areas().select(lines.number());
  for (;;) {
    if (key <= floor) key = nextLinkKey(floor);
    const std::string probe = document.empty() ? key : padRight(document, 15) + key;
    if (!lines.seek(Value(probe))) break;
    floor = key;
  }
  append(key);
  areas().select(lines.number());
  lines.commit();
  lines.unlock();
  areas().select(before);
  return key;
}

}  // namespace wb
