/*
 * Queries the account service for settlement statements, one request per account, and shows them
 * as one row per trade in an upper grid with a total row, while a lower grid shows one sum row per
 * account and day. The query handler walks the accounts, each reply line is turned into a named
 * row, and the rows are summed twice: per day and over the whole query. Day sums travel as
 * messages through the holder form, which ties the two grids together; the lower grid acts on the
 * message's data_type. Both grids look up their column indexes again whenever the columns are laid
 * out, and the colouring, sorting and alignment code relies on those indexes.
 */
#include "report/BillDetail.h"

#include <ace/Guard_T.h>

#include "account/AccountHooks.h"
#include "account/BCInfo.h"
#include "account/BCText.h"
#include "account/Money.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "forms/GridShared.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"
#include "report/Amounts.h"
#include "report/Columns.h"
#include "report/FormParts.h"
#include "report/OrderBatch.h"
#include "report/QueryCycle.h"
#include "stores/StockBase.h"

namespace {

using namespace report::columns;

// The names are the keys that statement_row sets, so a key renamed in one place must be renamed in
// the other. The zero-width t_type column still takes part in the grid, because the query sorts on
// it. The agPF value of a row has no column here; it goes only into the day totals.
const Col kCols[] = {
        {"acc_mix", " 分  行 - 帳  號 ", 145, kShown, kText},
        {"trade_date", "成交日", 75, kShown, kText},
        // Kept out of view: width 0.
        {"t_type", "類", 0, kShown, kText},
        {"trade_type", "類　別", 50, kHidden, kText},
        {"trade_type_s", "類　別", 50, kShown, kText},
        {"buy_sell", "買賣", 50, kShown, kText},
        {"stock_id", "代碼", 70, kShown, kText},
        {"stock_name", "名稱", 70, kShown, kText},
        {"deal_quantity", "股數", 60, kShown, kCount},
        {"trade_price", "成交價", 60, kShown, kText},
        {"trade_amt", "價金", 70, kShown, kCount},
        {"deal_fee", "手續費", 60, kShown, kCount},
        {"deal_tax", "交易稅", 60, kShown, kCount},
        {"mb_price_ass_price", "融資金額／融券擔保品", 150, kShown, kCount},
        {"pro_self_dep_price", "融資自備款／融券保證金", 150, kShown, kCount},
        {"int", "債息／利息", 80, kShown, kCount},
        {"ms_fee", "融券手續費／標借費用", 150, kShown, kCount},
        {"net_pay", "應收付金額", 100, kShown, kCount},
        {"trade_tid_no", "委託書號", 100, kShown, kText},
        {"item_type", "型態", 40, kHidden, kText},
};

// The names match the keys written by DayTotals::write, since the message itself is added as the
// row.
const Col kDayCols[] = {
        {"acc_mix", " 分  行 - 帳  號 ", 145, kShown, kText},
        {"trade_date", "交易日", 80, kShown, kText},
        {"trade_amt", "價金", 80, kShown, kCount},
        {"deal_fee", "手續費", 80, kShown, kCount},
        {"deal_tax", "交易稅", 80, kShown, kCount},
        {"mb_price_ass_price", "融資金額／融券擔保品", 160, kShown, kCount},
        {"pro_self_dep_price", "融資自備款／融券保證金", 160, kShown, kCount},
        {"int", "債息／利息", 90, kShown, kCount},
        {"ms_fee", "融券手續費／標借費用", 170, kShown, kCount},
        {"nrcv_amt", "淨收金額", 70, kShown, kCount},
        {"npay_amt", "淨付金額", 80, kShown, kCount},
        {"total_net", "總淨收付金額", 80, kShown, kCount},
        {"ag_profit", "當沖賺賠", 80, kShown, kCount},
};

// Trade kinds are compound words, so one character found anywhere decides: "資沖" counts both as "資"
// and as "沖".
bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A field beyond the end of the line counts as 0, and blanks around the number are cut before it
// is read.
double field_number(const std::vector<std::string>& f, std::size_t i) {
    return i < f.size() ? account::decimal(trim_blanks(f[i])) : 0;
}

std::string field(const std::vector<std::string>& f, std::size_t i) { return i < f.size() ? f[i] : ""; }

// Row values are texts and may carry separators: "1,234.5" is read as 1234.5 and rounded to 1235.
int64_t row_whole(const NameValue& row, const char* name) {
    return account::round_whole(account::decimal(account::without_commas(row.get(name))));
}

}  // namespace

