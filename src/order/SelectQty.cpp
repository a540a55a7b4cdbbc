// The quantity picker: two fixed tables, the choice shown in the top strip.
#include "order/SelectQty.h"

#include "core/GVar.h"
#include "core/IUtil.h"
#include "core/NameValue.h"
#include "order/DialogSupport.h"
#include "platform/Graphics.h"

namespace {
// The key handlers act on bare keys only; a key held with Shift, Ctrl or Alt passes through
// unchanged.
bool no_modifier(TShiftState s) { return !s.Contains(ssShift) && !s.Contains(ssCtrl) && !s.Contains(ssAlt); }
}  // namespace

// Builds and wires the controls but leaves the cells empty. show_Data fills them, so it has to run
// before the form is shown.
TfrmSelectQty::TfrmSelectQty(TComponent* owner, int odd) : LumoraForm(owner, nullptr), odd_lot(odd) {
    setName("frmSelectQty");
    setCaption("選擇數量");
    setBorderStyle(bsNone);
    setFormStyle(fsStayOnTop);
    setColor(clBlack);
    setKeyPreview(true);
    // Ten columns of 30 and three rows of 21, with room for the grid's own
    // lines and frame, which take pixels of their own here.
    setClientWidth(10 * 31 + 4);
    // 25 for the top strip and 3 * 22 + 4 for the rows, 95 in all.
    setClientHeight(25 + 3 * 22 + 4);

    Panel1 = new TPanel(this);
    Panel1->setName("Panel1");
    Panel1->setParent(this);
    Panel1->setAlign(alTop);
    Panel1->setHeight(25);
    Panel1->setAlignment(taLeftJustify);
    Panel1->setColor(clBtnFace);
    Panel1->Font()->Color = clBlue;
    Panel1->setCaption("選擇數量");
    btnOK = new TButton(this);
    btnOK->setName("btnOK");
    btnOK->setParent(Panel1);
    btnOK->setCaption("確定");
    btnOK->SetBounds(170, 1, 62, 23);
    btnCancel = new TButton(this);
    btnCancel->setName("btnCancel");
    btnCancel->setParent(Panel1);
    btnCancel->setCaption("取消");
    btnCancel->SetBounds(236, 1, 62, 23);

    gidData = new TAdvStringGrid(this);
    gidData->setName("gidData");
    gidData->setParent(this);
    gidData->setAlign(alClient);
    gidData->setFixedRows(0);
    gidData->setFixedCols(0);
    gidData->setColCount(10);
    gidData->setRowCount(3);
    gidData->setDefaultColWidth(30);
    gidData->setDefaultRowHeight(21);
    for (int c = 0; c < 10; ++c) gidData->setColWidths(c, 30);
    gidData->setColor(clBlack);
    gidData->Font()->Name = "Arial";
    gidData->Font()->Color = clWhite;
    gidData->setGridLineColor(6316128);
    gidData->setScrollBars(ssNone);
    gidData->setShowSelection(false);
    gidData->OnGetAlignment = [](TObject*, int, int, TAlignment& h, TVAlignment&) { h = taRightJustify; };
    // The two grid events pass their indexes in opposite order: a click gives row then column, a
    // selection gives column then row, which is also the order choose() takes.
    gidData->OnClickCell = [this](TObject* s, int r, int c) { gidDataClickCell(s, r, c); };
    gidData->OnSelectCell = [this](TObject*, int c, int r, bool&) { choose(c, r); };
    // The cell indexes are ignored here: a double click confirms whatever selected_qty already
    // holds.
    gidData->OnDblClickCell = [this](TObject* s, int, int) { btnOKClick(s); };
    gidData->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { gidDataKeyDown(s, k, sh); };
    btnOK->OnClick = [this](TObject* s) { btnOKClick(s); };
    btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };
    btnOK->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { btnOKKeyDown(s, k, sh); };
    btnCancel->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { btnOKKeyDown(s, k, sh); };
    // The content forms' digit-and-letter keys open the stock finder; in a
    // dialog (key preview on) they are typed quantities and prices.
    OnKeyDown = nullptr;
}

TfrmSelectQty::~TfrmSelectQty() = default;

