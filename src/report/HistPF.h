#pragma once
// TfrmHistPF (3911, "歷史已實現損益"): the realised profit and loss of one
// account's closed trades over a month or a date range of at most two
// years, with a totals row; the user's own investment costs are stored
// with the account service ("設定") and taken back ("全部還原"), and profit
// and return follow them. "明細" asks the holder's lower grid for the fills.
// TfrmPFDetail (3912, "損益(明細)"): the fills of one realised trade, and
// the upper grid's total profit and return in its status bar.
//
// Mends: a trade whose kind fits no kind code sends no cost element (its
// fields would shift and the cost would land in another field): the status
// names how many were left out, and such a row keeps its typed cost and
// shows no stored one after a successful store; after a failed store the totals row is
// rebuilt at once; the rows of a query are kept apart from the service's
// shared temporary list (the fills grid refills that list), so a later
// refill shows this grid's own rows, with the time of the query that
// brought them; a query the service answers without rows empties the grid
// and those rows; a reply that never came whole ("查詢失敗") keeps the rows
// shown; a login account text shorter than 21 characters counts as none.
#include <memory>
#include <string>
#include <vector>

#include "forms/BGrid.h"
#include "report/Periods.h"

class TMemo;

namespace report {
// The kind code of a realised trade ("5," "4," "1," "2," "3,"), empty for
// a kind that fits none.
std::string realised_kind_code(const std::string& trade_type_s, const std::string& buy_sell);
}  // namespace report

class TfrmHistPF : public TfrmBGrid {
    VCL_CLASS(TfrmHistPF, TfrmBGrid)
public:
    TfrmHistPF(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue* msg) override {
        if (msg) TfrmBGrid::Update_Form(msg);
    }
    void show_Data() override;
    void filter_data() override;
    void init_grid() override;
    void btnQueryClick(TObject* Sender);
    void recalc_profit();
    void btnSetupClick(TObject* Sender);
    void btnResetClick(TObject*) { btnSetupClick(btnReset); }
    void gidDataButtonClick(TObject* Sender, int ACol, int ARow);
    void gidDataCellValidate(TObject* Sender, int ACol, int ARow, std::string& Value, bool& Valid);
    void gidDataGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState State, TBrush* ABrush, TFont* AFont);
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);

    report::PeriodPicker period;
    TPanel* Panel1 = nullptr;
    TPanel* Panel2 = nullptr;
    TMemo* Memo1 = nullptr;
    TMemo* Memo2 = nullptr;
    int total_row = -1;
    std::string prev_selection;
    // The rows of the last query, apart from the shared temporary list,
    // and the local time they came ("hh:mm:ss").
    std::vector<std::unique_ptr<NameValue>> rows;
    std::string rows_time;

private:
    int col(const std::string& name) const { return grid_col ? grid_col->get_col_idx(name) : -1; }
    void paint_profit(int row, double profit);
};

class TfrmPFDetail : public TfrmBGrid {
    VCL_CLASS(TfrmPFDetail, TfrmBGrid)
public:
    TfrmPFDetail(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue* msg) override;
    void show_Data() override;
    void filter_data() override {}
    void init_grid() override;
    void gidDataGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState State, TBrush* ABrush, TFont* AFont);
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);

    bool detail_busy = false;
    std::string prev_selection;

private:
    void detail(NameValue* msg);
    int col(const std::string& name) const { return grid_col ? grid_col->get_col_idx(name) : -1; }
};

namespace report {
// The offset mark ("互抵" or empty) and the class ("現", "資", "券" or
// empty) of a realised kind text: fills match their trade when both agree.
std::string realised_kind_class(const std::string& kind);
}  // namespace report