namespace report {

// Turns one split reply line into a named row for the grid and the totals. The field positions are
// fixed by the service's line layout, so the indexes here must follow that layout. False means
// that the line is too short and the row was not touched.
bool statement_row(const std::vector<std::string>& f, const std::string& acc_mix, NameValue& row) {
    // Thirty-one fields mean that index 30 exists, so the direct reads below stay in range.
    if (f.size() < 31) return false;
    const std::string kind = f[2];
    row.set("acc_mix", acc_mix);
    row.set("trade_date", f[1]);
    row.set("trade_type_s", kind);
    row.set("buy_sell", f[3]);
    row.set("stock_id", f[4]);
    row.set("stock_name", f[5]);
    row.set("deal_quantity", f[6]);
    row.set("deal_fee", f[9]);
    row.set("deal_tax", f[10]);
    row.set("trade_tid_no", field(f, 21));
    row.set("item_type", field(f, 24));
    row.set("agPF", field(f, 30));
    row.set("trade_type", account::bc::trade_type_word(kind));
    bool day_trade = false;
    // The first match wins, so the order of these tests matters. t_type becomes a sort rank: 0 for
    // "現", 1 for "資", 2 for "券", 3 and 4 for the same two with "沖", and 5 for the rest.
    if (has(kind, "現")) {
        row.set("t_type", "0");
        // Fewer shares than the stock's trade unit make an odd lot, which replaces the item type
        // from the reply: 500 shares with a unit of 1000 become "零股".
        if (account::whole(trim_blanks(f[6])) < trade_unit_of(trim_blanks(f[4]))) row.set("item_type", "零股");
    } else if (has(kind, "資")) {
        day_trade = has(kind, "沖");
        row.set("t_type", day_trade ? "3" : "1");
    } else if (has(kind, "券")) {
        day_trade = has(kind, "沖");
        row.set("t_type", day_trade ? "4" : "2");
    } else {
        row.set("t_type", "5");
    }
    row.set("trade_price", account::fixed_text(field_number(f, 7), 2));
    row.set("trade_amt", account::num(account::round_whole(field_number(f, 8))));
    row.set("net_pay", account::num(account::round_whole(field_number(f, 18))));
    // These stay 0 for kinds without financing, so the two sums at the end then hold just fields
    // 26 and 27.
    int64_t interest = 0, fee = 0;
    // Margin and short rows share the same two columns but take them from different fields, hence
    // the indexes as parameters.
    auto margin = [&](std::size_t amount, std::size_t own) {
        row.set("mb_price_ass_price", account::num(account::round_whole(field_number(f, amount))));
        row.set("pro_self_dep_price", account::num(account::round_whole(field_number(f, own))));
    };
    auto as_margin = [&] {
        margin(11, 12);
        interest = account::trunc_whole(field_number(f, 13));
    };
    auto as_short = [&] {
        margin(14, 15);
        fee = account::trunc_whole(field_number(f, 16));
        interest = account::trunc_whole(field_number(f, 17));
    };
    if (has(kind, "資") || has(kind, "券") || has(kind, "償") || has(kind, "繳")) {
        // A day trade gets neither of the two financing columns nor interest from fields 13 or 17;
        // a short one still carries its fee from field 16.
        if (day_trade) {
            if (has(kind, "券")) fee = account::trunc_whole(field_number(f, 16));
        } else if (has(kind, "資")) {
            as_margin();
        } else if (has(kind, "券")) {
            as_short();
        } else if (has(kind, "償")) {
            // A kind with "償" but neither "資" nor "券" does not tell which side is repaid, so the
            // amounts decide: 50000 and 30000 in fields 11 and 12 make it a margin row, and
            // otherwise positive fields 14 and 15 make it a short one. If neither pair is
            // positive, the financing columns stay unset.
            if (field_number(f, 11) > 0 && field_number(f, 12) > 0)
                as_margin();
            else if (field_number(f, 14) > 0 && field_number(f, 15) > 0)
                as_short();
        }
    }
    // Each part is made whole before adding, so fractions do not combine: 10.6 and 5.7 give 10 + 5
    // = 15, not 16.
    row.set("int", account::num(interest + account::trunc_whole(field_number(f, 26))));
    row.set("ms_fee", account::num(fee + account::trunc_whole(field_number(f, 27))));
    return true;
}

// Adds one row made by statement_row. It is called for both the day's and the whole query's
// totals, so both follow the same rules.
void DayTotals::add(const NameValue& row) {
    trade_amt += row_whole(row, "trade_amt");
    deal_fee += row_whole(row, "deal_fee");
    deal_tax += row_whole(row, "deal_tax");
    ag_profit += row_whole(row, "agPF");
    const std::string kind = row.get("trade_type_s");
    // Same kinds as in statement_row, less the day trades, for which that method sets no financing
    // amounts.
    if ((has(kind, "資") || has(kind, "券") || has(kind, "償") || has(kind, "繳")) && !has(kind, "沖")) {
        mb_price_ass_price += row_whole(row, "mb_price_ass_price");
        pro_self_dep_price += row_whole(row, "pro_self_dep_price");
    }
    interest += row_whole(row, "int");
    ms_fee += row_whole(row, "ms_fee");
    // The sign splits the net amount, with 0 on the received side. Rows of 1000 and -300 give 1000
    // received, -300 paid and a total of 700, so the total equals received plus paid, and the paid
    // sum is never positive.
    const int64_t net = row_whole(row, "net_pay");
    total_net += net;
    (net >= 0 ? nrcv_amt : npay_amt) += net;
}

// The same message object is reused for each day. Every sum is written, zeros included, so no
// value of the previous day stays behind.
void DayTotals::write(NameValue& msg, const std::string& acc_mix, const std::string& trade_date) const {
    msg.set("acc_mix", acc_mix);
    msg.set("trade_date", trade_date);
    const std::pair<const char*, int64_t> sums[] = {
            {"trade_amt", trade_amt},
            {"deal_fee", deal_fee},
            {"deal_tax", deal_tax},
            {"pro_self_dep_price", pro_self_dep_price},
            {"mb_price_ass_price", mb_price_ass_price},
            {"int", interest},
            {"ms_fee", ms_fee},
            {"npay_amt", npay_amt},
            {"nrcv_amt", nrcv_amt},
            {"total_net", total_net},
            {"ag_profit", ag_profit},
    };
    for (const auto& [name, v] : sums) msg.set(name, account::num(v));
    // This type makes the lower grid add the message as a row.
    msg.set("data_type", "FROM_UP_SUM");
}

}  // namespace report

