#pragma once
// Today's settlement estimate: the trades that are not day-trade offsets
// (TfrmPayNAG, 3903, trade by trade or summed per stock) over the day-trade
// pairs (TfrmPayAG, 3904), both in the holder TfrmPayH (3601). The upper
// grid reports its net total down; the lower one adds the day-trade profit
// and shows the estimated net amount to receive or pay.
//
// Mend: the totals are 64-bit sums of the cells read as decimals and
// rounded once, halves away from zero (a day beyond 2,147,483,647 no longer
// wraps, and an amount such as "12.5" no longer counts as 0).
#include <string>

#include "forms/BGrid.h"
#include "forms/LumoraForm.h"
#include "order/GridHolder.h"
#include "report/QueryCycle.h"

class TMemo;
class TRadioButton;

class TfrmPayNAG : public TfrmBGrid {
    VCL_CLASS(TfrmPayNAG, TfrmBGrid)
public:
    TfrmPayNAG(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override { setting_text = text; }
    void show_Data() override;
    void filter_data() override;
    void init_grid() override;
    void do_sum();
    void rbDetailClick(TObject*) { filter_data(); }
    void btnQueryClick(TObject* Sender) { cycle.btnQueryClick(Sender); }
    void btnHideQryClick(TObject* Sender) { cycle.btnHideQryClick(Sender); }
    void gidDataGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState State, TBrush* ABrush, TFont* AFont);
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);

    report::QueryCycle cycle;
    std::string& last_query_time = cycle.last_query_time;
    double sum_pay = 0;
    TPanel* Panel1 = nullptr;
    TRadioButton* rbDetail = nullptr;
    TRadioButton* rbSummary = nullptr;

private:
    void log(const std::string& text) const;
    int col(const std::string& name) const { return grid_col ? grid_col->get_col_idx(name) : -1; }
};

class TfrmPayAG : public TfrmBGrid {
    VCL_CLASS(TfrmPayAG, TfrmBGrid)
public:
    TfrmPayAG(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override { setting_text = text; }
    void filter_data() override;
    void init_grid() override;
    void do_sum();
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);
    // The status bar's amount panels: 2 the non-day-trade net, 4 the
    // day-trade profit, 6 their sum.
    std::string panel(int index) const;

    report::QueryCycle cycle;
    double sum_pay = 0;
    double sum_pf = 0;
    bool busy = false;

private:
    void show_estimate();
    int col(const std::string& name) const { return grid_col ? grid_col->get_col_idx(name) : -1; }
};

class TfrmPayH : public LumoraForm {
    VCL_CLASS(TfrmPayH, LumoraForm)
public:
    TfrmPayH(TComponent* owner, TPanel* host);

    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormResize(TObject* Sender);
    void Update_Form(NameValue* msg) override {
        if (msg) holder.route(msg);
    }
    void set_Data(const std::string& text) override { holder.set_Data(text); }
    void show_Data() override { holder.show_Data(); }
    std::string get_setting() override { return holder.get_setting(); }

    TMemo* Memo1 = nullptr;
    order::GridHolder holder;
    TPanel*& PanelMB = holder.PanelMB;
    TPanel*& PanelMS = holder.PanelMS;
    LumoraForm*& upper_form = holder.upper_form;
    LumoraForm*& lower_form = holder.lower_form;
    LumoraForm*& rclick_form = holder.rclick_form;
};

namespace report {
// A settlement sum: every cell's text without "," read as a decimal, added
// as a 64-bit amount of thousandths, the total rounded once, halves away
// from zero.
int64_t settlement_sum(const std::vector<std::string>& cells);
}  // namespace report
