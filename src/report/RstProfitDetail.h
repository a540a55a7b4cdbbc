#pragma once
// TfrmRstProfitDetail (3906, "未實現損益明細"): the open lots behind one row
// of the unrealised profit summary above it (the summary's "FROM_UP"
// messages drive it: it never queries by itself), with their trial profits,
// and a price of the user's own per cash lot written back to the account
// service ("設定") or taken back ("全部還原").
//
// Mends: the lots shown are filtered by the summary row's account too, so
// another account's lots never show under it; after its one-account query
// the lot result is marked stale, since the day-trade grids read that list
// for every account, but this grid opens a row of the same account again
// from that list without asking while no one else has marked it stale (and
// outside the service's forced windows); a negative user price is refused
// ("輸入錯誤 !").
#include <cstdint>
#include <string>

#include "forms/BGrid.h"

class TfrmRstProfitDetail : public TfrmBGrid {
    VCL_CLASS(TfrmRstProfitDetail, TfrmBGrid)
public:
    TfrmRstProfitDetail(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override { setting_text = text; }
    void show_Data() override;
    void filter_data() override;
    void init_grid() override;
    void do_subtotal();
    void btnSetupClick(TObject* Sender);
    void btnResetClick(TObject*) { btnSetupClick(btnReset); }
    void gidDataCellValidate(TObject* Sender, int ACol, int ARow, std::string& Value, bool& Valid);
    void gidDataGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState State, TBrush* ABrush, TFont* AFont);
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);

    int total_row = -1;
    bool busy = false;
    // The status of the last lot query when it failed (empty after one
    // that answered): the subtotal step leaves it in place.
    std::string lots_failure;
    std::string prev_selection;

private:
    // The lots this grid's own query left in the shared list: of which
    // account, and the stale marks of "RstDet" right after its own.
    struct OwnLots {
        std::string bracc;
        std::uint64_t marks = 0;
        bool valid = false;
    };
    // Whether the shared list still holds exactly this account's lots of
    // this grid's last query (stale only by this grid's own mark).
    bool own_lots_valid(const std::string& bracc) const;
    OwnLots own_lots;
    void show_lots(NameValue* msg);
    void refill();
    void trial(const std::string& price);
    int col(const std::string& name) const { return grid_col ? grid_col->get_col_idx(name) : -1; }
};