TfrmBillDetail::TfrmBillDetail(TComponent* owner, TPanel* host) : TfrmBGrid(owner, host, 99) {
    setName("frmBillDetail");
    setCaption("交割憑單(TS)");
    StatusBar1->Font()->Color = clWhite;
    Panel1 = report::black_strip(this, this, "Panel1", alTop, 33);
    period.build(this, Panel1, "月對帳單", "區間對帳");
    auto* side = new TLabel(this);
    side->setName("Label4");
    side->setParent(Panel1);
    side->setCaption("買賣");
    side->Font()->Color = clWhite;
    side->SetBounds(656, 9, 30, 16);
    cbxBS = new TComboBox(this);
    cbxBS->setName("cbxBS");
    cbxBS->setParent(Panel1);
    cbxBS->setStyle(csDropDownList);
    cbxBS->SetBounds(688, 5, 50, 22);
    for (const char* s : {"", "買", "賣"}) cbxBS->Items()->Add(s);
    cbxBS->setItemIndex(0);
    btnQuery = new TButton(this);
    btnQuery->setName("btnQuery");
    btnQuery->setParent(Panel1);
    btnQuery->setCaption("查詢");
    btnQuery->setVisible(false);
    btnQuery->OnClick = [this](TObject* s) { btnQueryClick(s); };
    btnPrint = new TButton(this);
    btnPrint->setName("btnPrint");
    btnPrint->setParent(Panel1);
    btnPrint->setCaption("印表");
    btnPrint->setVisible(false);
    Panel2 = report::black_strip(this, this, "Panel2", alBottom, 32);
    Memo3 = report::note_memo(
            this, Panel2, "Memo3",
            {"交易日16:10-17:00為帳務轉檔時間，該時段會有查詢時", "間較長或資料不正確情形，請於17:00後再進行查詢。"},
            alRight, 350);
    Memo2 = report::note_memo(
            this, Panel2, "Memo2",
            {"備註: 1. 交割金額，每筆手續費不滿20元，以20元計收。 ", "      2. 對帳單只提供最近一年的資料。"}, alClient,
            0);
    report::fit_notes(Panel2, {Memo2, Memo3}, gidData);
}

