#include "report/BillDetail.h"
#include "report/Columns.h"

#include "forms/GridShared.h"

namespace {

using namespace report::columns;

const Col kCols[] = {
        {"acc_mix", " 分  行 - 帳  號 ", 145, kShown, kText},
        {"trade_date", "成交日", 75, kShown, kText},
        // Kept out of view: width 0.
        {"t_type", "類", 0, kShown, kText},
        {"trade_type", "類　別", 50, kHidden, kText},
        {"trade_type_s", "類　別", 50, kShown, kText},
        {"buy_sell", "買賣", 50, kShown, kText},
        {"stock_id", "代碼", 70, kShown, kText},
        {"stock_name", "名稱", 70, kShown, kText},
        {"deal_quantity", "股數", 60, kShown, kCount},
        {"trade_price", "成交價", 60, kShown, kText},
        {"trade_amt", "價金", 70, kShown, kCount},
        {"deal_fee", "手續費", 60, kShown, kCount},
        {"deal_tax", "交易稅", 60, kShown, kCount},
        {"mb_price_ass_price", "融資金額／融券擔保品", 150, kShown, kCount},
        {"pro_self_dep_price", "融資自備款／融券保證金", 150, kShown, kCount},
        {"int", "債息／利息", 80, kShown, kCount},
        {"ms_fee", "融券手續費／標借費用", 150, kShown, kCount},
        {"net_pay", "應收付金額", 100, kShown, kCount},
        {"trade_tid_no", "委託書號", 100, kShown, kText},
        {"item_type", "型態", 40, kHidden, kText},
};

}  // namespace

TfrmBillDetail::TfrmBillDetail(TComponent* owner, TPanel* host) : TfrmBGrid(owner, host, 99) {
    setName("frmBillDetail");
    setCaption("交割憑單(TS)");
    StatusBar1->Font()->Color = clWhite;
}

void TfrmBillDetail::FormCreate(TObject* Sender) {
    TfrmBGrid::FormCreate(Sender);
    gidData->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    gidData->OnGetCellColor = [this](TObject* s, int r, int c, TGridDrawState st, TBrush* b, TFont* f) {
        gidDataGetCellColor(s, r, c, st, b, f);
    };
    gidData->setGridLineColor(RGB(96, 96, 96));
    add_columns(*grid_col, kCols);
}

void TfrmBillDetail::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    TfrmBGrid::FormClose(Sender, Action);
}

void TfrmBillDetail::init_grid() {
    if (!grid_col) return;
    grid_col->order_cols();
    grid_col->set_grid();
    c_stock_id = grid_col->get_col_idx("stock_id");
    c_stock_name = grid_col->get_col_idx("stock_name");
    c_acc_mix = grid_col->get_col_idx("acc_mix");
    c_trade_date = grid_col->get_col_idx("trade_date");
    c_buy_sell = grid_col->get_col_idx("buy_sell");
    c_trade_type_s = grid_col->get_col_idx("trade_type_s");
}

void TfrmBillDetail::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    VAlign = vtaCenter;
    if (ARow == 0 || ACol == c_trade_date || ACol == c_buy_sell || ACol == c_trade_type_s)
        HAlign = taCenter;
    else if (ACol == c_stock_id || ACol == c_stock_name || ACol == c_acc_mix)
        HAlign = taLeftJustify;
    else
        HAlign = taRightJustify;
}

void TfrmBillDetail::gidDataGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush, TFont* AFont) {
    if (ARow < 1) return;
    ABrush->Color = clBlack;
    AFont->Color = clWhite;
    if (ACol != c_buy_sell) return;
    // Whole UTF-8 characters are searched, so no character matches half-way.
    const std::string side = gidData->Cells(ACol, ARow);
    if (side.find("買") != std::string::npos) {
        ABrush->Color = RGB(255, 181, 181);
        AFont->Color = clBlack;
    } else if (side.find("賣") != std::string::npos) {
        ABrush->Color = RGB(181, 255, 181);
        AFont->Color = clBlack;
    }
}

namespace {
order::HolderOptions bill_holder_options() {
    order::HolderOptions o;
    o.to_upper = {"click_to_show"};
    o.settings_of_grids_only = true;
    return o;
}
}  // namespace

TfrmBillH::TfrmBillH(TComponent* owner, TPanel* host)
        : LumoraForm(owner, host, false), holder(*this, "BillDetail", "BillDay", bill_holder_options()) {
    setName("frmBillH");
    setCaption("證券交割憑單");
    setColor(clBlack);
    holder.Splitter1->setHeight(6);
    setClientWidth(705);
    setClientHeight(299);
    OnResize = [this](TObject* s) { FormResize(s); };
}

void TfrmBillH::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    holder.close_forms(Sender, Action);
    LumoraForm::FormClose(Sender, Action);
}

void TfrmBillH::set_Data(const std::string& text) { holder.set_Data(forms::decode_settings(text)); }
