// The unrealised profit summary against the fake account service: the
// positions and their "小計", the quote registration (a quote changes
// nothing), the detail's window test and what the holder is told, the
// trial price check; rendered to PNG.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Z/Threads.h"
#include "account/BCInfo.h"
#include "account/Money.h"
#include "core/GVar.h"
#include "core/NameValue.h"
#include "order/ConfirmMulti.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "quote/RtTick.h"
#include "report/AGRstPF.h"
#include "report/RstProfit.h"
#include "report_fixture.h"
#include "stores/Dealed_Tick.h"
#include "stores/StockBase.h"
#include "stores/StockOther.h"
#include "support/process.h"
#include "support/quote_peer.h"
#include "support/test_home.h"
#include "trade/TDay.h"

using namespace reporttest;

namespace {

// A holder form that only writes down what the grid docked in its panel tells it, in order. Tests
// empty the list with heard.clear() just before the step they look at, so what was heard earlier
// does not count.
class Recorder : public LumoraForm {
    VCL_CLASS(Recorder, LumoraForm)
public:
    Recorder() : LumoraForm(nullptr, nullptr) {
        PanelMB = new TPanel(this);
        PanelMB->setName("PanelMB");
        PanelMB->setParent(this);
        PanelMB->setAlign(alClient);
    }
    void Update_Form(NameValue* msg) override {
        // Only FROM_UP_NV carries the stock id into the record, as in "FROM_UP_NV|2330", so a test
        // can tell which row was sent down. Other messages are kept by their data_type alone. The
        // message must not be null.
        heard.push_back(msg->get("data_type") +
                        (msg->get("data_type") == "FROM_UP_NV" ? "|" + msg->get("stock_id") : ""));
    }
    void set_Data(const std::string&) override {}
    void show_Data() override {}
    TPanel* PanelMB;
    std::vector<std::string> heard;
};

// Keeps the one grid a test has open and frees it in TearDown. A test that frees the grid itself
// must set the pointer to null or open another one before it ends, or TearDown frees it twice.
class Unrealised : public ReportTest {
protected:
    void TearDown() override {
        // The grid goes while the base fixture is still up; ReportTest::TearDown comes after it.
        if (grid) grid->Free();
        grid = nullptr;
        ReportTest::TearDown();
    }
    // Opens the summary as a form of its own, or docked in the host panel when one is given. The
    // query runs within show_Data, so any service page, flag or clock a test needs has to be set
    // before this call.
    TfrmRstProfit* open(TPanel* host = nullptr) {
        grid = NewForm<TfrmRstProfit>(Application, host);
        grid->SetBounds(0, 0, 1200, 400);
        grid->set_Data("");
        grid->show_Data();
        return grid;
    }
    std::string cell(int row, const std::string& c) const {
        return grid->gidData->Cells(grid->grid_col->get_col_idx(c), row);
    }
    TfrmRstProfit* grid = nullptr;
};

// One position line in the service's format with only the cost and the profit left open.
// sum_line("-1000", "100") gives a single 2330 position with a cost of -1000 and a profit of 100,
// so the subtotal rests on those two numbers alone.
std::string sum_line(const std::string& cost, const std::string& profit) {
    return "<l>X,2330,台積電,現股,1000,550,0," + cost + ",0,0,0,0,0,0,0,580,0,578000," + profit + ",4.94,0,0,0</l>";
}

}  // namespace

// Empty text passes because it means that no trial price is given; zero is still a price. A lone
// "-" or a second decimal point is not a number and is refused.
TEST(TrialPrice, NumbersNotBelowZero) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"", true},     {"12.5", true},   {"0", true}, {"-1", false},
                 {"abc", false}, {"1.2.3", false}, {"-", false}};
    for (const auto& c : cases) EXPECT_EQ(report::trial_price_accepted(c.text), c.ok) << c.text;
}