void TfrmBillDetail::FormCreate(TObject* Sender) {
    TfrmBGrid::FormCreate(Sender);
    gidData->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    gidData->OnGetCellColor = [this](TObject* s, int r, int c, TGridDrawState st, TBrush* b, TFont* f) {
        gidDataGetCellColor(s, r, c, st, b, f);
    };
    gidData->setGridLineColor(RGB(96, 96, 96));
    add_columns(*grid_col, kCols);
    const std::string stamp = account::server_now();
    // Only the date part, the first ten characters, of the server's time is passed on; a shorter
    // stamp gives an empty text.
    period.fill(stamp.size() >= 10 ? stamp.substr(0, 10) : "", 2);
    btnQry->OnClick = [this](TObject* s) { btnQueryClick(s); };
}

// The alignments are switched away and back, so that they really change although they end as the
// constructor set them: the strip at the bottom and Memo3 at its right.
void TfrmBillDetail::show_Data() {
    TfrmBGrid::show_Data();
    Panel2->setAlign(alTop);
    Panel2->setAlign(alBottom);
    Memo3->setAlign(alLeft);
    Memo3->setAlign(alRight);
}

void TfrmBillDetail::filter_data() {
    forms::fit_grid(gidData);
    // Row 0 is the header, so it is taken off the count.
    show_status(report::rows_status(gidData->RowCount() - 1, account::local_hms()));
}

// Without a holder or its message there is no lower grid to tell, and the day's sums are dropped;
// the upper grid's rows do not depend on them.
void TfrmBillDetail::send_day(const report::DayTotals& day, const std::string& acc_mix, const std::string& date) {
    if (!holder || !holder_msg) return;
    day.write(*holder_msg, acc_mix, date);
    holder->Update_Form(holder_msg.get());
}

// Handles the reply for one account and tells the caller whether to ask the next one. Rows go to
// the grid, day sums to the lower grid and everything into `grand`. `found` is left as it was when
// an account has nothing, so rows of an earlier account still get their total.
bool TfrmBillDetail::take_reply(const std::string& item, const std::string& reply, bool all, report::DayTotals& grand,
                                bool& found) {
    const std::string t = account::local_hms();
    // A reply with rows starts with "<l>"; other text is a message from the service and is shown
    // as it stands.
    if (reply.rfind("<l>", 0) != 0) {
        show_status("查詢結果: " + (reply.empty() ? std::string("無資料") : reply) + " , 查詢時間 : " + t);
        // An account that holds nothing leaves the others to be asked.
        if (reply.empty() || report::walk_goes_on(reply, all)) return true;
        // Ending the walk also takes back `found`, so the caller shows this reply as the result
        // and opens no total row, even if an earlier account had rows.
        found = false;
        return false;
    }
    found = true;
    report::DayTotals day;
    std::string day_date, day_acc;
    bool in_day = false;
    for (const std::string& line : account::bc::reply_lines(reply)) {
        SplitListPtr parts = split_to_list(line, ",");
        if (!parts) continue;
        NameValue row;
        if (!report::statement_row(*parts, item, row)) continue;
        int at = -1;
        grid_col->add_row("", &row, at, false);
        // Row 0 is the header, so only a positive index means that the line became a data row.
        // Lines that did not are left out of the sums, which keeps the totals equal to the rows
        // shown.
        if (at <= 0) continue;
        // A day ends when the date or account differs from the line before, so the lines of one
        // day must arrive together. With the dates 01/02, 01/02, 01/03 the third line sends the
        // sum of the first two and starts a new one. The check has to come before the row is
        // added, or the row would count for the wrong day.
        if (!in_day || row.get("trade_date") != day_date || row.get("acc_mix") != day_acc) {
            if (in_day) send_day(day, day_acc, day_date);
            day = {};
            day_date = row.get("trade_date");
            day_acc = row.get("acc_mix");
            in_day = true;
        }
        day.add(row);
        grand.add(row);
    }
    // The last day has no following line to close it, so it is sent here. The autosize message
    // comes after it, so that the lower grid fits its columns with this reply's sums in place.
    if (in_day && holder && holder_msg) {
        send_day(day, day_acc, day_date);
        holder_msg->set("data_type", "FROM_UP_AUTOSIZE");
        holder->Update_Form(holder_msg.get());
    }
    return true;
}

