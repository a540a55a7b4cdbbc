#pragma once
// The small window that follows the cursor while a stock is dragged from
// one form to another. At most one exists (frmDrag); the form that starts
// the drag creates it, the one that ends it frees it.
#include <string>

#include "platform/Forms.h"
#include "platform/StdCtrls.h"

class LumoraForm;

class TfrmDrag : public TForm {
    VCL_CLASS(TfrmDrag, TForm)
public:
    TfrmDrag(TComponent* owner, int left, int top, int width, int height);
    ~TfrmDrag() override;

    static void set_src_form(TfrmDrag* drag, LumoraForm* form);
    static LumoraForm* get_src_form(const TfrmDrag* drag);

    TLabel* Label1;
    std::string stock_id;
    std::string price;

private:
    LumoraForm* src_form = nullptr;
};

// The drag window in use, null while no drag is under way.
extern TfrmDrag* frmDrag;

namespace misc {

// Installs the drag window into the content-form framework's picker link.
void install();

}  // namespace misc
