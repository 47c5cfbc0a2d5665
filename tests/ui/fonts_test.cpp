// The font table and the height and width rules of the settings.

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>

#include "storage/core/text.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/fonts.h"
#include "ui/qt_text.h"
#include "ui_test_app.h"

namespace {

constexpr char16_t kKoKai = u'\u0E01';  // ก

class Fonts : public ::testing::Test {
 protected:
  void SetUp() override { uitest::ensureApp(); }
};

TEST_F(Fonts, EverySubstituteIsInstalledAndWritesThai) {
  const QStringList families = QFontDatabase::families();
  for (const auto& s : ui::fontSubstitutes()) {
    EXPECT_TRUE(families.contains(QLatin1String(s.family), Qt::CaseInsensitive))
        << s.windowsName << " -> " << s.family << " is not installed";
    ui::ResolvedFace r = ui::resolveFace(s.windowsName);
    EXPECT_EQ(r.family.toLower(), QString::fromLatin1(s.family).toLower()) << s.windowsName;
    QFont f = ui::makeFont({s.windowsName, 0, -20});
    EXPECT_TRUE(QFontMetricsF(f).inFont(QChar(kKoKai))) << s.windowsName;
  }
  // Unknown faces fall back to a face that writes Thai; installed ones are kept.
  EXPECT_TRUE(QFontMetricsF(ui::makeFont({"No Such Face", 0, -20})).inFont(QChar(kKoKai)));
  EXPECT_EQ(ui::resolveFace("Waree").family, QStringLiteral("Waree"));
  EXPECT_EQ(ui::resolveFace("  tahoma ").family, QStringLiteral("Loma"));
}

TEST_F(Fonts, HeightAndWidthRules) {
  // Negative: the character height, scaled for the small-bodied faces.
  EXPECT_EQ(ui::makeFont({"MS Sans Serif", 0, -20}).pixelSize(), 20);
  EXPECT_EQ(ui::makeFont({"Angsana New", 0, -30}).pixelSize(), 20);
  // Positive: the cell height.
  QFont cell = ui::makeFont({"Tahoma", 0, 30});
  QFontMetricsF m(cell);
  EXPECT_NEAR(m.ascent() + m.descent(), 30.0, 2.0);
  EXPECT_LT(cell.pixelSize(), 30);
  // Zero: 10 points at the device's resolution.
  EXPECT_EQ(ui::makeFont({"Tahoma", 0, 0}, 300).pixelSize(), 42);
  // A width stretches the face to that average character width.
  QFont narrow = ui::makeFont({"Tahoma", 6, -20});
  EXPECT_NEAR(QFontMetricsF(narrow).averageCharWidth(), 6.0, 1.0);
  QFont wide = ui::makeFont({"Tahoma", 16, -20});
  EXPECT_GT(QFontMetricsF(wide).averageCharWidth(), QFontMetricsF(narrow).averageCharWidth() + 5);
}

TEST_F(Fonts, AThaiLabelRendersInAThaiFace) {
  ui::Dialog d(wb::th("  ทดสอบ"), 200, 100);
  auto& l = d.label(10, 10, wb::th("ผู้ใช้โปรแกรม"));
  QFontInfo info(l.font());
  EXPECT_EQ(info.family(), QStringLiteral("Loma"));
  EXPECT_TRUE(QFontMetricsF(l.font()).inFont(QChar(kKoKai)));
  for (QChar c : l.text()) EXPECT_TRUE(QFontMetricsF(l.font()).inFont(c)) << static_cast<int>(c.unicode());
  EXPECT_GT(l.width(), 0);
}

}  // namespace
