/*
 * Implements the typing rules. The constructor reads the mask once into the parsed picture, the
 * entry picture and, when editing is by fixed positions, a character template whose non-editable
 * positions are literals. insert, backspace and del each send the state to one of three editors:
 * fixed positions, free text, or numbers. Every refusal returns before the caller's state is
 * written, so a refused key leaves it unchanged. editText and displayText turn a value into text
 * for editing and for rest, and value turns edited text back into a value.
 */
#include "entry_rules.h"

#include <algorithm>

#include "qt_text.h"
#include "storage/core/date.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"

namespace ui {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The Windows-874 byte of a typed character; empty for a control character
// or one without a byte.
std::optional<char> typedByte(QChar c) {
  // Control characters (below space, and DEL) and lone surrogate halves are refused at once. The
  // conversion must also give exactly one byte, so a character the code page cannot hold is
  // refused.
  if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSurrogate()) return std::nullopt;
  auto b = cp874(QString(c));
  if (!b || b->size() != 1) return std::nullopt;
  return (*b)[0];
}

// Turns the stored byte back into a character, so the field shows what the picture stored, which
// may differ from the key typed.
QChar charOf(char b) { return qs(std::string_view(&b, 1))[0]; }

// Characters that count for the cursor in a number: all but separators.
int significantBefore(const QString& s, int pos) {
  // Skipping ',' lets the cursor keep its place across regrouping: in "1,234" with the cursor at 3
  // (after "1,2") the count is 2.
  int n = 0;
  for (int i = 0; i < pos && i < s.size(); ++i)
    if (s[i] != u',') ++n;
  return n;
}

// The inverse of significantBefore. For example, "12,345" with count 3 gives 4 (after "12,3"); a
// text with fewer characters gives its end.
int positionAfterSignificant(const QString& s, int count) {
  if (count <= 0) return 0;
  int n = 0;
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] != u',') ++n;
    if (n == count) return i + 1;
  }
  return static_cast<int>(s.size());
}

}  // namespace

EntryKind entryKindOf(const wb::Value& v) {
  // Only number, date and logical values get their own editing; every other type is edited as
  // text.
  switch (v.type()) {
    case wb::ValueType::Number: return EntryKind::Number;
    case wb::ValueType::Date: return EntryKind::Date;
    case wb::ValueType::Logical: return EntryKind::Logical;
    default: return EntryKind::Text;
  }
}

EntryRules::EntryRules(std::string_view mask, EntryKind kind, int width)
    : pic_(wb::parsePicture(mask)), kind_(kind), width_(width < 0 ? 0 : width) {
  entry_ = wb::entryPicture(pic_, type());
  fixed_ = wb::pictureEditing(pic_, type()) == wb::PictureEditing::Fixed;
  // literals_ is set when any template position is not editable. It changes how fixed text is
  // shown and where typing past the filled part lands.
  if (fixed_) {
    templ_ = qs(entry_.templ);
    for (int i = 0; i < templ_.size(); ++i)
      if (!editable(i)) literals_ = true;
  }
  // Without a number template, slots_ keeps its wide defaults and numberTemplate_ stays false, so
  // both texts are plain numbers.
  if (kind_ == EntryKind::Number) {
    if (auto found = wb::numberSlots(pic_)) {
      slots_ = *found;
      numberTemplate_ = true;
    }
  }
}

wb::ValueType EntryRules::type() const {
  switch (kind_) {
    case EntryKind::Number: return wb::ValueType::Number;
    case EntryKind::Date: return wb::ValueType::Date;
    case EntryKind::Logical: return wb::ValueType::Logical;
    case EntryKind::Text: break;
  }
  return wb::ValueType::Text;
}

bool EntryRules::editable(int pos) const {
  // Without fixed positions nothing is editable by position: nextEditable and prevEditable give
  // -1, and firstPosition gives 0.
  return fixed_ && pos >= 0 && wb::pictureEditable(entry_, static_cast<std::size_t>(pos), type());
}

int EntryRules::nextEditable(int from) const {
  // A negative start is taken as 0. The scan stops at the template's end, so positions past it are
  // never editable.
  for (int i = from < 0 ? 0 : from; i < templ_.size(); ++i)
    if (editable(i)) return i;
  return -1;
}

int EntryRules::prevEditable(int before) const {
  for (int i = before - 1; i >= 0; --i)
    if (editable(i)) return i;
  return -1;
}

