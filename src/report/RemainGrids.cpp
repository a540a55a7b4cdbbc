/*
 * Fills, sorts and totals a grid of lots from a shared query list, one body serving two forms that
 * take their columns and wording from a static traits table. The query cycle is handed two
 * callbacks, one to rebuild the rows and one to empty them. A refill reads the list under the
 * traits' tag, sorts it, writes the status line and appends the subtotal last. Messages enter
 * through Update_Form, which narrows the account and stock filters and then refills from the list
 * at hand or restarts the query. Columns are looked up by name at each use, so FormCreate has to
 * define them before a refill.
 */
#include "report/RemainGrids.h"

#include <ace/Guard_T.h>

#include "account/BCInfo.h"
#include "account/Money.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/GridShared.h"
#include "report/Cycles.h"

namespace report {

// Cells "1,200" and "34.5" add up to 1234.5 and come back as "1,235"; an empty list sums to zero.
std::string subtotal_text(const std::vector<std::string>& cells) {
    double sum = 0;
    for (const auto& c : cells) sum += account::decimal(account::without_commas(c));
    return thousands_sep(account::num(account::round_whole(sum)));
}

// The traits are kept by reference and must outlive the form; both callers pass function-local
// statics.
RemainGrid::RemainGrid(TComponent* owner, TPanel* host, const RemainTraits& t)
        : TfrmBGrid(owner, host, 77), traits(t), cycle(*this, *t.cycle) {
    setCaption(t.caption);
    // The status line takes the form's black: its text must be light to be read.
    StatusBar1->Font()->Color = clWhite;
    // Both callbacks capture this, which holds because the cycle is a member of the same object.
    cycle.fill = [this] { filter_data(); };
    cycle.empty_rows = [this] { clear_grid(); };
}

// The base step runs first, and the handlers and settings below are laid over whatever it set.
void RemainGrid::FormCreate(TObject* Sender) {
    TfrmBGrid::FormCreate(Sender);
    gidData->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    btnQry->OnClick = [this](TObject* s) { btnQueryClick(s); };
    btnHideQry->OnClick = [this](TObject* s) { btnHideQryClick(s); };
    gidData->setGridLineColor(RGB(96, 96, 96));
    // The filter text travels with each column, so the trade type is narrowed from the start;
    // "NULL" is the text for a column without a condition, as in filters_from.
    for (const RemainCol& c : traits.cols)
        grid_col->add_col_filter(c.name, c.caption, c.width, c.state, c.type, c.filter);
    cbxitem_type->setItemIndex(0);
    for (TControl* c : std::initializer_list<TControl*>{labItem, cbxitem_type, labTType, cbxtrade_type})
        c->setVisible(false);
    // The hidden pickers still get an index, so whatever reads them finds the first entry.
    cbxtrade_type->setItemIndex(0);
    // A reference into the cycle: this empties the cycle's own record of its last query.
    last_query_time.clear();
    cycle.prev_selection.clear();
}

// caFree makes the VCL destroy the form once closing is done, so no pointer to it may be used
// afterwards. It is set before the base call, which takes Action by reference and may still change
// it.
void RemainGrid::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    TfrmBGrid::FormClose(Sender, Action);
}

void RemainGrid::init_grid() {
    if (!grid_col) return;
    grid_col->order_cols();
    grid_col->set_grid();
    // Rows are keyed by r_key, the one column that both tables give the state kNever.
    grid_col->set_key("r_key");
}

void RemainGrid::log(const std::string& text) const {
    bill_log(" " + std::string(traits.cycle->unit) + "::" + text + "\r\n");
}

// Must run after the sort, or the total would be sorted in among the lots, and once per fill, or
// the earlier total would be summed too. With RowCount 4 the lots are rows 1 to 3 and the total
// becomes row 4.
void RemainGrid::add_subtotal() {
    const int row = gidData->RowCount();
    std::vector<std::pair<int, std::vector<std::string>>> sums;
    for (const auto& name : traits.sums) {
        const int c = col(name);
        // A summed name that is no column of the grid is passed over without a message.
        if (c < 0) continue;
        std::vector<std::string> cells;
        for (int r = 1; r < row; ++r) cells.push_back(gidData->Cells(c, r));
        sums.emplace_back(c, std::move(cells));
    }
    gidData->setRowCount(row + 1);
    // Every cell is blanked first, so only the summed columns and the label carry text.
    for (int c = 0; c < gidData->ColCount(); ++c) gidData->setCells(c, row, "");
    for (const auto& [c, cells] : sums) gidData->setCells(c, row, subtotal_text(cells));
    if (const int sid = col("stock_id"); sid >= 0) gidData->setCells(sid, row, "小計");
}

