#pragma once
// The typing rules of an entry field: what a key may put where, the text
// shown while editing and at rest, and the value the edited text stands
// for. No widget here: the entry control feeds keys in and shows the
// result, so the rules are tested without a window.
//
// The mask is read, checked key by key and formatted by storage/picture
// (the same reading TRANSFORM uses); this class keeps the edit state. Three
// ways of editing follow from the mask and the value's type:
//   - fixed positions (a text or date with a template such as "99:99",
//     "!!!!!!", "99/99/9999"): a key overwrites the next editable position,
//     literals are skipped and never shift; a refused key changes nothing.
//     A key typed past the end of what is filled in (a click after the
//     blanks) lands right after it. A template without literals shows
//     without its trailing blanks and is padded again when its value is
//     read, so an empty field looks empty (a password box shows no dots);
//   - free text (no template, e.g. "@!", "@!S30"): insert editing up to the
//     field's width in bytes; text that would pass it is refused, not cut;
//   - numbers: digits, one point and a leading minus, within the mask's
//     integer and decimal positions, thousands separators kept in place as
//     one types.
// Every character must have a Windows-874 byte; "9" takes ASCII digits
// only (never Thai digits).

#include <QString>
#include <optional>
#include <string>

#include "storage/core/value.h"
#include "storage/picture/picture.h"

namespace ui {

enum class EntryKind { Text, Number, Date, Logical };

EntryKind entryKindOf(const wb::Value& v);

// The editable text with its cursor; the selection runs between anchor and
// cursor.
struct EditState {
  QString text;
  int cursor = 0;
  int anchor = 0;

  bool hasSelection() const { return cursor != anchor; }
  int selStart() const { return cursor < anchor ? cursor : anchor; }
  int selEnd() const { return cursor < anchor ? anchor : cursor; }
};

class EntryRules {
 public:
  // width: the text's width in bytes (0: unlimited); used by free text.
  EntryRules(std::string_view mask, EntryKind kind, int width);

  EntryKind kind() const { return kind_; }
  const wb::Picture& picture() const { return pic_; }
  bool fixedPositions() const { return fixed_; }
  int width() const { return width_; }

  // Text put in the field when editing starts.
  QString editText(const wb::Value& v) const;
  // Text the field shows at rest (not editing).
  QString displayText(const wb::Value& v) const;
  // Where the cursor starts.
  int firstPosition() const;

  // Edits. false: refused, the state is unchanged (the caller beeps).
  bool insert(EditState& s, const QString& typed) const;
  bool backspace(EditState& s) const;
  bool del(EditState& s) const;

  // The value an edited text stands for; empty when it stands for none
  // (an impossible date, a character outside the code page).
  std::optional<wb::Value> value(const QString& text) const;

 private:
  wb::ValueType type() const;
  bool editable(int pos) const;
  int nextEditable(int from) const;    // -1 when none
  int prevEditable(int before) const;  // -1 when none
  bool acceptsAt(int pos, QChar& c) const;
  bool fixedInsert(EditState& s, const QString& typed) const;
  bool freeInsert(EditState& s, const QString& typed) const;
  bool numberInsert(EditState& s, const QString& typed) const;
  bool numberRemove(EditState& s, bool forward) const;
  bool numberSettle(EditState& s, const QString& candidate, int cursorSig) const;
  // Fixed text: the text as shown (trailing blanks dropped when the
  // template has no literals) and as stored (the template's width).
  QString shownFixed(const QString& full) const;
  QString fullFixed(const QString& shown) const;
  // Just after the last filled editable position (the first editable one
  // when none is filled).
  int filledEnd(const QString& text) const;

  wb::Picture pic_;    // the mask as given
  wb::Picture entry_;  // what fixed editing types through (wb::entryPicture)
  EntryKind kind_;
  int width_;
  bool fixed_ = false;
  QString templ_;  // entry_'s template as characters, for its literals
  bool literals_ = false;
  // Limits of number editing; without a number template, wide enough for
  // any field.
  wb::NumberSlots slots_{15, 6, false};
  bool numberTemplate_ = false;
};

}  // namespace ui
