#include "misc/TfrmDrag.h"

#include <QWidget>

TfrmDrag* frmDrag = nullptr;

TfrmDrag::TfrmDrag(TComponent* owner, int height, int width, int top, int left) : TForm(owner) {
    build();
    SetBounds(left, top, width, height);
    Label1->SetBounds(0, 0, width, height);
}

TfrmDrag::TfrmDrag(TComponent* owner) : TForm(owner) { build(); }

void TfrmDrag::build() {
    setName("frmDrag");
    // No frame: the window is only its label, placed where the cursor is.
    setBorderStyle(bsNone);
    setColor(clYellow);
    Font()->Name = "Arial";
    Font()->Height = -16;
    SetBounds(Left(), Top(), 111, 19);
    if (QWidget* w = widget()) {
        // Never the active window nor a mouse target: the drop belongs to the
        // control under the cursor.
        w->setAttribute(Qt::WA_ShowWithoutActivating);
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
        w->setWindowFlag(Qt::WindowTransparentForInput);
        w->setWindowFlag(Qt::ToolTip);
    }
    Label1 = new TLabel(this);
    Label1->setName("Label1");
    Label1->setParent(this);
    Label1->setAlign(alClient);
    Label1->setAutoSize(false);
    Label1->setAlignment(taCenter);
    Label1->setLayout(tlCenter);
    src_form = nullptr;
    OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& accept) {
        FormDragOver(s, src, x, y, st, accept);
    };
    Label1->OnDragOver = OnDragOver;
    OnClose = [this](TObject* s, TCloseAction& action) { FormClose(s, action); };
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

void TfrmDrag::FormDragOver(TObject*, TObject*, int, int, TDragState, bool& Accept) {
    // A drop on the drag window itself does nothing.
    Accept = false;
    const TPoint p = Mouse->CursorPos();
    SetBounds(p.X - 28, p.Y - 27, Width(), Height());
}

void TfrmDrag::FormClose(TObject*, TCloseAction& Action) {
    src_form = nullptr;
    Action = caFree;
}
