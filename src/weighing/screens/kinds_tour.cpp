/*
 * Registers a scripted robot walk through four more weighing screens, each with one truck weighed
 * in and out and its ticket printed. `visit` turns one Visit record into a fixed sequence of
 * steps: open the screen, give the plate, fill the header, weigh in and save, put the outgoing
 * weight on the scale, give the plate again, weigh out, photograph and save, answer the ticket
 * question and leave. Two optional hooks add steps after the header and before the ticket
 * question; only the sale uses them. Steps are only registered here, each keyed by a window title,
 * and the robot runs them later in order.
 */
#include "kinds_tour.h"

#include <utility>
#include <vector>

#include "ui/robot.h"
#include "ui/tour_camera.h"

namespace wb {

namespace {

// The Thai titles, button texts and typed values in this file are UTF-8 source literals, so each
// goes through fromUtf8 rather than a Latin-1 conversion.
QString u8(const char* s) { return QString::fromUtf8(s); }

// One truck through both weighings on one screen.
struct Visit {
  const char* screen;    // the dialog's title, trimmed
  const char* menuItem;  // nullptr: the sale's picture on the main window
  const char* plate;
  std::vector<std::pair<const char*, const char*>> header;  // field, text typed
  // Kilograms put on the scale before the weigh-in and before the weigh-out; for the return out,
  // 7800 then 9650.
  int in, out;
  const char* fee;  // the hire's fee; nullptr for goods
  // Name of the camera picture taken of the finished weigh-out, just before it is saved.
  const char* shot;
};

// The step lambdas run after visit returns, so they copy `v`, the strings and the std::functions;
// only `camera` is captured by reference and must outlive the robot's run.
void visit(ui::Robot& r, ui::TourCamera& camera, const QString& mainTitle, const std::function<void(int)>& scale,
           const std::function<void(QWidget*, const char*)>& openMenu, const Visit& v,
           const std::function<void(ui::Robot&)>& afterHeader, const std::function<void(ui::Robot&)>& beforeTicket) {
  const QString screen = u8(v.screen);
  const QString truck = u8("กรุณาระบุทะเบียนรถ");
  const QString weigh = u8("ชั่งรถเข้า-ออก");
  const QString plate = u8(v.plate);
  // The incoming weight is already on the scale when the screen opens, so the weigh-in reads it
  // without a further step.
  r.step(mainTitle, [=](ui::Screen& s) {
    scale(v.in);
    // Kinds reached through the weighing menu use openMenu; the sale has no menuItem and is opened
    // by clicking its picture at fixed coordinates.
    if (v.menuItem)
      openMenu(s.window(), v.menuItem);
    else
      s.clickAt(QStringLiteral("picture"), 170, 100);  // the sale's picture
  });
  r.step(screen, [=](ui::Screen& s) { s.press(weigh); });
  // The truck dialog comes up twice per visit: once to start the weigh-in, and once to find the
  // same plate waiting for its weigh-out.
  r.step(truck, [=](ui::Screen& s) {
    s.type(QStringLiteral("CTRKINPUT"), plate);
    s.press(u8("ตกลง"));
  });
  // Each field is typed and then left, so its validation and code lookup run before the next
  // field, as they would when an operator tabs through.
  r.step(screen, [header = v.header](ui::Screen& s) {
    for (const auto& [field, text] : header) {
      s.type(QString::fromLatin1(field), u8(text));
      s.leave(QString::fromLatin1(field));
    }
  });
  // The sale's order-list steps are registered here, after the header and before the weigh-in.
  if (afterHeader) afterHeader(r);
  r.step(screen, [](ui::Screen& s) { s.press(u8("ชั่งรถเข้า")); });
  r.step(screen, [](ui::Screen& s) { s.press(u8("บันทึกข้อมูล")); });
  // The outgoing weight replaces the incoming one before the weigh button opens the truck dialog
  // again.
  r.step(screen, [=](ui::Screen& s) {
    scale(v.out);
    s.press(weigh);
  });
  r.step(truck, [=](ui::Screen& s) {
    s.type(QStringLiteral("CTRKINPUT"), plate);
    s.press(u8("ตกลง"));
  });
  r.step(screen, [](ui::Screen& s) { s.press(u8("ชั่งรถออก")); });
  // Only the hire visit has a fee. It is typed and left first, so the on-account button splits the
  // typed amount.
  r.step(screen, [&camera, v](ui::Screen& s) {
    if (v.fee) {
      s.type(QStringLiteral("CAMOUNT"), QString::fromLatin1(v.fee));
      s.leave(QStringLiteral("CAMOUNT"));
    }
    s.press(u8("ลงบัญชี"));  // the whole amount on account
    camera.take(s, v.shot);
    s.press(u8("บันทึกข้อมูล"));
  });
  // Anything shown between saving and the ticket question is answered here, such as the sale's
  // used-up order warning.
  if (beforeTicket) beforeTicket(r);
  r.step(u8("ส่วนการพิมพ์ใบชั่ง"), [](ui::Screen& s) { s.press(u8("ใช่")); });
  // The scale is emptied before leaving, so the next visit starts from zero.
  r.step(screen, [scale](ui::Screen& s) {
    scale(0);
    s.press(u8("ออกจากส่วนนี้"));
  });
}

}  // namespace

// The order is fixed: the return in comes after the sale because it weighs the same truck,
// 70-1234, against the sale's order.
void tourOtherKinds(ui::Robot& r, ui::TourCamera& camera, const QString& mainTitle,
                    const std::function<void(int kg)>& scale,
                    const std::function<void(QWidget* window, const char* item)>& openMenu) {
  // Goods returned out: seller F002, weighed 7800 kg in and 9650 kg out, with no hooks.
  visit(r, camera, mainTitle, scale, openMenu,
        {"ส่วนบันทึกข้อมูลการชั่งคืนสินค้า",
         "ชั่งส่งคืนสินค้า",
         "กข-2001",
         {{"CFARMER", "F002"}, {"CPRODUCT", "P002"}, {"CWHOUSE", "W01"}, {"CUNIT", "KG"}},
         7800,
         9650,
         nullptr,
         "return-out"},
        nullptr, nullptr);

  // The sale: a partial order number opens the customer's orders for the
  // product; the first is chosen, and the truck takes all it has left.
  const QString sale = u8("ส่วนบันทึกข้อมูลการชั่งส่งสินค้า");
  // The sale is the only visit that uses both hooks. It opens from the main window's picture,
  // since its menuItem is nullptr.
  visit(
      r, camera, mainTitle, scale, openMenu,
      {"ส่วนบันทึกข้อมูลการชั่งส่งสินค้า",
       nullptr,
       "70-1234",
       {{"CCOMPANY", "C001"}, {"CPRODUCT", "P001"}, {"CWHOUSE", "W01"}, {"CUNIT", "KG"}, {"CQUALITY", "QA"}},
       7600,
       15230,
       nullptr,
       "sale"},
      [&camera, sale](ui::Robot& rr) {
        // Leaving remark 4 with the partial number PO-68 is what brings up the order list.
        rr.step(sale, [](ui::Screen& s) {
          s.type(QStringLiteral("CREMARK4"), QStringLiteral("PO-68"));
          s.leave(QStringLiteral("CREMARK4"));
        });
        // The list is photographed before its first row is chosen.
        rr.step(u8("รายการข้อมูลใบสั่งซื้อ"), [&camera](ui::Screen& s) {
          camera.take(s, "sale-order-list");
          s.press(u8("เลือก"));
        });
      },
      [&camera](ui::Robot& rr) {
        rr.step(u8("ส่วนการตรวจสอบยอดการสั่ง"), [&camera](ui::Screen& s) {
          camera.take(s, "sale-order-used-up");
          s.press(u8("ตกลง"));
        });
      });

  // Part of the sale comes back against the same order.
  visit(r, camera, mainTitle, scale, openMenu,
        {"ส่วนบันทึกข้อมูลการชั่งรับคืนสินค้า",
         "ชั่งรับคืนสินค้า",
         "70-1234",
         {{"CCOMPANY", "C001"}, {"CPRODUCT", "P001"}, {"CWHOUSE", "W01"}, {"CUNIT", "KG"}, {"CREMARK4", "PO-6801"}},
         8230,
         7600,
         nullptr,
         "return-in"},
        nullptr, nullptr);

  // The weighing for hire: empty 15800 kg, loaded 42600 kg, and a typed fee of 200 put on account.
  visit(r, camera, mainTitle, scale, openMenu,
        {"ส่วนบันทึกข้อมูลการรับจ้างชั่งรถ",
         "ชั่งรับจ้างชั่ง",
         "72-0909",
         {{"CCOMPANY", "C003"}, {"CREMARK1", "ชั่งรถพ่วงเปล่า-บรรทุก"}},
         15800,
         42600,
         "200",
         "hire"},
        nullptr, nullptr);
}

}  // namespace wb
