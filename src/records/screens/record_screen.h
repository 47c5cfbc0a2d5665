#pragma once
// The record screen every transaction screen is a layout of: one modal
// dialog showing one record at a time, a row of picture-button tools,
// fields bound to the named variables of the edit buffer, a status and a
// position text, and two modes:
//
// - browse: every field is disabled; the tools are switched on from a set
//   the screen's logic computes from the rights level and the record;
// - step (first weighing, new document, edit ...): the fields and buttons
//   of the groups the logic names are enabled, the tools likewise.
//
// A screen states its layout (labels, fields with pictures and groups, code
// fields, buttons, tools) and calls its logic from the tools' actions; the
// logic redisplays through refreshField() and redisplay(). The dialog
// closes only when the close guard allows it; the close box or Escape
// refused while a step is open says to finish or cancel the step first.
//
// Shortcuts follow the rights of the button they stand for: the Enter key
// and a double click run their action only while that button is enabled.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/record_view.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/entry.h"

namespace ui {
class Browse;
}

namespace wb {

// Messages (UTF-8).
inline constexpr const char* kMsgFinishStepFirst = "กรุณาบันทึกหรือยกเลิกรายการที่ทำอยู่ก่อน";
inline constexpr const char* kTitleFinishStepFirst = "  ส่วนแจ้งข่าวสาร";

// One tool of the row: its bitmap (a file of the library folder), its
// tooltip (UTF-8) and what it does.
struct ToolSpec {
  const char* bitmap;
  const char* tooltipUtf8;
  std::function<void()> action;
};

// A code field: the code table POPCODE checks it against, the buffer and
// the table alias whose NAME is shown beside it, and whether an empty code
// is accepted without the picker.
struct CodeFieldSpec {
  int table;
  const char* nameBuffer = nullptr;
  const char* nameAlias = nullptr;
  bool optional = false;
};

// A transaction screen's life: its tables are opened (nothing runs when
// that fails), the screen runs, and the tables are closed again; a fault in
// either is reported like any action's.
void runWithTables(const std::function<bool()>& open, const std::function<void()>& run,
                   const std::function<void()>& close);

class RecordScreen : public RecordView {
 public:
  // title: Windows-874. width x height: the dialog in pixels.
  RecordScreen(const std::string& title, int width, int height);
  ~RecordScreen() override;
  RecordScreen(const RecordScreen&) = delete;
  RecordScreen& operator=(const RecordScreen&) = delete;

  ui::Dialog& dialog() { return dialog_; }

  // ---- layout -------------------------------------------------------------

  // A centred caption (Windows-874).
  ui::Label& label(int row, int col, const std::string& text, int width = 58, int height = 12);
  // A field bound to `buffer`, kept in its normal colours when disabled,
  // enabled in a step when its `group` is.
  ui::Entry& field(int row, int col, const char* buffer, const char* mask, int group, int width = 58);
  // A field whose leaving, while a step is open, runs `onLeave` under the
  // error handler (the recalculation chain, the payment balancer ...).
  ui::Entry& field(int row, int col, const char* buffer, const char* mask, int group, int width,
                   std::function<void()> onLeave);
  // A code field checked with the code picker when left in a step: an
  // unknown code opens the picker; leaving the picker without a choice
  // keeps the focus here. `afterCheck` runs once the code was accepted.
  ui::Entry& codeField(int row, int col, const char* buffer, const CodeFieldSpec& code, int group,
                       std::string_view tableAlias, std::function<void()> afterCheck);
  // A button enabled in a step when its group is.
  ui::Button& button(int row, int col, int width, int height, const std::string& caption, int group,
                     std::function<void()> action);
  // The status text ("ปกติ", "สั่งลบ", ...) and the position text, bound to
  // `var`, white on `background`, named `var` for the robot.
  ui::Label& statusText(int row, int col, int width, const char* var, const QColor& background);
  // The tool row: picture buttons of 14 x 14 from column `firstCol`, every
  // `step` columns. The tools never take the focus: a field being edited
  // is left only where an action asks for it.
  void tools(int row, int firstCol, int step, const std::vector<ToolSpec>& specs);
  ui::PictureButton& tool(std::size_t i) { return *tools_.at(i); }

  // ---- shortcuts ----------------------------------------------------------

  // Enter (outside an entry being edited and outside buttons) runs `action`
  // while `standsFor` is enabled. An empty action unbinds the key.
  void bindEnter(QWidget* standsFor, std::function<void()> action);
  // A double click on a row of `list` runs `action` while `standsFor` is
  // enabled.
  void bindDoubleClick(ui::Browse& list, QWidget* standsFor, std::function<void()> action);

  // ---- modes --------------------------------------------------------------

  // Browse: every field and group button off, tool i on when `toolOn[i]`.
  void browseMode(const std::vector<bool>& toolOn);
  // A step: fields and buttons of the groups `groupOn` accepts on, tool i
  // on when `toolOn[i]`; the focus goes to `focus` when given.
  void stepMode(const std::function<bool(int group)>& groupOn, const std::vector<bool>& toolOn, QWidget* focus);
  // Whether a step is open: set by the screen's logic, asked by the field
  // checks (which do nothing in browse or while closing).
  void setStepOpen(std::function<bool()> open) { stepOpen_ = std::move(open); }
  bool stepOpen() const { return stepOpen_ && stepOpen_(); }

  // ---- the view -----------------------------------------------------------

  // The screen is the view of its logic while it runs (setRecordView).
  // Redraws the field and the label bound to `buffer`.
  void refreshField(std::string_view buffer) override;
  // Redraws every bound control.
  void redisplay() override { dialog_.refresh(); }
  // The search lists of the logic's navigation are shown by `show`.
  void onSearchList(std::function<void(const SearchList&)> show) { searchList_ = std::move(show); }
  void showSearchList(const SearchList& list) override {
    if (searchList_) searchList_(list);
  }
  ui::Entry* entry(std::string_view buffer) const;

  // The entry being edited, if any, is left as a click elsewhere would
  // leave it (its check runs); false when the check refused.
  bool leaveEditedField();

  // ---- running ------------------------------------------------------------

  // The close box, Escape and leave() ask `mayClose` first.
  void closeGuard(std::function<bool()> mayClose) { mayClose_ = std::move(mayClose); }
  // Closes the screen when the guard allows.
  void leave();
  bool closing() const { return closing_; }
  // Runs the dialog modally; `onShow` runs once when it first shows.
  void run(std::function<void()> onShow, QWidget* initialFocus);

 private:
  class EnterFilter;

  ui::Dialog dialog_;
  std::map<std::string, ui::Entry*, std::less<>> entries_;
  std::map<std::string, ui::Label*, std::less<>> labels_;
  std::vector<std::pair<QWidget*, int>> groups_;
  std::vector<ui::PictureButton*> tools_;
  std::function<bool()> stepOpen_;
  std::function<bool()> mayClose_;
  std::function<void(const SearchList&)> searchList_;
  EnterFilter* enter_ = nullptr;
  bool closing_ = false;
};

}  // namespace wb
