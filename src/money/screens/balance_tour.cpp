/*
 * Registers robot steps for each balance screen n from 1 to kBalanceScreenCount. Each visit opens
 * the list from the accounts menu, photographs it and presses add. Every screen but the last then
 * photographs its editor, cancels it and leaves the list. The last fills in a purchase order,
 * photographs the editor, saves, and photographs the list with the new order before leaving.
 */
#include "balance_tour.h"

#include "balance_lists.h"
#include "money/balance_editors.h"
#include "ui/robot.h"
#include "ui/tour_camera.h"

namespace wb {

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }
QString title(const char* utf8) { return u8(utf8).trimmed(); }

}  // namespace

void tourBalances(ui::Robot& r, ui::TourCamera& camera, const QString& mainTitle,
                  const std::function<void(QWidget* window, const char* item)>& openMenu) {
  // Menu item texts indexed by n - 1, so there must be at least kBalanceScreenCount of them.
  static const char* const kItems[] = {"สถานะสินค้าคงคลัง", "สถานะข้อมูลผู้ขาย", "สถานะข้อมูลลูกค้า", "ข้อมูลการสั่งซื้อ"};
  const QString add = u8("เพิ่ม"), save = u8("บันทึก"), cancel = u8("ยกเลิก"), leave = u8("ออก");
  for (int n = 1; n <= kBalanceScreenCount; ++n) {
    const BalanceScreen& s = balanceScreen(n);
    // Held as a std::string so each step's lambda captures its own copy of the screen's tour name.
    const std::string name = s.tourName;
    const char* item = kItems[n - 1];
    r.step(mainTitle, [openMenu, item](ui::Screen& w) { openMenu(w.window(), item); });
    r.step(title(s.listTitle), [&camera, name, add](ui::Screen& w) {
      camera.take(w, (name + "-list").c_str());
      w.press(add);
    });
    // Only the last screen goes on to fill in and save a record; the others stop at the cancelled
    // editor.
    if (n < kBalanceScreenCount) {
      r.step(title(s.addTitle), [&camera, name, cancel](ui::Screen& w) {
        camera.take(w, (name + "-editor").c_str());
        w.press(cancel);
      });
      r.step(title(s.listTitle), [leave](ui::Screen& w) { w.press(leave); });
      continue;
    }
    // A new order of customer C003 for product P003, shown in the list.
    r.step(title(s.addTitle), [&camera, name, save](ui::Screen& w) {
      w.type(QStringLiteral("SCODE"), QStringLiteral("PO-6804"));
      w.type(QStringLiteral("SCOMPANY"), QStringLiteral("C003"));
      w.type(QStringLiteral("SPRODUCT"), QStringLiteral("P003"));
      w.type(QStringLiteral("SORWEIGHT"), QStringLiteral("8000"));
      w.type(QStringLiteral("SORAMOUNT"), QStringLiteral("92000"));
      w.type(QStringLiteral("SPRICE"), QStringLiteral("11.5"));
      w.leave(QStringLiteral("SPRICE"));
      camera.take(w, "order-editor");
      w.press(save);
    });
    r.step(title(s.listTitle), [&camera, leave](ui::Screen& w) {
      camera.take(w, "order-added");
      w.press(leave);
    });
  }
}

}  // namespace wb
