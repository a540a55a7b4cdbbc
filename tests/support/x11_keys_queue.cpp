// Apart from the other helpers: Xlib's macros clash with Qt and the VCL names.
#include "support/x11_keys.h"

#include <QGuiApplication>
#include <QWidget>

#if __has_include(<QtGui/qguiapplication_platform.h>)
#include <QtGui/qguiapplication_platform.h>
#endif
#include <X11/Xlib.h>

namespace testsupport {

bool queue_x_keys(QWidget* window, const std::string& text) {
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display || !window) return false;
    const Window target = static_cast<Window>(window->window()->winId());
    for (const char c : text) {
        const XKey key = x_key_of_char(static_cast<unsigned char>(c));
        const KeyCode code = key.keysym ? XKeysymToKeycode(display, key.keysym) : 0;
        if (code == 0) return false;
        for (const int type : {KeyPress, KeyRelease}) {
            XEvent event{};
            event.xkey.type = type;
            event.xkey.display = display;
            event.xkey.window = target;
            event.xkey.root = DefaultRootWindow(display);
            event.xkey.subwindow = 0;
            event.xkey.time = CurrentTime;
            event.xkey.same_screen = True;
            event.xkey.keycode = code;
            event.xkey.state = key.shift ? ShiftMask : 0;
            if (!XSendEvent(display, target, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event))
                return false;
        }
    }
    XFlush(display);
    return true;
#else
    (void)window;
    (void)text;
    return false;
#endif
}

}  // namespace testsupport
