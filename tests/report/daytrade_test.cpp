// The day-trade positions against the fake account service: the permission
// filter, the subtotal and the trial, the detail through the holder, the
// closing orders (their words, prices, pieces and estimates) and one batch
// confirmed through to the order page; rendered to PNG.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <stdexcept>

#include "account/BCInfo.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "order/ConfirmMulti.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "quote/RtTick.h"
#include "report/AGRstPF.h"
#include "report/ProfitHolders.h"
#include "report_fixture.h"
#include "stores/StockBase.h"
#include "trade/TDay.h"

using namespace reporttest;
using report::DayTradeKinds;

// Pins the filter as a table. For cash rows the account mark counts first: "Y" is enough for a buy
// but not for a sell, which passes with "X", and a buy with either mark empty is hidden. Margin
// buys and short sells need no marks, while their opposite sides stay hidden even with both marks
// "X". A cash row without a side passes even when only credit is asked for, so the radio choice
// alone does not decide it.
TEST(DayTradeFilter, PermissionsAndRadioButtons) {
    struct Case {
        const char *type, *side, *acc, *stock;
        DayTradeKinds kinds;
        bool shown;
    } cases[] = {
            {"現", "買", "Y", "X", DayTradeKinds::all, true},   {"現", "賣", "Y", "X", DayTradeKinds::all, false},
            {"現", "賣", "X", "X", DayTradeKinds::all, true},   {"現", "買", "X", "", DayTradeKinds::all, false},
            {"現", "買", "", "X", DayTradeKinds::all, false},   {"現", "買", "X", "Y", DayTradeKinds::credit, false},
            {"現", "買", "X", "Y", DayTradeKinds::cash, true},  {"現", "", "", "", DayTradeKinds::credit, true},
            {"資", "買", "", "", DayTradeKinds::all, true},     {"資", "賣", "X", "X", DayTradeKinds::all, false},
            {"券", "賣", "", "", DayTradeKinds::credit, true},  {"券", "買", "X", "X", DayTradeKinds::all, false},
            {"資", "買", "X", "X", DayTradeKinds::cash, false}, {"券", "賣", "X", "X", DayTradeKinds::cash, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(report::day_trade_row_shown(c.type, c.side, c.acc, c.stock, c.kinds), c.shown)
                << c.type << c.side << " acc=" << c.acc << " stock=" << c.stock << " kinds=" << int(c.kinds);
}

// Closing turns the side round and swaps margin with short: "資買" closes as "券賣", "券賣" as "資買",
// while cash stays cash. What cannot be turned comes back as it was: an empty side stays empty,
// "配股" keeps its word, and the margin sell "資賣" is returned unchanged. The mixed word "現資" closes
// as plain cash.
TEST(DayTradeClose, OneRowAndBatchWriteTheSameWords) {
    struct Case {
        const char *type, *side;
        // Picks the path of the batch buttons instead of the single row. Pairs that differ only in
        // this flag must give the same words, or one holding would be closed differently depending
        // on the button used.
        bool batch;
        const char *to_type, *to_side;
    } cases[] = {
            {"資", "買", false, "券", "賣"}, {"資", "買", true, "券", "賣"},  {"券", "賣", false, "資", "買"},
            {"券", "賣", true, "資", "買"},  {"現", "買", false, "現", "賣"}, {"現", "買", true, "現", "賣"},
            {"現", "賣", true, "現", "買"},  {"現", "", false, "現", ""},     {"現", "", true, "現", ""},
            {"配股", "", false, "配股", ""}, {"資", "賣", true, "資", "賣"},  {"現資", "買", true, "現", "賣"},
    };
    for (const auto& c : cases) {
        const auto leg = report::day_trade_close(c.type, c.side, c.batch);
        EXPECT_EQ(leg.trade_type, c.to_type) << c.type << c.side << c.batch;
        EXPECT_EQ(leg.buy_sell, c.to_side) << c.type << c.side << c.batch;
    }
}

TEST(DayTradeEstimate, ExactInCents) {
    // (52.50 - 50.00) x 3,000 = 7,500. The last argument turns the sign, as for a position closed
    // by buying, where a higher price is a loss.
    EXPECT_EQ(report::day_trade_estimate("52.50", "50.00", 3000, false), "7500");
    EXPECT_EQ(report::day_trade_estimate("52.50", "50.00", 3000, true), "-7500");
    // 0.1 + 0.2 is not 0.3 in binary; in cents it is.
    EXPECT_EQ(report::day_trade_estimate("0.30", "0.10", 1000, false), "200");
    // Thousands commas are read as part of the number: 234.56 x 499,000 = 117,045,440, with no
    // rounding on the way.
    EXPECT_EQ(report::day_trade_estimate("1,234.56", "1,000.00", 499000, false), "117045440");
    // A missing price gives "0" and is not read as a price of zero, which would have shown a loss
    // of 50,000.
    EXPECT_EQ(report::day_trade_estimate("", "50", 1000, false), "0");
    // 9 x 10^12 cents x 10^6 shares needs 128 bits; the whole result does not fit in 64.
    EXPECT_EQ(report::day_trade_estimate("90000000000", "0", 1000000000, false), "0");
}

namespace {

// Fixture for the day-trade forms. A test opens either the grid alone or the holder with its two
// panes, and the form is kept in a member so that it is freed even when a failed ASSERT leaves the
// test early.
class DayTrade : public ReportTest {
protected:
    // The base has to be set up before the trade date is read. The same date then goes to the fake
    // service, because the tests expect today's lots to be listed and yesterday's to be left out;
    // a fixed date would empty the grid on any other day.
    void SetUp() override {
        ReportTest::SetUp();
        today = MyTDay::instance()->get_value("t_date");
        set_service("\"profit\": {\"t_date\": \"" + today + "\"}");
    }
    // The forms go before the base fixture takes down what they work with. DetailThroughTheHolder
    // keeps its two panes in local pointers and not in grid, so only the holder itself is freed
    // for that test.
    void TearDown() override {
        if (holder) holder->Free();
        if (grid) grid->Free();
        holder = nullptr;
        grid = nullptr;
        ReportTest::TearDown();
    }
    // Call it once per test: grid remembers a single form, and TearDown frees only that one.
    // set_Data comes before show_Data, which fills the rows the tests read.
    TfrmAGRstPF* open() {
        grid = NewForm<TfrmAGRstPF>(Application, nullptr);
        grid->SetBounds(0, 0, 1300, 420);
        grid->set_Data("");
        grid->show_Data();
        return grid;
    }
    // Joins stock, type, side and shares into one text per row, such as "2330現買 2,000", so that
    // one comparison checks both the rows and their order. Row 0 is the header and total_row holds
    // "小計"; both are left out.
    std::vector<std::string> shown_rows(TfrmAGRstPF* g) const {
        std::vector<std::string> out;
        for (int r = 1; r < g->total_row; ++r)
            out.push_back(cell(g, r, "stock_id") + cell(g, r, "trade_type") + cell(g, r, "buy_sell") + " " +
                          cell(g, r, "tQr"));
        return out;
    }
    // Cells takes the column first, then the row. The column is looked up by its key, so the tests
    // do not depend on the column order.
    static std::string cell(TfrmBGrid* g, int row, const std::string& c) {
        return g->gidData->Cells(g->grid_col->get_col_idx(c), row);
    }
    // Gives the first row with this stock and side, or -1. The trade type is not compared; that is
    // enough to tell the two 2317 rows apart, since one is a buy and the other a sell. Callers
    // assert a result above 0, because row 0 is the header.
    int row_of(TfrmAGRstPF* g, const std::string& id, const std::string& side) const {
        for (int r = 1; r < g->total_row; ++r)
            if (cell(g, r, "stock_id") == id && cell(g, r, "buy_sell") == side) return r;
        return -1;
    }
    std::string today;
    TfrmAGRstPF* grid = nullptr;
    LumoraForm* holder = nullptr;
};

}  // namespace

TEST_F(DayTrade, TodaysLotsByPermissionAndRadioButton) {
    auto* g = open();
    // The state is checked on the form's control and on the Qt button beneath it, so the two
    // cannot drift apart unnoticed.
    EXPECT_TRUE(g->arbtrade_typeall->Checked());
    EXPECT_TRUE(g->arbtrade_typeall->radioButton()->isChecked());
    // Account A ("X"): 2330 both sides (stock "X"), 9105 buy; the margin buy
    // and the short sell of 2317; not 2002 (stock without permission), not
    // the margin sell or the short buy, not yesterday's lot.
    EXPECT_EQ(shown_rows(g), (std::vector<std::string>{"2317資買 3,000", "2317券賣 2,000", "2330現買 2,000",
                                                       "2330現賣 1,000", "9105現買 500"}));
    EXPECT_EQ(cell(g, g->total_row, "stock_id"), "小計");
    EXPECT_NE(g->registered.find("2330,"), std::string::npos);
    g->arbtrade_typecd->setChecked(true);
    // The test calls the click handler itself, with the button as sender, after setting the check.
    g->arbtrade_typeallClick(g->arbtrade_typecd);
    // The three cash rows remain: 2330 buy, 2330 sell and 9105 buy.
    EXPECT_EQ(shown_rows(g).size(), 3u);
    g->arbtrade_typembs->setChecked(true);
    g->arbtrade_typeallClick(g->arbtrade_typembs);
    EXPECT_EQ(shown_rows(g), (std::vector<std::string>{"2317資買 3,000", "2317券賣 2,000"}));
    EXPECT_TRUE(shot(g, "agrstpf_credit"));
    // Account B ("Y"): the buy only.
    choose_account(g, kMixB);
    g->btnQueryClick(g->btnQry);
    g->arbtrade_typeall->setChecked(true);
    g->arbtrade_typeallClick(g->arbtrade_typeall);
    // The same filter rule as in the table above: with the account mark "Y" the sell side drops
    // out.
    EXPECT_EQ(shown_rows(g), (std::vector<std::string>{"2330現買 1,000"}));
}

TEST_F(DayTrade, CheckBoxesOfTheSelectColumnAreCentred) {
    auto* g = open();
    const int sel = g->grid_col->get_col_idx("SEL");
    ASSERT_GE(sel, 0);
    ASSERT_GT(g->total_row, 1);
    EXPECT_TRUE(g->gidData->HasCheckBox(sel, 1));
    for (int r = 1; r < g->total_row; ++r) {
        // Both values start away from the centre, so a handler that leaves them alone fails the
        // test. This event takes the row before the column, the other way round from Cells and
        // HasCheckBox.
        TAlignment h = taLeftJustify;
        TVAlignment v = vtaTop;
        g->gidDataGetAlignment(g->gidData, r, sel, h, v);
        EXPECT_EQ(h, taCenter) << "row " << r;
    }
    g->Show();
    EXPECT_TRUE(shot(g, "agrstpf_select_column"));
}

TEST_F(DayTrade, TrialAndNegativePriceRefused) {
    auto* g = open();
    const int r = row_of(g, "2330", "買");
    ASSERT_GT(r, 0);
    // 2,000 shares bought for 1,158,000; at 590 the trial gains before fees.
    g->gidData->setCells(g->grid_col->get_col_idx("cal_tP"), r, "590");
    g->btnCalPFClick(g->btnCal);
    // 590 x 2,000 = 1,180,000 against a cost of 1,158,000 leaves 22,000 before fees. Only the sign
    // is checked, so the test does not depend on the fee rates.
    EXPECT_FALSE(cell(g, r, "cal_profit").empty());
    EXPECT_NE(cell(g, r, "cal_profit")[0], '-');
    std::string v = "-1";
    // Starts as true, so the refusal has to come from the handler. The handler must also show the
    // message box, which is compared below.
    bool ok = true;
    g->gidDataCellValidate(g->gidData, g->grid_col->get_col_idx("cal_tP"), r, v, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(boxes->texts(), (std::vector<std::string>{"輸入錯誤 !"}));
    EXPECT_TRUE(shot(g, "agrstpf_trial"));
}

TEST_F(DayTrade, DetailThroughTheHolder) {
    holder = NewForm<TfrmAGRstPFH>(Application, nullptr);
    holder->SetBounds(0, 0, 1300, 600);
    holder->set_Data("");
    holder->show_Data();
    auto* h = dynamic_cast<TfrmAGRstPFH*>(holder);
    auto* up = dynamic_cast<TfrmAGRstPF*>(h->upper_form);
    auto* down = dynamic_cast<TfrmAGRstPFDetail*>(h->lower_form);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    h->setHeight(300);
    h->OnResize(h);
    EXPECT_EQ(h->PanelMB->Height(), 200);
    // The upper pane takes two thirds, rounded down. 299 tells this apart from subtracting a
    // third: 299 x 2 / 3 gives 199, while 299 - 299 / 3 would give 200.
    h->setHeight(299);
    h->OnResize(h);
    EXPECT_EQ(h->PanelMB->Height(), 199);
    h->setHeight(600);
    const int r = row_of(up, "2330", "買");
    ASSERT_GT(r, 0);
    // Outside the query window (10:00 is inside the default one: move it).
    MyGVar::instance()->set("AUTOBILL_ST", "11:00:00");
    up->gidDataButtonClick(up->gidData, up->grid_col->get_col_idx("detail"), r);
    // The two lots of 2330 bought today, then "小計".
    ASSERT_EQ(down->sum_row, 3);
    // The lots are 1,000 shares each: 580,000 + 578,000 = 1,158,000, the cost in the sum row.
    EXPECT_EQ(cell(down, 1, "trade_price"), "580.00");
    EXPECT_EQ(cell(down, 2, "trade_price"), "578.00");
    EXPECT_EQ(cell(down, 3, "cost"), "1,158,000");
    EXPECT_EQ(cell(down, 3, "profit"), "2,000");
    // In percent, cut to two places: 2,000 / 1,158,000 = 0.1727 percent.
    EXPECT_EQ(cell(down, 3, "profit_ratio"), "0.17");
    // The trial at the lots' own price gives their own profit; empty empties.
    NameValue cal;
    cal.set("data_type", "FROM_UP_cal");
    cal.set("cal_tp", "580.00");
    h->Update_Form(&cal);
    // The second lot was bought at 578.00, so a trial at 580.00 gives 2 x 1,000 = 2,000.
    EXPECT_EQ(cell(down, 2, "cal_profit"), "2,000");
    cal.set("cal_tp", "");
    h->Update_Form(&cal);
    EXPECT_EQ(cell(down, 2, "cal_profit"), "");
    EXPECT_EQ(cell(down, 3, "cal_profit"), "");
    EXPECT_TRUE(shot(h, "agrstpfh_detail"));
    // The quote stop reaches the upper grid (the day-trade holder passes it on).
    NameValue stop;
    stop.set("data_type", "rttick_unregister");
    // The count is taken just before the message, because the test looks for exactly one
    // registration fewer and not for none at all.
    const std::size_t regs = MyRtTick::instance()->reg_count();
    ASSERT_GT(regs, 0u);
    h->Update_Form(&stop);
    EXPECT_EQ(MyRtTick::instance()->reg_count(), regs - 1);
    // Inside the window and within the interval: the query is refused, no lots.
    MyGVar::instance()->set("AUTOBILL_ST", "");
    MyGVar::instance()->set("QUERY_INTEVAL", "600");
    up->btnQueryClick(up->btnQry);
    // The lots of the first click are cleared before the second one. Otherwise old rows could be
    // left standing and the refused query could not be told from one that was answered.
    NameValue clear;
    clear.set("data_type", "FROM_UP_clear_data");
    h->Update_Form(&clear);
    // The row is looked up again, since the query button may have refilled the upper grid since r
    // was found.
    const int r2 = row_of(up, "2330", "買");
    up->gidDataButtonClick(up->gidData, up->grid_col->get_col_idx("detail"), r2);
    // Only the header row is left, so the refused click added no lots.
    EXPECT_EQ(down->gidData->RowCount(), 1);
}

TEST_F(DayTrade, OrdersOfARow) {
    NameValue* stock = MyStockBase::instance()->get("2330");
    ASSERT_NE(stock, nullptr);
    // One holding and the order expected from it. The marks mark_m and isNL are written into the
    // shared stock record and c_st into the settings; together with type and side they decide the
    // closing price. For a stock at 580.00 the limits are 522.00 and 638.00. A cash sell goes out
    // at the lower limit and a cash buy at the upper one, while the margin row without marks
    // closes at 580.00. After hours the price handed in, 52.50, is used with no strategy word.
    struct Case {
        const char *name, *type, *side, *shares, *c_st, *mark_m, *isNL;
        bool batch;
        // In lots of 1,000 shares, one entry per order. 1,250,000 shares are 1,250 lots, sent as
        // 499 + 499 + 252.
        std::vector<std::string> quantities;
        // The estimate last_pf belongs to the last piece alone and not to the whole holding: 252
        // lots x 1,000 x 2.50 = 630,000.
        const char *to_type, *to_side, *price, *strategy, *last_pf;
    } cases[] = {
            {"cash buy, one row",
             "現",
             "買",
             "3,000",
             "14:00:00",
             "",
             "N",
             false,
             {"3"},
             "現",
             "賣",
             "522.00",
             "跌停價",
             "7500"},
            {"cash sell, batch",
             "現",
             "賣",
             "3,000",
             "14:00:00",
             "",
             "N",
             true,
             {"3"},
             "現",
             "買",
             "638.00",
             "漲停價",
             "-7500"},
            {"margin, batch",
             "資",
             "買",
             "1,250,000",
             "14:00:00",
             "",
             "N",
             true,
             {"499", "499", "252"},
             "券",
             "賣",
             "580.00",
             "平盤價",
             "630000"},
            {"margin, may short below",
             "資",
             "買",
             "1,000",
             "14:00:00",
             "1",
             "Y",
             false,
             {"1"},
             "券",
             "賣",
             "522.00",
             "限價",
             "2500"},
            {"short, one row",
             "券",
             "賣",
             "2,000",
             "14:00:00",
             "",
             "Y",
             false,
             {"2"},
             "資",
             "買",
             "638.00",
             "限價",
             "-5000"},
            {"after hours", "現", "買", "1,000", "09:00:00", "", "N", false, {"1"}, "現", "賣", "52.50", "", "2500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stock->set("mark_m", c.mark_m);
        stock->set("isNL", c.isNL);
        // The test clock stands at 10:00:00, so 14:00:00 still means regular orders and 09:00:00
        // means the fixed-price session has begun. day_trade_window turns this into the item word
        // passed on below.
        MyGVar::instance()->set("C_ST", c.c_st);
        std::string item;
        ASSERT_TRUE(report::day_trade_window(item));
        NameValue row;
        row.set("stock_id", "2330");
        row.set("trade_type", c.type);
        row.set("buy_sell", c.side);
        row.set("tQr", c.shares);
        row.set("trade_price", "50.00");
        std::string refusal;
        auto batch = report::day_trade_orders(row, "52.50", item, c.batch, refusal);
        EXPECT_EQ(refusal, "");
        std::vector<std::string> q;
        for (auto& o : batch) q.push_back(o->get("quantity"));
        EXPECT_EQ(q, c.quantities);
        ASSERT_FALSE(batch.empty());
        // The last piece carries the remainder, so its estimate shows whether the split and the
        // amount agree.
        const NameValue& last = *batch.back();
        EXPECT_EQ(last.get("trade_type"), c.to_type);
        EXPECT_EQ(last.get("buy_sell"), c.to_side);
        EXPECT_EQ(last.get("item_type"), std::string(c.c_st) == "09:00:00" ? "定價" : "整股");
        EXPECT_EQ(last.get("quoted_price"), c.price);
        EXPECT_EQ(last.get("price_strategy"), c.strategy);
        EXPECT_EQ(last.get("cal_pf"), c.last_pf);
    }
    // The record belongs to the shared stock base and not to this test, so both marks are put back
    // before the refusals are tried on the same stock.
    stock->set("mark_m", "");
    stock->set("isNL", "N");
    // Under one unit: the one-row texts; the batch leaves the row out.
    NameValue small;
    small.set("stock_id", "2330");
    small.set("trade_type", "現");
    small.set("buy_sell", "買");
    small.set("trade_price", "50");
    std::string refusal;
    for (const auto& [shares, text] : std::vector<std::pair<const char*, const char*>>{
                 {"0", "當沖下單 : 無庫存, 不可下單!"}, {"500", "當沖下單 : 資券非整股, 不可下單!"}}) {
        small.set("tQr", shares);
        EXPECT_TRUE(report::day_trade_orders(small, "52", "整股", false, refusal).empty());
        EXPECT_EQ(refusal, text);
        EXPECT_TRUE(report::day_trade_orders(small, "52", "整股", true, refusal).empty());
        // refusal still holds the one-row text from the call before, so an empty string here shows
        // that the batch call clears it.
        EXPECT_EQ(refusal, "");
    }
    small.set("stock_id", "9999");
    // A whole lot, so neither the empty-holding text nor the odd-lot text can come first; only the
    // unknown stock is left to refuse.
    small.set("tQr", "1000");
    EXPECT_TRUE(report::day_trade_orders(small, "52", "整股", false, refusal).empty());
    EXPECT_EQ(refusal, "下單 : 無此股票基本資料 , 不可下單!");
}

// With the clock at 10:00:00 the window opens at ROTATE_TIME itself and is already closed at C_ET
// itself. From C_ST on, the item changes from "整股" to "定價". An empty limit closes the window and
// is not taken as no limit.
TEST_F(DayTrade, OrderWindow) {
    struct Case {
        const char *rotate, *c_st, *c_et, *t30;
        bool open;
        const char* item;
    } cases[] = {
            {"10:00:00", "14:00:00", "23:00:00", nullptr, true, "整股"},  // now equal to ROTATE_TIME
            {"08:00:00", "10:00:00", "23:00:00", nullptr, true, "定價"},  // now equal to C_ST
            {"08:00:00", "14:00:00", "10:00:00", nullptr, false, ""},     // now equal to C_ET
            {"", "14:00:00", "23:00:00", nullptr, false, ""},             // empty settings close it
            {"08:00:00", "", "23:00:00", nullptr, false, ""},
            {"08:00:00", "14:00:00", "", nullptr, false, ""},
            {"08:00:00", "14:00:00", "23:00:00", "2000/01/01", false, ""},  // old basic data
    };
    for (const auto& c : cases) {
        GVar* g = MyGVar::instance();
        g->set("ROTATE_TIME", c.rotate);
        g->set("C_ST", c.c_st);
        g->set("C_ET", c.c_et);
        g->set("T30_date", c.t30 ? c.t30 : today);
        std::string item;
        EXPECT_EQ(report::day_trade_window(item), c.open) << c.rotate << "|" << c.c_st << "|" << c.c_et;
        // The item is compared only for an open window; for a closed one the test makes no demand
        // on what it holds.
        if (c.open) {
            EXPECT_EQ(item, c.item);
        }
    }
    GVar* g = MyGVar::instance();
    // T30_date is still the old date of the last case, which has just closed the window, so an
    // open result here can only come from TEST_EV.
    g->set("TEST_EV", "Y");
    std::string item;
    EXPECT_TRUE(report::day_trade_window(item));
    g->set("TEST_EV", "");
    g->set("T30_date", today);
    // The buttons say so.
    g->set("C_ET", "");
    auto* grid = open();
    grid->btnAgSelAllClick(grid->btnAgSelAll);
    EXPECT_EQ(boxes->texts(), (std::vector<std::string>{"下單時間已過 !"}));
}

TEST_F(DayTrade, BatchIsConfirmedThroughToTheOrderPage) {
    auto* g = open();
    MyGVar::instance()->set("ORDER_FROM_PF", "");
    // An unusual value on purpose: if the code wrote back a default and not the value it found,
    // the check after the dialog would notice.
    MyGVar::instance()->set("ORDER_CONFIRM", "n");
    std::string from_pf_during, confirm_during;
    int shown = 0;
    // Runs while the dialog is open, the one moment at which the temporary settings can be seen.
    // They are copied here and compared after the click has returned.
    boxes->on_form("下單確認", [&](TCustomForm* f) {
        ++shown;
        from_pf_during = MyGVar::instance()->get("ORDER_FROM_PF");
        confirm_during = MyGVar::instance()->get("ORDER_CONFIRM");
        auto* d = dynamic_cast<TfrmConfirmMulti*>(f);
        if (d) d->btnOKClick(d->btnOK);
        return 0;
    });
    // "選沖" with nothing ticked.
    g->btnAgSelAllClick(g->btnAgSel);
    EXPECT_EQ(boxes->texts(), (std::vector<std::string>{"無下單資料 (請檢查是否有勾選庫存或是下單類別選擇正確)"}));
    boxes->clear();
    const int r = row_of(g, "2317", "賣");
    ASSERT_GT(r, 0);
    // Only the short sell of 2317 is ticked. Its 2,000 shares are two lots and need one piece,
    // hence the single order expected below.
    g->gidData->SetCheckBoxState(0, r, true);
    g->btnAgSelAllClick(g->btnAgSel);
    serve_queue();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(from_pf_during, "Y");
    EXPECT_EQ(confirm_during, "");
    EXPECT_EQ(MyGVar::instance()->get("ORDER_FROM_PF"), "");
    EXPECT_EQ(MyGVar::instance()->get("ORDER_CONFIRM"), "n");  // put back as it was
    const auto sent = orders();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].text.find("2317"), std::string::npos) << sent[0].text;
}

// The settings have to come back on the error path too. The maker throws each time, so the code
// gives up after three attempts, shows one message and sends nothing; "x" and "Y" must then read
// as before, or later orders would run under the settings of the batch.
TEST_F(DayTrade, SettingsPutBackWhenTheDialogCannotBeMade) {
    auto* g = open();
    MyGVar::instance()->set("ORDER_FROM_PF", "x");
    MyGVar::instance()->set("ORDER_CONFIRM", "Y");
    int attempts = 0;
    report::batch_hooks().make_dialog = [&]() -> TfrmConfirmMulti* {
        // Counted before the throw, so that failed attempts are included.
        ++attempts;
        throw std::runtime_error("no dialog");
    };
    g->btnAgSelAllClick(g->btnAgSelAll);
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(boxes->texts(), (std::vector<std::string>{"下單失敗, 請稍後再試 !"}));
    EXPECT_EQ(MyGVar::instance()->get("ORDER_FROM_PF"), "x");
    EXPECT_EQ(MyGVar::instance()->get("ORDER_CONFIRM"), "Y");
    EXPECT_TRUE(orders().empty());
}