// Runs a query from start to end: checks the stock code, clears old rows when an answer is
// readable, asks each selected account, then sorts and totals. The sums in `grand` run across all
// accounts asked.
void TfrmBillDetail::btnQueryClick(TObject*) {
    const std::string selection = cbxacc_mix->Text();
    if (!edtstock_id->Text().empty()) {
        const std::string id = trim_blanks(edtstock_id->Text());
        edtstock_id->setText(id);
        if (NameValue* stock = MyStockBase::instance()->get(id)) {
            labstock_name->setCaption(stock->get("stock_name"));
        } else if (id.size() >= 4 && id.size() <= 6) {
            labstock_name->setCaption("");
        } else {
            labstock_name->setCaption("");
            show_status("無此股票代碼 !");
            if (edtstock_id->CanFocus()) edtstock_id->SetFocus();
            return;
        }
    }
    // An empty side stands for both buys and sells, as in the combo box's first entry.
    const std::string side = cbxBS->Text() == "買" ? "B" : cbxBS->Text() == "賣" ? "S" : "";
    show_status("查詢中 ..");
    report::DisabledWhile enable(btnQuery);
    // The rows shown and the day totals below go once an answer came that
    // can be read: a reply that failed on the way leaves them in place.
    bool emptied = false;
    // Runs at most once per query, so the rows of the second and later accounts are added to those
    // of the first. The lower grid is cleared by the same step, so that the two grids do not show
    // different queries.
    auto empty_once = [&] {
        if (emptied) return;
        emptied = true;
        gidData->setRowCount(1);
        if (holder && holder_msg) {
            holder_msg->set("data_type", "FROM_UP_clear_data");
            holder->Update_Form(holder_msg.get());
        }
    };
    // Changing between all accounts and a single one lays out the columns of both grids anew. Old
    // rows go at once here, without waiting for an answer. A change from one single account to
    // another does not come this way.
    if ((selection == "全部") != (prev_selection == "全部")) {
        gidData->setRowCount(1);
        init_grid();
        if (holder && holder_msg) {
            holder_msg->set("data_type", "FROM_UP_ini_gid");
            holder->Update_Form(holder_msg.get());
        }
        empty_once();
    }
    prev_selection = selection;
    report::DayTotals grand;
    // Shows the wait cursor until the handler returns.
    report::Hourglass wait;
    // Painted once, after the last account.
    gidData->setVisible(false);
    // `found` tells whether rows came, `asked` whether a request was sent at all; the closing
    // status text needs both.
    bool found = false, asked = false;
    std::string last_reply;
    std::vector<std::string> items;
    // The walk runs over a copy of the account list, so a change to the combo box during the
    // service calls does not shift it.
    for (int i = 0; i < cbxacc_mix->Items()->Count(); ++i) items.push_back(cbxacc_mix->Items()->Strings(i));
    for (const std::string& item : items) {
        // "全部" is itself an entry of the list but no account, so it is skipped when all are asked.
        const bool take = selection == "全部" ? item != "全部" : item == selection;
        if (!take) continue;
        std::string branch, account;
        // An entry that gives no branch and account is passed over; if that holds for each one,
        // `asked` stays false and the old rows are cleared after the loop.
        if (!report::account_request(item, branch, account)) continue;
        std::string start, end;
        // In month mode the range runs from day 01 to day 31 whatever the month: 202402 gives
        // 2024/02/01 to 2024/02/31.
        if (period.month_mode()) {
            const std::string ym = period.month();
            const std::string year = ym.substr(0, 4), month = ym.size() >= 6 ? ym.substr(4, 2) : "";
            start = year + "/" + month + "/01";
            end = year + "/" + month + "/31";
        } else {
            start = period.start();
            end = period.end();
        }
        MyGVar::instance()->set("query_post_br", branch);
        MyGVar::instance()->set("query_post_acc", account);
        asked = true;
        last_reply = MyBCInfo::instance()->qry_service(
                "BillDet", branch + "," + account + "," + start + "," + end + ",,," + side, 1);
        // A failed query is logged and keeps the old rows, unless they were cleared before. Its
        // text still goes through take_reply, which shows it and decides whether the walk goes on.
        if (last_reply != BCInfo::kQueryFailed)
            empty_once();
        else
            report::bill_log(" BillDet::QryClick, reply not whole: " + MyBCInfo::instance()->last_fault() + "\r\n");
        if (!take_reply(item, last_reply, selection == "全部", grand, found)) break;
    }
    if (!asked) empty_once();
    // Undoes the hiding before the loop. The loop is left only by its end or by break; a return
    // placed inside it would leave the grid hidden.
    gidData->setVisible(true);
    const std::string t = account::local_hms();
    // Without rows the last reply's own text is shown if there was one, else the plain "無資料".
    if (!found) {
        show_status(asked && !last_reply.empty() && last_reply.rfind("<l>", 0) != 0
                            ? "查詢結果: " + last_reply + " , 查詢時間 : " + t
                            : "查詢結果: 無資料 , 查詢時間 : " + t);
        return;
    }
    // Counted before the total row is opened, so the status line gives the trades alone.
    const int n = gidData->RowCount() - 1;
    show_status(report::rows_status(n, t));
    std::vector<TSortKey> keys;
    // Sorts by account, date, stock and then the t_type rank. A column that is not in the grid has
    // a negative index and is left out.
    for (const int c : {c_acc_mix, c_trade_date, c_stock_id, c_t_type})
        if (c >= 0) keys.push_back({c, sdAscending});
    if (n > 1) gidData->SortByColumns(keys);
    // Opened after the sort, which would otherwise move the total in among the trades.
    const int total = report::open_total_row(gidData);
    gidData->setCells(c_stock_name >= 0 ? c_stock_name : c_stock_id, total, "小計");
    const std::pair<const char*, int64_t> sums[] = {
            {"trade_amt", grand.trade_amt}, {"deal_fee", grand.deal_fee}, {"deal_tax", grand.deal_tax},
            {"int", grand.interest},        {"ms_fee", grand.ms_fee},     {"net_pay", grand.total_net},
    };
    // The financing amounts are not totalled in this row; they are summed per day in the lower
    // grid. Columns not in the grid are skipped.
    for (const auto& [name, v] : sums)
        if (const int c = grid_col->get_col_idx(name); c >= 0)
            gidData->setCells(c, total, thousands_sep(account::num(v)));
    // Fitted last, since a total can be wider than the cells above it.
    forms::fit_grid(gidData);
}

