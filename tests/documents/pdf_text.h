#pragma once
// Reading a printed PDF back for tests: its text through pdftotext, and
// Thai compared on base letters and digits only.

#include <QProcess>
#include <QString>
#include <string>

#include "storage/core/text.h"

namespace wb {

// Thai read back from a PDF loses or reorders its upper and lower vowels
// and tone marks: compare base letters and digits only.
inline std::u32string baseLetters(const QString& s) {
  std::u32string out;
  for (char32_t c : s.toUcs4()) {
    if (c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E)) continue;
    if (c >= 0xF700 && c <= 0xF8FF) continue;  // shifted marks as private-use characters
    if (c == 0x0E33) c = 0x0E32;               // sara am may come back as nikhahit + sara aa
    if (c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r') continue;
    out.push_back(c);
  }
  return out;
}
inline std::u32string baseLetters(const std::string& cp874) {
  return baseLetters(QString::fromStdString(toUtf8(cp874)));
}

inline QString pdfText(const std::string& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QString::fromStdString(pdf), QStringLiteral("-")});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace wb
