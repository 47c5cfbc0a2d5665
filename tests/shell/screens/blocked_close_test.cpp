// The main window's close box under a real X server: the window manager's
// close request reaches a window that a screen blocks, and the operator is
// told to close the screen first while the program and the screen stay.

#include <xcb/xcb.h>

#include <QDialog>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <cstring>

#include "shell/screens/main_window.h"
#include "station_fixture.h"
#include "ui/dialog.h"
#include "ui/qt_text.h"
#include "ui/robot.h"

namespace wb::test_screens {
namespace {

QString title() { return ui::qs(mainWindowTitle()).trimmed(); }

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(r);
  return a;
}

// What a window manager sends for the close box, from a connection of its
// own, through the X server.
bool sendCloseRequest(WId window) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return false;
  }
  xcb_client_message_event_t ev;
  std::memset(&ev, 0, sizeof ev);
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = static_cast<xcb_window_t>(window);
  ev.type = atom(c, "WM_PROTOCOLS");
  ev.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
  ev.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c, 0, ev.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
  // A round trip before closing: the server has then handled the request.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
  return true;
}

class BlockedCloseTest : public Station {};

TEST_F(BlockedCloseTest, CloseBoxWhileAScreenIsOpenSaysToCloseItFirst) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under an X server";
  loggedIn("ADMIN", std::string(42, '6'));
  const QString screen = u8("หน้าจอทดสอบ");
  MainWindow w;
  ui::Robot robot(20000);
  bool sent = false, screenStayed = false, mainStayed = false;
  robot.step(title(), [&](ui::Screen&) {
    QTimer::singleShot(0, &w, [&] {
      ui::Dialog d(th("หน้าจอทดสอบ"), 200, 100);
      d.exec();
    });
  });
  robot.step(screen, [&](ui::Screen&) { sent = sendCloseRequest(w.windowHandle()->winId()); });
  robot.answer(u8("ตกลง"));
  robot.step(screen, [&](ui::Screen& s) {
    screenStayed = s.window()->isVisible();
    mainStayed = w.isVisible();
    s.close();
  });
  robot.step(title(), [](ui::Screen& s) { s.press(QStringLiteral("EXIT")); });
  robot.step(u8("ออกจากโปรแกรม"), [](ui::Screen& s) { s.press(u8("ตกลง")); });
  w.runUntilClosed();
  EXPECT_TRUE(robot.ok()) << robot.report().toStdString();
  EXPECT_TRUE(sent);
  EXPECT_TRUE(screenStayed);
  EXPECT_TRUE(mainStayed);
  ASSERT_EQ(robot.boxes().size(), 1u);
  EXPECT_EQ(robot.boxes()[0].text, th(kMsgCloseScreenFirst));
  EXPECT_EQ(robot.boxes()[0].title, th(kTitleCloseScreenFirst));
}

}  // namespace
}  // namespace wb::test_screens
