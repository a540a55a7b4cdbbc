#pragma once
// TfrmTSReplyTrade (3914, "成交回報"): the day's filled orders of the chosen
// account from the order book, one row per account, stock, item type, trade
// type and side (prices averaged by quantity, quantities summed, order
// numbers, times and keys listed), refilled on every order reply; its
// "明細" button shows a row's fills in the detail view below it when it sits
// in the trade reply holder.
// TfrmTSReplyTradeHist (3915, "成交回報(明細)"): the single fills of the
// order numbers last chosen with "明細"; it follows no book by itself.
//
// Mends, each for correct rows and kept settings:
//   - a group whose ordered quantities add up to 0 keeps its first order's
//     price instead of dividing by nothing;
//   - the detail view matches the chosen order numbers as whole items of
//     their list, not as a substring of the list text;
//   - the settings string is encoded (ENC "N" asks for it plain), so a page
//     layout keeps it; a plain string is still read.
#include <memory>
#include <string>
#include <vector>

#include "forms/BGrid.h"
#include "order/TSReplyShared.h"

class TfrmTSReplyTrade : public TfrmBGrid {
    VCL_CLASS(TfrmTSReplyTrade, TfrmBGrid)
public:
    TfrmTSReplyTrade(TComponent* owner, TPanel* host);
    ~TfrmTSReplyTrade() override;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue* msg) override;
    std::string get_setting() override;
    void filter_data() override;
    void init_grid() override;
    void sort();

    void btnQryClick(TObject* Sender);
    void gidDataButtonClick(TObject* Sender, int ACol, int ARow);
    void gidDataDblClickCell(TObject* Sender, int ARow, int ACol);
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);
    void gidDataGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState State, TBrush* ABrush, TFont* AFont);

    // The rows of the filled orders folded by account, stock, item type,
    // trade type and side, in book order (new records, the caller's).
    static std::vector<std::unique_ptr<NameValue>> aggregate(const std::vector<NameValue*>& orders);

private:
    int col(const char* key) const;
    // Tells the holder's detail view the fills of the row (nothing when
    // the view sits in no holder).
    void show_detail(int row);
    order::ViewLog day_log;
};

class TfrmTSReplyTradeHist : public TfrmBGrid {
    VCL_CLASS(TfrmTSReplyTradeHist, TfrmBGrid)
public:
    TfrmTSReplyTradeHist(TComponent* owner, TPanel* host);
    ~TfrmTSReplyTradeHist() override;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue* msg) override;
    void show_Data() override;
    std::string get_setting() override;
    void filter_data() override;
    void init_grid() override;

    void btnQryClick(TObject* Sender);
    void gidDataDblClickCell(TObject* Sender, int ARow, int ACol);
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);
    void gidDataGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState State, TBrush* ABrush, TFont* AFont);

    // The trade_tid_no of the last "FROM_UP_DblClick" (several joined by ",").
    std::string selected_tids;
    bool fill_suspended = false;

private:
    int col(const char* key) const;
};
