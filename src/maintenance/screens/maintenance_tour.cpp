#include "maintenance/reindex.h"
#include "reindex_dialog.h"
#include "storage/core/text.h"
#include "ui/qt_text.h"

namespace wb {

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

}  // namespace

void tourReindex(ui::Robot& r, ui::TourCamera& camera, const QString& mainTitle) {
  r.step(mainTitle, [](ui::Screen& s) { s.press(QStringLiteral("FGINDEX")); });
  r.step(ui::qs(th(kTitleReindexDialog)).trimmed(), [&camera](ui::Screen& s) {
    for (int g = 0; g < 3; ++g) s.check(u8(kReindexGroupCaptions[g]), false);
    camera.take(s, "maintenance-reindex");
    s.press(u8("เริ่ม"));
  });
}

}  // namespace wb
