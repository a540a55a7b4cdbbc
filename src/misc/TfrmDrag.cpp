#include "misc/TfrmDrag.h"

#include "forms/PickerLink.h"
#include "misc/TfrmMainTain.h"

TfrmDrag* frmDrag = nullptr;

TfrmDrag::TfrmDrag(TComponent* owner, int left, int top, int width, int height) : TForm(owner) {
    // No frame: the window is only its label, placed where the cursor is.
    setBorderStyle(bsNone);
    SetBounds(left, top, width, height);
    Label1 = new TLabel(this);
    Label1->setParent(this);
    Label1->SetBounds(0, 0, width, height);
}

// Freed by its owner (the application at exit) as well as by end_drag:
// either way the global must not point at it afterwards.
TfrmDrag::~TfrmDrag() {
    if (frmDrag == this) frmDrag = nullptr;
}

void TfrmDrag::set_src_form(TfrmDrag* drag, LumoraForm* form) {
    if (drag) drag->src_form = form;
}

LumoraForm* TfrmDrag::get_src_form(const TfrmDrag* drag) { return drag ? drag->src_form : nullptr; }

namespace misc {

namespace {

void end_drag() {
    // Forgotten before it is freed, so that nothing reads a dying window.
    TfrmDrag* drag = frmDrag;
    frmDrag = nullptr;
    if (drag) drag->Free();
}

}  // namespace

void install() {
    forms::PickerLink& link = forms::pickers();
    link.drag_window = []() -> TForm* { return frmDrag; };
    link.begin_drag = [](LumoraForm* source, const std::string& label, const std::string& stock_id,
                         const std::string& price, int left, int top) {
        // A drag left over from one that never ended is replaced, never leaked.
        end_drag();
        frmDrag = new TfrmDrag(Application, left, top, 80, 25);
        frmDrag->Label1->setCaption(label);
        frmDrag->stock_id = stock_id;
        frmDrag->price = price;
        TfrmDrag::set_src_form(frmDrag, source);
        frmDrag->Show();
    };
    link.end_drag = end_drag;
}

}  // namespace misc