void TfrmSelectQty::show_Data() {
    gidData->setRowCount(3);
    gidData->setColCount(10);
    // The last cell of the last row is the largest quantity of one order:
    // 499 lots, or 999 shares.
    const int second = odd_lot ? 50 : 10, third = odd_lot ? 100 : 50;
    // Column c - 1 holds the multiples of c. The third column reads 3, 30, 150 for whole lots and
    // 3, 150, 300 for odd lots.
    for (int c = 1; c <= 10; ++c) {
        gidData->setCells(c - 1, 0, std::to_string(c));
        gidData->setCells(c - 1, 1, std::to_string(second * c));
        gidData->setCells(c - 1, 2, std::to_string(third * c));
    }
    // Replaces the 500 or 1000 that the loop has just written. For whole lots 500 is the first
    // value that quantity_fault refuses.
    gidData->setCells(9, 2, odd_lot ? "999" : "499");
    gidData->setRow(0);
    gidData->setCol(0);
    // Called directly, so that a quantity is chosen whether or not moving the grid's cursor raised
    // OnSelectCell.
    choose(0, 0);
}

// Keeps the choice inside the form and echoes it in the strip. GVar is written only when the form
// is confirmed or cancelled.
void TfrmSelectQty::choose(int col, int row) {
    selected_qty = gidData->Cells(col, row);
    Panel1->setCaption("選擇數量 (" + selected_qty + ")");
}

void TfrmSelectQty::gidDataClickCell(TObject*, int ARow, int ACol) {
    selected_qty.clear();
    choose(ACol, ARow);
}

// Without a choice the picker stays open. Otherwise SEL_QTY is written before Close, because the
// opener reads it as soon as ShowModal returns.
void TfrmSelectQty::btnOKClick(TObject*) {
    if (selected_qty.empty()) {
        order::info_box("請選擇數量 !");
        return;
    }
    MyGVar::instance()->set("SEL_QTY", selected_qty);
    Close();
}

// An empty SEL_QTY is how the opener recognises a cancel.
void TfrmSelectQty::btnCancelClick(TObject*) {
    MyGVar::instance()->set("SEL_QTY", "");
    Close();
}

void TfrmSelectQty::Update_Form(NameValue* msg) {
    if (msg && msg->get("data_type") == "clear_data") btnCancelClick(this);
}

// The form is freed on closing, so an opener must not use its pointer after ShowModal; the result
// travels through GVar instead.
void TfrmSelectQty::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

// Key is set to 0 to mark it as handled before the form closes.
void TfrmSelectQty::gidDataKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    if (!no_modifier(Shift)) return;
    if (Key == VK_ESCAPE) {
        Key = 0;
        btnCancelClick(Sender);
    } else if (Key == VK_RETURN) {
        Key = 0;
        btnOKClick(Sender);
    }
}

// Shared by both buttons. Return is left alone here, since it belongs to the focused button, and
// an arrow key moves the focus back to the table.
void TfrmSelectQty::btnOKKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    if (!no_modifier(Shift)) return;
    if (Key == VK_ESCAPE) {
        Key = 0;
        btnCancelClick(Sender);
    } else if (Key == VK_UP || Key == VK_DOWN || Key == VK_LEFT || Key == VK_RIGHT) {
        Key = 0;
        if (gidData->CanFocus()) gidData->SetFocus();
    }
}

namespace order {

void pick_quantity(TObject* sender, TEdit* quantity, bool odd_lot) {
    auto* button = dynamic_cast<TComponent*>(sender);
    if (!button || button->Name().find("SelQty") == std::string::npos) return;
    GVar* g = MyGVar::instance();
    // Cleared first, so that a quantity left by an earlier picker cannot be taken for this one's
    // answer.
    g->set("SEL_QTY", "");
    auto* picker = new TfrmSelectQty(Application, odd_lot ? 1 : 0);
    place_near_mouse(picker);
    picker->show_Data();
    picker->ShowModal();
    const std::string qty = g->get("SEL_QTY");
    // Cancelled: the edit keeps both its text and its focus state.
    if (qty.empty()) return;
    quantity->setText(qty);
    MyIUtil::instance()->focus_select_all(quantity);
}

}  // namespace order