bool EntryRules::acceptsAt(int pos, QChar& c) const {
  // On success c is replaced by the stored byte's character; on refusal c is left as it was.
  auto b = typedByte(c);
  if (!b) return false;
  auto stored = wb::pictureAccept(entry_, static_cast<std::size_t>(pos), *b, type());
  if (!stored) return false;
  c = charOf(*stored);
  return true;
}

QString EntryRules::editText(const wb::Value& v) const {
  switch (kind_) {
    case EntryKind::Number: {
      // A value that is not a number edits as 0.
      double n = v.isNumber() ? v.number() : 0.0;
      if (numberTemplate_) {
        // The template's digits only: "@Z" and the like are for the field at rest.
        wb::Picture digits;
        digits.templ = pic_.templ;
        QString f = qs(wb::formatPicture(wb::Value(n), digits)).trimmed();
        // A formatted text containing '*' is passed over for the plain number text.
        if (!f.contains(u'*')) return f;
      }
      return QString::fromStdString(wb::numberToPlainText(n));
    }
    case EntryKind::Date: {
      // An empty date, or a DTOC text whose length differs from the template, edits as the
      // template with its editable positions blanked and its literals kept.
      if (v.isDate() && v.dateValue() != wb::kEmptyDate) {
        QString d = qs(wb::DTOC(v.dateValue()));
        if (d.size() == templ_.size()) return d;
      }
      QString blank = templ_;
      for (int i = 0; i < blank.size(); ++i)
        if (editable(i)) blank[i] = u' ';
      return blank;
    }
    // Only a logical true edits as "Y"; anything else, including a value that is not logical,
    // edits as "N".
    case EntryKind::Logical: return (v.isLogical() && v.logical()) ? QStringLiteral("Y") : QStringLiteral("N");
    case EntryKind::Text: {
      QString s = v.isText() ? qs(v.text()) : QString();
      // Free text is edited without its trailing blanks. Fixed text is laid on the template
      // (literals put back) and then shown as shownFixed decides.
      if (!fixed_) return qs(wb::trimRight(v.isText() ? v.text() : std::string()));
      return shownFixed(fullFixed(s));
    }
  }
  return {};
}

QString EntryRules::fullFixed(const QString& shown) const {
  // The text is padded or cut to the template's width. Every non-editable position then takes the
  // template's character, so the literals come back whatever was typed there.
  QString s = shown.leftJustified(templ_.size(), u' ', true);
  for (int i = 0; i < templ_.size(); ++i)
    if (!editable(i)) s[i] = templ_[i];
  return s;
}

QString EntryRules::shownFixed(const QString& full) const {
  // Only text without literals drops its trailing blanks. Dates and templates with literals always
  // show at full width, so positions stay aligned with the template.
  if (kind_ != EntryKind::Text || literals_) return full;
  int n = static_cast<int>(full.size());
  while (n > 0 && full[n - 1] == u' ') --n;
  return full.left(n);
}

int EntryRules::filledEnd(const QString& text) const {
  // For example, template "99:99" with text "12:  ": the last filled editable position is 1, so
  // end becomes 2, and nextEditable(2) skips the ':' to give 3. A fully filled text gives the
  // template's size.
  int end = -1;
  for (int i = 0; i < text.size() && i < templ_.size(); ++i)
    if (editable(i) && text[i] != u' ') end = i + 1;
  if (end < 0) return firstPosition();
  int n = nextEditable(end);
  return n < 0 ? static_cast<int>(templ_.size()) : n;
}

QString EntryRules::displayText(const wb::Value& v) const {
  if (kind_ == EntryKind::Number) {
    double n = v.isNumber() ? v.number() : 0.0;
    if (!numberTemplate_) return QString::fromStdString(wb::numberToPlainText(n));
    // At rest the whole mask (its flags included) formats the number; editText uses only the
    // template's digits.
    return qs(wb::formatPicture(wb::Value(n), pic_)).trimmed();
  }
  if (kind_ == EntryKind::Text && fixed_) {
    // A text kept in its template shows as it is stored.
    return v.isText() ? shownFixed(qs(v.text())) : QString();
  }
  // Dates and logicals show at rest exactly as they edit.
  if (kind_ == EntryKind::Date) return editText(v);
  if (kind_ == EntryKind::Logical) return editText(v);
  return v.isText() ? qs(wb::trimRight(v.text())) : QString();
}

