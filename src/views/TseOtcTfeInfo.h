#pragma once
// The market and futures summary grid: one main index (listed or
// over-the-counter) beside the near-month index futures contract in a fixed
// 7 x 6 grid: index and futures values and changes, the premium or
// discount, the market's bid, ask and trade totals with their ratios, and
// the counts of rising, falling, unchanged and limit stocks.
#include <string>

#include "forms/LumoraForm.h"
#include "views/OverviewShared.h"

class TAdvStringGrid;

class TfrmTseOtcTfeInfo : public RtForm {
    VCL_CLASS(TfrmTseOtcTfeInfo, RtForm)
public:
    TfrmTseOtcTfeInfo(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormResize(TObject* Sender);
    void FormDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void gidInfoDblClick(TObject* Sender);
    void gidInfoMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override;

    TAdvStringGrid* gidInfo = nullptr;
    std::string market_id = views::listed_market;
    std::string futures_id;
    std::string ref_price;
    std::string open_time = "09:00";
    int last_tick_seq = -1;
    int font_size = 9;
    int applied_font_size = 9;

private:
    void futures_trade(const NameValue& msg);
    void index_message(const NameValue& msg);
    void apply_font_size(int size);
    // The minute of the last layout: the grid is laid out again when an
    // index message brings a new minute.
    std::string laid_out_minute;
};
