#include "browse_helpers.h"

#include <QCoreApplication>

#include "storage/core/prompter.h"
#include "storage/core/text.h"
#include "storage/expr/expr.h"
#include "storage/table/work_areas.h"
#include "ui/browse.h"

namespace wb {

bool nonExactEquals(const Value& left, const Value& right) {
  if (left.isText() && right.isText()) return left.text().compare(0, right.text().size(), right.text()) == 0;
  return left == right;
}

void BROWADJ(ui::Browse& browse, std::string_view expression, const Value& value) {
  WorkArea& a = areas().cur();
  const std::uint32_t noted = a.recno();
  const int rows = browse.visibleRows();
  int count = 0;
  while (!a.bof() && count < rows && nonExactEquals(evaluate(expression), value)) {
    ++count;
    a.skip(-1);
  }
  a.goTo(noted);
  browse.refresh();
  browse.placeCurrentAt(count > 0 ? count - 1 : 0);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool SACTION(ui::Browse& browse, int action, std::string_view search, std::string_view expression) {
  WorkArea& a = areas().cur();
  if (action == 1) {
    a.goTop();
  } else if (action == 2) {
    a.goBottom();
  } else if (action == 3) {
    const std::string wanted = upper(trim(search));
    const std::uint32_t before = a.recno();
    const bool startedAtEnd = a.eof();
    auto matches = [&] {
      const Value v = evaluate(expression);
      const std::string text = upper(v.isText() ? v.text() : v.toDisplay());
      return !wanted.empty() && text.find(wanted) != std::string::npos;
    };
    // The records are read in runs, not one movement each: a search through
    // a long table makes few calls of the system. Nothing is wanted: there
    // is nothing to find.
    bool found = false;
    if (!startedAtEnd && !wanted.empty()) found = a.scanForwardOn(matches);
    // From the top round to the current record, which is looked at last.
    if (!found && !wanted.empty()) {
      bool back = false;
      auto test = [&] {
        back = !startedAtEnd && a.recno() == before;
        return (found = matches()) || back;
      };
      a.goTop();
      if (!a.eof() && !test()) a.scanForwardOn(test);
    }
    if (!found) {
      a.goTo(before);
      prompter().info(th(kMsgNotFound), th(kTitleSearch));
    }
  }
  browse.refresh();
  browse.setFocus();
  return true;
}

}  // namespace wb