TEST_F(Unrealised, PositionsSubtotalAndQuotes) {
    auto* g = open();
    // Row 0 is the header and rows 1 to 3 are the positions, which puts the subtotal in row 4.
    ASSERT_EQ(g->total_row, 4);
    EXPECT_EQ(cell(4, "stock_id"), "小計");
    EXPECT_EQ(cell(4, "cost"), "998,785");
    EXPECT_EQ(cell(4, "tp_net_pay"), "1,048,000");
    // The profit total is not the net value less the cost, which would be 1,048,000 - 998,785 =
    // 49,215. Do not derive one of the three totals from the other two.
    EXPECT_EQ(cell(4, "profit"), "59,215");
    // Profit over cost in percent: 59,215 / 998,785 = 5.929 %, shown with two decimals.
    EXPECT_EQ(cell(4, "profit_ratio"), "5.93");
    // No trial calculation has run yet; TrialCalculation below shows the same cell after the
    // button.
    EXPECT_EQ(cell(4, "cal_profit"), "0");
    // One id for each position row, in row order and each with a comma after it. A stock held in
    // two rows is listed twice.
    EXPECT_EQ(g->registered, "2330,2330,6488,");
    const std::string before = cell(1, "tP");
    NameValue tick;
    tick.set("data_type", "RtTick");
    tick.set("stock_id", "2330");
    tick.set("tP", "999");
    // The quote is handed straight to the form, without the feed. 999 is far from the service's
    // price, so a repricing would show in the cell.
    g->Update_Form(&tick);
    EXPECT_EQ(cell(1, "tP"), before);
    g->Show();
    EXPECT_TRUE(shot(g, "report_RstProfit"));
}

TEST_F(Unrealised, RefusalAndFailureShowTheLocalTimeWhileTheGateRunsOnTheServers) {
    // The server's clock stands at 10:00:00, the user's at 11:11:11.
    for (const bool day_trade : {false, true}) {
        SCOPED_TRACE(day_trade ? "AGRstPF" : "RstProfit");
        set_service();
        at("10:00:00");
        if (day_trade) {
            grid = NewForm<TfrmAGRstPF>(Application, nullptr);
            grid->SetBounds(0, 0, 1200, 400);
            grid->set_Data("");
            grid->show_Data();
        } else {
            open();
        }
        at("11:11:11");
        // The run at show time stamped 10:00:00 on the server's clock: a
        // click now is refused by that clock, though 71 local minutes went.
        grid->btnQueryClick(grid->btnQry);
        EXPECT_EQ(status(grid), "查詢間隔 < 3 秒 : 11:11:11, 請稍後再查!");
        // "*" takes the place of a service code, so one setting fails the query of either grid,
        // whichever service it asks.
        set_service("\"fail\": {\"1234567\": {\"*\": \"exception\"}}");
        // Each grid reads its own result list. Marked stale, the list has to be asked for again,
        // so the failing answer is reached instead of a result that is still valid.
        MyBCInfo::instance()->setQryFlag(day_trade ? "RstDet" : "RstSum", 0);
        // This button passes the interval gate that refused the click above: the status now
        // reports the answer of a query, not a refusal.
        grid->btnHideQryClick(grid->btnHideQry);
        EXPECT_EQ(status(grid), "查詢結果: 無法取得資料, 伺服器回傳錯誤 ! , 查詢時間 : 11:11:11");
        // Freed and set to null in each pass, so that the second pass opens the other grid afresh
        // and TearDown finds nothing left to free.
        grid->Free();
        grid = nullptr;
    }
}

TEST_F(Unrealised, NegativeCostTotalAndZeroCost) {
    set_service("\"replace\": {\"pbms2001\": \"" + sum_line("-1000", "100") + "\"}");
    auto* g = open();
    // The ratio is taken over the size of the cost: 100 / 1,000 = 10.00. Keeping the sign would
    // give -10.00 and show a gain as a loss.
    EXPECT_EQ(cell(g->total_row, "profit_ratio"), "10.00");
    g->Free();
    set_service("\"replace\": {\"pbms2001\": \"" + sum_line("0", "100") + "\"}");
    // Without this the second grid could show the first answer, which is still valid, and the zero
    // cost would not be read.
    MyBCInfo::instance()->setQryFlag("RstSum", 0);
    g = open();
    // A zero cost has no ratio, so the cell stays blank instead of dividing by zero.
    EXPECT_EQ(cell(g->total_row, "profit_ratio"), "");
}

