#pragma once
// The inventory grids: cash (DepCD, 3302), margin purchase (DepMb, 3901),
// short sale (DepMs, 3902), the whole inventory in whole lots (DepNoB, 3305)
// and share by share (DepAll, 3301). One family: each grid is a DepTraits
// row (holding groups shown, header rows, the order kinds it offers, the
// credit kinds it orders, its holder notices) over one grid body, the query
// cycle and the order batch builder. All read the shared "Dep" result.
#include <memory>
#include <string>

#include "forms/BGrid.h"
#include "report/OrderBatch.h"
#include "report/QueryCycle.h"

class TMemo;
class TRadioButton;

namespace report {

struct DepTraits {
    const char* caption;      // window caption
    const char* memo;         // lblMemo after init_grid
    unsigned groups;          // holding groups shown (WalkMask bits)
    int head_rows;            // 2 for one group, 3 for all three
    bool whole_thousands;     // cash balances cut to whole thousands
    bool spaced_captions;     // "代 碼", "昨日餘額", " 委 " ... (the all-inventory grid)
    unsigned walks;           // credit kinds ordered
    bool odd_lots;            // the odd-lot order kinds offered
    const char* acc_caption;  // the account column's caption
    bool dbl_click_relay;     // a double click tells the holder ("FROM_UP_DblClick")
    bool acc_in_settings;     // get_setting adds "<acc>"
    bool fill_log;            // filter_data logs the list's size
    const CycleSpec* cycle;
};

class DepGrid : public TfrmBGrid {
public:
    DepGrid(TComponent* owner, TPanel* host, const DepTraits& traits);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override;
    void filter_data() override;
    void init_grid() override;

    void btnQueryClick(TObject* Sender) { cycle.btnQueryClick(Sender); }
    void btnHideQryClick(TObject* Sender) { cycle.btnHideQryClick(Sender); }
    void btnClearDepClick(TObject* Sender);
    void arbitem_type0Click(TObject* Sender);
    void Mmemm(TObject* Sender);
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);
    void gidDataGetCellColor(TObject* Sender, int ARow, int ACol, TGridDrawState State, TBrush* ABrush, TFont* AFont);
    void gidDataCanEditCell(TObject* Sender, int ARow, int ACol, bool& CanEdit);
    void gidDataDblClickCell(TObject* Sender, int ARow, int ACol);

    // The rows the order buttons take: every row with a check box ("全下"),
    // or the ticked ones.
    std::vector<std::unique_ptr<NameValue>> taken_rows(bool all) const;
    // Body cells cleared, header rows kept (with their "委" / "成").
    void empty_rows();

    const DepTraits& traits;
    QueryCycle cycle;
    std::string order_kind;
    std::string& last_query_time = cycle.last_query_time;
    int head_rows = 2;

    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TRadioButton* arbitem_type0 = nullptr;
    TRadioButton* arbitem_type1 = nullptr;
    TRadioButton* arbitem_type2 = nullptr;
    TRadioButton* arbitem_type3 = nullptr;
    TButton* btnClearSel = nullptr;
    TButton* btnClearDep = nullptr;
    TButton* btnDepToReserv = nullptr;
    TButton* btnClearAll = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TLabel* lblMemo = nullptr;
    TLabel* labUnit = nullptr;
    TMemo* Memo1 = nullptr;

private:
    void build_top_bar();
    void define_columns();
    void merge_header();
    void write_order_words();
    bool row_orderable(int row) const;
    int col(const std::string& name) const;
};

}  // namespace report

class TfrmDepCD : public report::DepGrid {
    VCL_CLASS(TfrmDepCD, TfrmBGrid)
public:
    TfrmDepCD(TComponent* owner, TPanel* host);
};

class TfrmDepMb : public report::DepGrid {
    VCL_CLASS(TfrmDepMb, TfrmBGrid)
public:
    TfrmDepMb(TComponent* owner, TPanel* host);
};

class TfrmDepMs : public report::DepGrid {
    VCL_CLASS(TfrmDepMs, TfrmBGrid)
public:
    TfrmDepMs(TComponent* owner, TPanel* host);
};

class TfrmDepNoB : public report::DepGrid {
    VCL_CLASS(TfrmDepNoB, TfrmBGrid)
public:
    TfrmDepNoB(TComponent* owner, TPanel* host);
};

class TfrmDepAll : public report::DepGrid {
    VCL_CLASS(TfrmDepAll, TfrmBGrid)
public:
    TfrmDepAll(TComponent* owner, TPanel* host);
};
