// The toggled state of Caps Lock and Num Lock. On X11 it is the keyboard's
// locked modifiers as XKB keeps them; on other platforms (offscreen
// included) Qt has no way to tell, so only the test hook gives a state.
// Kept apart from the controls: Xlib's macros (None, Bool, KeyPress...)
// would clash with Qt and with the VCL names.
#include <QGuiApplication>
#include <map>
#include <mutex>
#include <optional>

#if __has_include(<QtGui/qguiapplication_platform.h>)
#include <QtGui/qguiapplication_platform.h>
#endif
#include <X11/XKBlib.h>
#include <X11/keysym.h>

// Not Controls.h: SysUtils' Time() clashes with Xlib's Time type. These are
// its declarations and its virtual key codes.
namespace platform {
bool lock_key_on(int vk);
void set_lock_key_for_tests(int vk, std::optional<bool> on);
}  // namespace platform

namespace {
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;

std::mutex g_lock_mutex;
std::map<int, bool>& lock_overrides() {
    static std::map<int, bool> m;
    return m;
}

std::optional<bool> x11_lock_state(int vk) {
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return std::nullopt;
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return std::nullopt;
    unsigned int mask = 0;
    if (vk == VK_CAPITAL)
        mask = LockMask;
    else if (vk == VK_NUMLOCK)
        mask = XkbKeysymToModifiers(display, XK_Num_Lock);
    else if (vk == VK_SCROLL)
        mask = XkbKeysymToModifiers(display, XK_Scroll_Lock);
    if (mask == 0) return std::nullopt;
    return (state.locked_mods & mask) != 0;
#else
    (void)vk;
    return std::nullopt;
#endif
}
}  // namespace

namespace platform {

bool lock_key_on(int vk) {
    {
        std::lock_guard<std::mutex> hold(g_lock_mutex);
        auto it = lock_overrides().find(vk);
        if (it != lock_overrides().end()) return it->second;
    }
    return x11_lock_state(vk).value_or(false);
}

void set_lock_key_for_tests(int vk, std::optional<bool> on) {
    std::lock_guard<std::mutex> hold(g_lock_mutex);
    if (on)
        lock_overrides()[vk] = *on;
    else
        lock_overrides().erase(vk);
}

}  // namespace platform