int EntryRules::firstPosition() const {
  if (!fixed_) return 0;
  int p = nextEditable(0);
  return p < 0 ? 0 : p;
}

bool EntryRules::insert(EditState& s, const QString& typed) const {
  // An empty insertion succeeds without change. Fixed positions are tested before the kind, so a
  // number kind with a fixed-editing picture edits by positions.
  if (typed.isEmpty()) return true;
  if (fixed_) return fixedInsert(s, typed);
  if (kind_ == EntryKind::Number) return numberInsert(s, typed);
  return freeInsert(s, typed);
}

bool EntryRules::fixedInsert(EditState& s, const QString& typed) const {
  // Works on the copy t; s is written only at the end, so one refused character in typed refuses
  // the whole insertion.
  EditState t = s;
  const int shownSize = static_cast<int>(s.text.size());
  // A shown text shorter than the template (its trailing blanks dropped) is padded back, so every
  // template position can be indexed.
  if (t.text.size() != templ_.size()) t.text = t.text.leftJustified(templ_.size(), u' ', true);
  if (t.hasSelection()) {
    for (int p = t.selStart(); p < t.selEnd(); ++p)
      if (editable(p)) t.text[p] = u' ';
    t.cursor = t.anchor = t.selStart();
  } else {
    // Without literals the text shown ends where the typing did (blanks
    // typed included); otherwise at the last filled position.
    const int end = kind_ == EntryKind::Text && !literals_ ? shownSize : filledEnd(t.text);
    // For example, text "12:  " with the cursor clicked at 4: filledEnd gives 3, so the key lands
    // at 3, right after the filled part.
    if (t.cursor > end) t.cursor = t.anchor = end;
  }
  for (QChar c : typed) {
    // Each character goes to the next editable position at or after the cursor, skipping literals.
    // The cursor then moves to the following editable position, or to the template's end after the
    // last one.
    int p = nextEditable(t.cursor);
    if (p < 0) return false;  // the field is full
    QChar ch = c;
    if (!acceptsAt(p, ch)) return false;
    t.text[p] = ch;
    int n = nextEditable(p + 1);
    t.cursor = t.anchor = n < 0 ? static_cast<int>(templ_.size()) : n;
  }
  // Keep what was shown and what was typed; the rest stays unshown blanks.
  if (kind_ == EntryKind::Text && !literals_) t.text = t.text.left(std::max(shownSize, t.cursor));
  s = t;
  return true;
}

bool EntryRules::freeInsert(EditState& s, const QString& typed) const {
  QString add;
  // Each typed character is converted and checked against the mask at position 0. The converted
  // characters replace the selection.
  for (QChar c : typed) {
    auto b = typedByte(c);
    if (!b) return false;
    auto stored = wb::pictureAccept(pic_, 0, *b, wb::ValueType::Text);
    if (!stored) return false;
    add += charOf(*stored);
  }
  QString candidate = s.text.left(s.selStart()) + add + s.text.mid(s.selEnd());
  // An over-long result is refused whole, never cut. Each accepted character has one byte, so the
  // character count equals the byte count.
  if (width_ > 0 && candidate.size() > width_) return false;
  s.text = candidate;
  s.cursor = s.anchor = s.selStart() + static_cast<int>(add.size());
  return true;
}

bool EntryRules::numberSettle(EditState& s, const QString& candidate, int cursorSig) const {
  // Separators are stripped, and the sign, integer part and decimal part are split; any non-digit
  // in the two parts refuses the candidate.
  QString raw = candidate;
  raw.remove(u',');
  bool neg = raw.startsWith(u'-');
  QString body = neg ? raw.mid(1) : raw;
  int dot = static_cast<int>(body.indexOf(u'.'));
  QString ip = dot < 0 ? body : body.left(dot);
  QString fp = dot < 0 ? QString() : body.mid(dot + 1);
  for (QChar c : ip)
    if (!isDigit(c)) return false;
  for (QChar c : fp)
    if (!isDigit(c)) return false;
  // With no decimal slots, even a bare trailing point is refused; for example, "12." in a mask
  // without decimals.
  if (dot >= 0 && slots_.decimals == 0) return false;
  // The integer limit is the caller's (typing checks it, removal may keep an
  // over-wide loaded text); the decimals are limited here.
  if (fp.size() > slots_.decimals) return false;
  QString grouped = slots_.grouped ? qs(wb::groupDigits(pic_, ip.toStdString())) : ip;
  QString out = (neg ? QStringLiteral("-") : QString()) + grouped;
  if (dot >= 0) out += u'.' + fp;
  s.text = out;
  // The cursor goes back after the same number of significant characters, so regrouping never
  // moves it relative to the digits.
  s.cursor = s.anchor = positionAfterSignificant(out, cursorSig);
  return true;
}

