#pragma once
// Keys as an X server sends them, for the tests' keyboard: which key symbol a
// key of a US keyboard sends, the text X gives that symbol (XLookupString's
// rule, which Qt's xcb platform follows through xkb), and on a real X display
// each character's press and release queued for a window.
#include <QString>
#include <string>

class QWidget;

namespace testsupport {

// A key as X sends it: its key symbol and whether Shift is held for it.
struct XKey {
    unsigned keysym = 0;  // 0: the keyboard has no such key
    bool shift = false;
};

// The key symbol a virtual key (VK_*, a letter or digit as its upper-case
// code) sends on a US keyboard, Shift held or not; 0 when none.
unsigned x_keysym_of_key(unsigned short vk, bool shift);
// The key that types a printable ASCII character on a US keyboard; keysym 0
// for any other character.
XKey x_key_of_char(char32_t c);
// The text X gives a key symbol: a Latin-1 symbol's character; Return,
// Escape, BackSpace, Tab, Delete and the keypad's keys their ASCII codes
// ("\r", "\x1b", "\b", "\t", "\x7f", "7", "*"); none for the other function
// keys. With Ctrl held a letter or mark becomes its control character
// (Ctrl+A "\x01", Ctrl+V "\x16"). Alt changes nothing.
QString x_key_text(unsigned keysym, bool ctrl);
// The Qt key Qt's xcb platform reports for an ASCII key symbol (letters
// their upper-case code, marks and digits their own: Key_Percent for "%")
// and for Shift+Tab's (Key_Backtab); 0 for other symbols, whose Qt key is the
// virtual key's own.
int qt_key_of_keysym(unsigned keysym);

// Queues each character's press and release for the window on the X
// display, whatever has the focus. False when the platform is not X11 or a
// character has no key.
bool queue_x_keys(QWidget* window, const std::string& text);

}  // namespace testsupport
