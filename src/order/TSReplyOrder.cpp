// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include "order/TSReplyOrder.h"

#include <ace/Guard_T.h>

#include <algorithm>
#include <exception>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/BGrid.h"
#include "forms/GridShared.h"
#include "order/Confirm.h"
#include "order/ConfirmMulti.h"
#include "order/DialogSupport.h"
#include "platform/ComponentWatch.h"
#include "platform/Forms.h"
#include "platform/SysUtils.h"
#include "platform/Threads.h"
#include "platform/Wait.h"
#include "trade/OrderInterface.h"
#include "trade/RtReply.h"
#include "trade/TDay.h"

namespace order {

namespace {

// GridCol states and cell types.
constexpr int kFixed = 2, kShown = 1, kHidden = 0, kInternal = -1;
constexpr int kText = 0, kCheck = 2, kButton = 3;

// One row of the column table. state takes one of kFixed, kShown, kHidden and kInternal, and type
// one of kText, kCheck and kButton.
struct ColumnSpec {
    const char* key;
    const char* caption;
    int width;
    int state;
    int type;
};

// The key ties a column to the record field of that name and to the lookups in col() and cell(). A
// key changed here alone makes those lookups give -1 or an empty text, and the code behind them
// then skips its work without a word. Columns kept from view still matter: unique_no is kInternal,
// yet the refills read its cells to find rows.
const ColumnSpec kColumns[] = {
        {"SEL", "", 20, kFixed, kCheck},
        {"MQ", "改量", 35, kFixed, kButton},
        {"MP", "改價", 35, kFixed, kButton},
        {"item_type", "型態", 60, kShown, kText},
        {"acc_mix", "分行-帳號", 140, kShown, kText},
        {"buy_sell", "B/S", 28, kShown, kText},
        {"stock_id", "代碼", 50, kShown, kText},
        {"stock_name", "名稱", 100, kShown, kText},
        {"trade_type", "類別", 28, kShown, kText},
        {"quoted_price", "委託價", 55, kShown, kText},
        {"quantity", "委託量", 45, kShown, kText},
        {"trade_price", "成交價", 55, kShown, kText},
        {"deal_quantity", "成交量", 45, kShown, kText},
        {"rst_quan", "未成交", 55, kShown, kText},
        {"delete_quantity", "刪量", 40, kShown, kText},
        {"odr_cond", "委託別", 45, kShown, kText},
        {"price_strategy", "價格別", 45, kShown, kText},
        {"response_code", "狀態", 40, kShown, kText},
        {"place_date", "委託日期", 75, kHidden, kText},
        {"place_time", "委託時間", 70, kShown, kText},
        {"unique_no", "", 200, kInternal, kText},
        {"trade_tid_no", "委託書號", 70, kShown, kText},
        {"order_number", "流水號", 50, kInternal, kText},
        {"tid_no", "單號", 72, kHidden, kText},
        {"response_msg", "備　　　　　註", 250, kShown, kText},
        {"source", "來源碼", 35, kHidden, kText},
        {"source_name", "來源", 35, kShown, kText},
        {"MT", "市場別", 25, kHidden, kText},
        {"agent_id", "營業員", 45, kHidden, kText},
        {"expire_date", "有效日", 10, kHidden, kText},
};

// The wait before the next deferred pass over the grid: four times what the
// last pass took (50 ms to a second), so that a burst of replies leaves the
// GUI thread most of its time for the replies themselves. A pass that costs
// little (a refill writing only the changed rows) still waits 50 ms: twenty
// passes a second keep the view current to the eye, and a burst does not
// spend the time saved on more passes.
unsigned pause_after(unsigned elapsed_ms) { return std::clamp(4 * elapsed_ms, 50u, 1000u); }

// One update of the grid over a refill, its sort, pruning and sizing: the
// rows on screen that come out as they were are not repainted.
class GridUpdate {
public:
    // The update is tied to the scope, so an early return or an exception still ends it; a
    // BeginUpdate without its EndUpdate would leave the grid unpainted.
    explicit GridUpdate(TAdvStringGrid* grid) : grid_(grid) { grid_->BeginUpdate(); }
    ~GridUpdate() { grid_->EndUpdate(); }
    // A copy would call EndUpdate a second time for one BeginUpdate.
    GridUpdate(const GridUpdate&) = delete;
    GridUpdate& operator=(const GridUpdate&) = delete;

private:
    TAdvStringGrid* grid_;
};

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
bool setting_yes(const char* key) { return MyGVar::instance()->get(key) == "Y"; }

TButton* bar_button(TfrmBGrid& form, TPanel* bar, const char* name, const char* caption, int left, int width) {
    // The form is the owner and frees the button, so the view keeps plain pointers and deletes
    // none of them.
    auto* b = new TButton(&form);
    b->setName(name);
    b->setParent(bar);
    b->setCaption(caption);
    b->SetBounds(left, 3, width, 24);
    return b;
}

TLabel* bar_label(TfrmBGrid& form, TPanel* bar, const char* name, const char* caption, int left, int width) {
    auto* l = new TLabel(&form);
    l->setName(name);
    l->setParent(bar);
    l->setCaption(caption);
    l->SetBounds(left, 9, width, 16);
    l->Font()->Color = clWhite;
    return l;
}

}  // namespace

// Column indexes cached by init_grid; -1 for a column that is absent.
struct OrderReplyCore::Cols {
    // The handlers test an index for -1 before they trust it, because an event's column could
    // otherwise match a column that does not exist.
    int SEL = -1, MQ = -1, MP = -1, item_type = -1, buy_sell = -1, stock_id = -1, stock_name = -1;
    int quoted_price = -1, quantity = -1, trade_price = -1, deal_quantity = -1, rst_quan = -1;
    int delete_quantity = -1, price_strategy = -1, response_code = -1, place_date = -1, place_time = -1;
    int trade_tid_no = -1, response_msg = -1, source_name = -1, MT = -1, acc_mix = -1, unique_no = -1;
    int trade_type = -1, odr_cond = -1;
};

// One class serves two views, and rst is the switch between them: it picks the log file, the list
// of response codes, the way of refilling and the re-query mode. The grid is not ready yet after
// construction; form_create adds the columns and init_grid finds their positions.
OrderReplyCore::OrderReplyCore(TfrmBGrid& f, bool is_rst) : form(f), rst(is_rst), cols(std::make_unique<Cols>()) {
    day_log.open(rst ? "_form_reply_rst.log" : "_form_replyOT.log");
    day_log.write("\n" + FormatDateTime("hh:nn:ss", Now()) + " ========= begin ============= \n");
    codes = ReplyCodes::read(rst ? "OK_CODE" : "CAN_CANCEL_CODE");
    build_controls();
}

OrderReplyCore::~OrderReplyCore() {
    // The single dialog writes into the record freed with this view: it
    // closes first, sending nothing. (The multi dialog keeps no record of
    // ours; it learns of the view's end by itself.)
    if (single_dlg) single_dlg->drop_opener();
}

void OrderReplyCore::log(const std::string& text) { day_log.write(text); }

void OrderReplyCore::build_controls() {
    Panel2 = new TPanel(&form);
    Panel2->setName("Panel2");
    Panel2->setParent(&form);
    Panel2->setAlign(alTop);
    Panel2->setHeight(30);
    Panel2->setColor(clBlack);
    Panel2->setCaption("");
    btnDelSel = bar_button(form, Panel2, "btnDelSel", "btnDelSel", 8, 65);
    btnModQun = bar_button(form, Panel2, "btnModQun", "btnModQun", 80, 65);
    btnDelAll = bar_button(form, Panel2, "btnDelAll", "btnDelAll", 152, 65);
    btnDelChgPri = bar_button(form, Panel2, "btnDelChgPri", "btnDelChgPri", 224, 65);
    btnQuery = bar_button(form, Panel2, "btnQuery", "btnQuery", 300, 89);
    // Both delete buttons share this handler, which looks for "All" in the sender's name. Renaming
    // either button changes what it deletes.
    btnDelSel->OnClick = [this](TObject* s) { btnDelSelClick(s); };
    btnDelAll->OnClick = [this](TObject* s) { btnDelSelClick(s); };
    btnModQun->OnClick = [this](TObject* s) { btnModQunClick(s); };
    // 改價 on the bar changes the price of the ticked orders as 改量 their
    // quantity (the same handler, chosen by the sender).
    btnDelChgPri->OnClick = [this](TObject* s) { btnModQunClick(s); };
    btnQuery->OnClick = [this](TObject* s) { btnQueryClick(s); };
    Panel2->OnResize = [this](TObject* s) { Panel2Resize(s); };

    Panel1 = new TPanel(&form);
    Panel1->setName("Panel1");
    Panel1->setParent(&form);
    Panel1->setAlign(alBottom);
    Panel1->setHeight(34);
    Panel1->setColor(clBlack);
    Panel1->setCaption("");
    // The amounts bar starts hidden. Its labels are written by calculate_amt whether it is shown
    // or not.
    Panel1->setVisible(false);
    lblBuyPris = bar_label(form, Panel1, "lblBuyPris", "委買價金", 8, 60);
    edtBuyAmt = bar_label(form, Panel1, "edtBuyAmt", "edtSellAmt", 70, 88);
    lblSellPris = bar_label(form, Panel1, "lblSellPris", "委賣價金", 170, 60);
    edtSellAmt = bar_label(form, Panel1, "edtSellAmt", "edtSellAmt", 232, 88);
    lblDealPris = bar_label(form, Panel1, "lblDealPris", "成交價金", 332, 60);
    edtTradeAmt = bar_label(form, Panel1, "edtTradeAmt", "edtSellAmt", 394, 88);
    for (TLabel* value : {edtBuyAmt, edtSellAmt, edtTradeAmt}) {
        value->setAlignment(taRightJustify);
        value->Font()->Name = "Arial";
    }

    // Used as a one-shot: upsert starts it and tidy() stops it, so a burst of replies ends in one
    // pass over the amounts.
    tidy_timer = new TTimer(&form);
    tidy_timer->setEnabled(false);
    tidy_timer->setInterval(10);
    tidy_timer->OnTimer = [this](TObject*) { tidy(); };

    refill_timer = new TTimer(&form);
    refill_timer->setEnabled(false);
    refill_timer->setInterval(10);
    refill_timer->OnTimer = [this](TObject*) {
        // Stopped before the work, so that a reply arriving during the refill can start it again.
        refill_timer->setEnabled(false);
        // The query button is disabled while a re-query runs; the grid is then refilled by
        // btnQueryClick itself.
        if (!btnQuery->Enabled()) return;
        const unsigned started = GetTickCount();
        refill_after_replies();
        // A refill of 5 ms waits the minimum of 50 ms, one of 20 ms waits 80 ms and one of 400 ms
        // is held to 1000 ms.
        refill_timer->setInterval(pause_after(GetTickCount() - started));
    };
}

void OrderReplyCore::form_create() {
    TAdvStringGrid* g = form.gidData;
    // The grid passes the row before the column in this event and the two after it, but the column
    // before the row in OnButtonClick. All are plain ints, so a swap would compile and act on the
    // wrong cell.
    g->OnCanEditCell = [this](TObject* s, int r, int c, bool& e) { gidDataCanEditCell(s, r, c, e); };
    g->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    g->OnGetCellColor = [this](TObject* s, int r, int c, TGridDrawState st, TBrush* b, TFont* f) {
        gidDataGetCellColor(s, r, c, st, b, f);
    };
    g->OnButtonClick = [this](TObject* s, int c, int r) { gidDataButtonClick(s, c, r); };
    g->OnGetFormat = [this](TObject* s, int c, TSortStyle& st, std::string& p, std::string& x) {
        gidDataGetFormat(s, c, st, p, x);
    };
    g->setGridLineColor(RGB(96, 96, 96));
    // The columns must exist before the key is set on them and before init_grid asks for their
    // positions.
    define_columns();
    form.grid_col->set_key("unique_no");
    // build_controls gave these buttons their own names as captions; the wording the user sees
    // comes only here.
    btnDelSel->setCaption("選刪");
    btnModQun->setCaption("改量");
    btnDelAll->setCaption("全刪");
    btnDelChgPri->setCaption("改價");
    btnQuery->setCaption("重新查詢");
    form.btnQry->setVisible(false);
    // With the preview on, the form gets the function keys, space and escape before the focused
    // grid does, which form_key_down relies on.
    form.setKeyPreview(true);
}

void OrderReplyCore::define_columns() {
    for (const ColumnSpec& c : kColumns) form.grid_col->add_col_type(c.key, c.caption, c.width, c.state, c.type);
}

int OrderReplyCore::col(const char* key) const { return form.grid_col ? form.grid_col->get_col_idx(key) : -1; }

void OrderReplyCore::init_grid() {
    GridCol* gc = form.grid_col.get();
    if (!gc) return;
    // The columns are ordered and laid out before any index is read. The indexes cached below are
    // positions, so after a change in the column order this method must run again, or the cell
    // events and refills would address the wrong columns.
    gc->order_cols();
    gc->set_grid();
    gc->set_key("unique_no");
    Cols& c = *cols;
    c.SEL = col("SEL");
    c.MQ = col("MQ");
    c.MP = col("MP");
    c.item_type = col("item_type");
    c.buy_sell = col("buy_sell");
    c.stock_id = col("stock_id");
    c.stock_name = col("stock_name");
    c.quoted_price = col("quoted_price");
    c.quantity = col("quantity");
    c.trade_price = col("trade_price");
    c.deal_quantity = col("deal_quantity");
    c.rst_quan = col("rst_quan");
    c.delete_quantity = col("delete_quantity");
    c.price_strategy = col("price_strategy");
    c.response_code = col("response_code");
    c.place_date = col("place_date");
    c.place_time = col("place_time");
    c.trade_tid_no = col("trade_tid_no");
    c.response_msg = col("response_msg");
    c.source_name = col("source_name");
    c.MT = col("MT");
    c.acc_mix = col("acc_mix");
    c.unique_no = col("unique_no");
    c.trade_type = col("trade_type");
    c.odr_cond = col("odr_cond");
    // The form's own code learns here which column holds the check boxes and which the stock id.
    form.check_col = c.SEL;
    form.pm_id_col = c.stock_id;
    // A second lookup, by name, for cell() and calculate_amt. It is rebuilt from empty so that a
    // column no longer present leaves no old position behind.
    col_index.clear();
    for (const Grid_Col& gc_col : gc->get_cols()) col_index[gc_col.name] = gc_col.pos;
    form.gidData->setOptions(form.gidData->Options() << goFixedVertLine << goFixedHorzLine << goVertLine << goHorzLine
                                                     << goColSizing << goEditing);
}

std::string OrderReplyCore::cell(int row, const char* key) const {
    // An unknown column or a row outside the grid gives an empty text, so the rules that read a
    // row through this method need no range checks of their own. Row 0, the header, is inside the
    // range.
    const auto it = col_index.find(key);
    const int c = it == col_index.end() ? -1 : it->second;
    if (c < 0 || row < 0 || row >= form.gidData->RowCount()) return {};
    return form.gidData->Cells(c, row);
}

bool OrderReplyCore::row_has_box(int row) const { return cols->SEL >= 0 && form.gidData->HasCheckBox(cols->SEL, row); }

bool OrderReplyCore::ticked(int row) const {
    bool state = false;
    // A row without a check box counts as not ticked, because GetCheckBoxState then reports no
    // state.
    return cols->SEL >= 0 && form.gidData->GetCheckBoxState(cols->SEL, row, state) && state;
}

// ---- refills

void OrderReplyCore::empty_filter_step(const char* prefix) {
    log(std::string(prefix) + " filter_data ............. ST, acc_list= " + form.reg_filter + "\n");
    // A filter already set ends the step after its log line. Otherwise the first account of the
    // list is chosen, and the account handler is left to set reg_filter.
    if (!form.reg_filter.empty()) return;
    TComboBox* box = form.cbxacc_mix;
    if (box->Items()->Count() > 0) box->setItemIndex(0);
    // With no account at all the filter stays empty, and filter_data then fills nothing.
    if (box->Text().empty()) return;
    form.last_acc.clear();
    log("cbxacc_mixSelect .....\n");
    form.cbxacc_mixSelect(box);
    log("acc_list= " + form.reg_filter + "\n");
}

// The whole refill, for both views: make sure of an account filter, fill from the order book, then
// size the columns and show the count. For the rst view it also records the state that a later
// partial refill may build on.
void OrderReplyCore::filter_data() {
    if (!form.grid_col) return;
    ++refill_count;
    TAdvStringGrid* grid = form.gidData;
    const GridUpdate update(grid);
    if (rst) {
        empty_filter_step((FormatDateTime("hh:nn:ss", Now()) + " " + local_time_ms()).c_str());
        if (!form.reg_filter.empty()) fill_rst();
    } else {
        empty_filter_step((local_date() + " " + local_time_ms()).c_str());
        if (!form.reg_filter.empty()) {
            fill_ot();
        } else {
            log("acc_list = null\n");
        }
    }
    forms::fit_grid(form.gidData);
    // The header takes one row, so the count of orders is one less than the row count.
    form.show_status(refill_status(form.gidData->RowCount() - 1));
    if (!rst) log(local_date() + " " + local_time_ms() + " filter_data ............. ED\n");
    if (rst) {
        // The grid now agrees with the book, so the orders told before need no rewriting. With an
        // empty filter last_inputs stays empty, which tells refill_after_replies that there is
        // nothing to build on.
        told_orders.clear();
        last_inputs = form.reg_filter.empty() ? std::string() : refill_inputs();
    }
}

// Writes all that shapes a refill besides the orders into one text: the account filter, the column
// count and each column's name, filter, position and type. If a column moves from position 3 to 4,
// the text differs and the next refill is a whole one.
std::string OrderReplyCore::refill_inputs() const {
    std::string s = form.reg_filter + "\n" + std::to_string(form.gidData->ColCount()) + "\n";
    for (const Grid_Col& c : form.grid_col->get_cols())
        s += c.name + "=" + c.filter + ":" + std::to_string(c.pos) + ":" + std::to_string(c.type) + "\n";
    return s;
}

void OrderReplyCore::refill_after_replies() {
    // The partial way needs the rst view, a filter and a grid that was filled under the same
    // filter and columns. Failing any of these, the whole refill runs and sets up a new base.
    if (!rst || !form.grid_col || form.reg_filter.empty() || last_inputs.empty() || last_inputs != refill_inputs()) {
        filter_data();
        return;
    }
    ++refill_count;
    TAdvStringGrid* grid = form.gidData;
    const GridUpdate update(grid);
    // The filter is known to be set here, so this call only writes its log line.
    empty_filter_step((FormatDateTime("hh:nn:ss", Now()) + " " + local_time_ms()).c_str());
    // False means that the grid was left untouched, so the whole fill can follow directly.
    if (fill_rst_changes())
        ++partial_refill_count;
    else
        fill_rst();
    forms::fit_grid(form.gidData);
    form.show_status(refill_status(form.gidData->RowCount() - 1));
    told_orders.clear();
    last_inputs = refill_inputs();
}

// The book's orders of the account filter that pass the row rule, in list
// order, each logged.
std::vector<NameValue*> OrderReplyCore::rst_rows(const std::vector<NameValue*>& list) {
    // Reads the book's records, not the grid, so it gives the same answer for a whole and a
    // partial refill. The log lines are gathered and written once at the end, which spares a burst
    // one file write per order.
    log(FormatDateTime("hh:nn:ss", Now()) + " ========= filter_data , curD= " + local_date() +
        ", TD= " + MyTDay::instance()->get_value("t_date") + " \n");
    std::vector<NameValue*> passing;
    std::string lines;
    // The clock read once for the lines of one pass (a pass takes milliseconds).
    const std::string time_text = "time= " + FormatDateTime("hh:nn:ss", Now()) + ", ";
    for (NameValue* row : list) {
        if (!row) continue;
        const std::string rst_quan = row->get("rst_quan");
        lines += "rstQ= " + rst_quan + ", ttid= " + row->get("trade_tid_no") + ", code= " + row->get("response_code") +
                 ", itype= " + row->get("item_type") + ", src_n= " + row->get("source_name") + ", ";
        // An order with nothing left to trade is dropped before its code is looked at; a text that
        // gives zero counts the same.
        if (to_int_trim(rst_quan) > 0) {
            lines += time_text;
            if (cancellable(texts_of(*row), codes, false)) {
                passing.push_back(row);
                lines += "chkIns= true, row=1";
            } else {
                lines += "chkIns= false ";
            }
        }
        lines += "\n";
    }
    log(lines);
    return passing;
}

void OrderReplyCore::fill_rst() {
    const std::vector<NameValue*> list = MyRtReply::instance()->get_list("ORDER", form.reg_filter, "");
    // Copies (the book keeps its own texts). Each order that passes becomes
    // the first data row, so the grid holds them in reverse list order.
    fill_copies.clear();
    // fill_copies owns the records while rows only points at them, so it is cleared after
    // fill_grid has returned and not before.
    for (NameValue* row : rst_rows(list)) fill_copies.push_back(std::make_unique<NameValue>(*row));
    std::vector<NameValue*> rows;
    rows.reserve(fill_copies.size());
    for (auto it = fill_copies.rbegin(); it != fill_copies.rend(); ++it) rows.push_back(it->get());
    form.grid_col->fill_grid("unique_no", &rows, true);
    fill_copies.clear();
    after_fill();
}

// Whether the order (date, time, key) sorts before data row b: newest first,
// as sort() orders the rows (texts compared as the grid's sort compares them).
bool OrderReplyCore::newer(const std::string& date_a, const std::string& time_a, const std::string& key_a,
                           int row_b) const {
    // The first of date, time and key that differs decides, and a missing column is passed over.
    // The comparison is by text: "09:00:05" is newer than "09:00:03", but a key "10" would sort
    // below "9", so the order is by number only among keys of equal length. Orders equal in all
    // three are not newer.
    const TAdvStringGrid* g = form.gidData;
    for (const auto& [a, c] : {std::pair<const std::string&, int>{date_a, cols->place_date},
                               std::pair<const std::string&, int>{time_a, cols->place_time},
                               std::pair<const std::string&, int>{key_a, cols->unique_no}}) {
        if (c < 0) continue;
        const int cmp = a.compare(g->CellText(c, row_b));
        if (cmp != 0) return cmp > 0;
    }
    return false;
}

// Compares each data row with the one above it. The binary search in fill_rst_changes finds the
// right place only in a grid in this order, and a user's sort by another column is noticed here. A
// grid with no row or one row passes.
bool OrderReplyCore::sorted_newest_first() const {
    const TAdvStringGrid* g = form.gidData;
    auto text = [g](int c, int r) -> const std::string& { return g->CellText(c, r); };
    for (int r = 2; r < g->RowCount(); ++r)
        if (newer(text(cols->place_date, r), text(cols->place_time, r), text(cols->unique_no, r), r - 1)) return false;
    return true;
}

// The refill after replies alone, on a grid that the last refill left: rows
// of orders gone from the rule leave, the told orders' rows are written
// again at their place in the sort, the rows not written again get back the
// check boxes and buttons a new row has, and the cell rule runs over all,
// as after a whole refill. False (nothing done) when the grid is not as a
// refill leaves it; the caller then refills it whole.
bool OrderReplyCore::fill_rst_changes() {
    GridCol* gc = form.grid_col.get();
    TAdvStringGrid* g = form.gidData;
    const int key_col = cols->unique_no;
    // The checks up to the reading of the book change nothing, so a return of false leaves the
    // grid fit for the whole refill. They also come before rst_rows, so the orders are not logged
    // twice.
    if (key_col < 0 || gc->key_index() != key_col || !sorted_newest_first()) return false;
    std::unordered_set<std::string> shown;
    for (int r = 1; r < g->RowCount(); ++r) {
        const std::string& k = g->CellText(key_col, r);
        // An empty or repeated key in the grid could not be matched to one order.
        if (k.empty() || !shown.insert(k).second) return false;
    }
    const std::vector<NameValue*> list = MyRtReply::instance()->get_list("ORDER", form.reg_filter, "");
    const std::vector<NameValue*> passing = rst_rows(list);
    std::vector<std::string> keys;
    keys.reserve(passing.size());
    std::unordered_set<std::string> wanted;
    wanted.reserve(passing.size());
    bool unique = true;
    for (NameValue* row : passing) {
        keys.push_back(row->get("unique_no"));
        // The insert stands before the && so that it runs for each key; the other way round, the
        // keys after the first duplicate would be missing from wanted.
        unique = wanted.insert(keys.back()).second && unique;
    }
    if (!unique) {
        // Two orders of one key: the whole refill shows both.
        fill_copies.clear();
        for (NameValue* row : passing) fill_copies.push_back(std::make_unique<NameValue>(*row));
        std::vector<NameValue*> rows;
        for (auto it = fill_copies.rbegin(); it != fill_copies.rend(); ++it) rows.push_back(it->get());
        gc->fill_grid("unique_no", &rows, true);
        fill_copies.clear();
        after_fill();
        return true;
    }
    // Runs from the bottom up because removing a row moves up the rows beneath it.
    for (int r = g->RowCount() - 1; r >= 1; --r) {
        const std::string k = g->CellText(key_col, r);
        // A row stays only when its order still passes and no reply has told of it. With keys 1, 2
        // and 3 shown, 2 told and 2, 3 and 4 passing, rows 1 and 2 go, 3 stays, and the loop below
        // inserts 2 and 4.
        if (wanted.count(k) && !told_orders.count(k)) continue;
        // Taking the key out of shown is what makes the next loop insert a told order again with
        // its new texts.
        shown.erase(k);
        g->RemoveRows(r, 1);
    }
    for (std::size_t i = 0; i < passing.size(); ++i) {
        const std::string& key = keys[i];
        if (shown.count(key)) continue;
        NameValue copy(*passing[i]);
        const std::string date = copy.get("place_date"), time = copy.get("place_time");
        // The first row the order is newer than.
        int lo = 1, hi = g->RowCount();
        // A binary search over the sorted rows, with hi starting one past the last, so the oldest
        // order lands at the end. With rows of 10:03, 10:02 and 10:01, an order of 10:02:30 is
        // newer than row 2 but not row 1, and goes in at row 2. Each insertion keeps the order
        // that the next search needs.
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (newer(date, time, key, mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        gc->insert_row(&copy, lo);
    }
    if (g->RowCount() >= 2) g->SortSettings.Show = true;
    // Controls are given back before prune_all takes them away. Pruning only removes, so a kept
    // row whose order can be cancelled again would stay without its box if this step were left
    // out, and the reverse order would undo the pruning.
    for (int r = 1; r < g->RowCount(); ++r) gc->renew_controls(r);
    prune_all();
    // A refill leaves the first data row current.
    if (g->Row() != g->FixedRows()) g->PutNormalRows(g->TakeNormalRows());
    return true;
}

void OrderReplyCore::fill_ot() {
    // Unlike the rst view, this one takes each order of the filter, finished ones included. The
    // list order does not matter, since after_fill sorts the rows.
    const std::vector<NameValue*> list = MyRtReply::instance()->get_list("ORDER", form.reg_filter, "");
    log("list->Count= " + std::to_string(list.size()) + "\n");
    // Copies: GridCol completes what it writes (the side in words, the
    // stock's name and market type), and the book must keep its own texts.
    fill_copies.clear();
    std::vector<NameValue*> rows;
    rows.reserve(list.size());
    for (NameValue* row : list) {
        if (!row) continue;
        fill_copies.push_back(std::make_unique<NameValue>(*row));
        rows.push_back(fill_copies.back().get());
    }
    form.grid_col->fill_grid("unique_no", &rows, true);
    fill_copies.clear();
    after_fill();
    // Comes after the fill because the sums are taken from the cells, not from the records.
    calculate_amt();
}

void OrderReplyCore::after_fill() {
    // A failed sort is logged and swallowed inside sort(), so the pruning runs in either case and
    // no row keeps a button it should not have.
    sort();
    prune_all();
}

void OrderReplyCore::sort() {
    // Holds the grid's lock until the method ends, through the sort and the sort mark.
    ACE_Guard<GridLock> guard(form.grid_lock);
    TAdvStringGrid* g = form.gidData;
    if (g->RowCount() < 2) return;
    try {
        // The keys count in the order they are added: date, then time, then number. newer()
        // compares in the same order, and the two must be changed together, or the partial refill
        // would insert rows at places this sort would not give them.
        std::vector<TSortKey> keys;
        if (cols->place_date >= 0) keys.push_back({cols->place_date, sdDescending});
        if (cols->place_time >= 0) keys.push_back({cols->place_time, sdDescending});
        // Orders of the same second: the higher number first, whatever order
        // the book lists them in.
        if (!keys.empty() && cols->unique_no >= 0) keys.push_back({cols->unique_no, sdDescending});
        if (!keys.empty()) g->SortByColumns(keys);
        g->SortSettings.Show = true;
    } catch (const std::exception&) {
        // The rows may be left in another order; sorted_newest_first then sends the next refill
        // down the whole way.
        log_sort_exception();
    }
}

void OrderReplyCore::prune_all() {
    for (int r = 1; r < form.gidData->RowCount(); ++r) prune_row(r);
}

// Judges a row by what its cells say now and takes away the controls it no longer deserves, never
// giving any back. The result tells whether the check box stays, which is why the space key, the
// edit test and the change buttons ask this method before they act. A row outside the data gives
// false.
bool OrderReplyCore::prune_row(int row) {
    TAdvStringGrid* g = form.gidData;
    if (row < 1 || row >= g->RowCount()) return false;
    bool keeps = row_has_box(row);
    const RowText texts = [this, row](const char* key) { return cell(row, key); };
    // The check box leads: once it goes, both change buttons go too.
    if (keeps && !cancellable(texts, codes, true)) {
        g->RemoveCheckBox(cols->SEL, row);
        keeps = false;
    }
    if (!keeps && cols->MQ >= 0 && g->HasButton(cols->MQ, row)) {
        g->RemoveButton(cols->MQ, row);
        // The cell text is emptied along with the button, so that no caption is left in a bare
        // cell.
        g->setCells(cols->MQ, row, "");
    }
    // A price change asks for more than a quantity change: the box must stay and the order must
    // also pass price_changeable.
    if (cols->MP >= 0 && (!keeps || !price_changeable(texts)) && g->HasButton(cols->MP, row)) {
        g->RemoveButton(cols->MP, row);
        g->setCells(cols->MP, row, "");
    }
    return keeps;
}

void OrderReplyCore::request_refill() {
    // With coalescing off, each reply refills at once, before this call returns.
    if (!coalesce_refills) {
        refill_after_replies();
        return;
    }
    // A burst of replies refills once: the timer runs when the replies
    // queued now have been taken.
    if (!refill_timer->Enabled()) refill_timer->setEnabled(true);
}

// True while either pass is still to come, so false means that both the rows and the amounts have
// caught up with the replies.
bool OrderReplyCore::refill_timer_running() const { return refill_timer->Enabled() || tidy_timer->Enabled(); }

void OrderReplyCore::tidy() {
    tidy_timer->setEnabled(false);
    const unsigned started = GetTickCount();
    calculate_amt();
    // The columns are sized again only when a row was added since the last pass; changed texts
    // alone do not cause it.
    if (tidy_fit) forms::fit_grid(form.gidData);
    tidy_fit = false;
    tidy_timer->setInterval(pause_after(GetTickCount() - started));
}

// The way of the other view: one reply writes one row, found by its key, without a pass over the
// book. The amounts, which need all rows, are left to tidy().
void OrderReplyCore::upsert(NameValue* msg) {
    if (!form.grid_col) return;
    // A copy, because AddUpd is changed here and GridCol completes the record it writes, while the
    // message belongs to the sender.
    NameValue copy(*msg);
    // An order new to the book ("A") may still have its row here: the book
    // was cleared and reloaded by a re-query of another view. The row is
    // looked up by its key all the same, so no order shows twice.
    copy.set("AddUpd", "");
    int index = -1;
    const bool added = form.grid_col->add_row("unique_no", &copy, index, true);
    // The index stays -1 when no row was written, and 0 would be the header; in both cases there
    // is nothing to judge and no sum to renew.
    if (index > 0 && index < form.gidData->RowCount()) {
        prune_row(index);
        form.show_status(refill_status(form.gidData->RowCount() - 1));
        // The amounts and the column sizes go over every row: done once
        // after the replies queued now, not once per reply.
        tidy_fit = tidy_fit || added;
        if (!tidy_timer->Enabled()) tidy_timer->setEnabled(true);
    }
    log(local_time_ms() + " uno= " + msg->get("unique_no") + ", row= " + std::to_string(index) +
        ", from= " + msg->get("from") + " \n");
}

// Adds up the grid's rows into three sums. Buy and sell count the ordered quantity less the
// deleted part: 5 ordered and 2 deleted at 100 give 300. The traded sum is the trade price times
// the traded quantity.
void OrderReplyCore::calculate_amt() {
    TAdvStringGrid* g = form.gidData;
    double buy = 0, sell = 0, traded = 0;
    // The columns looked up once: this goes over every row after a burst.
    auto col = [this](const char* key) {
        const auto it = col_index.find(key);
        return it == col_index.end() ? -1 : it->second;
    };
    const int c_deal = col("deal_quantity"), c_qty = col("quantity"), c_del = col("delete_quantity");
    const int c_opri = col("quoted_price"), c_tpri = col("trade_price"), c_strategy = col("price_strategy");
    const int c_code = col("response_code"), c_side = col("buy_sell");
    for (int r = 1; r < g->RowCount(); ++r) {
        auto text = [g, r](int c) -> const std::string& { return g->CellText(c, r); };
        const double deal = to_int_trim(text(c_deal));
        const double qty = to_int_trim(text(c_qty));
        const double del = to_int_trim(text(c_del));
        double o_pri = to_float_trim(text(c_opri));
        const double t_pri = to_float_trim(text(c_tpri));
        // A market order carries no price of its own, so once it has traded, its trade price
        // stands in. Until then its price is 0 and it adds nothing to the buy or sell sum.
        if (o_pri == 0 && t_pri > 0 && text(c_strategy) == "市價") {
            o_pri = t_pri;
            log(local_time_ms() + " calculate_amt, oPri= 0(市價), tPri= " + text(c_tpri) + "\n");
        }
        // Added before the response code is tested, so trades count whatever the code says, while
        // the order sums below take accepted orders only.
        traded += t_pri * deal;
        if (!codes.accepted(text(c_code))) continue;
        const std::string& side = text(c_side);
        // Matches the side in words, as GridCol writes it into the cell, not a code from the book.
        // A row with another text joins neither sum.
        if (side == "買") buy += (qty - del) * o_pri;
        if (side == "賣") sell += (qty - del) * o_pri;
    }
    auto text = [](double v) { return thousands_sep(FloatToStrF(v, ffFixed, 15, 0)); };
    edtBuyAmt->setCaption(text(buy));
    edtSellAmt->setCaption(text(sell));
    edtTradeAmt->setCaption(text(traded));
}

// ---- messages, settings, keys

bool OrderReplyCore::take_message(NameValue* msg) {
    // True means that the message is dealt with here; false leaves it to the caller as well. The
    // message is read at once, so it must not be null.
    const std::string type = msg->get("data_type");
    if (!rst) log(local_time_ms() + " type= " + type + " ... st \n");
    if (type == "RtReply_ORDER") {
        if (rst) {
            // Noted before the button is looked at, so an order told during a re-query is still
            // written again if that query ends without a refill.
            told_orders.insert(msg->get("unique_no"));
            if (btnQuery->Enabled()) {
                request_refill();
                log(local_time_ms() + " uno= " + msg->get("unique_no") + " \n");
            } else {
                log(local_time_ms() + " btnQuery->Enabled=false, uno= " + msg->get("unique_no") + " \n");
            }
        } else {
            upsert(msg);
        }
        return true;
    }
    // The rst view passes ticks on; the other view stops them here.
    if (type == "RtTick") return rst ? false : true;
    if (type == "clear_data") {
        form.gidData->ClearNormalCells();
        // Leaves only the header. An empty grid passes the checks of fill_rst_changes, so the next
        // reply can still refill it the partial way, with each passing order inserted as new.
        form.gidData->setRowCount(1);
        edtBuyAmt->setCaption("");
        edtSellAmt->setCaption("");
        edtTradeAmt->setCaption("");
        form.gidData->Repaint();
        return true;
    }
    // Only noted, because the dialog may still be working on the record when it tells of its
    // closing; open_single frees the record after the dialog has returned.
    if (type == "confirm_close" && single_record) single_closed = true;
    return false;
}

std::string OrderReplyCore::get_setting(const std::string& base) {
    std::string s = base;
    // Only this view keeps its chosen account in the setting; the rst view returns the base text
    // alone, encoded the same way.
    if (!rst) {
        const std::string acc = form.cbxacc_mix->Text();
        if (!acc.empty()) s += "<acc>" + acc + "</acc>";
    }
    // Encoded, so that a page layout can hold it ("</fsz>" carries a "/").
    return encoded_setting(s);
}

void OrderReplyCore::form_key_down(WORD& Key) {
    TAdvStringGrid* g = form.gidData;
    switch (Key) {
        case 229:  // the IME's processing key: the space bar while an input method composes
        case VK_SPACE: {
            const int r = g->Row();
            // The row is judged again before the tick is turned, so a box that outlived its order
            // disappears instead of being ticked.
            if (r > 0 && r < g->RowCount() && row_has_box(r) && prune_row(r)) {
                bool state = false;
                g->GetCheckBoxState(cols->SEL, r, state);
                g->SetCheckBoxState(cols->SEL, r, !state);
            }
            // A zero key marks it as handled, so the grid does not act on the same press a second
            // time and undo the tick.
            Key = 0;
            return;
        }
        case VK_ESCAPE:
            // The holder hears of the escape through relay_msg, which is reused, so its data_type
            // is set anew here.
            if (form.holder && form.relay_msg) {
                form.relay_msg->set("data_type", "ESC");
                form.holder->Update_Form(form.relay_msg.get());
            }
            g->setSelectionColor(clNone);
            g->setShowSelection(false);
            Key = 0;
            return;
        case VK_F2:
            // The handlers tell the action from the sender's name, so each key passes the button
            // it stands for and not null.
            btnDelSelClick(btnDelSel);
            Key = 0;
            return;
        case VK_F3:
            btnModQunClick(btnModQun);
            Key = 0;
            return;
        case VK_F12:
            btnDelSelClick(btnDelAll);
            Key = 0;
            return;
        case VK_F10:
            btnQueryClick(btnQuery);
            Key = 0;
            return;
        default: return;
    }
}

void OrderReplyCore::form_close() {
    // The timers stop first: a pass that ran after this would work on a closing view and write to
    // a log already closed.
    refill_timer->setEnabled(false);
    tidy_timer->setEnabled(false);
    codes.err_code_list.clear();
    day_log.close();
}

// 重新查詢 keeps to the bar's right end, clear of 改價; a bar too narrow for
// both takes a second line for it.
void OrderReplyCore::Panel2Resize(TObject*) {
    // With the buttons as built, 改價 ends at 289, so this is 301. The query button is 89 wide and
    // right is the panel's width less 94: a panel of 395 gives 301 and keeps one line, one of 394
    // gives 300 and takes the second.
    const int after_buttons = btnDelChgPri->Left() + btnDelChgPri->Width() + 12;
    const int right = Panel2->Width() - btnQuery->Width() - 5;
    const bool second_line = right < after_buttons;
    // Set only when it differs, because a new height can raise the resize event again, and setting
    // it each time could go round without end.
    if (Panel2->Height() != (second_line ? 58 : 30)) Panel2->setHeight(second_line ? 58 : 30);
    // Never nearer than 8 to the left edge, however narrow the bar.
    btnQuery->SetBounds(std::max(8, right), second_line ? 31 : 3, btnQuery->Width(), btnQuery->Height());
}

// ---- re-query

void OrderReplyCore::btnQueryClick(TObject*) {
    log(local_time_ms() + " btnQueryClick ............. ST\n");
    std::string failure;
    if (btnQuery->Enabled()) {
        // The disabled button is also the sign of a running query: take_message and the refill
        // timer read it and leave the grid alone, as the book is being emptied and loaded.
        btnQuery->setEnabled(false);
        form.gidData->setVisible(false);
        if (Screen) Screen->setCursor(crHourGlass);
        if (form.cbxacc_mix->Items()->Count() == 0) {
            // Without an account there is nothing to ask for, so the book and the rows stay as
            // they are.
            form.show_status("帳號是空白的!");
        } else if (const std::string account = requery_account(form.cbxacc_mix); !account.empty()) {
            form.show_status("查詢中 ...");
            // An empty text means success. Only the rst view asks for the "ZIP" form.
            failure = requery_tables(account, rst ? "ZIP" : "");
            // Refilled from the book also after a failure: the grid must not
            // keep the rows the cleared book no longer holds beside those the
            // download brought back before it failed.
            filter_data();
            if (!failure.empty()) {
                info_box(failure);
                form.show_status(failure);
            }
        }
        form.gidData->setVisible(true);
    }
    if (Screen) Screen->setCursor(crDefault);
    btnQuery->setEnabled(true);
    log(local_time_ms() + " btnQueryClick ............. ED, msg= " + failure + "\n");
}

// ---- cancel and change

bool OrderReplyCore::reply_link_ok() {
    const trade::OrderHooks& hooks = trade::order_hooks();
    const bool up = hooks.reply_connected ? hooks.reply_connected() : MyRtReply::instance()->isConnected();
    // A broken link blocks the action only when CHK_CONNECT is "Y"; otherwise the order goes on
    // and remind_requery tells the user afterwards.
    if (up || !setting_yes("CHK_CONNECT")) return true;
    NameValue message;
    message.set("data_type", "OrderTradeReply");
    message.set("msg", "委託/成交 回報伺服器 : 斷線, 請重新連線 .");
    // The warning goes to the message list through the hook, if one is set, so the caller must not
    // count on the user having seen a box.
    if (hooks.tell_msg_list) hooks.tell_msg_list(message);
    return false;
}

// Called after the dialog has finished. With the reply link down no answer reaches the grid, so
// the user has to query to learn what became of the orders.
void OrderReplyCore::remind_requery() {
    const trade::OrderHooks& hooks = trade::order_hooks();
    const bool up = hooks.reply_connected ? hooks.reply_connected() : MyRtReply::instance()->isConnected();
    if (!up) info_box("請重新查詢委託回報, 確認委託的狀況!");
}

template <class D>
D* OrderReplyCore::create_dialog(int waits, const char* log_text) {
    // Up to three tries, then null, which the callers turn into a failure text. The wait between
    // tries is 50 ms times waits: 1000 ms for 20 and 500 ms for 10. Events are served meanwhile.
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            auto* d = new D(Application);
            d->set_form(&form);
            return d;
        } catch (const Exception& e) {
            platform::wait_serving_events(waits * 50);
            log_exception_line("CurDT= " + local_date() + " " + local_time_ms() + log_text + e.what() +
                               ", cnt= " + std::to_string(attempt) + "\r\n");
            if (Application) Application->ProcessMessages();
        }
    }
    return nullptr;
}

std::unique_ptr<NameValue> OrderReplyCore::record_of(int row, bool price_start) {
    // Null when the row gives no record or its amounts cannot be turned into trading units; the
    // callers leave such a row out. price_start is passed as true for the price change from the
    // bar.
    std::unique_ptr<NameValue> record = form.grid_col->get_row(row);
    if (!record || !to_trading_units(*record, price_start)) return nullptr;
    return record;
}

void OrderReplyCore::btnDelSelClick(TObject* Sender) {
    if (!reply_link_ok()) return;
    auto* sender = dynamic_cast<TComponent*>(Sender);
    // Decides between the ticked rows and all rows with a box; the F12 key gets here with the same
    // button as sender.
    const bool all = sender && has(sender->Name(), "All");
    TAdvStringGrid* g = form.gidData;
    if (g->RowCount() < 2) return;
    std::vector<std::unique_ptr<NameValue>> records;
    for (int r = 1; r < g->RowCount(); ++r) {
        if (!row_has_box(r) || !(ticked(r) || all)) continue;
        const RowText texts = [this, r](const char* key) { return cell(r, key); };
        // Judged again at the moment of sending, since a reply may have changed the order after
        // its box was drawn or ticked.
        if (!cancellable(texts, codes, false)) continue;
        if (auto record = record_of(r, false)) records.push_back(std::move(record));
    }
    if (records.empty()) return;
    std::vector<NameValue*> list;
    // The dialog gets bare pointers; records owns them and must outlive the dialog's work, which
    // is why it is cleared only after the wait.
    for (auto& r : records) list.push_back(r.get());
    multi_dlg = create_dialog<TfrmConfirmMulti>(20, " btnDelSelClick .. new TfrmConfirmMulti (exception), msg= ");
    // The dialog's wait serves events: the view may be freed meanwhile.
    ComponentWatch view(&form);
    if (multi_dlg) {
        // Held in a local, because the member goes with the view if that is freed during the wait.
        TfrmConfirmMulti* dlg = multi_dlg;
        dlg->set_Data("1");
        if (all) {
            // The cancel of every order is always shown for review.
            ConfirmAlways review;
            dlg->set_list(&list);
            // set_list may already have finished the work; the dialog is asked before it is shown,
            // so that one already done is not opened again.
            if (dlg->needs_show()) dlg->ShowModal();
        } else {
            dlg->set_list(&list);
            // For ticked orders the user's setting can do away with the dialog, unlike the cancel
            // of all orders above.
            if (!confirm_off() && dlg->needs_show()) dlg->ShowModal();
        }
        // The view is gone, so no member may be used from here on; the records are locals and are
        // freed on return.
        if (!view.alive()) return;
    } else {
        if (Application) Application->ProcessMessages();
        info_box("刪單失敗, 請稍後再試 !");
        if (Application) Application->ProcessMessages();
    }
    records.clear();
    remind_requery();
}

void OrderReplyCore::btnModQunClick(TObject* Sender) {
    if (!reply_link_ok()) return;
    auto* sender = dynamic_cast<TComponent*>(Sender);
    const std::string name = sender ? sender->Name() : std::string();
    std::string mode;
    int button_col = -1;
    // The sender's full name picks the dialog's mode and the button column a row must have.
    // Another sender leaves the column at -1, and the method ends below without doing anything.
    if (name == "btnModQun") {
        mode = "2";
        button_col = cols->MQ;
    } else if (name == "btnDelChgPri") {
        mode = "3";
        button_col = cols->MP;
    }
    TAdvStringGrid* g = form.gidData;
    if (g->RowCount() <= 1 || button_col < 0) return;
    const char* fail_text = mode == "2" ? "改量失敗, 請稍後再試 !" : "改價失敗, 請稍後再試 !";
    std::vector<std::unique_ptr<NameValue>> records;
    for (int r = 1; r < g->RowCount(); ++r) {
        // A row takes part only when it is ticked and has the button for this change, so a ticked
        // order whose price is fixed is passed over by 改價.
        if (!row_has_box(r) || !ticked(r) || !g->HasButton(button_col, r)) continue;
        // The button alone is no permission: the row is judged again now.
        if (!prune_row(r) || !g->HasButton(button_col, r)) continue;
        if (auto record = record_of(r, mode == "3")) records.push_back(std::move(record));
    }
    if (records.empty()) return;
    // A single order goes to the dialog for one order, which takes over the record; two or more
    // share the list dialog.
    if (records.size() == 1) {
        open_single(std::move(records.front()), mode, false, fail_text);
        return;
    }
    std::vector<NameValue*> list;
    for (auto& r : records) list.push_back(r.get());
    multi_dlg = create_dialog<TfrmConfirmMulti>(20, " btnModQunClick .. new TfrmConfirmMulti (exception), msg= ");
    if (multi_dlg) {
        ComponentWatch view(&form);
        TfrmConfirmMulti* dlg = multi_dlg;
        dlg->set_Data(mode);
        dlg->set_list(&list);
        if (!confirm_off() && dlg->needs_show()) dlg->ShowModal();
        if (!view.alive()) return;
    } else {
        if (Application) Application->ProcessMessages();
        info_box(fail_text);
        if (Application) Application->ProcessMessages();
    }
    records.clear();
    remind_requery();
}

void OrderReplyCore::open_single(std::unique_ptr<NameValue> record, const std::string& mode, bool near_pointer,
                                 const char* fail_text) {
    // near_pointer also tells the two callers apart: a click in the grid waits 1000 ms between
    // tries, and the bar 500 ms.
    const bool from_grid = near_pointer;
    single_dlg = create_dialog<TfrmConfirm>(from_grid ? 20 : 10,
                                            from_grid ? " gidDataButtonClick .. new TfrmConfirmMulti (exception), msg= "
                                                      : " btnModQunClick .. new TfrmConfirmMulti (exception-1), msg= ");
    if (!single_dlg) {
        if (Application) Application->ProcessMessages();
        info_box(fail_text);
        if (Application) Application->ProcessMessages();
        return;
    }
    // The dialog writes into the record until it closes; it is ours to free
    // afterwards (the order book keeps copies of what was sent).
    single_record = std::move(record);
    // Cleared before Update_Form, because the dialog may send and close within that call and the
    // flag must then stay set.
    single_closed = false;
    TfrmConfirm* dlg = single_dlg;
    if (near_pointer) place_near_mouse(dlg);
    dlg->set_Data(mode);
    single_record->set("data_type", "send_order");
    dlg->Update_Form(single_record.get());
    // this may be gone after ShowModal, so the watch, a local, is asked before any member is read.
    ComponentWatch view(&form);
    if (dlg->needs_show()) dlg->ShowModal();
    // Freed meanwhile, the view has closed the dialog and freed the record.
    if (!view.alive()) return;
    // Forgotten here, so that the destructor does not call drop_opener on a dialog that has had
    // its turn.
    single_dlg = nullptr;
    // Freed only when the dialog has closed, by its message or its own word; otherwise the record
    // is kept, as the dialog may still write into it.
    if (single_closed || dlg->closed()) single_record.reset();
}

void OrderReplyCore::gidDataButtonClick(TObject*, int ACol, int ARow) {
    // The test for 0 or more keeps an absent column, cached as -1, from matching an event that
    // carries -1.
    const bool mq = ACol == cols->MQ && ACol >= 0;
    const bool mp = ACol == cols->MP && ACol >= 0;
    TAdvStringGrid* g = form.gidData;
    if ((!mq && !mp) || ARow < 1 || ARow >= g->RowCount()) return;
    ComponentWatch view(&form);  // the dialog's wait may free the view
    if (std::unique_ptr<NameValue> record = form.grid_col->get_row(ARow)) {
        // Tested before the row is pruned, so the user hears why nothing happens instead of seeing
        // the button vanish.
        if (to_int_trim(record->get("rst_quan")) < 1) {
            // Shows the reason and leaves the row as it is; the box is modal, so the view is
            // checked again afterwards.
            error_box(mq ? "改單 : 無剩餘數量!" : "改價 : 無剩餘數量!");
        } else if (prune_row(ARow) && g->HasButton(ACol, ARow)) {
            // A button that is still there after the row was judged again.
            to_trading_units(*record, false);
            open_single(std::move(record), mq ? "2" : "3", true,
                        mq ? "改單 : 失敗, 請稍後再試 !" : "改價 : 失敗, 請稍後再試 !");
        }
    }
    if (!view.alive()) return;
    // The dialog's wait may have let a refill shorten the grid, so the row is tested again before
    // it is made current.
    if (ARow < g->RowCount()) g->setRow(ARow);
}

// ---- cell events

void OrderReplyCore::gidDataCanEditCell(TObject*, int ARow, int ACol, bool& CanEdit) {
    const Cols& c = *cols;
    if (ARow == 0) {
        // The header cell of this column holds a box too and may be ticked; other header cells
        // keep what the grid proposed.
        if (ACol == c.SEL && c.SEL >= 0) CanEdit = true;
        return;
    }
    if (ARow < 0) return;
    if (ACol != c.SEL || c.SEL < 0) {
        CanEdit = form.grid_col && form.grid_col->is_edit_col(ACol);
        return;
    }
    // Asking has an effect: prune_row removes a box and buttons that no longer apply, so an order
    // that cannot be cancelled any more cannot be ticked.
    CanEdit = prune_row(ARow);
}

void OrderReplyCore::gidDataGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush, TFont* AFont) {
    // The size is written at the end for data rows, after the branches, so they need only choose
    // colours.
    const int size = form.shown_font_size;
    if (ARow == 0) {
        AFont->Size = size;
        return;
    }
    const Cols& c = *cols;
    TAdvStringGrid* g = form.gidData;
    const std::string text = g->Cells(ACol, ARow);
    if (ACol == c.SEL || ACol == c.MQ || ACol == c.MP) {
        ABrush->Color = kEditBack;
        AFont->Color = clBlack;
    } else if (ACol == c.buy_sell) {
        ABrush->Color = side_colour(text);
        AFont->Color = clBlack;
    } else if (ACol == c.price_strategy) {
        const int q = c.quoted_price;
        // Colours the strategy cell and prepares the price cell of the same row: black text for an
        // order whose message holds 預約, otherwise only the font size is set.
        auto strategy = [&](TColor back, TColor fore) {
            ABrush->Color = back;
            AFont->Color = fore;
            if (q < 0) return;
            if (has(cell(ARow, "response_msg"), "預約"))
                g->setFontColors(q, ARow, clBlack);
            else
                g->setFontSizes(q, ARow, size);
        };
        // The texts are searched for in this order and the first one found decides.
        if (has(text, "漲停")) {
            strategy(kUpBack, clWhite);
        } else if (has(text, "平盤")) {
            strategy(clWhite, clBlack);
        } else if (has(text, "跌停")) {
            strategy(kDownBack, clWhite);
        } else if (has(text, "市價")) {
            // A market order colours its price cell as well, so that the two cells read as one.
            if (q >= 0) {
                g->setColors(q, ARow, kMarketBack);
                g->setFontColors(q, ARow, clBlack);
            }
            ABrush->Color = kMarketBack;
            AFont->Color = clBlack;
        } else {
            ABrush->Color = clBlack;
            AFont->Color = clWhite;
            // The price cell is put back to white text here, because its colours are stored in the
            // grid and would otherwise stay from the strategy the row showed before.
            if (q >= 0) {
                g->setFontColors(q, ARow, clWhite);
                g->setFontSizes(q, ARow, size);
            }
        }
    } else if (ACol == c.stock_name) {
        ABrush->Color = clBlack;
        // The name's colour depends on the stock id in the same row, not on the name; without an
        // id column the font colour stays as the grid gave it.
        if (c.stock_id >= 0) AFont->Color = name_colour(g->Cells(c.stock_id, ARow));
    } else if (ACol == c.item_type) {
        // Intraday odd lots stand out in red on yellow; the text must match in full, unlike the
        // strategy texts above.
        const bool intraday_odd = text == "盤中零股";
        ABrush->Color = intraday_odd ? RGB(255, 255, 0) : clBlack;
        AFont->Color = intraday_odd ? RGB(255, 0, 0) : clWhite;
    } else if (ACol == c.quoted_price) {
        // The price-strategy cell of the row sets this cell's colours.
    } else {
        ABrush->Color = clBlack;
        AFont->Color = clWhite;
    }
    AFont->Size = size;
}

