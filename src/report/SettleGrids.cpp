/*
 * Estimates the day's settlement amounts in two grids, one for day trades and one for the other
 * trades, held together by one form. In either grid a fill copies a list of the account service
 * into rows, counts them for the status line, and then do_sum appends a total row. The first grid
 * sends its net total through its holder; the second keeps it in sum_pay, adds its own profit
 * total from sum_pf and shows the estimate in its status panels. do_sum expects a freshly filled
 * grid, since it takes the rows it finds for trades.
 */
#include "report/SettleGrids.h"

#include <ace/Guard_T.h>

#include "account/AccountHooks.h"
#include "account/BCInfo.h"
#include "account/Money.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/GridShared.h"
#include "platform/Files.h"
#include "platform/StdCtrls.h"
#include "report/Columns.h"
#include "report/Cycles.h"
#include "report/FormParts.h"

namespace report {

// Adds the cells as integers in thousandths, so decimal fractions do not drift, and rounds once at
// the end. "1.5" and "-4" become 1500 and -4000, together -2500, and the result is -3.
int64_t settlement_sum(const std::vector<std::string>& cells) {
    int64_t thousandths = 0;
    for (const auto& c : cells) {
        // Grid cells may carry thousands separators, which have to go before the text is read as a
        // number.
        const int64_t v = account::round_whole(account::decimal(account::without_commas(c)) * 1000);
        if (!account::checked_mul_add(1, v, thousandths, thousandths)) break;  // beyond 64 bits: stop adding
    }
    // Integer division cuts toward zero, so half a unit with the sum's own sign is added first.
    // Halves then move away from zero: 2500 gives 3 and -2500 gives -3.
    const int64_t half = thousandths >= 0 ? 500 : -500;
    return (thousandths + half) / 1000;
}

}  // namespace report

namespace {

// Blue (RGB 64, 160, 255) that reads on the forms' black panels.
constexpr TColor kBlueOnBlack = 0xFFA040;

const TColor kBuyPink = RGB(255, 181, 181);
const TColor kSellGreen = RGB(181, 255, 181);

// Red for a positive amount and green for a negative one, as is usual on the Taiwan market; zero
// stays white.
TColor amount_colour(double v) { return v > 0 ? RGB(255, 0, 0) : v < 0 ? RGB(0, 255, 0) : clWhite; }

std::string whole_text(int64_t v) { return thousands_sep(account::num(v)); }

void pay_ag_log(const std::string& text, bool with_time) {
    // The folder is created ahead of the write, so the first line has a place to go.
    ForceDirectories(platform::path_under_base("log"));
    write_file_text("log/PayAG.log", (with_time ? account::local_hms() : std::string()) + text + "\r\n", 1);
}

using namespace report::columns;

const Col kNagCols[] = {
        {"acc_mix", " 分  行 - 帳  號  ", 140, kShown, kText},
        {"trade_type", "類別", 28, kShown, kText},
        {"buy_sell", "買賣", 28, kShown, kText},
        {"stock_id", "代 碼", 50, kShown, kText},
        {"stock_name", "名 稱", 50, kShown, kText},
        {"tQr", "股數", 45, kShown, kText},
        {"trade_price", "成交價", 55, kShown, kText},
        {"trade_amt", "價金", 65, kShown, kSeparators},
        {"deal_fee", "手續費", 45, kShown, kSeparators},
        {"deal_tax", "交易稅", 45, kShown, kSeparators},
        {"deal_tax1", "證所稅", 45, kShown, kSeparators},
        {"mb_price", "融資金", 60, kShown, kSeparators},
        {"pro_self", "自備款", 60, kShown, kSeparators},
        {"ass_price", "擔保款", 60, kShown, kSeparators},
        {"dep_price", "保證金", 60, kShown, kSeparators},
        {"interest", "利息", 45, kShown, kSeparators},
        {"deal_fee1", "補充保費", 45, kShown, kSeparators},
        {"ms_fee", "融券手續費", 45, kShown, kSeparators},
        {"net_amt", "應收付金額(+/-)", 60, kShown, kSeparators},
        {"trade_time", "", 60, kNever, kText},
        {"tid_no", "單號", 60, kHidden, kText},
        {"trade_tid_no", "委託書號", 60, kHidden, kText},
        {"item_type", "型態", 40, kHidden, kText},
};
// do_sum looks these up by field name, so they must match kNagCols. A column not named here keeps
// an empty cell in the total row.
const char* const kNagSums[] = {"trade_amt", "deal_fee",  "deal_tax", "deal_tax1", "mb_price", "pro_self",
                                "ass_price", "dep_price", "interest", "ms_fee",    "net_amt"};

const Col kAgCols[] = {
        {"acc_mix", " 分  行 - 帳  號  ", 140, kShown, kText},
        {"t_type", "類 別", 50, kShown, kText},
        {"trade_type", "類 別", 50, kHidden, kText},
        {"stock_id", "代 碼", 50, kShown, kText},
        {"stock_name", "名 稱", 50, kShown, kText},
        {"agQ", "當沖股數", 70, kShown, kSeparators},
        {"mb_trade_price", "資買股價/現買股價", 70, kShown, kText},
        {"mb_trade_amt", "買進價金", 70, kHidden, kText},
        {"mb_deal_fee", "手續費", 70, kShown, kSeparators},
        {"mb_sum", "合  計", 70, kShown, kSeparators},
        {"ms_trade_price", "券賣股價/現賣股價", 70, kShown, kText},
        {"ms_trade_amt", "賣出價金", 70, kHidden, kText},
        {"ms_deal_fee", "手續費", 70, kShown, kSeparators},
        {"ms_deal_tax", "交易稅", 70, kShown, kSeparators},
        {"deal_tax1", "證所稅", 45, kShown, kSeparators},
        {"ms_fee", "券手續費", 70, kShown, kSeparators},
        {"ms_sum", "合  計", 70, kShown, kSeparators},
        {"profit", "損益", 70, kShown, kSeparators},
        {"ag_no", "當沖書號", 90, kHidden, kText},
        // The second definition of agQ updates the first in place.
        {"agQ", "當沖股", 60, kShown, kSeparators},
};

}  // namespace

