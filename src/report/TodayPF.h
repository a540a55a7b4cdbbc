#pragma once
// TfrmTodayPF (3913, "今日已實現損益"): the profit realised by today's
// closing trades (first in, first out, as the account service computes it),
// a "小計" row under them and a detail button on every trade row. In the
// holder of today's realised profit it reports its subtotal ("FROM_UP_PF")
// and the key of a trade whose detail is asked ("FROM_UP_DETAIL").
#include <string>

#include "forms/BGrid.h"
#include "report/QueryCycle.h"

class TMemo;

class TfrmTodayPF : public TfrmBGrid {
    VCL_CLASS(TfrmTodayPF, TfrmBGrid)
public:
    TfrmTodayPF(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void set_Data(const std::string& text) override { setting_text = text; }
    void filter_data() override;
    void init_grid() override;
    void do_subtotal();
    void btnQueryClick(TObject* Sender) { cycle.btnQueryClick(Sender); }
    void btnHideQryClick(TObject* Sender) { cycle.btnHideQryClick(Sender); }
    void gidDataButtonClick(TObject* Sender, int ACol, int ARow);
    void gidDataGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState State, TBrush* ABrush, TFont* AFont);
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);

    report::QueryCycle cycle;
    std::string& last_query_time = cycle.last_query_time;
    int total_row = 0;
    TMemo* Memo1 = nullptr;

private:
    int col(const std::string& name) const { return grid_col ? grid_col->get_col_idx(name) : -1; }
};

namespace report {
// The return of a subtotal: profit x 100 / |cost| with two decimals (halves
// away from zero); empty for a cost of 0.
std::string return_text(double profit, double cost);
}  // namespace report