void TfrmBillDetail::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    TfrmBGrid::FormClose(Sender, Action);
}

// Also runs again when the query changes between all accounts and one. The indexes are read after
// the columns are ordered and set, because a new order would make earlier ones point at other
// columns.
void TfrmBillDetail::init_grid() {
    if (!grid_col) return;
    grid_col->order_cols();
    grid_col->set_grid();
    c_stock_id = grid_col->get_col_idx("stock_id");
    c_stock_name = grid_col->get_col_idx("stock_name");
    c_acc_mix = grid_col->get_col_idx("acc_mix");
    c_trade_date = grid_col->get_col_idx("trade_date");
    c_buy_sell = grid_col->get_col_idx("buy_sell");
    c_trade_type_s = grid_col->get_col_idx("trade_type_s");
    c_t_type = grid_col->get_col_idx("t_type");
}

void TfrmBillDetail::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    report::align_by_column(ARow, ACol, {c_trade_date, c_buy_sell, c_trade_type_s},
                            {c_stock_id, c_stock_name, c_acc_mix}, HAlign, VAlign);
}

// Each data cell is set to white on black first, then the side cell alone gets its own colours:
// light red for a buy, light green for a sell. The header row keeps its look.
void TfrmBillDetail::gidDataGetCellColor(TObject*, int ARow, int ACol, TGridDrawState, TBrush* ABrush, TFont* AFont) {
    if (ARow < 1) return;
    ABrush->Color = clBlack;
    AFont->Color = clWhite;
    if (ACol != c_buy_sell) return;
    // Whole UTF-8 characters are searched, so no character matches half-way.
    const std::string side = gidData->Cells(ACol, ARow);
    if (side.find("買") != std::string::npos) {
        ABrush->Color = RGB(255, 181, 181);
        AFont->Color = clBlack;
    } else if (side.find("賣") != std::string::npos) {
        ABrush->Color = RGB(181, 255, 181);
        AFont->Color = clBlack;
    }
}