// ------------------------------------------------------------ non-day-trade

TfrmPayNAG::TfrmPayNAG(TComponent* owner, TPanel* host)
        : TfrmBGrid(owner, host, 77), cycle(*this, report::cycle_of("PayNAG")) {
    setName("frmPayNAG");
    setCaption("當日交割金額試算 (非當沖)");
    // The status line takes the form's black: its text must be light to be read.
    StatusBar1->Font()->Color = clWhite;
    Panel1 = new TPanel(this);
    Panel1->setName("Panel1");
    Panel1->setParent(this);
    Panel1->setAlign(alTop);
    Panel1->setHeight(24);
    Panel1->setCaption("非當沖");
    Panel1->setAlignment(taLeftJustify);
    // A blue that reads on the panel's black (pure blue hardly did).
    Panel1->Font()->Color = kBlueOnBlack;
    // Both buttons share one click handler; which list is shown is read from rbDetail's state, not
    // from the button clicked.
    auto radio = [&](const char* name, const char* caption, int left) {
        auto* r = new TRadioButton(this);
        r->setName(name);
        r->setParent(Panel1);
        r->setCaption(caption);
        r->SetBounds(left, 3, 60, 18);
        r->Font()->Color = clWhite;
        r->OnClick = [this](TObject* s) { rbDetailClick(s); };
        return r;
    };
    rbDetail = radio("rbDetail", "明細", 60);
    rbSummary = radio("rbSummary", "彙總", 124);
    // Starts in detail view. filter_data reads this button to choose between the PayNAG and
    // PayNAGSum lists.
    rbDetail->setChecked(true);
    // The cycle calls back into the form through these two. They capture this, so they must not
    // outlive the form.
    cycle.fill = [this] { filter_data(); };
    cycle.empty_rows = [this] { clear_grid(); };
}

