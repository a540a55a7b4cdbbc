#pragma once
// TfrmSelectQty: the quantity picker ("選擇數量"), a modal pop-up of 30
// fixed quantities (one table for whole lots, one for odd lots). The choice
// is left in GVar SEL_QTY.
//
// Calling sequence of every opener (order::pick_quantity runs it for the
// order boxes' "SelQty" buttons):
//   MyGVar::instance()->set("SEL_QTY", "");
//   auto* q = new TfrmSelectQty(Application, odd_lot ? 1 : 0);
//   order::place_near_mouse(q);
//   q->show_Data();
//   q->ShowModal();                 // frees itself when it closes
//   qty = GVar SEL_QTY (empty: nothing chosen)
#include <string>

#include "forms/LumoraForm.h"
#include "platform/ExtCtrls.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"

class NameValue;

class TfrmSelectQty : public LumoraForm {
    VCL_CLASS(TfrmSelectQty, LumoraForm)
public:
    TfrmSelectQty(TComponent* owner, int odd_lot);
    ~TfrmSelectQty() override;

    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // "clear_data" cancels; anything else is ignored.
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string&) override {}
    // Fills the table and chooses its first cell.
    void show_Data() override;

    void gidDataClickCell(TObject* Sender, int ARow, int ACol);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void gidDataKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void btnOKKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

    TPanel* Panel1;
    TButton* btnOK;
    TButton* btnCancel;
    TAdvStringGrid* gidData;

    std::string selected_qty;
    int odd_lot;

private:
    void choose(int col, int row);
};

class TEdit;

namespace order {

// The "SelQty" button of an order box (a sender of another name does
// nothing): opens the picker beside the mouse, modally, and writes the
// chosen quantity into `quantity` and focuses it (nothing chosen: unchanged).
void pick_quantity(TObject* sender, TEdit* quantity, bool odd_lot);

}  // namespace order
