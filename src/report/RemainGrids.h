#pragma once
// The open margin lots: margin purchases (RemainMb, 3907, tag "RemMB") and
// short sales (RemainMs, 3908, tag "RemMS"), one row per lot, sorted by
// account, stock and day, closed by a "小計" row. Stand-alone, or the
// lower (or, for margin purchases, upper) grid of an inventory holder,
// which narrows them to one account and stock and restarts their query.
// One RemainTraits row per grid over one body and the query cycle.
//
// Mend: the subtotals are summed as 64-bit amounts from the decimal cell
// texts and rounded halves away from zero (account Money), so large sums
// never lose digits.
#include <string>
#include <vector>

#include "forms/BGrid.h"
#include "report/QueryCycle.h"

namespace report {

struct RemainCol {
    const char* name;
    const char* caption;
    int width;
    int state;
    int type;
    const char* filter;
};

struct RemainTraits {
    const char* caption;
    const char* tag;
    std::vector<RemainCol> cols;
    std::vector<std::string> sums;  // columns summed into the "小計" row
    const char* start_message;      // the holder's restart: "FROM_UP_MB_QRY" or "FROM_UP_QRY"
    bool keeps_rows_on_clear;       // "clear_data" leaves the rows (the short lots grid)
    bool short_lots;                // the short lots grid's log lines and fitting
    const CycleSpec* cycle;
};

class RemainGrid : public TfrmBGrid {
public:
    RemainGrid(TComponent* owner, TPanel* host, const RemainTraits& traits);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override { setting_text = text; }
    void show_Data() override { TfrmBGrid::show_Data(); }
    void filter_data() override;
    void init_grid() override;

    void btnQueryClick(TObject* Sender) { cycle.btnQueryClick(Sender); }
    void btnHideQryClick(TObject* Sender) { cycle.btnHideQryClick(Sender); }
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);

    const RemainTraits& traits;
    QueryCycle cycle;
    std::string& last_query_time = cycle.last_query_time;
    bool& qry_busy = cycle.qry_busy;

private:
    void log(const std::string& text) const;
    void filters_from(NameValue* msg);
    void add_subtotal();
    int col(const std::string& name) const { return grid_col ? grid_col->get_col_idx(name) : -1; }
};

// The subtotal of cell texts: thousands separators dropped, each read as a
// decimal (junk and empty read 0), summed and rounded to a whole number
// with thousands separators.
std::string subtotal_text(const std::vector<std::string>& cells);

}  // namespace report

class TfrmRemainMb : public report::RemainGrid {
    VCL_CLASS(TfrmRemainMb, TfrmBGrid)
public:
    TfrmRemainMb(TComponent* owner, TPanel* host);
};

class TfrmRemainMs : public report::RemainGrid {
    VCL_CLASS(TfrmRemainMs, TfrmBGrid)
public:
    TfrmRemainMs(TComponent* owner, TPanel* host);
};