void TfrmPayNAG::FormCreate(TObject* Sender) {
    TfrmBGrid::FormCreate(Sender);
    gidData->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    gidData->OnGetCellColor = [this](TObject* s, int r, int c, TGridDrawState st, TBrush* b, TFont* f) {
        gidDataGetCellColor(s, r, c, st, b, f);
    };
    btnQry->OnClick = [this](TObject* s) { btnQueryClick(s); };
    btnHideQry->OnClick = [this](TObject* s) { btnHideQryClick(s); };
    gidData->setGridLineColor(RGB(96, 96, 96));
    add_columns(*grid_col, kNagCols);
    // The item and trade type choices are shown here, while the day-trade grid hides its own.
    labItem->setVisible(true);
    cbxitem_type->setVisible(true);
    cbxitem_type->setItemIndex(0);
    labTType->setVisible(true);
    cbxtrade_type->setVisible(true);
    cbxtrade_type->setItemIndex(0);
    last_query_time.clear();
}

void TfrmPayNAG::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    TfrmBGrid::FormClose(Sender, Action);
}

void TfrmPayNAG::init_grid() {
    if (!grid_col) return;
    grid_col->order_cols();
    grid_col->set_grid();
}

void TfrmPayNAG::log(const std::string& text) const { report::bill_log(" PayNAG::" + text + "\r\n"); }

// A clear also wipes the status text and ends here; other messages are left to the base form. The
// lock is held until return, so a fill and a clear cannot mix.
void TfrmPayNAG::Update_Form(NameValue* msg) {
    if (!msg) return;
    ACE_Guard<GridLock> guard(grid_lock);
    if (msg->get("data_type") == "clear_data") {
        clear_grid();
        show_status("");
        return;
    }
    TfrmBGrid::Update_Form(msg);
}

void TfrmPayNAG::show_Data() {
    // Reset before the base shows its data, so an earlier total is gone even if no fill follows.
    sum_pay = 0;
    TfrmBGrid::show_Data();
}

// Order matters: fill, count, total, fit. The count must come before do_sum adds its row, and the
// fit after it so that the totals are measured too.
void TfrmPayNAG::filter_data() {
    if (!grid_col) return;
    // When the cycle asks for a failure to be kept, the rows, the totals and the status stay as
    // they are.
    if (cycle.refill_keeps_failure()) return;
    const std::string t = account::local_hms();
    log("filter_data ... st");
    sum_pay = 0;
    if (const BCList* list = MyBCInfo::instance()->get_qry_list(rbDetail->Checked() ? "PayNAG" : "PayNAGSum")) {
        log("filter_data, lst->Count= " + std::to_string(list->size()));
        std::vector<NameValue*> rows;
        // Borrowed pointers: the list keeps ownership, and the vector serves this one fill.
        for (const auto& r : *list) rows.push_back(r.get());
        grid_col->fill_grid("", &rows, true);
    } else {
        // Without a list just the heading stays. do_sum still runs, so the totals become 0 and
        // that 0 is passed on in place of an older net amount.
        gidData->setRowCount(1);
    }
    const int n = gidData->RowCount() - 1;
    show_status(cycle.refill_status(report::rows_status(n, t)));
    do_sum();
    forms::fit_grid(gidData);
    log("filter_data ... et");
}

// Must run once per fill, since a second run would add the first total row as if it were a trade.
// The row count taken at the start is also the index of the new row: with a RowCount of 4, the
// trades are rows 1 to 3 and the totals go to row 4.
void TfrmPayNAG::do_sum() {
    log("do_sum ... st");
    const int rows = gidData->RowCount();
    const int net = col("net_amt");
    // Colours are stored per cell here because gidDataGetCellColor leaves the net_amt column
    // alone. If the column is missing, the loop does not run.
    for (int r = 1; r < rows && net >= 0; ++r)
        gidData->setFontColors(net, r,
                               amount_colour(account::decimal(account::without_commas(gidData->Cells(net, r)))));
    gidData->setRowCount(rows + 1);
    // Blanks the whole new row first, so the columns without a total show nothing.
    for (int c = 0; c < gidData->ColCount(); ++c) gidData->setCells(c, rows, "");
    if (const int name = col("stock_name"); name >= 0) gidData->setCells(name, rows, "合計");
    int64_t net_sum = 0;
    for (const char* field : kNagSums) {
        const int c = col(field);
        // A missing column is skipped. If that is net_amt, net_sum stays 0 and 0 is what the
        // holder receives.
        if (c < 0) continue;
        std::vector<std::string> cells;
        for (int r = 1; r < rows; ++r) cells.push_back(gidData->Cells(c, r));
        const int64_t sum = report::settlement_sum(cells);
        gidData->setCells(c, rows, whole_text(sum));
        if (std::string(field) == "net_amt") net_sum = sum;
    }
    if (net >= 0) gidData->setFontColors(net, rows, amount_colour(static_cast<double>(net_sum)));
    sum_pay = static_cast<double>(net_sum);
    if (holder && holder_msg) {
        log("do_sum : FROM_UP_PayNAG_SUM... ");
        holder_msg->set("data_type", "FROM_UP_PayNAG_SUM");
        // Sent as a plain number without separators, because the receiver turns it into a number
        // without removing commas.
        holder_msg->set("sum_pay", account::num(net_sum));
        holder->Update_Form(holder_msg.get());
    }
    log("do_sum ... ed");
}