// ------------------------------------------------------------ TfrmBillDay

TfrmBillDay::TfrmBillDay(TComponent* owner, TPanel* host) : TfrmBGrid(owner, host, 89) {
    setName("frmBillDay");
    setCaption("日對帳單");
    setColor(clBlack);
    setKeyPreview(true);
}

void TfrmBillDay::FormCreate(TObject* Sender) {
    TfrmBGrid::FormCreate(Sender);
    gidData->OnGetAlignment = [this](TObject* s, int r, int c, TAlignment& h, TVAlignment& v) {
        gidDataGetAlignment(s, r, c, h, v);
    };
    gidData->setGridLineColor(RGB(96, 96, 96));
    add_columns(*grid_col, kDayCols);
    // This grid is filled by messages from the upper one, so it needs no query controls of its
    // own.
    pnlCond->setVisible(false);
    StatusBar1->setVisible(false);
}

void TfrmBillDay::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    TfrmBGrid::FormClose(Sender, Action);
}

void TfrmBillDay::init_grid() {
    if (!grid_col) return;
    grid_col->order_cols();
    grid_col->set_grid();
    c_ag_profit = grid_col->get_col_idx("ag_profit");
    c_trade_date = grid_col->get_col_idx("trade_date");
    c_acc_mix = grid_col->get_col_idx("acc_mix");
}

void TfrmBillDay::filter_data() {
    forms::fit_grid(gidData);
    show_status(report::rows_status(gidData->RowCount() - 1, account::local_hms()));
}

// Receives what the upper grid sends through the holder: clear, one sum row per day, then
// autosize, with a new column layout before the clear when needed. Types it does not know go to
// the base class.
void TfrmBillDay::Update_Form(NameValue* msg) {
    if (!msg || !grid_col) return;
    // Held until the method returns, so also while the base class handles the other types.
    ACE_Guard<GridLock> guard(grid_lock);
    const std::string type = msg->get("data_type");
    if (type == "FROM_UP_clear_data" || type == "clear_data") {
        // Only the clear sent by the upper grid checks for a change between all accounts and one;
        // a plain "clear_data" just removes the rows.
        if (type == "FROM_UP_clear_data" && report::all_accounts_switched(cbxacc_mix->Text(), prev_selection))
            init_grid();
        clear_grid();
    } else if (type == "FROM_UP_SUM") {
        int at = -1;
        // The message serves as the row: its keys are the column names, and data_type has no
        // column.
        grid_col->add_row("", msg, at, false);
    } else if (type == "FROM_UP_AUTOSIZE") {
        filter_data();
    } else if (type == "FROM_UP_ini_gid") {
        init_grid();
    } else {
        TfrmBGrid::Update_Form(msg);
    }
}

void TfrmBillDay::gidDataGetAlignment(TObject*, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign) {
    report::align_by_column(ARow, ACol, {c_trade_date}, {c_acc_mix}, HAlign, VAlign);
}

namespace {
order::HolderOptions bill_holder_options() {
    order::HolderOptions o;
    o.to_upper = {"click_to_show"};
    o.settings_of_grids_only = true;
    return o;
}
}  // namespace

// The names given to the holder are the upper and the lower form, in this order; the day sums flow
// from the first to the second.
TfrmBillH::TfrmBillH(TComponent* owner, TPanel* host)
        : LumoraForm(owner, host, false), holder(*this, "BillDetail", "BillDay", bill_holder_options()) {
    setName("frmBillH");
    setCaption("證券交割憑單");
    setColor(clBlack);
    Font()->Name = "Arial";
    Font()->Height = -12;
    Font()->Color = clBlack;
    holder.Splitter1->setHeight(6);
    setClientWidth(705);
    setClientHeight(299);
    OnResize = [this](TObject* s) { FormResize(s); };
}

void TfrmBillH::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    // The two inner forms are closed before the base class closes this one, which contains them.
    holder.close_forms(Sender, Action);
    LumoraForm::FormClose(Sender, Action);
}

// The saved text is decoded here, so the holder receives plain settings.
void TfrmBillH::set_Data(const std::string& text) { holder.set_Data(forms::decode_settings(text)); }