TEST_F(Unrealised, DetailWindowTest) {
    Recorder holder;
    holder.SetBounds(0, 0, 1200, 400);
    auto* g = open(holder.PanelMB);
    const int detail = g->grid_col->get_col_idx("detail");
    // Outside market hours: opened without asking the service.
    MyGVar::instance()->set("AUTOBILL_ST", "11:00:00");
    // The clock stands at the fixture's 10:00:00, so a window from 11:00 to 12:00 leaves the click
    // outside it. The window from 09:00 to 13:00 further down takes it in.
    MyGVar::instance()->set("AUTOBILL_ET", "12:00:00");
    holder.heard.clear();
    std::ofstream(service_log, std::ios::trunc).close();
    g->gidDataButtonClick(g->gidData, detail, 1);
    EXPECT_TRUE(calls().empty());
    // The order matters to a holder: the old detail is cleared first, then the chosen row arrives,
    // and FROM_UP_SUM closes the sequence.
    EXPECT_EQ(holder.heard,
              (std::vector<std::string>{"FROM_UP_clear_data", "FROM_UP_NV|" + cell(1, "stock_id"), "FROM_UP_SUM"}));
    EXPECT_EQ(g->detail_row, 1);
    // Inside: re-queried first (the service is asked); a second click within
    // the interval leaves the detail as it was.
    MyGVar::instance()->set("AUTOBILL_ST", "09:00:00");
    MyGVar::instance()->set("AUTOBILL_ET", "13:00:00");
    // The query at show time carries the same 10:00:00 as the click below. With its stamp cleared,
    // the interval gate lets the re-query through.
    g->last_query_time.clear();
    holder.heard.clear();
    g->gidDataButtonClick(g->gidData, detail, 2);
    EXPECT_FALSE(calls("pbms2001").empty());
    EXPECT_EQ(holder.heard.back(), "FROM_UP_SUM");
    holder.heard.clear();
    // The clock has not moved since the click on row 2, so the re-query is refused. The holder
    // hears nothing and detail_row stays at 2, in step with the detail still on show.
    g->gidDataButtonClick(g->gidData, detail, 1);
    EXPECT_TRUE(holder.heard.empty());
    EXPECT_EQ(g->detail_row, 2);
    // The subtotal row has no detail.
    g->gidDataButtonClick(g->gidData, detail, g->total_row);
    EXPECT_TRUE(holder.heard.empty());
    // These variables live in one instance for the whole process, so they are blanked again for
    // the tests that follow.
    MyGVar::instance()->set("AUTOBILL_ST", "");
    MyGVar::instance()->set("AUTOBILL_ET", "");
    // The grid sits in the panel of a local holder, which is destroyed at the end of this body,
    // before TearDown runs. It therefore has to be freed here and the pointer set to null.
    g->Free();
    grid = nullptr;
}

TEST_F(Unrealised, TrialPriceCheckedAtEntry) {
    auto* g = open();
    const int c = g->grid_col->get_col_idx("cal_tP");
    // The verdict and the box are told apart: a bad price is refused with a box, while the
    // subtotal row (4) refuses even a good 575 without one.
    struct Case {
        const char* text;
        int row;
        bool valid;
        bool box;
    } cases[] = {{"575", 1, true, false}, {"-5", 1, false, true}, {"x", 1, false, true}, {"575", 4, false, false}};
    for (const auto& k : cases) {
        boxes->clear();
        std::string value = k.text;
        // Starts as true, so a false can only come from the handler.
        bool valid = true;
        g->gidDataCellValidate(g->gidData, c, k.row, value, valid);
        EXPECT_EQ(valid, k.valid) << k.text << " row " << k.row;
        EXPECT_EQ(boxes->texts().size(), k.box ? 1u : 0u) << k.text;
    }
}

// ------------------------------------------------------------ close-outs

namespace {

// A summary row of account A with the fields that a close-out works from. The share count is given
// as the grid shows it, with thousands separators ("2,500"), and may be empty. The caller owns the
// row.
std::unique_ptr<NameValue> position(const std::string& stock, const std::string& type, const std::string& side,
                                    const std::string& shares, const std::string& cost_price) {
    auto r = std::make_unique<NameValue>();
    r->set("acc_mix", kMixA);
    r->set("stock_id", stock);
    r->set("trade_type", type);
    r->set("buy_sell", side);
    r->set("tQr", shares);
    r->set("trade_price", cost_price);
    return r;
}

// Puts a stock's basic data into an expected line, so the table need not repeat the price limits.
// In "現|賣|整股|{Dn}|跌停價|2|60000" the two letters between the braces name the field, and the four
// characters with the braces are replaced by its value. Only the first pair is expanded, a "{"
// needs its "}", and a line without braces comes back as it is.
std::string expand_field(const std::string& stock, std::string line) {
    const auto a = line.find('{');
    if (a == std::string::npos) return line;
    const auto b = line.find('}', a);
    return line.replace(a, b - a + 1, MyStockBase::instance()->get_value(stock, line.substr(a + 1, b - a - 1)));
}

}  // namespace