// Sends no query itself: it shows what the list under the traits' tag holds now, through the
// filters set at this moment.
void RemainGrid::filter_data() {
    // A true answer ends the refill before the rows or the status line are touched.
    if (cycle.refill_keeps_failure()) return;
    const bool ms = traits.short_lots;
    std::string t = cycle.now();
    log(ms ? "filter_data ... st " : "filter_data .... st ");
    if (const BCList* list = MyBCInfo::instance()->get_qry_list(traits.tag)) {
        log(std::string(ms ? "filter_data, lst->Count= " : "filter_data , lst->Count= ") +
            std::to_string(list->size()) + " ");
        // Borrowed pointers: the list keeps the records, and this vector serves just the one fill.
        std::vector<NameValue*> rows;
        for (const auto& r : *list) rows.push_back(r.get());
        gidData->setVisible(false);
        grid_col->fill_grid("", &rows, true);
        gidData->setVisible(true);
    } else {
        log(ms ? "filter_data ... lst= 0 " : "filter_data , lst= 0 ");
    }
    const int acc = col("acc_mix"), sid = col("stock_id"), day = col("trade_date");
    // RowCount includes the header, so above 2 means at least two lots; the sort takes indexes, so
    // all three columns must exist.
    if (gidData->RowCount() > 2 && acc >= 0 && sid >= 0 && day >= 0)
        gidData->SortByColumns({{acc, sdAscending}, {sid, sdAscending}, {day, sdAscending}});
    // The short lots grid reports the time after the fill, the margin grid the time before it.
    if (ms) t = cycle.now();
    // Counted before add_subtotal, so the status line gives the lots alone.
    const int n = gidData->RowCount() - 1;
    if (n <= 0) {
        show_status(cycle.refill_status("查無資料, 查詢時間 : " + t));
    } else {
        show_status(cycle.refill_status("資料 : " + std::to_string(n) + " 筆, 查詢時間 : " + t));
        add_subtotal();
        gidData->AutoSizeColumns(true, 4);
        if (ms) gidData->AutoSizeRows(true, 2);
    }
    StatusBar1->Repaint();
    if (!ms) log("filter_data .... ed ");
}

// Sets the filters alone; each caller follows with a refill or a restart that applies them. An
// empty value lifts that column's condition.
void RemainGrid::filters_from(NameValue* msg) {
    const std::string acc = msg->get("acc_mix");
    const std::string sid = msg->get("stock_id");
    grid_col->set_filter("acc_mix", acc.empty() ? "NULL" : "=" + acc);
    grid_col->set_filter("stock_id", sid.empty() ? "NULL" : "=" + sid);
}

// The lock is held until the message is fully handled, the refill included. Without a message or a
// column set nothing happens.
void RemainGrid::Update_Form(NameValue* msg) {
    if (!msg || !grid_col) return;
    ACE_Guard<GridLock> guard(grid_lock);
    const std::string type = msg->get("data_type");
    if (type == "clear_data") {
        // The short lots grid keeps yesterday's lots until its next query.
        if (!traits.keeps_rows_on_clear) clear_grid();
    } else if (type == "FROM_UP_DblClick") {
        filters_from(msg);
        filter_data();
    } else if (type == traits.start_message) {
        if (!qry_busy) {
            // Raised before the restart, so a second restart message arriving during the call
            // starts no other query. The flag is the cycle's own, held by reference.
            qry_busy = true;
            log("FROM_UP_QRY ... qry_post=Y .. call btnQueryClick ");
            filters_from(msg);
            btnHideQryClick(btnHideQry);
        }
        qry_busy = false;
    } else {
        TfrmBGrid::Update_Form(msg);
    }
}

// col gives -1 for an absent column, which matches no real index, so a missing name falls through
// to the right-aligned default.
void RemainGrid::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    VAlign = vtaCenter;
    if (ARow == 0 || ACol == col("trade_date") || ACol == col("acc_mix"))
        HAlign = taCenter;
    else if (ACol == col("stock_id") || ACol == col("stock_name"))
        HAlign = taLeftJustify;
    else
        HAlign = taRightJustify;
}

}  // namespace report

// ------------------------------------------------------------ the family