void TfrmPayNAG::gidDataGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush, TFont* AFont) {
    if (ARow < 1) return;
    // Returns without touching brush or font, or the white set at the end would replace the red
    // and green.
    if (ACol == col("net_amt")) return;  // do_sum's colours
    if (ACol == col("buy_sell")) {
        const std::string text = gidData->Cells(ACol, ARow);
        const bool buy = text == "買", sell = text == "賣";
        // Black text on the light pink or green, white on black for anything else, such as the
        // empty cell of the total row.
        ABrush->Color = buy ? kBuyPink : sell ? kSellGreen : clBlack;
        AFont->Color = buy || sell ? clBlack : clWhite;
        return;
    }
    ABrush->Color = clBlack;
    AFont->Color = clWhite;
}

void TfrmPayNAG::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    VAlign = vtaCenter;
    if (ARow == 0 || ACol == col("acc_mix") || ACol == col("buy_sell") || ACol == col("trade_type") ||
        ACol == col("item_type"))
        HAlign = taCenter;
    else if (ACol == col("stock_id") || ACol == col("stock_name"))
        HAlign = taLeftJustify;
    else
        HAlign = taRightJustify;
}

// ------------------------------------------------------------ day trades

TfrmPayAG::TfrmPayAG(TComponent* owner, TPanel* host)
        : TfrmBGrid(owner, host, 88), cycle(*this, report::cycle_of("PayAG")) {
    setName("frmPayAG");
    setCaption("當日交割金額試算 (當沖)");
    // The status line takes the form's black: its text must be light to be read.
    StatusBar1->Font()->Color = clWhite;
    StatusBar1->setSimplePanel(false);
    // The panels are addressed by position: 2 takes the net amount of the other trades, 4 the
    // day-trade profit and 6 their sum, with the labels at 1, 3 and 5. A panel inserted among them
    // would shift the indexes used in show_estimate and do_sum.
    const std::pair<int, const char*> panels[] = {{350, ""}, {120, "非當沖淨收付 "}, {100, ""}, {100, "+ 當沖損益 "},
                                                  {90, ""},  {100, "= 預估淨收付 "}, {90, ""}};
    for (const auto& [width, text] : panels) {
        TStatusPanel* p = StatusBar1->Panels()->Add();
        p->setWidth(width);
        p->setText(text);
        if (*text) p->setAlignment(taRightJustify);
    }
    cycle.fill = [this] { filter_data(); };
    cycle.empty_rows = [this] { clear_grid(); };
}

void TfrmPayAG::FormCreate(TObject* Sender) {
    TfrmBGrid::FormCreate(Sender);
    gidData->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    gidData->setGridLineColor(RGB(96, 96, 96));
    add_columns(*grid_col, kAgCols);
    lblAccCap->setCaption("當沖明細");
    lblAccCap->Font()->Color = clBlue;
    cbxitem_type->setItemIndex(0);
    cbxtrade_type->setItemIndex(0);
    // The account, stock and query controls are hidden because this grid is queried through the
    // FROM_UP_QRY message.
    for (TControl* c : std::initializer_list<TControl*>{cbxacc_mix, labItem, cbxitem_type, labTType, cbxtrade_type,
                                                        btnQry, lblSidCap, edtstock_id, btnIDQry, labstock_name})
        c->setVisible(false);
    pnlCond->setColor(clBtnFace);
}

void TfrmPayAG::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    TfrmBGrid::FormClose(Sender, Action);
}

void TfrmPayAG::init_grid() {
    if (!grid_col) return;
    grid_col->order_cols();
    grid_col->set_grid();
}

