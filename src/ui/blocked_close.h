#pragma once
// The close box of a window that a modal dialog blocks. Qt drops the window
// manager's close request (WM_DELETE_WINDOW) of a blocked window without a
// word; the watch sees that request on X11 and runs `onBlocked` once the
// event is handled, so that it may open a message box. Requests while
// `onBlocked` runs are dropped. On other platforms (offscreen, Wayland) it
// does nothing. The watch lives as long as `window`.

#include <functional>

class QWidget;

namespace ui {

void watchBlockedClose(QWidget* window, std::function<void()> onBlocked);

}  // namespace ui
