/*
 * Converts text between the system's Windows-874 bytes and QString by way of UTF-8, through the wb
 * text helpers.
 */
#include "qt_text.h"

#include "storage/core/text.h"

namespace ui {

QString qs(std::string_view cp874) {
  const std::string utf8 = wb::toUtf8(cp874);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::optional<std::string> cp874(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return wb::fromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

bool encodable(const QString& text) {
  for (QChar c : text) {
    // Each UTF-16 unit is checked. A surrogate half belongs to a character outside the BMP, which
    // this single-byte code page cannot hold.
    if (c.isSurrogate() || !wb::unicodeToCp874(c.unicode())) return false;
  }
  return true;
}

// "&Save && Exit" gives "Save & Exit", and a lone trailing "&" is dropped.
QString stripMnemonic(const QString& caption) {
  QString out;
  out.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&') {
      if (i + 1 < caption.size() && caption[i + 1] == u'&') {
        out += u'&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

}  // namespace ui
