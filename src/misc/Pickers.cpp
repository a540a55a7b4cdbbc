// Installs the pickers of this folder into the content-form framework's
// picker link, which the forms below misc (and the order boxes above it)
// call.
#include <QPointer>
#include <QWidget>

#include "core/GVar.h"
#include "forms/GridCol.h"
#include "forms/PickerLink.h"
#include "misc/TfrmDrag.h"
#include "misc/TfrmFindStock.h"
#include "misc/TfrmGColMT.h"
#include "misc/TfrmTSCalNote.h"

namespace misc {

namespace {

void end_drag() {
    // Forgotten before it is freed, so that nothing reads a dying window.
    TfrmDrag* drag = frmDrag;
    frmDrag = nullptr;
    if (drag) drag->Free();
}

void begin_drag(LumoraForm* source, const std::string& label, const std::string& stock_id, const std::string& price,
                int left, int top, int width) {
    // A drag left over from one that never ended is replaced, never leaked.
    end_drag();
    frmDrag = new TfrmDrag(Application, 25, width, top, left);
    frmDrag->Label1->setCaption(label);
    frmDrag->drag_stock = stock_id;
    frmDrag->drag_price = price;
    TfrmDrag::set_src_form(frmDrag, source);
    frmDrag->Show();
}

TControl* find_stock(const std::string& text, TControl* source) {
    auto* finder = new TfrmFindStock(Application, 0, nullptr);
    finder->editFind->setText(text);
    finder->editFind->setSelStart(static_cast<int>(text.size()));
    finder->editFind->setSelLength(0);
    finder->set_src_control(source);
    // The source may go while the finder is up (its page closed): only a
    // control that still exists is handed back for the focus.
    QPointer<QWidget> alive = source ? source->widget() : nullptr;
    finder->ShowModal();
    return source && alive ? source : nullptr;
}

void find_stock_at(int left, int top, int find_mode) {
    TfrmFindStock* finder = frmFindStock;
    if (!finder || finder->get_find_mode() != find_mode) {
        finder = new TfrmFindStock(Application, find_mode, nullptr);
        frmFindStock = finder;
    }
    finder->set_src_control(nullptr);
    const TPoint at = place_near_cursor(left, top, finder->Width(), finder->Height());
    finder->SetBounds(at.X, at.Y, finder->Width(), finder->Height());
    if (finder->Visible()) return;
    finder->ShowModal();
}

void show_calc_note(int left, int top) {
    if (!frmTSCalNote) frmTSCalNote = new TfrmTSCalNote(Application);
    TfrmTSCalNote* note = frmTSCalNote;
    note->SendToBack();
    const TPoint at = place_near_cursor(left, top, note->Width(), note->Height());
    note->SetBounds(at.X, at.Y, note->Width(), note->Height());
    if (!note->Visible()) note->Show();
    note->BringToFront();
}

void choose_columns(GridCol* cols) {
    auto* chooser = new TfrmGColMT(Application, cols);
    chooser->ShowModal();
}

}  // namespace

void install() {
    forms::PickerLink& link = forms::pickers();
    link.find_stock = find_stock;
    link.find_stock_at = find_stock_at;
    link.show_calc_note = show_calc_note;
    link.choose_columns = choose_columns;
    link.drag_window = []() -> TForm* { return frmDrag; };
    link.begin_drag = begin_drag;
    link.end_drag = end_drag;
}

}  // namespace misc
