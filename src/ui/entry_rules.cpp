#include "entry_rules.h"

#include <cmath>
#include <cstdio>

#include "qt_text.h"
#include "storage/core/date.h"
#include "storage/core/text.h"
#include "storage/core/var_store.h"

#ifdef WB_HAVE_PICTURE
#include "storage/picture/picture.h"
#endif

namespace ui {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isDigitSlot(QChar c) { return c == u'9' || c == u'#'; }

QChar upperAscii(QChar c) { return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c; }

bool printable(QChar c) {
  return c.unicode() >= 0x20 && c.unicode() != 0x7F && !c.isSurrogate() &&
         encodable(QString(c));
}

// Characters that count for the cursor in a number: all but separators.
int significantBefore(const QString& s, int pos) {
  int n = 0;
  for (int i = 0; i < pos && i < s.size(); ++i)
    if (s[i] != u',') ++n;
  return n;
}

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

Picture Picture::parse(std::string_view mask) {
  Picture p;
  QString m = qs(mask);
  if (m.startsWith(u'@')) {
    int end = static_cast<int>(m.indexOf(u' '));
    QString fn = end < 0 ? m.mid(1) : m.mid(1, end - 1);
    p.templ = end < 0 ? QString() : m.mid(end + 1);
    for (int i = 0; i < fn.size(); ++i) {
      QChar c = fn[i].toUpper();
      if (c == u'!') {
        p.upper = true;
      } else if (c == u'9') {
        p.digitsOnly = true;
      } else if (c == u'S') {
        int n = 0;
        while (i + 1 < fn.size() && isDigit(fn[i + 1])) n = n * 10 + (fn[++i].unicode() - '0');
        p.scroll = n;
      }
      // Other functions (R, Z, K, B, E ...) do not change typing here.
    }
  } else {
    p.templ = m;
  }
  return p;
}

EntryKind entryKindOf(const wb::Value& v) {
  switch (v.type()) {
    case wb::ValueType::Number: return EntryKind::Number;
    case wb::ValueType::Date: return EntryKind::Date;
    case wb::ValueType::Logical: return EntryKind::Logical;
    default: return EntryKind::Text;
  }
}

EntryRules::EntryRules(std::string_view mask, EntryKind kind, int width)
    : pic_(Picture::parse(mask)), kind_(kind), width_(width < 0 ? 0 : width) {
  switch (kind_) {
    case EntryKind::Number: {
      bool hasSlots = false;
      for (QChar c : pic_.templ) hasSlots = hasSlots || isDigitSlot(c);
      if (hasSlots) {
        numTempl_ = pic_.templ;
        int dot = static_cast<int>(numTempl_.indexOf(u'.'));
        QString ip = dot < 0 ? numTempl_ : numTempl_.left(dot);
        QString fp = dot < 0 ? QString() : numTempl_.mid(dot + 1);
        intDigits_ = 0;
        decDigits_ = 0;
        for (QChar c : ip) {
          if (isDigitSlot(c)) ++intDigits_;
          if (c == u',') grouped_ = true;
        }
        for (QChar c : fp)
          if (isDigitSlot(c)) ++decDigits_;
      }
      break;
    }
    case EntryKind::Date:
      fixed_ = true;
      templ_ = pic_.templ.isEmpty() ? QStringLiteral("99/99/9999") : pic_.templ;
      break;
    case EntryKind::Logical:
      fixed_ = true;
      templ_ = QStringLiteral("!");
      break;
    case EntryKind::Text:
      if (!pic_.templ.isEmpty()) {
        fixed_ = true;
        templ_ = pic_.templ;
      }
      break;
  }
}

bool EntryRules::editable(int pos) const {
  if (pos < 0 || pos >= templ_.size()) return false;
  QChar t = templ_[pos];
  return t == u'9' || t == u'!' || t == u'#';
}

int EntryRules::nextEditable(int from) const {
  for (int i = from < 0 ? 0 : from; i < templ_.size(); ++i)
    if (editable(i)) return i;
  return -1;
}

int EntryRules::prevEditable(int before) const {
  for (int i = before - 1; i >= 0; --i)
    if (editable(i)) return i;
  return -1;
}

QChar EntryRules::transform(QChar c) const { return pic_.upper ? upperAscii(c) : c; }

bool EntryRules::acceptsAt(int pos, QChar& c) const {
  if (!printable(c)) return false;
  QChar t = templ_[pos];
  if (t == u'9' || t == u'#' || pic_.digitsOnly) {
    if (!isDigit(c)) return false;
  }
  if (t == u'!' || pic_.upper) c = upperAscii(c);
  if (kind_ == EntryKind::Logical) {
    c = upperAscii(c);
    if (c != u'Y' && c != u'N' && c != u'T' && c != u'F') return false;
  }
  return true;
}

QString EntryRules::formatNumber(double n, const QString& templ) {
  int dot = static_cast<int>(templ.indexOf(u'.'));
  QString ip = dot < 0 ? templ : templ.left(dot);
  QString fp = dot < 0 ? QString() : templ.mid(dot + 1);
  int dec = 0;
  for (QChar c : fp)
    if (isDigitSlot(c)) ++dec;

  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", dec, std::fabs(n));
  QString text = QString::fromLatin1(buf);
  int pdot = static_cast<int>(text.indexOf(u'.'));
  QString digits = pdot < 0 ? text : text.left(pdot);
  QString frac = pdot < 0 ? QString() : text.mid(pdot + 1);
  bool nonZero = false;
  for (QChar c : digits + frac) nonZero = nonZero || (c != u'0');
  bool neg = n < 0 && nonZero;

  QString out = ip;
  int di = static_cast<int>(digits.size()) - 1;
  bool signPlaced = !neg;
  for (int i = static_cast<int>(ip.size()) - 1; i >= 0; --i) {
    QChar c = ip[i];
    if (isDigitSlot(c) || c == u',') {
      if (di >= 0 && isDigitSlot(c)) {
        out[i] = digits[di--];
      } else if (di >= 0) {
        out[i] = u',';
      } else if (!signPlaced) {
        out[i] = u'-';
        signPlaced = true;
      } else {
        out[i] = u' ';
      }
    }
  }
  if (di >= 0 || !signPlaced) {
    QString stars = templ;
    for (auto& c : stars)
      if (c != u'.') c = u'*';
    return stars;
  }
  if (dot >= 0) {
    out += u'.';
    int fi = 0;
    for (QChar c : fp) out += isDigitSlot(c) ? (fi < frac.size() ? frac[fi++] : QChar(u'0')) : c;
  }
  return out;
}

QString EntryRules::editText(const wb::Value& v) const {
  switch (kind_) {
    case EntryKind::Number: {
      double n = v.isNumber() ? v.number() : 0.0;
      if (!numTempl_.isEmpty()) {
        QString f = formatNumber(n, numTempl_).trimmed();
        if (!f.contains(u'*')) return f;
      }
      return QString::fromStdString(wb::numberToPlainText(n));
    }
    case EntryKind::Date: {
      if (v.isDate() && v.dateValue() != wb::kEmptyDate) {
        QString d = qs(wb::DTOC(v.dateValue()));
        if (d.size() == templ_.size()) return d;
      }
      QString blank = templ_;
      for (int i = 0; i < blank.size(); ++i)
        if (editable(i)) blank[i] = u' ';
      return blank;
    }
    case EntryKind::Logical:
      return (v.isLogical() && v.logical()) ? QStringLiteral("Y") : QStringLiteral("N");
    case EntryKind::Text: {
      QString s = v.isText() ? qs(v.text()) : QString();
      if (!fixed_) return qs(wb::trimRight(v.isText() ? v.text() : std::string()));
      s = s.leftJustified(templ_.size(), u' ', true);
      for (int i = 0; i < templ_.size(); ++i)
        if (!editable(i)) s[i] = templ_[i];
      return s;
    }
  }
  return {};
}

QString EntryRules::displayText(const wb::Value& v) const {
  if (kind_ == EntryKind::Number) {
    double n = v.isNumber() ? v.number() : 0.0;
    if (numTempl_.isEmpty()) return QString::fromStdString(wb::numberToPlainText(n));
#ifdef WB_HAVE_PICTURE
    return qs(wb::formatPicture(wb::Value(n), *cp874(pic_.templ))).trimmed();
#else
    return formatNumber(n, numTempl_).trimmed();
#endif
  }
  if (kind_ == EntryKind::Text && fixed_) {
    // A text kept in its template shows as it is stored.
    return v.isText() ? qs(v.text()) : QString();
  }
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
  if (typed.isEmpty()) return true;
  if (fixed_) return fixedInsert(s, typed);
  if (kind_ == EntryKind::Number) return numberInsert(s, typed);
  return freeInsert(s, typed);
}

bool EntryRules::fixedInsert(EditState& s, const QString& typed) const {
  EditState t = s;
  if (t.text.size() != templ_.size()) t.text = t.text.leftJustified(templ_.size(), u' ', true);
  if (t.hasSelection()) {
    for (int p = t.selStart(); p < t.selEnd(); ++p)
      if (editable(p)) t.text[p] = u' ';
    t.cursor = t.anchor = t.selStart();
  }
  for (QChar c : typed) {
    int p = nextEditable(t.cursor);
    if (p < 0) return false;  // the field is full
    QChar ch = c;
    if (!acceptsAt(p, ch)) return false;
    t.text[p] = ch;
    int n = nextEditable(p + 1);
    t.cursor = t.anchor = n < 0 ? static_cast<int>(templ_.size()) : n;
  }
  s = t;
  return true;
}

bool EntryRules::freeInsert(EditState& s, const QString& typed) const {
  QString add;
  for (QChar c : typed) {
    if (!printable(c)) return false;
    c = transform(c);
    if (pic_.digitsOnly && !isDigit(c)) return false;
    add += c;
  }
  QString candidate = s.text.left(s.selStart()) + add + s.text.mid(s.selEnd());
  if (width_ > 0 && candidate.size() > width_) return false;
  s.text = candidate;
  s.cursor = s.anchor = s.selStart() + static_cast<int>(add.size());
  return true;
}

QString EntryRules::groupInteger(const QString& digits) const {
  if (!grouped_) return digits;
  int dot = static_cast<int>(numTempl_.indexOf(u'.'));
  QString ip = dot < 0 ? numTempl_ : numTempl_.left(dot);
  QString out;
  int di = static_cast<int>(digits.size()) - 1;
  for (int i = static_cast<int>(ip.size()) - 1; i >= 0 && di >= 0; --i) {
    if (isDigitSlot(ip[i])) {
      out.prepend(digits[di--]);
    } else if (ip[i] == u',') {
      out.prepend(u',');
    }
  }
  if (di >= 0) out.prepend(digits.left(di + 1));
  return out;
}

bool EntryRules::numberSettle(EditState& s, const QString& candidate, int cursorSig) const {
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
  if (dot >= 0 && decDigits_ == 0) return false;
  // The integer limit is the caller's (typing checks it, removal may keep an
  // over-wide loaded text); the decimals are limited here.
  if (fp.size() > decDigits_) return false;
  QString out = (neg ? QStringLiteral("-") : QString()) + groupInteger(ip);
  if (dot >= 0) out += u'.' + fp;
  s.text = out;
  s.cursor = s.anchor = positionAfterSignificant(out, cursorSig);
  return true;
}

bool EntryRules::numberInsert(EditState& s, const QString& typed) const {
  if (typed == u"." && !s.hasSelection()) {
    int at = static_cast<int>(s.text.indexOf(u'.'));
    if (at >= 0) {
      s.cursor = s.anchor = at + 1;
      return true;
    }
  }
  if (typed == u"-" && !s.hasSelection()) {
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
    int ints = static_cast<int>((dot < 0 ? raw : raw.left(dot)).size());
    if (ints + 1 > intDigits_) return false;
    if (!numberSettle(t, cand, significantBefore(s.text, s.cursor) + 1)) return false;
    s = t;
    return true;
  }
  for (QChar c : typed)
    if (!(isDigit(c) || c == u'.' || c == u'-')) return false;
  QString cand = s.text.left(s.selStart()) + typed + s.text.mid(s.selEnd());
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
  if (ints > intDigits_ - (neg ? 1 : 0)) return false;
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
    if (pos > 0 && s.text[pos - 1] == u',') --pos;
    if (pos <= 0) return true;
    cand = s.text.left(pos - 1) + s.text.mid(pos);
    sig = significantBefore(s.text, pos - 1);
  } else {
    int pos = s.cursor;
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
  int p = nextEditable(s.cursor);
  if (p >= 0) s.text[p] = u' ';
  return true;
}

std::optional<wb::Value> EntryRules::value(const QString& text) const {
  switch (kind_) {
    case EntryKind::Number: {
      QString raw = text;
      raw.remove(u',');
      raw = raw.trimmed();
      if (raw.isEmpty() || raw == u"-" || raw == u"." || raw == u"-.") return wb::Value(0.0);
      for (QChar c : raw)
        if (!(isDigit(c) || c == u'.' || c == u'-')) return std::nullopt;
      return wb::Value(wb::textToNumber(raw.toStdString()));
    }
    case EntryKind::Date: {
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
      QString t = text.trimmed().toUpper();
      return wb::Value(t == u"Y" || t == u"T");
    }
    case EntryKind::Text: {
      auto bytes = cp874(text);
      if (!bytes) return std::nullopt;
      if (!fixed_ && width_ > 0) return wb::Value(wb::padRight(*bytes, static_cast<std::size_t>(width_)));
      return wb::Value(*bytes);
    }
  }
  return std::nullopt;
}

}  // namespace ui
