#pragma once
// The exchange's warning stocks: every stock of the five mark lists the
// table service loads at login (disposition, attention, order restriction,
// abnormal recommendation, special abnormal securities), one row a stock,
// with its prepayment limits and marks. Nothing is queried here: a
// re-query reads the lists again.
#include <string>

#include "forms/BGrid.h"

class TfrmTSQryAlertStock : public TfrmBGrid {
    VCL_CLASS(TfrmTSQryAlertStock, TfrmBGrid)
public:
    TfrmTSQryAlertStock(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void init_grid() override;
    void filter_data() override;
    void Update_Form(NameValue* msg) override;

    void gidDataGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState AState, TBrush* ABrush, TFont* AFont);
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);

    int stock_id_col = -1, stock_name_col = -1;
};