TEST_F(Unrealised, CloseOutsAsOneTable) {
    // Every 2330 case has 580 - 550 = 30 a share. Two lots are 2,000 shares and give 60,000; 300
    // odd shares give 9,000. A buy that closes a sell side turns the sign: 300 x (550 - 580) =
    // -9,000. For 9105 it is 2,000 x (12.5 - 13) = -1,000.
    struct Case {
        const char* name;
        const char* stock;
        const char* type;
        const char* side;
        const char* shares;
        // Either this text is set and the batch is empty, or it is empty and there are orders; no
        // case has both.
        const char* refusal;
        // The quantity counts lots of 1,000 shares for 整股 but single shares for 盤中零股. An order
        // holds at most 499 lots, so 1,200 lots become 499 + 499 + 202, and each piece carries its
        // own profit: 499,000 x 30 = 14,970,000 and 202,000 x 30 = 6,060,000.
        std::vector<std::string> orders;  // type|side|item|price|strategy|qty|cal_pf
    } cases[] = {
            {"cash 2,500: 2 lots, the odd shares stay",
             "2330",
             "現",
             "買",
             "2,500",
             "",
             {"現|賣|整股|{Dn}|跌停價|2|60000"}},
            {"cash 300: one intraday odd-lot order",
             "2330",
             "現",
             "買",
             "300",
             "",
             {"零|賣|盤中零股|{Dn}|跌停價|300|9000"}},
            {"a cash sell position closed by an odd-lot buy earns cost - price",
             "2330",
             "現",
             "賣",
             "300",
             "",
             {"零|買|盤中零股|{Up}|漲停價|300|-9000"}},
            {"margin 300", "2330", "資", "買", "300", "下單 : 資券非整股, 不可下單!", {}},
            {"margin nothing", "2330", "資", "買", "", "下單 : 無庫存, 不可下單!", {}},
            {"cash nothing", "2330", "現", "買", "", "下單 : 可下單餘額為 0 , 不可下單!", {}},
            {"no basic data", "9999", "現", "買", "1,000", "下單 : 無此股票基本資料 , 不可下單!", {}},
            {"1,200 lots on margin",
             "2330",
             "資",
             "買",
             "1,200,000",
             "",
             {"資|賣|整股|{Dn}|跌停價|499|14970000", "資|賣|整股|{Dn}|跌停價|499|14970000",
              "資|賣|整股|{Dn}|跌停價|202|6060000"}},
            {"short: buy back at the limit up", "2330", "券", "賣", "2,000", "", {"券|買|整股|{Up}|漲停價|2|-60000"}},
            {"no closing side: 1,200 lots still in pieces of 499, without a price",
             "2330",
             "匯入",
             "",
             "1,200,000",
             "",
             {"匯入||整股|||499|14970000", "匯入||整股|||499|14970000", "匯入||整股|||202|6060000"}},
            {"cash without a side: one odd-lot order without a price",
             "2330",
             "現",
             "",
             "300",
             "",
             {"零||盤中零股|||300|9000"}},
            {"short without limits", "9105", "券", "賣", "2,000", "", {"券|買|整股|{Up}|限價|2|-1000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Valued at 580 against a cost of 550 (2330), 13 against 12.5 (9105).
        const bool limitless = std::string(c.stock) == "9105";
        auto row = position(c.stock, c.type, c.side, c.shares, limitless ? "12.5" : "550");
        std::string refusal, item;
        const auto batch = report::close_out_orders(*row, limitless ? "13.00" : "580.00", refusal, item);
        EXPECT_EQ(refusal, c.refusal);
        // Each order is flattened to one text, so a single comparison covers the fields, the
        // number of orders and their sequence.
        std::vector<std::string> got, want;
        for (const auto& o : batch)
            got.push_back(o->get("trade_type") + "|" + o->get("buy_sell") + "|" + o->get("item_type") + "|" +
                          o->get("quoted_price") + "|" + o->get("price_strategy") + "|" + o->get("quantity") + "|" +
                          o->get("cal_pf"));
        for (const auto& w : c.orders) want.push_back(expand_field(c.stock, w));
        EXPECT_EQ(got, want);
    }
}

TEST_F(Unrealised, CloseOutConfirmedThroughToTheOrderPage) {
    auto* g = open();
    // The user has turned confirmation off, yet the box must still come up for a close-out, and
    // this setting must read "n" again afterwards.
    MyGVar::instance()->set("ORDER_CONFIRM", "n");
    std::string from_pf;
    // -1 stays when the box does not appear or is of another class, which the check for mode 0
    // then catches.
    int mode = -1;
    boxes->on_form("下單確認", [&](TCustomForm* f) {
        // Read while the box is up, because the flag is blank again by the time the click has been
        // worked through.
        from_pf = MyGVar::instance()->get("ORDER_FROM_PF");
        auto* d = dynamic_cast<TfrmConfirmMulti*>(f);
        mode = d ? d->mode : -1;
        if (d) d->btnOKClick(d->btnOK);
        return 0;
    });
    // The first row: 2,000 shares of 2330 on margin.
    ASSERT_EQ(cell(1, "trade_type"), "資");
    g->gidDataButtonClick(g->gidData, g->grid_col->get_col_idx("ag_order"), 1);
    serve_queue();
    EXPECT_EQ(from_pf, "Y");
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(MyGVar::instance()->get("ORDER_FROM_PF"), "");
    EXPECT_EQ(MyGVar::instance()->get("ORDER_CONFIRM"), "n");
    const auto sent = orders();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].text.find("2330"), std::string::npos) << sent[0].text;
}

