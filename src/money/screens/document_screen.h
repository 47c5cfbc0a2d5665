#pragma once
// The document screen the money screens are layouts of: a record screen
// with the twelve tools of a document (previous, next, first, last, new,
// edit, delete, search, save, cancel, print, exit), its view and edit
// modes by rights level and record state, the leave guard when the kind
// has one, the save order (the field being edited is left first, then the
// save, then the document shown again), cancel back to where the edit
// began and, for kinds with lines, the list of the current document's
// lines with its three line buttons.
//
// A kind states its fields on screen() in the groups below, adds its lines
// when it has any, then the tools, and runs the screen.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "records/screens/record_screen.h"
#include "shell/browse/work_area_browse.h"
#include "ui/browse.h"

namespace wb {

// Field groups: shown only, the number (enabled when an existing document
// is edited), the header (enabled in every edit).
enum DocumentGroup { kNeverEdited, kNumberGroup, kHeaderGroup };

// The view-mode tools and line buttons a rights level leaves on (before
// the record's own state is applied).
struct DocumentRights {
  bool addLine, editLine, deleteLine, add, edit, del, print;
};
DocumentRights documentRights(int level);

// What a kind does when its tools are pressed. Each runs under the error
// handler; the screen shows the document again afterwards.
struct DocumentActions {
  std::function<void(bool keepLine)> show;  // loads the current document into the fields
  std::function<bool(bool append)> edit;    // starts an edit; false when refused
  // Saves the edit; false when refused (the edit stays open). A refusal may
  // name the field the focus goes back to.
  std::function<bool(std::string& focus)> save;
  std::function<void()> cancel;  // ends the edit without writing
  std::function<bool()> guard;   // may the operator leave the document? none: always
  std::function<void()> remove;  // delete or undelete the current document
  std::function<void()> print;
  // After a save, with whether the document was new (the print question).
  std::function<void(bool wasNew)> saved;
  int searchList = 0;  // PROCMOVE code of the search tool
  // Closing the dialog during an edit cancels it; otherwise the close is
  // refused until the edit is saved or cancelled.
  bool closeCancelsEdit = false;
};

// The line buttons' actions, run in view mode only.
struct LineActions {
  std::function<void()> add, edit, toggle;
};

class DocumentScreen {
 public:
  // title: UTF-8; width x height: the dialog in pixels; level: the rights digit.
  DocumentScreen(const char* title, int width, int height, int level, DocumentActions actions);

  RecordScreen& screen() { return s_; }
  // Where the focus goes when a new document is started (the party).
  void newDocumentFocus(QWidget* w) { newFocus_ = w; }

  // The list of the document's lines: the records of `alias` whose key
  // begins with the document's INDENT, and its three buttons on
  // `buttonRow`.
  void lines(int row, int col, int width, int height, const char* alias, std::vector<ui::BrowseColumn> columns,
             int buttonRow, LineActions actions);
  ui::Browse* lineList() const { return list_; }

  // The tool row from column 15, every 20 columns.
  void tools(int row);

  // Shows the dialog on the current document (sound 26) until it is left.
  void run();

  bool editing() const;
  // Shows the current document in view mode.
  void display(bool keepLine = false);

 private:
  enum Tool { kPrev, kNext, kTop, kBottom, kNew, kEdit, kDelete, kSearch, kSave, kCancel, kPrint, kLeave, kTools };

  void browseMode();
  void edit(bool append);
  void save();
  void cancel();
  bool guard();
  bool mayClose();
  void move(int code);
  void remove();
  void print();
  void lineAction(const std::function<void()>& action);
  void refreshLines();

  int level_;
  DocumentActions a_;
  RecordScreen s_;
  QWidget* newFocus_ = nullptr;
  std::vector<ui::BrowseColumn> columns_;
  std::unique_ptr<WorkAreaBrowse> lines_;
  ui::Browse* list_ = nullptr;
  std::vector<ui::Button*> lineButtons_;
  LineActions lineActions_;
};

}  // namespace wb