// An index past the last panel gives an empty text instead of reaching outside the collection.
std::string TfrmPayAG::panel(int index) const {
    return index < StatusBar1->Panels()->Count() ? StatusBar1->Panels()->Items(index)->Text() : std::string();
}

// Called both when the other grid's total arrives and when this grid's own sum is done, so the
// last of the two to finish brings the estimate up to date, whichever it is.
void TfrmPayAG::show_estimate() {
    TStatusPanels* p = StatusBar1->Panels();
    p->Items(2)->setText(whole_text(account::round_whole(sum_pay)));
    // The two parts are rounded before they are added, so the result matches the figures shown
    // beside it: -12,000 and 3,500 give -8,500.
    p->Items(6)->setText(whole_text(account::round_whole(sum_pay) + account::round_whole(sum_pf)));
}

void TfrmPayAG::Update_Form(NameValue* msg) {
    if (!msg) return;
    ACE_Guard<GridLock> guard(grid_lock);
    const std::string type = msg->get("data_type");
    if (type == "FROM_UP_clear_data" || type == "clear_data") {
        clear_grid();
        pay_ag_log(" FROM_UP_clear_data ", true);
    } else if (type == "FROM_UP_PayNAG_SUM") {
        sum_pay = account::decimal(msg->get("sum_pay"));
        show_estimate();
    } else if (type == "FROM_UP_QRY") {
        // A second request during a running one is dropped rather than queued.
        if (busy) return;
        busy = true;
        // "Y" asks the service for new data; any other value refills the grid from the list
        // already held.
        if (msg->get("qry_post") == "Y") {
            cycle.ask_service();
        } else {
            report::bill_log(" PayAG::QryClick, qry=false, filter_data  ... \r\n");
            filter_data();
        }
        busy = false;
    } else {
        TfrmBGrid::Update_Form(msg);
    }
}

void TfrmPayAG::filter_data() {
    if (!grid_col) return;
    if (cycle.refill_keeps_failure()) return;
    const std::string t = account::local_hms();
    pay_ag_log(" filter_data ...st ", true);
    // Emptied before the list is looked up, so without a list no old day trades remain.
    gidData->setRowCount(1);
    if (const BCList* list = MyBCInfo::instance()->get_qry_list("PayAG")) {
        pay_ag_log("filter_data, lst->Count= " + std::to_string(list->size()), false);
        std::vector<NameValue*> rows;
        for (const auto& r : *list) rows.push_back(r.get());
        grid_col->fill_grid("", &rows, true);
        // Sorting needs at least two trades, which with the heading is a RowCount above 2. It has
        // to come before do_sum, or the total row would be sorted in among the trades and the
        // profit colours, stored by row, would no longer fit.
        if (const int sid = col("stock_id"); sid >= 0 && gidData->RowCount() > 2)
            gidData->SortByColumns({{sid, sdAscending}});
    } else {
        pay_ag_log("filter_data, lst = 0 ", false);
    }
    const int n = gidData->RowCount() - 1;
    show_status(cycle.refill_status(report::rows_status(n, t)));
    do_sum();
    gidData->AutoSizeColumns(true, 4);
    pay_ag_log("filter_data ...ed ", false);
}