TEST_F(Unrealised, TrialCalculation) {
    auto* g = open();
    const int out = g->grid_col->get_col_idx("cal_profit");
    g->btnCalPFClick(g->btnCal);
    for (int r = 1; r < g->total_row; ++r) EXPECT_EQ(g->gidData->Cells(out, r), "");
    // With no trial price entered, the rows stay blank but the total goes from "0" to the sum of
    // the current profits, the same 59,215 as in the profit column.
    EXPECT_EQ(cell(g->total_row, "cal_profit"), "59,215");  // the current profits
    g->gidData->setCells(g->grid_col->get_col_idx("cal_tP"), 2, "600");
    g->btnCalPFClick(g->btnCal);
    EXPECT_FALSE(g->gidData->Cells(out, 2).empty());
    EXPECT_EQ(status(g), "");
}

// ---------------------------------------------------------------- on the feed

namespace {

// The grid as it is, counting the quotes RtTick hands it, by id.
class CountingRstProfit : public TfrmRstProfit {
    VCL_CLASS(CountingRstProfit, TfrmRstProfit)
public:
    using TfrmRstProfit::TfrmRstProfit;
    // Counts first and then passes the message on, so the grid still handles each quote as it
    // would without the counter. That is what lets the test below say that quotes reprice nothing.
    void Update_Form(NameValue* msg) override {
        if (msg && msg->get("data_type") == "RtTick") ++ticks[msg->id];
        TfrmRstProfit::Update_Form(msg);
    }
    // Look up with count() where a stock may be absent: the [] operator would add it with a zero
    // and make it look heard.
    std::map<std::string, int> ticks;
};

}  // namespace

