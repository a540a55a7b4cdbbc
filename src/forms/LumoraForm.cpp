/*
 * Gives content forms their docking, key, close and drag behavior, and finds the page a control
 * sits on. The constructor docks the form if it has a host and binds the events. Closing a docked
 * form goes through the form manager, while a free one is left to the close action. The registries
 * are told to let go of the form before it is gone.
 */
#include "forms/LumoraForm.h"

#include "forms/FormManager.h"
#include "forms/PickerLink.h"

LumoraForm::LumoraForm(TComponent* owner, TPanel* host, bool scroll) : TForm(owner) {
    if (host) {
        setParent(host);
        isOnTop = true;
        pagePanel = nullptr;
        setBorderStyle(bsNone);
        setAutoScroll(scroll);
        setAlign(alClient);
    }
    dragReady = false;
    // Bound through the virtual call, so a derived form's override is the
    // handler; a derived form may bind its own in its constructor.
    OnKeyDown = [this](TObject* s, WORD& key, TShiftState shift) { FormKeyDown(s, key, shift); };
    OnClose = [this](TObject* s, TCloseAction& action) { FormClose(s, action); };
    OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& accept) {
        FormDragOver(s, src, x, y, st, accept);
    };
}

// BeforeDestruction may have done this already, so drop_from_registries must accept a form that is
// no longer registered.
LumoraForm::~LumoraForm() { drop_from_registries(); }

void LumoraForm::BeforeDestruction() {
    drop_from_registries();
    TForm::BeforeDestruction();
}

void LumoraForm::DoClose(TCloseAction& action) {
    // Set before the handlers run, because FormClose calls un_reg from inside them.
    in_close_ = true;
    TForm::DoClose(action);
    in_close_ = false;
}

namespace {

// The character a key opens the stock finder with, or 0.
char finder_char(WORD key) {
    if (key >= '0' && key <= '9') return static_cast<char>(key);
    // The keypad codes start at 96 and the digits at 48: keypad 5 is 101 and becomes 53, which is
    // '5'.
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return static_cast<char>(key - 48);
    if (key >= 'A' && key <= 'Z') return static_cast<char>(key);
    return 0;
}

}  // namespace

void LumoraForm::FormKeyDown(TObject* Sender, WORD& Key, TShiftState) {
    const char c = finder_char(Key);
    // The key is swallowed even when no finder opens, so the character has to be taken first.
    Key = 0;
    if (!c || !forms::pickers().find_stock) return;
    TControl* target = forms::pickers().find_stock(std::string(1, c), dynamic_cast<TControl*>(Sender));
    auto* win = dynamic_cast<TWinControl*>(target);
    if (win && win->Enabled() && win->Visible() && win->CanFocus()) win->SetFocus();
}

void LumoraForm::FormClose(TObject*, TCloseAction& Action) {
    // un_reg destroys a docked form: nothing of this form may be touched after.
    if (Parent() && Parent()->ClassName() == "TPanel") {
        Action = caFree;
        MyFormManager::instance()->un_reg(this);
        return;
    }
    Action = caFree;
}

void LumoraForm::FormDragOver(TObject* Sender, TObject* Source, int, int, TDragState, bool& Accept) {
    // Every drag is accepted; the tests below only decide whether the drag window follows the
    // pointer.
    Accept = true;
    if (!Sender || !Source) return;
    const std::string kind = Source->ClassName();
    if (kind != "TAdvStringGrid" && kind != "TComboBox" && kind != "TEdit") return;
    TForm* drag = forms::pickers().drag_window ? forms::pickers().drag_window() : nullptr;
    if (!drag) return;
    const TPoint p = Mouse->CursorPos();
    // Centers the window above the pointer with a gap of 2: at 400,300 a window 80 wide and 25
    // high goes to 360,273.
    drag->SetBounds(p.X - drag->Width() / 2, p.Y - drag->Height() - 2, drag->Width(), drag->Height());
}

RtForm::RtForm(TComponent* owner, TPanel* host, bool scroll) : LumoraForm(owner, host, scroll) {}

RtForm::~RtForm() { stockRec = nullptr; }

void RtForm::FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    LumoraForm::FormKeyDown(Sender, Key, Shift);
    Key = 0;
}

void RtForm::FormClose(TObject* Sender, TCloseAction& Action) {
    // Cleared before the base handler, which may destroy the form.
    stockRec = nullptr;
    Action = caFree;
    LumoraForm::FormClose(Sender, Action);
}

void RtForm::Move_VLine(int) {}

namespace forms {

TPanel* find_page_panel(TWinControl* host) {
    TWinControl* below = host;
    // below trails one step behind c, so at the page it is the page's direct child. If that child
    // is not a TPanel, the result is null.
    for (TWinControl* c = host ? host->Parent() : nullptr; c; below = c, c = c->Parent()) {
        if (c->ClassName() == "TfrmPanel")
            return below->ClassName() == "TPanel" ? static_cast<TPanel*>(below) : nullptr;
    }
    return nullptr;
}

TWinControl* find_page_of(TControl* control) {
    for (TWinControl* c = control ? control->Parent() : nullptr; c; c = c->Parent()) {
        if (c->ClassName() == "TfrmPanel") return c;
    }
    return nullptr;
}

}  // namespace forms
