// Kept apart from the controls, as LockKeys.cpp is: Xlib's macros clash
// with Qt and with the VCL names.
#include "platform/TypeAhead.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cctype>
#include <deque>

#if __has_include(<QtGui/qguiapplication_platform.h>)
#include <QtGui/qguiapplication_platform.h>
#endif
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace {
// Xlib's event types, before their macros go: QEvent has names of its own.
constexpr int kXKeyPress = KeyPress;
constexpr int kXKeyRelease = KeyRelease;
}  // namespace
#undef KeyPress
#undef KeyRelease

namespace platform {

namespace {

struct TypedKey {
    bool press;
    unsigned keycode;
    unsigned state;
};

Qt::KeyboardModifiers modifiers_of(unsigned state) {
    Qt::KeyboardModifiers m;
    if (state & ShiftMask) m |= Qt::ShiftModifier;
    if (state & ControlMask) m |= Qt::ControlModifier;
    if (state & Mod1Mask) m |= Qt::AltModifier;
    return m;
}

// The Qt key of an X key symbol; ASCII symbols are their upper-case code.
int qt_key_of(KeySym sym, const char* text, int length, Qt::KeyboardModifiers& mods) {
    switch (sym) {
        case XK_Return: return Qt::Key_Return;
        case XK_KP_Enter: mods |= Qt::KeypadModifier; return Qt::Key_Enter;
        case XK_BackSpace: return Qt::Key_Backspace;
        case XK_Tab: return Qt::Key_Tab;
        case XK_ISO_Left_Tab: return Qt::Key_Backtab;
        case XK_Escape: return Qt::Key_Escape;
        case XK_Delete: return Qt::Key_Delete;
        case XK_Home: return Qt::Key_Home;
        case XK_End: return Qt::Key_End;
        case XK_Left: return Qt::Key_Left;
        case XK_Right: return Qt::Key_Right;
        case XK_Up: return Qt::Key_Up;
        case XK_Down: return Qt::Key_Down;
        case XK_Shift_L:
        case XK_Shift_R: return Qt::Key_Shift;
        case XK_Control_L:
        case XK_Control_R: return Qt::Key_Control;
        case XK_Alt_L:
        case XK_Alt_R: return Qt::Key_Alt;
        default: break;
    }
    if (sym >= XK_KP_0 && sym <= XK_KP_9) {
        mods |= Qt::KeypadModifier;
        return Qt::Key_0 + static_cast<int>(sym - XK_KP_0);
    }
    if (length == 1 && text[0] > ' ' && text[0] < 0x7f) return std::toupper(static_cast<unsigned char>(text[0]));
    if (length == 1 && text[0] == ' ') return Qt::Key_Space;
    return Qt::Key_unknown;
}

}  // namespace

struct TypeAhead::Impl : QAbstractNativeEventFilter {
    QPointer<QWidget> window;
    QObject context;  // the hand-over goes with this object
    Display* display = nullptr;
    std::deque<TypedKey> queue;
    bool done = false;
    int handed = 0;

    // The window has had the focus: the keys go to it by themselves.
    bool focused() const {
        return window && window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle();
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (done || type != "xcb_generic_event_t" || !message) return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & ~0x80;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        // Only for the window this was made for, while it is the one the
        // user answers (not a box it opened above itself).
        if (!window || !window->isVisible() || QApplication::activeModalWidget() != window.data()) return false;
        if (queue.empty() && focused()) {
            done = true;
            return false;
        }
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        queue.push_back({kind == XCB_KEY_PRESS, key->detail, key->state});
        // Handed on from the event loop, not from inside the platform's
        // own event handling; every later key queues behind, so the order
        // holds.
        if (queue.size() == 1) QTimer::singleShot(0, &context, [this] { hand_on(); });
        return true;
    }

    void hand_on() {
        while (!queue.empty() && window) {
            const TypedKey typed = queue.front();
            queue.pop_front();
            XKeyEvent xk{};
            xk.type = typed.press ? kXKeyPress : kXKeyRelease;
            xk.display = display;
            xk.keycode = typed.keycode;
            xk.state = typed.state;
            char text[8] = {};
            KeySym sym = NoSymbol;
            const int length = XLookupString(&xk, text, sizeof text - 1, &sym, nullptr);
            Qt::KeyboardModifiers mods = modifiers_of(typed.state);
            const int qt_key = qt_key_of(sym, text, length, mods);
            QWidget* target = window->focusWidget() ? window->focusWidget() : window.data();
            QKeyEvent ev(typed.press ? QEvent::KeyPress : QEvent::KeyRelease, qt_key, mods, typed.keycode,
                         static_cast<quint32>(sym), typed.state,
                         length > 0 ? QString::fromLatin1(text, length) : QString());
            QCoreApplication::sendEvent(target, &ev);
            ++handed;
        }
        if (focused()) done = true;
    }
};

TypeAhead::TypeAhead(QWidget* window) {
#if QT_CONFIG(xcb)
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display()) return;
    d_ = std::make_unique<Impl>();
    d_->window = window;
    d_->display = x11->display();
    QCoreApplication::instance()->installNativeEventFilter(d_.get());
#else
    (void)window;
#endif
}

TypeAhead::~TypeAhead() {
    if (d_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(d_.get());
}

int TypeAhead::handed_on() const { return d_ ? d_->handed : 0; }

}  // namespace platform