// The quote server of the book's market (tests/peers/quote/make_settlement.py)
// feeds the process's RtTick, as at run time: the grid registers its stocks,
// the server trades them over the socket.
class UnrealisedOnTheFeed : public ReportTest {
protected:
    // Each step needs the one before it: the scenario file, the server that plays it, the reactor
    // thread, then the connection. An early return leaves ready false, and SetUp then fails each
    // test with a message instead of running it without a market.
    static void SetUpTestSuite() {
        ReportTest::SetUpTestSuite();
        scenario = testsupport::test_home() + "/settlement.json";
        testsupport::ChildProcess p;
        if (!p.start({"python3", testsupport::source_path("tests/peers/quote/make_settlement.py"), scenario})) return;
        auto status = p.wait(std::chrono::seconds(60));
        if (!status || *status != 0) return;
        quote = new testsupport::QuotePeer;
        if (!quote->start(scenario)) return;
        reactor = new ReactorThread;
        RtTick* t = MyRtTick::instance();
        t->get_daemon()->set_login_timeouts(ACE_Time_Value(3), ACE_Time_Value(1));
        t->setIpPortId("127.0.0.1", quote->quote_port(), quote->storage_port(), "LOGNL0001A123456789");
        auto* store = t->get_daemon() ? t->get_daemon()->get_store() : nullptr;
        // The test of store comes before the wait, so the lambda does not meet a null pointer.
        // Both markets' basic data must be in within 60 seconds, and messages are processed
        // meanwhile.
        ready = t->isConnected() && store &&
                Application->ProcessMessagesUntil([&] { return store->tse.basic_loaded && store->otc.basic_loaded; },
                                                  60000);
        t->canSubScribe = 1;
    }
    // The server stops first, then the daemon goes while the reactor thread still exists, then the
    // thread itself. The quote server may not have been created when the setup returned early,
    // hence the test before stop().
    static void TearDownTestSuite() {
        if (quote) quote->stop();
        MyRtTick::instance()->delete_daemon();
        delete reactor;
        delete quote;
        reactor = nullptr;
        quote = nullptr;
        ReportTest::TearDownTestSuite();
    }
    void SetUp() override {
        ASSERT_TRUE(ready) << "the quote server's market did not load";
        ReportTest::SetUp();
        // Gives the service the large book that matches the quote server's market. The usual book
        // has only three positions, too few for the tests on the feed.
        set_service("\"settlement\": true");
    }
    // The ids the server will trade, read one to a line from the file beside the scenario. If that
    // file cannot be opened the set is empty, and the count of wanted stocks in the test then
    // fails.
    static std::set<std::string> traded() {
        std::set<std::string> out;
        std::ifstream in(scenario + ".traded");
        std::string id;
        while (std::getline(in, id))
            if (!id.empty()) out.insert(id);
        return out;
    }
    static inline std::string scenario;
    static inline testsupport::QuotePeer* quote = nullptr;
    static inline ReactorThread* reactor = nullptr;
    static inline bool ready = false;
};

TEST_F(UnrealisedOnTheFeed, TradesOfTheFeedReachTheGridAndRepriceNothing) {
    auto* g = NewForm<CountingRstProfit>(Application, nullptr);
    g->SetBounds(0, 0, 1200, 400);
    g->set_Data("");
    g->show_Data();
    // A set, because the registration repeats a stock held in several rows and the counts below
    // are by stock.
    std::set<std::string> held;
    std::stringstream ids(g->registered);
    for (std::string id; std::getline(ids, id, ',');)
        if (!id.empty()) held.insert(id);
    ASSERT_GT(held.size(), 150u);
    ASSERT_TRUE(held.count("2409") && held.count("9105") && held.count("2330"));
    // The grid's stocks are asked of the server.
    ASSERT_TRUE(quote->wait_for("STALL", 1, std::chrono::seconds(60)));
    // Taken before any trade is played, header row included, to be compared cell by cell after the
    // quotes.
    std::vector<std::vector<std::string>> before;
    for (int r = 0; r < g->gidData->RowCount(); ++r) before.push_back(g->gidData->RowTexts(r));

    const std::set<std::string> sent = traded();
    ASSERT_FALSE(sent.count("2409")) << "2409 never trades";
    ASSERT_EQ(quote->command("play trades 20").rfind("OK", 0), 0u);
    std::set<std::string> want;
    for (const std::string& id : held)
        if (sent.count(id)) want.insert(id);
    // All but 2409 and 9999, which the basic data lacks.
    ASSERT_EQ(want.size(), held.size() - 2);
    // Quotes arrive over the socket in no promised moment, so messages are processed until each
    // wanted stock has been heard at least once.
    ASSERT_TRUE(Application->ProcessMessagesUntil(
            [&] {
                for (const std::string& id : want)
                    if (!g->ticks.count(id)) return false;
                return true;
            },
            60000))
            << g->ticks.size() << " of " << want.size() << " stocks heard";
    // The second trade of 2330 is at a price off its close, so a grid that followed quotes would
    // now differ from the rows kept above.
    ASSERT_EQ(quote->command("play retrade 20").rfind("OK", 0), 0u);
    ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return g->ticks["2330"] >= 2; }, 60000));
    EXPECT_EQ(g->ticks.count("2409"), 0u) << "a stock without a trade is never quoted";
    EXPECT_EQ(g->ticks.count("9999"), 0u);
    ASSERT_NE(MyStockOther::instance()->get_tick("9105"), nullptr) << "the stock without limits trades";
    // A quote reprices nothing: every cell as the service answered.
    for (int r = 0; r < g->gidData->RowCount(); ++r) EXPECT_EQ(g->gidData->RowTexts(r), before[r]) << "row " << r;
    // The stock without limits stays so when the feed's trade prices it.
    NameValue* nl = MyStockBase::instance()->get("9105");
    ASSERT_NE(nl, nullptr);
    std::string label;
    MyRtTick::instance()->get_UpDn(nl, label);
    EXPECT_EQ(nl->get("isNL"), "Y");
    g->Show();
    EXPECT_TRUE(shot(g, "report_RstProfit_feed"));
    g->Free();
}