// Like the other grid's do_sum, this turns the old row count into the index of the total row and
// must run once per fill.
void TfrmPayAG::do_sum() {
    const int rows = gidData->RowCount();
    pay_ag_log("do_sum , rowCount= " + std::to_string(rows), false);
    const int pf = col("profit");
    std::vector<std::string> profits, buys, sells;
    for (int r = 1; r < rows; ++r) {
        // Without a profit column the vector stays empty and the sum is 0, which is then also what
        // the estimate uses.
        if (pf >= 0) {
            profits.push_back(gidData->Cells(pf, r));
            gidData->setFontColors(pf, r, amount_colour(account::decimal(account::without_commas(profits.back()))));
        }
        if (col("mb_sum") >= 0) buys.push_back(gidData->Cells(col("mb_sum"), r));
        if (col("ms_sum") >= 0) sells.push_back(gidData->Cells(col("ms_sum"), r));
    }
    const int64_t pf_sum = report::settlement_sum(profits);
    // Stored before show_estimate is called below, which reads it for the last panel.
    sum_pf = static_cast<double>(pf_sum);
    gidData->setRowCount(rows + 1);
    for (int c = 0; c < gidData->ColCount(); ++c) gidData->setCells(c, rows, "");
    if (const int name = col("stock_name"); name >= 0) gidData->setCells(name, rows, "合計");
    if (pf >= 0) {
        gidData->setCells(pf, rows, whole_text(pf_sum));
        gidData->setFontColors(pf, rows, amount_colour(sum_pf));
    }
    // The service delivers no buy or sell totals: those cells stay empty
    // rather than showing a false "0".
    (void)buys;
    (void)sells;
    gidData->AutoSizeColumns(true, 4);
    StatusBar1->Panels()->Items(4)->setText(whole_text(pf_sum));
    show_estimate();
    pay_ag_log("do_sum , sum_pay= " + account::num(account::round_whole(sum_pay)) + ", sum_pf= " + account::num(pf_sum),
               false);
}

void TfrmPayAG::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    VAlign = vtaCenter;
    if (ARow == 0 || ACol == col("t_type"))
        HAlign = taCenter;
    else if (ACol == col("acc_mix") || ACol == col("stock_id") || ACol == col("stock_name"))
        HAlign = taLeftJustify;
    else
        HAlign = taRightJustify;
}

// ------------------------------------------------------------ the holder

namespace {
order::HolderOptions pay_holder_options() {
    order::HolderOptions o;
    o.lower_first = true;
    o.split_den = 0;  // the form sizes its upper panel itself (the memo)
    o.to_upper = {"click_to_show"};
    o.settings_of_grids_only = true;
    return o;
}
}  // namespace

TfrmPayH::TfrmPayH(TComponent* owner, TPanel* host)
        : LumoraForm(owner, host, false), holder(*this, "PayNAG", "PayAG", pay_holder_options()) {
    setName("frmPayH");
    setCaption("當日交割金額試算");
    setColor(clBlack);
    Font()->Name = "細明體";
    Font()->Height = -13;
    Font()->Color = clBlack;
    holder.Splitter1->setHeight(2);
    holder.Splitter1->setColor(clBtnFace);
    // The holder may have no PanelMS, so it is tested before its font is set.
    if (holder.PanelMS) {
        holder.PanelMS->Font()->Name = "新細明體";
        holder.PanelMS->Font()->Height = -13;
    }
    Memo1 = new TMemo(this);
    Memo1->setName("Memo1");
    Memo1->setParent(this);
    Memo1->setAlign(alBottom);
    Memo1->setHeight(68);
    Memo1->setReadOnly(true);
    Memo1->setWordWrap(false);
    Memo1->setBorderStyle(bsNone);
    Memo1->setColor(RGB(28, 28, 28));
    Memo1->Font()->Name = "細明體";
    Memo1->Font()->Height = -13;
    Memo1->Font()->Color = clWhite;
    // The texts "(1)" and "(2)" have no comma between them, so the compiler joins them and they
    // share one memo line; five lines are added in total.
    for (const char* line :
         {"備註: 本交割金額試算僅提供盤中查詢,實際交割金額仍以交割憑單為準!!", "本交割金額不含: ",
          "(1).公司債債息之計算          "
          "(2).資券部份不含現償，券賣不含以保證品抵保證金部份，現股不含送存領回，回補以先進先出法為原則。",
          "(3).信用當沖以高賣沖低買為原則，現股當沖以先沖當日買進再沖昨日庫存為原則",
          "(4).單筆手續費以費率千分之1.425計算，每筆手續費不滿20元，以20元計收。"})
        Memo1->Lines()->Add(line);
    // Attached last, because FormResize uses Memo1, which has to exist by then.
    OnResize = [this](TObject* s) { FormResize(s); };
}

void TfrmPayH::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    // The two held grids are closed before the form that hosts them goes through its own close.
    holder.close_forms(Sender, Action);
    LumoraForm::FormClose(Sender, Action);
}

// Gives the upper panel half of the height left above the memo: a form 668 high with the memo at
// 68 gives it 300.
void TfrmPayH::FormResize(TObject*) { PanelMB->setHeight((Height() - Memo1->Height()) / 2); }
