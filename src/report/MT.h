#pragma once
// TfrmMT (3603, "維持率"): the open margin positions (margin purchases and
// short sales) with the maintenance ratio the account service reports, a
// summary block of one account's totals and credit lines, and the trial
// ratio of every position priced by the user and of the whole account.
//
// Mends: a margin purchase without a loan has no ratio (its trial cell
// stays empty instead of a "0.00" that reads as a margin call); the
// account's trial ratio is left empty when there is neither loan nor short
// value to divide by; ratios round halves away from zero; log/mt.log is
// appended line by line (mode 0600), no handle kept. The calculator
// (TfrmMTCal) is looked up at every click, never kept.
#include <string>

#include "forms/BGrid.h"
#include "report/OrderBatch.h"
#include "report/QueryCycle.h"

class TMemo;

class TfrmMT : public TfrmBGrid {
    VCL_CLASS(TfrmMT, TfrmBGrid)
public:
    TfrmMT(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override { setting_text = text; }
    void filter_data() override;
    void init_grid() override;
    void do_sum();
    void btnCalMTClick(TObject* Sender);
    void btnCalPayClick(TObject* Sender);
    void gidDataButtonClick(TObject* Sender, int ACol, int ARow);
    void gidDataCellValidate(TObject* Sender, int ACol, int ARow, std::string& Value, bool& Valid);
    void gidDataGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState State, TBrush* ABrush, TFont* AFont);
    void btnQueryClick(TObject* Sender) { cycle.btnQueryClick(Sender); }
    void btnHideQryClick(TObject* Sender) { cycle.btnHideQryClick(Sender); }
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);

    report::QueryCycle cycle;
    std::string& last_query_time = cycle.last_query_time;
    int sum_start_row = 0;
    TMemo* Memo1 = nullptr;

private:
    int col(const std::string& name) const { return grid_col ? grid_col->get_col_idx(name) : -1; }
};

namespace report {
// The trial ratio of one position at a trial value V: margin purchase
// (V + C) x 100 / L, empty without a loan; short sale (A + D + C) x 100 / V;
// two decimals; empty for V <= 0 or any other kind.
std::string position_ratio(const std::string& kind, double value, int64_t loan, int64_t collateral, int64_t deposit,
                           int64_t further);
// The whole-lot orders that close one position row: a margin purchase is
// sold ("資", or "券" when bought on `today`), a short sale bought back
// ("券", or "資" when sold on `today`), at the limit of the side; a
// same-day purchase closed by a short sale of a stock whose mark_m is not
// "1" goes at the previous close ("平盤價"). Pieces of at most 499 lots;
// the odd shares and a stock without basic data order nothing, nor does a
// row of no credit kind. `refusal` is set for a row without shares.
Batch mt_close_out_orders(const NameValue& row, const std::string& today, std::string& refusal);
// The account's: (MB + C + A + D) x 100 / (MS + L), empty when that is 0.
std::string account_ratio(double mb, double ms, double loans, double collateral, double deposits, double further);
}  // namespace report