bool EntryRules::numberInsert(EditState& s, const QString& typed) const {
  // A point typed where one already exists only moves the cursor past it; for example, "12.5" with
  // the cursor at 0 moves to 3.
  if (typed == u"." && !s.hasSelection()) {
    int at = static_cast<int>(s.text.indexOf(u'.'));
    if (at >= 0) {
      s.cursor = s.anchor = at + 1;
      return true;
    }
  }
  if (typed == u"-" && !s.hasSelection()) {
    // Minus toggles the sign wherever the cursor is. Removing an existing '-' moves the cursor one
    // significant character left, so it stays beside the same digit.
    if (s.text.startsWith(u'-')) {
      int sig = significantBefore(s.text, s.cursor);
      return numberSettle(s, s.text.mid(1), sig > 0 ? sig - 1 : 0);
    }
    EditState t = s;
    QString cand = u'-' + s.text;
    // A sign takes one integer position: refuse it when none is left.
    QString raw = s.text;
    raw.remove(u',');
    int dot = static_cast<int>(raw.indexOf(u'.'));
    // For example, with 5 integer slots and "12,345" there are already 5 integer digits, so adding
    // the sign is refused.
    int ints = static_cast<int>((dot < 0 ? raw : raw.left(dot)).size());
    if (ints + 1 > slots_.integers) return false;
    // The cursor's count grows by one for the sign now in front.
    if (!numberSettle(t, cand, significantBefore(s.text, s.cursor) + 1)) return false;
    s = t;
    return true;
  }
  // Any other input may hold only digits, points and a minus. The minus survives only as the first
  // character, and only one point is allowed.
  for (QChar c : typed)
    if (!(isDigit(c) || c == u'.' || c == u'-')) return false;
  QString cand = s.text.left(s.selStart()) + typed + s.text.mid(s.selEnd());
  // The cursor's count is measured on the candidate, just after the typed text.
  int sig = significantBefore(cand, s.selStart() + static_cast<int>(typed.size()));
  EditState t = s;
  // The integer limit applies to what is typed; only removal may leave an
  // over-wide text (one that was loaded too wide) as it is.
  QString raw = cand;
  raw.remove(u',');
  bool neg = raw.startsWith(u'-');
  if (raw.lastIndexOf(u'-') > 0) return false;
  QString body = neg ? raw.mid(1) : raw;
  int dot = static_cast<int>(body.indexOf(u'.'));
  if (body.count(u'.') > 1) return false;
  int ints = static_cast<int>((dot < 0 ? body : body.left(dot)).size());
  // The sign uses one integer slot: with 5 slots, "-1234" passes and "-12345" is refused.
  if (ints > slots_.integers - (neg ? 1 : 0)) return false;
  if (!numberSettle(t, cand, sig)) return false;
  s = t;
  return true;
}

bool EntryRules::numberRemove(EditState& s, bool forward) const {
  QString cand;
  int sig;
  if (s.hasSelection()) {
    cand = s.text.left(s.selStart()) + s.text.mid(s.selEnd());
    sig = significantBefore(s.text, s.selStart());
  } else if (!forward) {
    int pos = s.cursor;
    // Backspace just after a separator removes the digit before it. For example, "1,234" with the
    // cursor at 2 removes '1', and the remaining ",234" settles to "234".
    if (pos > 0 && s.text[pos - 1] == u',') --pos;
    // At the start there is nothing to remove; this still counts as success.
    if (pos <= 0) return true;
    cand = s.text.left(pos - 1) + s.text.mid(pos);
    sig = significantBefore(s.text, pos - 1);
  } else {
    int pos = s.cursor;
    // Delete just before a separator removes the digit after it.
    if (pos < s.text.size() && s.text[pos] == u',') ++pos;
    if (pos >= s.text.size()) return true;
    cand = s.text.left(pos) + s.text.mid(pos + 1);
    sig = significantBefore(s.text, pos);
  }
  EditState t = s;
  if (!numberSettle(t, cand, sig)) {
    // Removing never fails: keep the text without reformatting.
    t.text = cand;
    t.cursor = t.anchor = positionAfterSignificant(cand, sig);
  }
  s = t;
  return true;
}

