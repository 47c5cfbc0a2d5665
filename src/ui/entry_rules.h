#pragma once
// The typing rules of an entry field: how a picture mask reads, what a key
// may put where, the text shown while editing and at rest, and the value
// the edited text stands for. No widget here: the entry control feeds keys
// in and shows the result, so the rules are tested without a window.
//
// Masks (Windows-874 bytes) follow the dBASE picture conventions:
//   functions "@" + letters up to a blank: "!" upper case, "9" digits only,
//   "S<n>" a window of n characters scrolling over a longer text;
//   template: "9" a digit position, "!" a position turned to upper case,
//   every other character a literal. For numbers "," is a thousands
//   separator (shown only when a digit stands before it) and "." the point.
//
// Three ways of editing follow from the mask and the value's type:
//   - fixed positions (a text or date with a template such as "99:99",
//     "!!!!!!", "99/99/9999"): a key overwrites the next editable position,
//     literals are skipped and never shift; a refused key changes nothing;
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

namespace ui {

struct Picture {
  bool upper = false;       // "@!"
  bool digitsOnly = false;  // "@9"
  int scroll = 0;           // "@S<n>"; 0 when absent
  QString templ;            // the template part; empty when none

  static Picture parse(std::string_view mask);
};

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
  const Picture& picture() const { return pic_; }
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

  // Formats a number with a numeric template, padded to the template's
  // width; asterisks when it does not fit.
  static QString formatNumber(double n, const QString& templ);

 private:
  bool editable(int pos) const;
  int nextEditable(int from) const;  // -1 when none
  int prevEditable(int before) const;  // -1 when none
  bool acceptsAt(int pos, QChar& c) const;
  bool fixedInsert(EditState& s, const QString& typed) const;
  bool freeInsert(EditState& s, const QString& typed) const;
  bool numberInsert(EditState& s, const QString& typed) const;
  bool numberRemove(EditState& s, bool forward) const;
  bool numberSettle(EditState& s, const QString& candidate, int cursorSig) const;
  QString groupInteger(const QString& digits) const;
  QChar transform(QChar c) const;

  Picture pic_;
  EntryKind kind_;
  int width_;
  bool fixed_ = false;
  QString templ_;  // effective template of fixed editing
  int intDigits_ = 15;
  int decDigits_ = 6;
  bool grouped_ = false;
  QString numTempl_;  // numeric template ("" for a number without mask)
};

}  // namespace ui
