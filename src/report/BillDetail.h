#pragma once
// TfrmBillDetail (3909, "交割憑單查詢(明細)"): the settlement statement
// detail grid, here in its smallest form: its columns, their set-up, the
// alignment and the cell colours (black cells, the side coloured by buy or
// sell), without the statement query yet. TfrmBillH (3604, "交割憑單"):
// the statement holder, the detail above the daily statement ("BillDay").
#include <string>

#include "forms/BGrid.h"
#include "forms/LumoraForm.h"
#include "order/GridHolder.h"

class TfrmBillDetail : public TfrmBGrid {
    VCL_CLASS(TfrmBillDetail, TfrmBGrid)
public:
    TfrmBillDetail(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void filter_data() override {}
    void init_grid() override;
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);
    void gidDataGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState State, TBrush* ABrush, TFont* AFont);

    // Cached by init_grid; -1 before.
    int c_stock_id = -1, c_stock_name = -1, c_acc_mix = -1, c_trade_date = -1, c_buy_sell = -1, c_trade_type_s = -1;
};

class TfrmBillH : public LumoraForm {
    VCL_CLASS(TfrmBillH, LumoraForm)
public:
    TfrmBillH(TComponent* owner, TPanel* host);

    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormResize(TObject*) { holder.form_resize(); }
    void Update_Form(NameValue* msg) override {
        if (msg) holder.route(msg);
    }
    void set_Data(const std::string& text) override;
    void show_Data() override { holder.show_Data(); }
    std::string get_setting() override { return holder.get_setting(); }

    order::GridHolder holder;
    TPanel*& PanelMB = holder.PanelMB;
    TPanel*& PanelMS = holder.PanelMS;
    LumoraForm*& upper_form = holder.upper_form;
    LumoraForm*& lower_form = holder.lower_form;
    LumoraForm*& rclick_form = holder.rclick_form;
};
