/*
 * On X11 builds, watches the window manager's close requests for one widget. When a modal window
 * other than that widget's own is up, Qt will drop the request, so a callback is scheduled for the
 * next turn of the event loop. watchBlockedClose interns the WM_PROTOCOLS and WM_DELETE_WINDOW
 * atoms once, then installs a BlockedCloseWatch as an application-wide native event filter. The
 * watch is a child QObject of the window, so Qt deletes it with the window. Without xcb support
 * the function does nothing.
 */
#include "blocked_close.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>

#if QT_CONFIG(xcb) && defined(WB_HAVE_XCB)
#include <xcb/xcb.h>
#endif

namespace ui {

#if QT_CONFIG(xcb) && defined(WB_HAVE_XCB)

namespace {

// Blocks for the server's reply (only_if_exists is 0, so the atom is created if needed). A failed
// request gives XCB_ATOM_NONE. The reply buffer is the caller's to free.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  if (!r) return XCB_ATOM_NONE;
  const xcb_atom_t a = r->atom;
  std::free(r);
  return a;
}

class BlockedCloseWatch : public QObject, public QAbstractNativeEventFilter {
 public:
  BlockedCloseWatch(QWidget* window, std::function<void()> onBlocked, xcb_atom_t protocols, xcb_atom_t del)
      : QObject(window), window_(window), onBlocked_(std::move(onBlocked)), protocols_(protocols), delete_(del) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || busy_) return false;
    const auto* ev = static_cast<const xcb_generic_event_t*>(message);
    // The top bit of response_type marks events sent by another client, as the close request is,
    // so it is masked off before the type is compared.
    if ((ev->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* cm = reinterpret_cast<const xcb_client_message_event_t*>(ev);
    // A close request is a 32-bit client message of type WM_PROTOCOLS whose first data word is the
    // WM_DELETE_WINDOW atom.
    if (cm->format != 32 || cm->type != protocols_ || cm->data.data32[0] != delete_) return false;
    QWindow* mine = window_->windowHandle();
    if (!mine || cm->window != mine->winId()) return false;
    QWindow* modal = QGuiApplication::modalWindow();
    // With no modal window, or with this window itself modal, Qt handles the close normally, so
    // nothing is done.
    if (!modal || modal == mine) return false;
    // busy_ stays set until the callback returns, so close requests that arrive while it runs
    // (say, while its message box is open) are ignored, not queued.
    busy_ = true;
    // The zero-time single shot runs onBlocked_ after this native event is fully handled. It is
    // tied to this watch, so it is dropped if the window is deleted first.
    QTimer::singleShot(0, this, [this] {
      onBlocked_();
      busy_ = false;
    });
    return false;  // Qt still drops it: the window stays open.
  }

 private:
  QWidget* window_;
  std::function<void()> onBlocked_;
  xcb_atom_t protocols_;
  xcb_atom_t delete_;
  bool busy_ = false;
};

}  // namespace

void watchBlockedClose(QWidget* window, std::function<void()> onBlocked) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* c = x11->connection();
  const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
  const xcb_atom_t del = atom(c, "WM_DELETE_WINDOW");
  // If either atom cannot be interned, no watch is installed.
  if (protocols == XCB_ATOM_NONE || del == XCB_ATOM_NONE) return;
  auto* watch = new BlockedCloseWatch(window, std::move(onBlocked), protocols, del);
  qGuiApp->installNativeEventFilter(watch);
}

#else

void watchBlockedClose(QWidget*, std::function<void()>) {}

#endif

}  // namespace ui