// The day-trade closes estimate at the feed's last trade, and at the
// previous close for a stock the feed never trades.
TEST_F(UnrealisedOnTheFeed, DayTradeClosesAtTheFeedsLastTrade) {
    // Replaces the settlement arguments from SetUp, so this test works on the usual book, with its
    // lots dated on the current trade day for the day-trade grid to list.
    set_service("\"profit\": {\"t_date\": \"" + MyTDay::instance()->get_value("t_date") + "\"}");
    auto* g = NewForm<TfrmAGRstPF>(Application, nullptr);
    g->SetBounds(0, 0, 1300, 420);
    g->set_Data("");
    g->show_Data();
    ASSERT_GT(g->total_row, 1);
    ASSERT_TRUE(quote->wait_for("STALL", 1, std::chrono::seconds(60)));
    // One trade of every stock but 2409, then 2330 again one tick above its close.
    ASSERT_EQ(quote->command("play trades 20").rfind("OK", 0), 0u);
    StockOther* other = MyStockOther::instance();
    // get_tick gives null until a stock has traded; both ticks must exist before the lines below
    // read their prices.
    ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return other->get_tick("2330") && other->get_tick("2317"); },
                                                  60000));
    ASSERT_EQ(quote->command("play retrade 20").rfind("OK", 0), 0u);
    const std::string close = MyStockBase::instance()->get("2330")->get("yClose");
    // Waits for the retrade to arrive. Until the last trade differs from the previous close, the
    // check could not tell which of the two the estimate used.
    ASSERT_TRUE(Application->ProcessMessagesUntil(
            [&] { return account::price_text(other->get_tick("2330")->tP) != close; }, 60000));
    std::map<std::string, std::string> cal_tp;
    boxes->on_form("下單確認", [&](TCustomForm* f) {
        auto* d = dynamic_cast<TfrmConfirmMulti*>(f);
        if (!d) return 2;
        // A column that is not found gives a negative index; the map then stays empty and the
        // count check below fails. When a stock fills several rows, the last row's price is kept.
        const int sid = d->col_of("stock_id"), tp = d->col_of("cal_tp");
        for (int r = 1; r <= d->data_rows() && sid >= 0 && tp >= 0; ++r)
            cal_tp[d->gidData->Cells(sid, r)] = d->gidData->Cells(tp, r);
        return 2;
    });
    // The box is opened and answered within this click, so the map can be read on the next line.
    g->btnAgSelAllClick(g->btnAgSelAll);
    ASSERT_TRUE(cal_tp.count("2330") && cal_tp.count("2317")) << cal_tp.size();
    EXPECT_EQ(cal_tp["2330"], account::price_text(other->get_tick("2330")->tP));
    EXPECT_EQ(cal_tp["2317"], account::price_text(other->get_tick("2317")->tP));
    EXPECT_NE(cal_tp["2330"], close);
    EXPECT_TRUE(orders().empty());  // cancelled: nothing went out
    ASSERT_EQ(other->get_tick("2409"), nullptr);
    // With no tick to go by, the current price falls back to the previous close.
    EXPECT_EQ(report::current_price("2409"), MyStockBase::instance()->get("2409")->get("yClose"));
    g->Free();
}