bool EntryRules::backspace(EditState& s) const {
  // Free numbers go through numberRemove, so the separators are regrouped.
  if (kind_ == EntryKind::Number && !fixed_) return numberRemove(s, false);
  if (!fixed_) {
    if (s.hasSelection()) {
      s.text.remove(s.selStart(), s.selEnd() - s.selStart());
      s.cursor = s.anchor = s.selStart();
    } else if (s.cursor > 0) {
      s.text.remove(s.cursor - 1, 1);
      s.cursor = s.anchor = s.cursor - 1;
    }
    return true;
  }
  if (s.hasSelection()) {
    for (int p = s.selStart(); p < s.selEnd(); ++p)
      if (editable(p)) s.text[p] = u' ';
    s.cursor = s.anchor = s.selStart();
    return true;
  }
  // Fixed positions never shift. Backspace blanks the previous editable position and moves there,
  // skipping literals; at the first editable position it does nothing.
  int q = prevEditable(s.cursor);
  if (q < 0) return true;
  s.text[q] = u' ';
  s.cursor = s.anchor = q;
  return true;
}

bool EntryRules::del(EditState& s) const {
  if (kind_ == EntryKind::Number && !fixed_) return numberRemove(s, true);
  if (!fixed_) {
    if (s.hasSelection()) {
      s.text.remove(s.selStart(), s.selEnd() - s.selStart());
      s.cursor = s.anchor = s.selStart();
    } else if (s.cursor < s.text.size()) {
      s.text.remove(s.cursor, 1);
    }
    return true;
  }
  if (s.hasSelection()) {
    for (int p = s.selStart(); p < s.selEnd(); ++p)
      if (editable(p)) s.text[p] = u' ';
    s.cursor = s.anchor = s.selStart();
    return true;
  }
  // Delete blanks the next editable position without moving the cursor. The bound check skips
  // positions beyond a shown text that is shorter than the template.
  int p = nextEditable(s.cursor);
  if (p >= 0 && p < s.text.size()) s.text[p] = u' ';
  return true;
}

std::optional<wb::Value> EntryRules::value(const QString& text) const {
  switch (kind_) {
    case EntryKind::Number: {
      QString raw = text;
      raw.remove(u',');
      raw = raw.trimmed();
      // A number field left empty, or holding only a sign or a point, stands for 0.
      if (raw.isEmpty() || raw == u"-" || raw == u"." || raw == u"-.") return wb::Value(0.0);
      // Separators and surrounding blanks are already gone, so any other stray character makes the
      // text stand for no value.
      for (QChar c : raw)
        if (!(isDigit(c) || c == u'.' || c == u'-')) return std::nullopt;
      return wb::Value(wb::textToNumber(raw.toStdString()));
    }
    case EntryKind::Date: {
      // A date whose editable positions are all blank stands for the empty date. A filled text
      // that CTOD reads as the empty date stands for no value.
      bool blank = true;
      for (int i = 0; i < text.size(); ++i)
        if (editable(i) && text[i] != u' ') blank = false;
      if (blank) return wb::Value::date(wb::kEmptyDate);
      auto bytes = cp874(text);
      if (!bytes) return std::nullopt;
      wb::Date d = wb::CTOD(*bytes);
      if (d == wb::kEmptyDate) return std::nullopt;
      return wb::Value::date(d);
    }
    case EntryKind::Logical: {
      // Only "Y" or "T" is true, in any case and with blanks ignored; every other text, including
      // an empty one, is false.
      QString t = text.trimmed().toUpper();
      return wb::Value(t == u"Y" || t == u"T");
    }
    case EntryKind::Text: {
      auto bytes = cp874(text);
      if (!bytes) return std::nullopt;
      // Free text with a width is padded to it. Fixed text is laid back on its template, which
      // restores the trailing blanks that shownFixed dropped.
      if (!fixed_ && width_ > 0) return wb::Value(wb::padRight(*bytes, static_cast<std::size_t>(width_)));
      if (fixed_) {
        auto full = cp874(fullFixed(text));
        if (!full) return std::nullopt;
        return wb::Value(*full);
      }
      return wb::Value(*bytes);
    }
  }
  return std::nullopt;
}

}  // namespace ui
