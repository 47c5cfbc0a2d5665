/*
 * Maps configured font faces to installed families and builds QFonts from font settings.
 * resolveFace tries the substitution table without regard to case, then the face itself, then a
 * Thai fallback. makeFont applies the resolved scale to the height, turns a cell height into an em
 * size by measuring, and stretches the font to a requested average width. The installed family set
 * and the fallback are each computed once, on first use. The screen font is built lazily unless
 * setScreenFont sets it first.
 */
#include "fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QSet>
#include <cmath>
#include <optional>

namespace ui {

namespace {

const std::vector<FontSubstitute> kSubstitutes = {
    // The dialog faces: Loma was drawn for the same use and metrics.
    {"MS Sans Serif", "Loma", 1.0},
    {"Microsoft Sans Serif", "Loma", 1.0},
    {"MS Shell Dlg", "Loma", 1.0},
    {"MS Shell Dlg 2", "Loma", 1.0},
    {"Tahoma", "Loma", 1.0},
    {"Arial", "Loma", 1.0},
    {"System", "Loma", 1.0},
    // The small-bodied "UPC" and "New" faces of documents and reports: their
    // glyphs are about two thirds of a tlwg face at the same height, the
    // factors fontconfig itself uses for these families.
    {"Angsana New", "Kinnari", 0.67},
    {"AngsanaUPC", "Kinnari", 0.67},
    {"EucrosiaUPC", "Kinnari", 0.67},
    {"JasmineUPC", "Kinnari", 0.67},
    {"Browallia New", "Garuda", 0.68},
    {"BrowalliaUPC", "Garuda", 0.68},
    {"Cordia New", "Umpush", 0.65},
    {"CordiaUPC", "Umpush", 0.65},
    {"FreesiaUPC", "Umpush", 0.65},
    {"DilleniaUPC", "Norasi", 0.67},
    {"IrisUPC", "Sawasdee", 0.67},
    {"KodchiangUPC", "Laksaman", 0.66},
    {"LilyUPC", "Purisa", 0.67},
    {"TH SarabunPSK", "Laksaman", 0.66},
    {"TH Sarabun New", "Laksaman", 0.66},
    {"Times New Roman", "Norasi", 1.0},
    {"MS Serif", "Norasi", 1.0},
    {"Courier New", "Tlwg Mono", 1.0},
    {"Courier", "Tlwg Mono", 1.0},
    {"Lucida Console", "Tlwg Mono", 1.0},
    {"Fixedsys", "Tlwg Mono", 1.0},
    {"Terminal", "Tlwg Mono", 1.0},
};

const QSet<QString>& installedLower() {
  // Lowercased once, so lookups ignore case; families installed after the first call are not seen.
  static const QSet<QString> families = [] {
    QSet<QString> s;
    for (const QString& f : QFontDatabase::families()) s.insert(f.toLower());
    return s;
  }();
  return families;
}

bool installed(const QString& family) { return installedLower().contains(family.toLower()); }

QString thaiFallback() {
  static const QString fallback = [] {
    if (installed(QStringLiteral("Loma"))) return QStringLiteral("Loma");
    const QStringList thai = QFontDatabase::families(QFontDatabase::Thai);
    // Empty when no Thai family is installed; makeFont then leaves the QFont's family unset.
    return thai.isEmpty() ? QString() : thai.front();
  }();
  return fallback;
}

QFont screenFontStore;
bool screenFontSet = false;

}  // namespace

const std::vector<FontSubstitute>& fontSubstitutes() { return kSubstitutes; }

ResolvedFace resolveFace(std::string_view face) {
  // The face is read as Latin-1 and trimmed before any comparison.
  QString name = QString::fromLatin1(face.data(), static_cast<qsizetype>(face.size())).trimmed();
  for (const auto& s : kSubstitutes) {
    if (name.compare(QLatin1String(s.windowsName), Qt::CaseInsensitive) == 0 && installed(QLatin1String(s.family)))
      return {QLatin1String(s.family), s.scale};
  }
  if (!name.isEmpty() && installed(name)) return {name, 1.0};
  return {thaiFallback(), 1.0};
}

QFont makeFont(const FontDesc& spec, double dpi) {
  ResolvedFace rf = resolveFace(spec.face);
  QFont f;
  if (!rf.family.isEmpty()) f.setFamily(rf.family);
  f.setStyleStrategy(QFont::PreferAntialias);
  f.setBold(spec.bold);
  f.setItalic(spec.italic);
  f.setUnderline(spec.underline);

  double px;
  if (spec.height < 0) {
    // A negative height is the em height itself; for example, -14 with scale 0.67 gives 9.38,
    // rounded to 9 pixels.
    px = -spec.height * rf.scale;
  } else if (spec.height > 0) {
    // A cell height: find the em size whose ascent + descent gives it.
    QFont probe = f;
    // The font is measured at 100 px. If ascent plus descent is 125 there, a cell height of 20
    // asks for 20 * 100 / 125 = 16 px before scaling.
    probe.setPixelSize(100);
    QFontMetricsF m(probe);
    double cell = m.ascent() + m.descent();
    px = spec.height * rf.scale * (cell > 0 ? 100.0 / cell : 1.0);
  } else {
    // A zero height means 10 points at the given resolution: about 13.3 px at 96 dpi, rounded to
    // 13.
    px = 10.0 * dpi / 72.0 * rf.scale;
  }
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));

  if (spec.width > 0) {
    QFontMetricsF m(f);
    double avg = m.averageCharWidth();
    if (avg > 0) {
      // Stretch is a percentage of the measured average width: a width of 6 against an average of
      // 5 gives 120, clamped to Qt's range of 1 to 4000.
      int stretch = static_cast<int>(std::lround(100.0 * spec.width / avg));
      f.setStretch(std::clamp(stretch, 1, 4000));
    }
  }
  return f;
}

QFont screenFont() {
  // Built on the first call at height -14 unless setScreenFont came first; later calls return the
  // kept font.
  if (!screenFontSet) {
    screenFontStore = makeFont(FontDesc{"MS Sans Serif", 0, -14});
    screenFontSet = true;
  }
  return screenFontStore;
}

void setScreenFont(const QFont& font) {
  screenFontStore = font;
  screenFontSet = true;
}

}  // namespace ui
