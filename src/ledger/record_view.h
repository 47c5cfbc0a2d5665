#pragma once
// How the logic of a record screen tells the screen what to show again. The screen
// binds its controls to the named variables; after the logic changed one
// it asks for that field to be redrawn, after it loaded another record for
// the whole record, and for the search lists of PROCMOVE it hands the
// screen the list to show. Without a screen (tests, tools) nothing happens.

#include <string_view>

namespace wb {

struct SearchList;

class RecordView {
 public:
  virtual ~RecordView() = default;
  // The named variable `buffer` changed: redraw the field bound to it.
  virtual void refreshField(std::string_view buffer) { (void)buffer; }
  // The buffer was loaded from another record: redraw the record.
  virtual void redisplay() {}
  // PROCMOVE(5 ... 8): show the list modally on the table open as "wdata";
  // the record under the list's cursor stays current when it closes.
  virtual void showSearchList(const SearchList& list) { (void)list; }
};

// The view in force; one that does nothing until a screen installs its own.
RecordView& recordView();
RecordView* setRecordView(RecordView* v);  // not owned; returns the old one

}  // namespace wb
