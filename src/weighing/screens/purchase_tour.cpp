/*
 * Registers the robot steps for one purchase. A truck comes in at 15230 kg and goes out at 7600
 * kg, its weigh-out is adjusted and paid in cash, and its ticket is printed. The record is then
 * found through the search list, reprinted, and deleted twice with each confirmation answered.
 * Steps run later in the order registered, each keyed by a window title. The camera takes named
 * pictures along the way and is captured by reference, so it must outlive the run.
 */
#include "purchase_tour.h"

#include <utility>

#include "ui/robot.h"
#include "ui/tour_camera.h"

namespace wb {

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

}  // namespace

void tourPurchase(ui::Robot& r, ui::TourCamera& camera, const QString& mainTitle,
                  const std::function<void(int kg)>& scale) {
  const QString screen = u8("ส่วนบันทึกข้อมูลการชั่งรับซื้อเข้า");
  const QString truck = u8("กรุณาระบุทะเบียนรถ");
  const QString weigh = u8("ชั่งรถเข้า-ออก");
  const QString save = u8("บันทึกข้อมูล");
  const QString plate = u8("กข-1234");
  // The loaded weight is on the scale before the purchase screen opens.
  r.step(mainTitle, [scale](ui::Screen& s) {
    scale(15230);
    s.clickAt(QStringLiteral("picture"), 100, 120);  // the purchase picture
  });
  r.step(screen, [&camera, weigh](ui::Screen& s) {
    camera.take(s, "purchase");
    s.press(weigh);
  });
  r.step(truck, [&camera, plate](ui::Screen& s) {
    s.type(QStringLiteral("CTRKINPUT"), plate);
    camera.take(s, "truck-dialog");
    s.press(u8("ตกลง"));
  });
  // Each code is typed and then left, so its lookup runs before the next field is filled.
  r.step(screen, [](ui::Screen& s) {
    const std::pair<const char*, const char*> codes[] = {
        {"CFARMER", "F001"}, {"CPRODUCT", "P001"}, {"CWHOUSE", "W01"}, {"CUNIT", "KG"}};
    for (const auto& [field, code] : codes) {
      s.type(QString::fromLatin1(field), QString::fromLatin1(code));
      s.leave(QString::fromLatin1(field));
    }
    s.press(u8("ชั่งรถเข้า"));  // the scale dialog settles and closes by itself
  });
  r.step(screen, [&camera, save](ui::Screen& s) {
    camera.take(s, "purchase-weighed-in");
    s.press(save);
  });
  // The empty weight replaces the loaded one before the second weigh opens the truck dialog again.
  r.step(screen, [&camera, weigh, scale](ui::Screen& s) {
    camera.take(s, "purchase-waiting");
    scale(7600);
    s.press(weigh);
  });
  r.step(truck, [plate](ui::Screen& s) {
    s.type(QStringLiteral("CTRKINPUT"), plate);
    s.press(u8("ตกลง"));
  });
  r.step(screen, [](ui::Screen& s) { s.press(u8("ชั่งรถออก")); });
  // An adjustment of 30 and cash of 10000 are entered. Each field is left so its recalculation
  // runs before the picture and the save.
  r.step(screen, [&camera, save](ui::Screen& s) {
    s.type(QStringLiteral("CADJ_W1"), QStringLiteral("30"));
    s.leave(QStringLiteral("CADJ_W1"));
    s.type(QStringLiteral("CCASH"), QStringLiteral("10000"));
    s.leave(QStringLiteral("CCASH"));
    camera.take(s, "purchase-weighed-out");
    s.press(save);
  });
  r.step(u8("ส่วนการพิมพ์ใบชั่ง"), [&camera](ui::Screen& s) {
    camera.take(s, "ticket-question");
    s.press(u8("ใช่"));
  });
  // The scale is emptied before the search, so it reads zero from here to the end.
  r.step(screen, [&camera, scale](ui::Screen& s) {
    scale(0);
    camera.take(s, "purchase-finished");
    s.press(u8("ค้นหาใบชั่ง"));
  });
  r.step(u8("กรุณาเลือกข้อมูลที่ท่านต้องการ"), [&camera](ui::Screen& s) {
    camera.take(s, "purchase-search");
    s.press(u8("ตกลง"));
  });
  // A reprint, and the weighing marked deleted and restored: the audit
  // list shows all three.
  r.step(screen, [](ui::Screen& s) { s.press(u8("พิมพ์ใบชั่งนี้")); });
  // Each delete press is followed by a registered answer of yes to the confirmation it raises; the
  // second press acts on the record the first one marked.
  r.step(screen, [](ui::Screen& s) { s.press(u8("สั่งลบใบชั่งนี้")); });
  r.answer(u8("ใช่"));
  r.step(screen, [](ui::Screen& s) { s.press(u8("สั่งลบใบชั่งนี้")); });
  r.answer(u8("ใช่"));
  r.step(screen, [](ui::Screen& s) { s.press(u8("ออกจากส่วนนี้")); });
}

}  // namespace wb