void OrderReplyCore::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment&) {
    const Cols& c = *cols;
    if (ARow == 0) {
        // The header of the sorted column is set to the left while the others are centred.
        HAlign = ACol == form.sort_col ? taLeftJustify : taCenter;
        return;
    }
    // The test for 0 or more skips columns that are absent. What neither this list nor the next
    // one names is set to the right, which suits quantities and prices.
    for (int centred : {c.buy_sell, c.response_code, c.SEL, c.trade_tid_no, c.source_name, c.item_type,
                        c.price_strategy, c.trade_type, c.place_time, c.odr_cond})
        if (ACol == centred && centred >= 0) {
            HAlign = taCenter;
            return;
        }
    for (int left : {c.stock_id, c.stock_name, c.response_msg, c.acc_mix})
        if (ACol == left && left >= 0) {
            HAlign = taLeftJustify;
            return;
        }
    HAlign = taRightJustify;
}

void OrderReplyCore::gidDataGetFormat(TObject*, int ACol, TSortStyle& AStyle, std::string&, std::string&) {
    const Cols& c = *cols;
    // Quantities and prices sort by value; as text, "10" would come before "9". Date, time and
    // number stay with the text order below, the order that newer() compares in, so a column moved
    // into this list would need newer() changed as well.
    for (int numeric : {c.rst_quan, c.quantity, c.delete_quantity, c.deal_quantity, c.quoted_price, c.trade_price})
        if (ACol == numeric && numeric >= 0) {
            AStyle = ssNumeric;
            return;
        }
    AStyle = ssAlphaCase;
}

}  // namespace order
