#pragma once
// The small yellow window that follows the cursor while a stock is dragged
// from one form to another. At most one exists (frmDrag); the form that
// starts the drag creates it, the one that ends it frees it. It takes no
// focus and lets the mouse through, so the control under the cursor stays
// the drop target.
#include <string>

#include "platform/Forms.h"
#include "platform/StdCtrls.h"

class LumoraForm;

class TfrmDrag : public TForm {
    VCL_CLASS(TfrmDrag, TForm)
public:
    TfrmDrag(TComponent* owner, int height, int width, int top, int left);
    explicit TfrmDrag(TComponent* owner);
    ~TfrmDrag() override;

    static void set_src_form(TfrmDrag* drag, LumoraForm* form);
    static LumoraForm* get_src_form(const TfrmDrag* drag);

    // Keeps the window clear of the cursor while the drag passes over it: a
    // cursor on the window moves it 28 pixels left of and 27 above the cursor.
    void FormDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void FormClose(TObject* Sender, TCloseAction& Action);

    TLabel* Label1;
    // The dragged stock's id (the chart's id box may leave more text after a
    // blank) and a price carried with it (empty when the source has none).
    std::string drag_stock;
    std::string drag_price;

private:
    void build();
    LumoraForm* src_form = nullptr;
};

// The drag window in use, null while no drag is under way.
extern TfrmDrag* frmDrag;

namespace misc {

// Installs every member of the content-form framework's picker link: the
// stock finder, the column chooser, the calculation note and the drag window.
void install();

}  // namespace misc
