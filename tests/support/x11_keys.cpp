// The keys of a US keyboard as X sends them. Only X's key symbols come in
// here (macros named XK_); Xlib itself, whose names clash with the VCL's,
// stays in x11_keys_queue.cpp.
#include "support/x11_keys.h"

#include <string_view>

#include "platform/Controls.h"

#include <X11/keysym.h>

namespace testsupport {

namespace {

struct KeyOfVk {
    unsigned short vk;
    unsigned plain;
    unsigned shifted;
};

// The keys of a US PC keyboard (NumLock on) that are neither letters nor
// digits nor F-keys.
const KeyOfVk kKeys[] = {
        {VK_BACK, XK_BackSpace, XK_BackSpace},
        {VK_TAB, XK_Tab, XK_ISO_Left_Tab},
        {VK_CLEAR, XK_KP_Begin, XK_KP_Begin},
        {VK_RETURN, XK_Return, XK_Return},
        {VK_SHIFT, XK_Shift_L, XK_Shift_L},
        {VK_CONTROL, XK_Control_L, XK_Control_L},
        {VK_MENU, XK_Alt_L, XK_Alt_L},
        {VK_PAUSE, XK_Pause, XK_Pause},
        {VK_CAPITAL, XK_Caps_Lock, XK_Caps_Lock},
        {VK_ESCAPE, XK_Escape, XK_Escape},
        {VK_SPACE, XK_space, XK_space},
        {VK_PRIOR, XK_Prior, XK_Prior},
        {VK_NEXT, XK_Next, XK_Next},
        {VK_END, XK_End, XK_End},
        {VK_HOME, XK_Home, XK_Home},
        {VK_LEFT, XK_Left, XK_Left},
        {VK_UP, XK_Up, XK_Up},
        {VK_RIGHT, XK_Right, XK_Right},
        {VK_DOWN, XK_Down, XK_Down},
        {VK_SNAPSHOT, XK_Print, XK_Print},
        {VK_INSERT, XK_Insert, XK_Insert},
        {VK_DELETE, XK_Delete, XK_Delete},
        {VK_HELP, XK_Help, XK_Help},
        {VK_MULTIPLY, XK_KP_Multiply, XK_KP_Multiply},
        {VK_ADD, XK_KP_Add, XK_KP_Add},
        {VK_SUBTRACT, XK_KP_Subtract, XK_KP_Subtract},
        {VK_DECIMAL, XK_KP_Decimal, XK_KP_Decimal},
        {VK_DIVIDE, XK_KP_Divide, XK_KP_Divide},
        {VK_NUMLOCK, XK_Num_Lock, XK_Num_Lock},
        {VK_SCROLL, XK_Scroll_Lock, XK_Scroll_Lock},
        {VK_OEM_1, XK_semicolon, XK_colon},
        {VK_OEM_PLUS, XK_equal, XK_plus},
        {VK_OEM_COMMA, XK_comma, XK_less},
        {VK_OEM_MINUS, XK_minus, XK_underscore},
        {VK_OEM_PERIOD, XK_period, XK_greater},
        {VK_OEM_2, XK_slash, XK_question},
        {VK_OEM_3, XK_grave, XK_asciitilde},
};

// The digits' row, shifted: 0 to 9.
const char kShiftedDigits[] = ")!@#$%^&*(";

// The marks typed with Shift on the main block's other keys.
const char kShiftedMarks[] = "~_+{}|:\"<>?";

bool is_control_key_with_text(unsigned sym) {
    return (sym >= XK_BackSpace && sym <= XK_Clear) || sym == XK_Return || sym == XK_Escape || sym == XK_Delete ||
           sym == XK_KP_Tab || sym == XK_KP_Enter || (sym >= XK_KP_Multiply && sym <= XK_KP_9) || sym == XK_KP_Equal;
}

// Ctrl's change of a typed character, as X makes it.
char32_t with_ctrl(char32_t c) {
    if ((c >= '@' && c < 0x7f) || c == ' ') return c & 0x1f;
    if (c == '2') return 0;
    if (c >= '3' && c <= '7') return c - ('3' - 0x1b);
    if (c == '8') return 0x7f;
    if (c == '/') return '_' & 0x1f;
    return c;
}

}  // namespace

unsigned x_keysym_of_key(unsigned short vk, bool shift) {
    if (vk >= 'A' && vk <= 'Z') return shift ? XK_A + (vk - 'A') : XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return shift ? static_cast<unsigned char>(kShiftedDigits[vk - '0']) : XK_0 + (vk - '0');
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return XK_KP_0 + (vk - VK_NUMPAD0);
    if (vk >= VK_F1 && vk <= VK_F12) return XK_F1 + (vk - VK_F1);
    for (const KeyOfVk& k : kKeys)
        if (k.vk == vk) return shift ? k.shifted : k.plain;
    return 0;
}

XKey x_key_of_char(char32_t c) {
    if (c < ' ' || c >= 0x7f) return {};
    // An ASCII character's key symbol is its own code.
    const bool shifted = (c >= 'A' && c <= 'Z') ||
                         std::string_view(kShiftedDigits).find(char(c)) != std::string_view::npos ||
                         std::string_view(kShiftedMarks).find(char(c)) != std::string_view::npos;
    return {static_cast<unsigned>(c), shifted};
}

QString x_key_text(unsigned sym, bool ctrl) {
    char32_t c = 0;
    if (sym == XK_KP_Space)
        c = ' ';
    else if (is_control_key_with_text(sym))
        c = sym & 0x7f;
    else if (sym >= 0x20 && sym <= 0xff && sym != 0x7f)
        c = sym;  // Latin-1
    else
        return {};
    if (ctrl) c = with_ctrl(c);
    return QString::fromUcs4(&c, 1);
}

int qt_key_of_keysym(unsigned sym) {
    if (sym >= XK_a && sym <= XK_z) return static_cast<int>(sym - XK_a + XK_A);
    if (sym >= 0x20 && sym < 0x7f) return static_cast<int>(sym);  // Key_Space to Key_AsciiTilde
    if (sym == XK_ISO_Left_Tab) return Qt::Key_Backtab;
    return 0;
}

}  // namespace testsupport