namespace {

constexpr int kShown = 1, kHidden = 0, kNever = -1;
// Columns typed kSeparators hold share counts and amounts, and subtotal_text drops commas before
// reading them.
constexpr int kText = 0, kSeparators = 9;

// Built at the first call and kept to the end of the program, which the form's reference relies
// on. Each name in sums must match one in cols, or add_subtotal leaves it out.
const report::RemainTraits& margin_lots() {
    static const report::RemainTraits t{.caption = "融資餘額明細",
                                        .tag = "RemMB",
                                        .cols = {{"acc_mix", " 分  行 - 帳  號  ", 145, kShown, kText, "NULL"},
                                                 {"trade_date", "交易日", 70, kShown, kText, "NULL"},
                                                 {"stock_id", "代 碼", 50, kShown, kText, "NULL"},
                                                 {"stock_name", "名 稱", 55, kShown, kText, "NULL"},
                                                 {"quantity", "股數", 60, kShown, kSeparators, "NULL"},
                                                 {"tQr", "未償還股數", 80, kShown, kSeparators, "NULL"},
                                                 {"trade_price", "單價", 65, kShown, kText, "NULL"},
                                                 {"mb_price", "融資金額", 80, kShown, kSeparators, "NULL"},
                                                 {"tPr", "未還融資金額", 80, kShown, kSeparators, "NULL"},
                                                 {"tPs", "自備款", 80, kShown, kSeparators, "NULL"},
                                                 {"interest", "融資利息", 50, kShown, kSeparators, "NULL"},
                                                 {"maintain", "維持率", 55, kHidden, kText, "NULL"},
                                                 {"r_key", "r_key", 55, kNever, kText, "NULL"},
                                                 {"trade_type", "", 80, kHidden, kText, "=資"}},
                                        .sums = {"interest", "tPr", "tPs", "tQr", "mb_price"},
                                        .start_message = "FROM_UP_MB_QRY",
                                        .keeps_rows_on_clear = false,
                                        .short_lots = false,
                                        .cycle = &report::cycle_of("RemainMb")};
    return t;
}

// Just four columns are summed; ass_price, dep_price, the ib_ columns and the two part interests
// stay blank in the subtotal row.
const report::RemainTraits& short_lots() {
    static const report::RemainTraits t{.caption = "融券餘額明細",
                                        .tag = "RemMS",
                                        .cols = {{"acc_mix", " 分  行 - 帳  號  ", 145, kShown, kText, "NULL"},
                                                 {"trade_date", "交易日", 70, kShown, kText, "NULL"},
                                                 {"stock_id", "代 碼", 50, kShown, kText, "NULL"},
                                                 {"stock_name", "名 稱", 55, kShown, kText, "NULL"},
                                                 {"quantity", "股數", 60, kShown, kSeparators, "NULL"},
                                                 {"tQr", "未償還股數", 80, kShown, kSeparators, "NULL"},
                                                 {"trade_price", "單價", 65, kShown, kText, "NULL"},
                                                 {"ass_price", "擔保款", 70, kShown, kSeparators, "NULL"},
                                                 {"tAss", "擔保款餘額", 80, kShown, kSeparators, "NULL"},
                                                 {"ass_int", "擔保款利息", 45, kShown, kSeparators, "NULL"},
                                                 {"dep_price", "保證金", 70, kShown, kSeparators, "NULL"},
                                                 {"tDep", "保證金餘額", 80, kShown, kSeparators, "NULL"},
                                                 {"dep_int", "保證金利息", 45, kShown, kSeparators, "NULL"},
                                                 {"ib_price", "標借費", 50, kShown, kSeparators, "NULL"},
                                                 {"ib_int", "標借費利息", 45, kShown, kSeparators, "NULL"},
                                                 {"interest", "合計利息", 65, kShown, kSeparators, "NULL"},
                                                 {"maintain", "維持率", 55, kHidden, kText, "NULL"},
                                                 {"r_key", "r_key", 55, kNever, kText, "NULL"},
                                                 {"trade_type", "", 80, kHidden, kText, "=券"}},
                                        .sums = {"tQr", "interest", "tAss", "tDep"},
                                        .start_message = "FROM_UP_QRY",
                                        .keeps_rows_on_clear = true,
                                        .short_lots = true,
                                        .cycle = &report::cycle_of("RemainMs")};
    return t;
}

}  // namespace

TfrmRemainMb::TfrmRemainMb(TComponent* owner, TPanel* host) : RemainGrid(owner, host, margin_lots()) {
    setName("frmRemainMb");
}
TfrmRemainMs::TfrmRemainMs(TComponent* owner, TPanel* host) : RemainGrid(owner, host, short_lots()) {
    setName("frmRemainMs");
}
