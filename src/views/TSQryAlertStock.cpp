// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include "views/TSQryAlertStock.h"

#include <ace/Guard_T.h>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/GridShared.h"

namespace {

// Fills a grid with flagged stocks from id lists already held in the shared variables, looking
// each id up in the stock store. FormCreate wires the drawing hooks and declares the columns,
// init_grid lays them out and records where the id and name columns ended up, and filter_data adds
// the rows and writes the status text. Those two recorded positions are shared by filter_data and
// both drawing hooks, so init_grid has to run before them.
const char* const kMarkLists[] = {"all_mark_w", "all_mark_p", "all_mark_l", "all_mark_t", "all_mark_u"};
const char* const kNumberFields[] = {"order_limit", "orders_limit", "mark_w", "mark_p", "mark_l", "mark_t", "mark_u"};

// Red sits in the low byte, so rgb(255, 128, 80) gives 0x5080FF. Nothing masks the parts, so each
// must lie in 0 to 255.
constexpr TColor rgb(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }

}  // namespace

TfrmTSQryAlertStock::TfrmTSQryAlertStock(TComponent* owner_, TPanel* host) : TfrmBGrid(owner_, host, 89) {
    setCaption("交易所警示股查詢");
}

void TfrmTSQryAlertStock::FormCreate(TObject* Sender) {
    TfrmBGrid::FormCreate(Sender);
    gidData->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    gidData->OnGetCellColor = [this](TObject* s, int r, int c, TGridDrawState st, TBrush* b, TFont* f) {
        gidDataGetCellColor(s, r, c, st, b, f);
    };
    for (TControl* c : std::initializer_list<TControl*>{lblAccCap, cbxacc_mix, labItem, cbxitem_type, lblSidCap,
                                                        edtstock_id, btnIDQry, labstock_name, labTType, cbxtrade_type})
        c->setVisible(false);
    cbxitem_type->setItemIndex(0);
    cbxtrade_type->setItemIndex(0);
    gidData->setGridLineColor(rgb(96, 96, 96));
    grid_col->add_col("stock_id", "代碼", 80, 1);
    grid_col->add_col("stock_name", "名稱", 80, 1);
    grid_col->add_col_type("order_limit", "單筆預繳款券張數", 100, 1, 20);
    grid_col->add_col_type("orders_limit", "累計預繳款券張數", 100, 1, 20);
    grid_col->add_col_type("mark_w", "處置股票註記", 100, 1, 21);
    grid_col->add_col_type("mark_p", "注意股票註記", 100, 1, 21);
    grid_col->add_col_type("mark_l", "委託限制註記", 100, 1, 21);
    grid_col->add_col_type("mark_t", "投資理財節目異常推介個股", 100, 1, 21);
    grid_col->add_col_type("mark_u", "特殊異常有價證券", 100, 1, 21);
    grid_col->set_key("stock_id");
}

void TfrmTSQryAlertStock::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    TfrmBGrid::FormClose(Sender, Action);
}

void TfrmTSQryAlertStock::init_grid() {
    grid_col->order_cols();
    grid_col->set_grid();
    // Looked up after ordering and layout, because the positions must be those of the finished
    // grid.
    stock_id_col = grid_col->get_col_idx("stock_id");
    stock_name_col = grid_col->get_col_idx("stock_name");
}

void TfrmTSQryAlertStock::filter_data() {
    // Held for the whole refill, so that other code taking grid_lock does not meet a half-filled
    // grid.
    ACE_Guard<GridLock> guard(grid_lock);
    GVar* vars = MyGVar::instance();
    // Each list is "id,id,..."; joined with "," so the last id of one list
    // and the first of the next stay apart.
    std::string ids;
    for (const char* list : kMarkLists) {
        const std::string text = vars->get(list);
        if (text.empty()) continue;
        if (!ids.empty() && ids.back() != ',') ids += ",";
        ids += text;
    }
    StockBase* base = MyStockBase::instance();
    if (SplitListPtr items = split_to_list(ids, ","))
        for (const std::string& raw : *items) {
            const std::string id = trim_blanks(raw);
            // Blank items, such as one after a trailing comma, and ids the stock store does not
            // know give no row.
            const NameValue* rec = id.empty() ? nullptr : base->get(id);
            if (!rec) continue;
            NameValue row;
            // The record's own id wins; the list's id stands in when the record has none, so the
            // key is never blank.
            row.set("stock_id", rec->get("stock_id").empty() ? id : rec->get("stock_id"));
            row.set("stock_name", rec->get("stock_name"));
            for (const char* field : kNumberFields) row.set(field, std::to_string(to_int_trim(rec->get(field))));
            int at = -1;
            grid_col->add_row("stock_id", &row, at, false);
        }
    const int rows = gidData->RowCount() - 1;
    // Row 0 holds the captions, so four grid rows mean three stocks. A single data row with an
    // empty id is a blank row and counts as no data.
    const bool none = rows < 1 || (rows == 1 && gidData->Cells(stock_id_col, 1).empty());
    show_status(none ? "查無資料, 查詢時間 : " + forms::local_hms()
                     : "資料 : " + std::to_string(rows) + " 筆, 查詢時間 : " + forms::local_hms());
}

// Replaces the base handler with an empty one, so messages do not change this grid.
void TfrmTSQryAlertStock::Update_Form(NameValue*) {}

void TfrmTSQryAlertStock::gidDataGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush,
                                              TFont* AFont) {
    if (ARow == 0) {
        ABrush->Color = clBtnFace;
        AFont->Color = clBlack;
        return;
    }
    if (ACol != stock_name_col) return;
    ABrush->Color = clBlack;
    // The name takes its colour from the MT value of the stock in the same row: "1" cyan, "2"
    // yellow, "7" orange, and any other value light blue.
    const std::string mt = MyStockBase::instance()->get_value(gidData->Cells(stock_id_col, ARow), "MT");
    AFont->Color = mt == "1"   ? rgb(0, 255, 255)
                   : mt == "2" ? rgb(255, 255, 0)
                   : mt == "7" ? rgb(255, 128, 80)
                               : rgb(166, 202, 240);
}

void TfrmTSQryAlertStock::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    VAlign = vtaCenter;
    if (ARow == 0)
        HAlign = taCenter;
    else
        HAlign = ACol == stock_id_col || ACol == stock_name_col ? taLeftJustify : taCenter;
}
