#pragma once
// Driving forms in tests, offscreen: render a form or control to PNG, type
// into edits, press keys and buttons, pick combo items, click menu items,
// drag between controls, answer modal boxes, and find controls to read
// their captions, texts and states back through their VCL members.
//
//   testsupport::BoxAnswers boxes;          // answers every modal request
//   boxes.answer("確定要刪除", IDYES);       // by caption or text
//   testsupport::type_text(edit, "2330");
//   testsupport::press_key(edit, VK_RETURN);
//   EXPECT_EQ(boxes.asked().size(), 1u);
#include <functional>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/Pagers.h"
#include "platform/StdCtrls.h"

namespace testsupport {

// --- rendering --------------------------------------------------------------

// Renders the control (a form: its whole window, menu bar included) to a PNG
// file; true when written.
bool render_to_png(TControl* control, const std::string& path);
// Renders under $VANTORIA_HOME/shots/<name>.png and returns the path (empty
// on failure).
std::string render_to_home(TControl* control, const std::string& name);

// --- events -----------------------------------------------------------------

// Runs the event loop for about ms milliseconds (0: what is pending now).
void process_events(int ms = 0);
// Runs the event loop until a pass of it finds nothing to do: the posted
// events, the zero-time timers a view batches its layout on, and the paints
// and further events they bring. A timer that is not due yet is not waited for.
void process_until_idle();
// Shows the form and makes it the active window, so that focus and keys work.
void show_and_activate(TCustomForm* form);

// Gives the control the focus (activating its window first).
void focus(TWinControl* control);
// Key down (and, unless up is false, key up) of a virtual key on the control
// that has the focus after focusing target, with the Qt key and the text an X
// server's US keyboard gives it: a letter, digit or mark typed, Enter "\r",
// Escape "\x1b", BackSpace "\b", Tab "\t", Delete "\x7f", Ctrl+letter its
// control character (Ctrl+V "\x16"); none for the arrows, Home, End, Insert
// and the F-keys.
void press_key(TWinControl* target, WORD key, TShiftState shift = TShiftState(), bool up = true);
// Types the UTF-8 text into the control, one character at a time, as keys:
// an ASCII character as the key that types it (Shift held for capitals and
// for marks such as "%"), any other as its text.
void type_text(TWinControl* target, const std::string& text);
// Puts the UTF-8 text on the clipboard and pastes it with Ctrl+A, Ctrl+V
// into the control that has the focus after focusing target, as a user
// replaces a box's text by what was copied elsewhere.
void paste_text(TWinControl* target, const std::string& text);
// Puts the UTF-8 text on the clipboard and pastes it with Ctrl+V alone: it
// goes in at the caret (over the selection, when there is one).
void paste_at_caret(TWinControl* target, const std::string& text);

// Mouse, in the control's client coordinates.
void mouse_down(TControl* c, int x, int y, TMouseButton b = mbLeft, TShiftState s = TShiftState());
void mouse_move(TControl* c, int x, int y, TShiftState s = TShiftState());
void mouse_up(TControl* c, int x, int y, TMouseButton b = mbLeft, TShiftState s = TShiftState());
void mouse_enter(TControl* c);
void mouse_leave(TControl* c);
// Press and release in the middle (or at x, y).
void click(TControl* c);
// A left click in the middle as the window system delivers it: the control
// takes the focus when its focus policy takes clicks (click() sends the
// press and release only), and the control that had it is left.
void click_into(TControl* c);
// One click into the edit (or the combo box's edit part) as the window
// system delivers it, at the point of its text where the caret lands before
// the character at `position` (counted in characters, 0 before the first):
// the select-all of entering the control does not outlive the click. True
// when the caret then stands there with nothing selected.
bool click_caret_at(TWinControl* c, int position);
void click_at(TControl* c, int x, int y, TMouseButton b = mbLeft);
// A left click on the tab of that caption, as the user clicks it; true when
// that tab is then the current one.
bool click_tab(TCustomPager* pager, const std::string& caption);
void double_click(TControl* c, int x, int y);
// Right-click: the control's context menu (its PopupMenu) at that point.
void context_click(TControl* c, int x, int y);
// Press on from, move in steps past the drag threshold to to's point, release.
void drag(TControl* from, TPoint from_point, TControl* to, TPoint to_point);

// A scroll bar's parts, as the user sees them: the arrow before the thumb
// (up or left) and the one after it, the trough before and after the thumb,
// and the thumb.
enum class ScrollBarPart { ArrowBefore, ArrowAfter, TroughBefore, TroughAfter, Thumb };
// Where that part is on the bar, in the bar's client coordinates (empty when
// the bar shows none).
TRect scroll_bar_part(TScrollBar* bar, ScrollBarPart part);
// Press and release on the middle of that part.
void click_scroll_bar(TScrollBar* bar, ScrollBarPart part);
// Press on the thumb, move it by pixels along the bar in steps, release.
void drag_scroll_thumb(TScrollBar* bar, int by);
// The wheel turned over the control's point, as the window system sends it
// to the control under the cursor there: notches > 0 away from the user (up),
// < 0 toward the user (down).
void turn_wheel(TControl* c, int x, int y, int notches);

// Serves events until done() holds or timeout_ms passes; true when it held.
bool wait_until(const std::function<bool()>& done, int timeout_ms = 30000);

// The user picks the item from the drop-down (as a click in the list does).
void pick_combo_item(TComboBox* combo, int index);
bool pick_combo_item(TComboBox* combo, const std::string& text);
// The user clicks the menu item (its QAction triggers).
void click_menu_item(TMenuItem* item);
// An item by its caption path, "&" ignored: "檔案/結束".
TMenuItem* find_menu_item(TMenu* menu, const std::string& path);

// --- finding ---------------------------------------------------------------

// The control of that Name among root's controls, at any depth (owned
// components included), or nullptr.
TControl* find_control(TWinControl* root, const std::string& name);
// The first control whose Caption is the text.
TControl* find_by_caption(TWinControl* root, const std::string& caption);
template <class T>
T* find(TWinControl* root, const std::string& name) {
    return dynamic_cast<T*>(find_control(root, name));
}

// --- modal boxes -------------------------------------------------------------

// Installs a modal hook for its lifetime (the previous one comes back at the
// end). Each request is recorded; the first rule whose pattern is found in
// the caption or the text answers it; without a rule the request gets its
// default answer. Rules for forms get the form to work on while it is up.
class BoxAnswers {
public:
    BoxAnswers();
    ~BoxAnswers();
    BoxAnswers(const BoxAnswers&) = delete;
    BoxAnswers& operator=(const BoxAnswers&) = delete;

    void answer(const std::string& pattern, int result, const std::string& text = "");
    // For ShowModal: fn works on the form (types, clicks) and returns the
    // modal result (0: whatever the form's ModalResult has become).
    void on_form(const std::string& caption_pattern, std::function<int(TCustomForm*)> fn);
    // Any request without a rule.
    void otherwise(std::function<platform::ModalAnswer(const platform::ModalRequest&)> fn);

    const std::vector<platform::ModalRequest>& asked() const { return asked_; }
    // The texts (or captions, for forms) asked, in order.
    std::vector<std::string> texts() const;
    void clear() { asked_.clear(); }

private:
    struct Rule {
        std::string pattern;
        int result = 0;
        std::string text;
        std::function<int(TCustomForm*)> form_fn;
    };
    platform::ModalAnswer handle(const platform::ModalRequest& r);
    std::vector<Rule> rules_;
    std::function<platform::ModalAnswer(const platform::ModalRequest&)> otherwise_;
    std::vector<platform::ModalRequest> asked_;
    platform::ModalHook previous_;
};

}  // namespace testsupport
