// The shared stock entry on a small form of its own: the day state and
// margin label tables, typing an id, the price of each price button across
// the day, the next session's limits, odd-lot completion, emerging stocks,
// the margin query against the fake account service (once per change) and
// the RtTick registration, under the quick box's and the staging box's rules.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockMargin.h"
#include "stores/StockOther.h"
#include "stores/T32.h"

#include <gtest/gtest.h>

#include "account/AccInfo.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "dialogs_fixture.h"
#include "forms/RtTickLink.h"
#include "forms/ShellLink.h"
#include "order/StockEntry.h"
#include "platform/Buttons.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "trade/TDay.h"

using namespace dialogtest;
using order::DayState;
using order::EntryRules;

namespace {

// A form with the controls the entry works on, wired as the boxes wire them.
class EntryForm : public LumoraForm {
    VCL_CLASS(EntryForm, LumoraForm)
public:
    // Builds the controls, hands them to the entry, and attaches the change handlers last. The
    // texts and checks set up here therefore run neither the entry nor the price handler, and
    // entry already exists when the stock handler first calls it.
    explicit EntryForm(const EntryRules& rules) : LumoraForm(nullptr, nullptr) {
        order::EntryControls c;
        c.stock = stock = make<TEdit>();
        c.price = price = make<TEdit>();
        c.quantity = quantity = make<TMaskEdit>();
        c.account = account = make<TComboBox>();
        c.name = name = make<TLabel>();
        c.unit = unit = make<TLabel>();
        c.unit_cap = unit_cap = make<TLabel>();
        c.stock_info = info = make<TLabel>();
        c.mark_m = mark_m = make<TLabel>();
        c.id_cd_ag = id_cd_ag = make<TLabel>();
        const char* items[] = {"整股", "定價", "盤後零股", "盤中零股"};
        for (int i = 0; i < 4; ++i) {
            item[i] = c.item_type[i] = make<TAdvOfficeRadioButton>();
            item[i]->setCaption(items[i]);
            item[i]->setGroupIndex(1);
        }
        for (int i = 0; i < 3; ++i) {
            trade[i] = c.trade_type[i] = make<TAdvOfficeRadioButton>();
            trade[i]->setGroupIndex(2);
        }
        item[0]->setChecked(true);
        trade[0]->setChecked(true);
        c.btn_mkt = make<TColorButton>();
        c.order_cond = make<TComboBox>();
        // Differs from the "1" that a lookup writes, so a test can tell that the entry replaced
        // the quantity.
        quantity->setText("5");
        account->Items()->Add(kMix);
        account->setItemIndex(0);
        order::EntryHooks hooks;
        hooks.reset_price_buttons = [this] { state.priceMode.clear(); };
        hooks.log = [this](const std::string& line) { logged += line; };
        entry = std::make_unique<order::StockEntry>(this, state, c, rules, hooks);
        // An entry that rewrites the stock edit, for instance to trim it, comes back through this
        // handler, so run() must cope with being called from within itself.
        stock->OnChange = [this](TObject*) { entry->run(); };
        // A typed price clears the price button, as the boxes' price edit does.
        price->OnChange = [this](TObject*) {
            // The edit cannot tell typing from a price written by the entry. With tick_pricing
            // false both clear the mode; a test that needs the mode to outlast a computed price
            // sets tick_pricing first.
            if (!tick_pricing) state.priceMode.clear();
        };
    }
    void Update_Form(NameValue*) override {}
    void set_Data(const std::string&) override {}
    void show_Data() override {}

    template <class T>
    T* make() {
        // The form is passed as owner and also set as parent. The raw pointers kept in the members
        // are for access, and nothing in this class deletes them.
        T* c = new T(this);
        c->setParent(this);
        return c;
    }

    order::EntryState state;
    std::unique_ptr<order::StockEntry> entry;
    TEdit* stock;
    TEdit* price;
    TMaskEdit* quantity;
    TComboBox* account;
    TLabel *name, *unit, *unit_cap, *info, *mark_m, *id_cd_ag;
    TAdvOfficeRadioButton* item[4];
    TAdvOfficeRadioButton* trade[3];
    // Set by the tests, not by the entry. While true, changes of the price edit leave
    // state.priceMode as it is.
    bool tick_pricing = false;
    std::string logged;
};

// The store gives a new stock its band table; the cases name theirs.
void add(const Pairs& pairs, const char* ud = "0") {
    // release() gives up the test's ownership of the record as it goes to the store.
    MyStockBase::instance()->insert_data(record(pairs).release(), 0);
    // Must follow the insert, since that is where the store picks a band table. The id has to be
    // the first pair, and a "UD" among the pairs loses to the ud argument: 2317 is listed with "1"
    // but ends with "0".
    MyStockBase::instance()->get(pairs.front().second)->set("UD", ud);
}

// Makes price the last trade of the stock. The tick's own time is fixed, so moving the server
// clock does not change it.
void trade_at(const std::string& id, float price) {
    Dealed_Tick t;
    t.tP = price;
    t.time = "13:25:00";
    MyStockOther::instance()->set(id, &t);
}

// Server clock at this time of the trading day (today's date).
void server_at(const std::string& hhmmss) {
    // The date is cut at fixed positions, so it must look like "2026/12/28": characters 0-3, 5-6
    // and 8-9 give 2026, 12 and 28. A shorter or non-numeric text makes substr or stoi throw.
    const std::string today = MyTDay::instance()->get_value("t_date");
    const TDateTime day =
            EncodeDate(std::stoi(today.substr(0, 4)), std::stoi(today.substr(5, 2)), std::stoi(today.substr(8, 2)));
    const TDateTime at = EncodeTime(std::stoi(hhmmss.substr(0, 2)), std::stoi(hhmmss.substr(3, 2)),
                                    std::stoi(hhmmss.substr(6, 2)), 0);
    // A TDateTime counts days with the time as a fraction, so adding the two gives the moment on
    // that date.
    MyDiffDT::instance()->set_server_time(day + at);
}

class StockEntryTest : public DialogTest {
protected:
    // The stores, globals and link hooks are shared by the whole process. What the cases depend on
    // is put back here before each test, so that one case's trades, margin records or clock do not
    // reach the next.
    void SetUp() override {
        DialogTest::SetUp();
        add({{"stock_id", "2330.BT"}, {"stock_name", "台積電"}, {"MT", "1"}, {"UD", "1"}, {"Up", "22.00"}});
        // The marks drive the label and warning checks: mark_w and mark_u together give the one
        // warning box, mark_m the short-selling label, and cdAG the day-trade label.
        add({{"stock_id", "2317"},
             {"stock_name", "鴻海"},
             {"MT", "1"},
             {"UD", "1"},
             {"Up", "110.00"},
             {"Dn", "90.00"},
             {"mark_w", "2"},
             {"mark_u", "1"},
             {"mark_m", "1"},
             {"cdAG", "X"}});
        // The limits 9995.00 and 0.01 stand for a stock without limits. They lie beyond the
        // thresholds of both boxes, unlike the 9950.00 that a later case adds.
        add({{"stock_id", "9999"},
             {"stock_name", "無限"},
             {"MT", "1"},
             {"UD", "1"},
             {"Up", "9995.00"},
             {"Dn", "0.01"}});
        MyStockOther::instance()->clear_data("");
        MyStockMargin::instance()->clear_data();
        testsupport::PageSpec bc;
        bc.handler = "account_bc";
        peer->set_page("POST", "/PBMService/svcPortal.aspx", bc);
        // Starts the count of margin_requests() at zero for the test body.
        peer->clear_requests();
        GVar* g = MyGVar::instance();
        for (const char* k : {"TEST_EV", "MAX_UPDN_PER", "BILL_IP", "WEB_ROOT_POST", "BC_SHARED_TEXT"}) g->set(k, "");
        // These two times bound the ordinary trading day. They equal the ones DayStateAcrossTheDay
        // passes by hand, so its table also explains the clock times used in the form tests.
        g->set("ROTATE_TIME", "08:20:00");
        g->set("C_ET", "14:30:00");
        // 10:00 is within the open session; tests about the morning or the time after the close
        // move the clock before they type an id.
        server_at("10:00:00");
        auto& link = forms::rt_tick();
        // Registrations and removals go into one list, with "-" for a removal, so a test can check
        // their order as well as their number.
        link.reg = [this](IFormBase*, const std::string& list, const std::string&) { regs.push_back(list); };
        link.un_reg = [this](IFormBase*, int) { regs.push_back("-"); };
        link.subscribe = [](int, const std::string&, const std::string&) {};
    }
    void TearDown() override {
        // The hooks capture this fixture, so they must be dropped before it is destroyed; a later
        // call would reach a dead object.
        forms::rt_tick() = {};
        MyDiffDT::instance()->set_server_time(Now());
        DialogTest::TearDown();
    }
    // Counts the recorded requests whose body names pbms6001, since the last clear_requests().
    // Other posts to the same page do not count.
    int margin_requests() {
        int n = 0;
        for (auto& r : peer->requests())
            if (r.body.find("pbms6001") != std::string::npos) ++n;
        return n;
    }
    std::vector<std::string> regs;
};

}  // namespace

TEST(StockEntryRules, DayStateAcrossTheDay) {
    const std::string D = "2026/12/28", Y = "2026/12/25";
    // date and time are the server's clock, t_date is the trading day and t30 the date of the
    // basic data. The two results are independent: at 08:00 an ordinary stock is both closed and
    // in the morning, while at 08:25 it is in the morning and open.
    struct Case {
        const char* mt;
        bool odd;
        std::string date, time, t_date, t30;
        bool test_ev, close, morning;
    } cases[] = {
            {"1", false, D, "10:00:00", D, D, false, false, false},  // open
            {"2", false, D, "14:30:00", D, D, false, true, false},   // at C_ET
            {"1", false, D, "08:00:00", D, D, false, true, true},    // before the switch
            {"1", false, D, "08:25:00", D, D, false, false, true},   // after it, before 08:30
            {"1", false, D, "07:44:00", D, D, false, true, false},   // the window is open on both sides
            {"1", false, D, "10:00:00", D, Y, false, true, false},   // yesterday's basic data
            {"1", false, D, "10:00:00", D, Y, true, false, false},   // ... in the test environment
            {"1", false, Y, "10:00:00", D, D, false, true, false},   // a day that is not trading
            {"1", true, D, "20:00:00", D, Y, false, false, false},   // odd-lot ids have no day rules
            {"7", false, D, "14:59:59", D, Y, false, false, false},  // emerging until 15:00
            {"7", false, D, "15:00:00", D, D, false, true, false},
            {"7", false, D, "08:00:00", D, D, false, false, true},
            {"3", false, Y, "23:00:00", D, Y, false, false, false},  // other markets: always open
    };
    for (const Case& c : cases) {
        DayState s = order::day_state(c.mt, c.odd, c.date, c.time, c.t_date, c.t30, "08:20:00", "14:30:00", c.test_ev);
        EXPECT_EQ(s.isClose, c.close) << c.mt << " " << c.date << " " << c.time;
        EXPECT_EQ(s.isMorning, c.morning) << c.mt << " " << c.date << " " << c.time;
    }
}

TEST(StockEntryRules, MarginLabelForms) {
    // The quantity " 1000" has a leading blank that must not show in the label, and "99999" is
    // shown as unlimited, not as a number.
    NameValue margin;
    margin.set("mbR", "60");
    margin.set("mbQ", " 1000");
    margin.set("msR", "90");
    margin.set("msQ", "99999");
    struct Case {
        Pairs marks;
        bool with_margin;
        const char* label;
        bool black;
    } cases[] = {
            {{}, true, "資:1000(60%) 券:不限(90%)", true},           {{}, false, " ", true},
            {{{"can_mbs", "N"}}, false, "未開放 ", false},           {{{"can_mbs", "N"}}, true, "未開放() ()", false},
            {{{"crmark", "O"}}, true, "停資() 券:不限(90%)", false}, {{{"dbmark", "X"}}, false, " 停券", false},
    };
    for (const Case& c : cases) {
        // Starts as false, so the rows that expect true prove that margin_label writes the flag.
        bool black = false;
        auto stock = record(c.marks);
        // A null margin is a valid argument and means no record was found. Without marks the label
        // is then a single blank, not an empty text, which is what the form tests expect for a
        // missing record.
        EXPECT_EQ(order::margin_label(*stock, c.with_margin ? &margin : nullptr, &black), c.label);
        EXPECT_EQ(black, c.black) << c.label;
    }
}

TEST(StockEntryRules, WarningTextAndTradePrices) {
    EXPECT_EQ(order::warning_text(*record({{"mark_w", "2"}, {"mark_t", "0"}, {"mark_u", "1"}})),
              "再次處置股票, 特殊異常股票 (請注意交易風險)!");
    EXPECT_EQ(order::warning_text(*record({{"sup_state", "S"}, {"mark_w", "3"}})),
              "暫停交易股票 , 彈性(其他)處置股票 (請注意交易風險)!");
    // A mark of "0" counts as no mark, so no warning text comes back, not even the closing phrase.
    EXPECT_EQ(order::warning_text(*record({{"mark_w", "0"}})), "");
    EXPECT_EQ(order::price_text(35.55f), "35.55");
    EXPECT_EQ(order::price_text(47.3f), "47.30");
    // The dashes go and the name after the number is cut: 4 + 6 + 1 characters give the 11 of
    // "9A951234567". An account too short for that gives an empty key rather than a partial one.
    EXPECT_EQ(order::account_key("9A95-123456-7王小明"), "9A951234567");
    EXPECT_EQ(order::account_key("9A95-1"), "");
}

TEST_F(StockEntryTest, TypingAnIdLooksUpOnlyAWholeIdAndQueriesTheMarginOnce) {
    EntryForm f(EntryRules::quick_box());
    for (const char* t : {"2", "23", "233"}) {
        // Each setText stands for a keystroke and runs the entry. Partial ids must leave the
        // record null and send nothing, or typing one id would cost several margin queries.
        f.stock->setText(t);
        EXPECT_EQ(f.state.stockRec, nullptr) << t;
        EXPECT_EQ(f.name->Caption(), "");
    }
    EXPECT_EQ(margin_requests(), 0);
    f.stock->setText("2330");
    ASSERT_NE(f.state.stockRec, nullptr);
    EXPECT_EQ(f.name->Caption(), "台積電");
    EXPECT_EQ(f.unit->Caption(), "1000");
    EXPECT_EQ(f.unit_cap->Caption(), "股");
    EXPECT_EQ(f.quantity->Text(), "1");
    EXPECT_FALSE(f.state.isClose);
    EXPECT_EQ(margin_requests(), 1);
    // The fixture files 2330 under finance number F01; the account has none, so
    // the box looks under "XX" and then "01" to "04" and finds no record.
    EXPECT_EQ(f.info->Caption(), " ");

    // A blank and lower case are mended in the edit; the nested entry and the
    // outer one share one query.
    peer->clear_requests();
    // Trimming writes "2317" back into the edit, which fires OnChange again inside the first run.
    // One request in total shows that the two runs do not both query.
    f.stock->setText(" 2317 ");
    EXPECT_EQ(f.stock->Text(), "2317");
    EXPECT_EQ(margin_requests(), 1);
    EXPECT_EQ(f.mark_m->Caption(), "平空");
    EXPECT_EQ(f.id_cd_ag->Caption(), "買賣沖");
    // Its warning once, not again for the same stock.
    EXPECT_EQ(boxes->texts(), std::vector<std::string>{"再次處置股票, 特殊異常股票 (請注意交易風險)!"});
    f.entry->run();
    EXPECT_EQ(boxes->texts().size(), 1u);

    // Text that goes on past a known id must drop the previous stock entirely, its labels
    // included, so that no order is read against a stale name.
    f.stock->setText("2317X99");
    EXPECT_EQ(f.state.stockRec, nullptr);
    EXPECT_EQ(f.name->Caption(), "");
    EXPECT_EQ(f.mark_m->Caption(), "");
}

TEST_F(StockEntryTest, MarginRecordUnderTheAccountsFinanceNumber) {
    // The key is the form account_key() makes of the account text. With F01 on file the lookup
    // matches the fixture's margin record, where the test above ended with a blank label.
    MyAccInfo::instance()->set_value("9A951234567", "finance_no", "F01");
    EntryForm f(EntryRules::quick_box());
    f.stock->setText("2330");
    EXPECT_EQ(f.info->Caption(), "資:1000(60%) 券:500(90%)");
    EXPECT_EQ(f.info->Font()->Color, clBlack);
    // The staging box looks under "00" only.
    MyStockMargin::instance()->clear_data();
    EntryForm s(EntryRules::staging_box());
    s.stock->setText("2330");
    EXPECT_EQ(s.info->Caption(), " ");
    MyGVar::instance()->set("TEST_EV", "Y");
    peer->clear_requests();
    // A different id, so a missing request comes from the test environment setting and not from
    // the stock being unchanged.
    s.stock->setText("2317");
    EXPECT_EQ(margin_requests(), 0);
}

TEST_F(StockEntryTest, PriceOfEachButtonAcrossTheDay) {
    trade_at("2330", 20.5f);
    // After the close the limits come from the last trade and are rounded inward to the band. For
    // 20.5 the upper one is 22.55, cut to 22.50, and the lower one 18.45, raised to 18.50. With no
    // trade there is nothing to compute from: the price stays empty, yet the button's colour is
    // still applied.
    struct Case {
        const char* time;
        const char* mode;
        bool traded;
        const char* price;
        TColor colour;
    } cases[] = {
            // 2330 is on the older band table: 0.1 between 10 and 50.
            {"10:00:00", "漲", true, "22.00", 65979},   {"10:00:00", "跌", true, "18.00", 103681},
            {"10:00:00", "現", true, "20.50", clWhite}, {"10:00:00", "市", true, "0", 55295},
            {"10:00:00", "", true, "", clWhite},        {"15:00:00", "漲", true, "22.50", 65979},
            {"15:00:00", "跌", true, "18.50", 103681},  {"15:00:00", "漲", false, "", 65979},
            {"08:00:00", "漲", false, "22.00", 65979},  // the morning takes today's limits
    };
    for (const Case& c : cases) {
        // Drops the trade of the row before, which would otherwise give the untraded rows a price.
        MyStockOther::instance()->clear_data("");
        if (c.traded) trade_at("2330", 20.5f);
        server_at(c.time);
        EntryForm f(EntryRules::quick_box());
        // The mode and the clock have to be set before the id is typed, because typing is what
        // computes the price.
        f.state.priceMode = c.mode;
        f.stock->setText("2330");
        EXPECT_EQ(f.price->Text(), c.price) << c.time << " " << c.mode;
        EXPECT_EQ(f.price->Color(), c.colour) << c.time << " " << c.mode;
    }
}

TEST_F(StockEntryTest, NextSessionLimitsOnThePriceGrid) {
    server_at("15:00:00");
    // Worked at 10 percent, 47.3 gives 52.03 and 42.57, which go inward to 52.00 and 42.60. An
    // empty or non-numeric percentage falls back to 10; "5" turns 100 into 105.00 and 95.00.
    struct Case {
        float last;
        const char* per;
        const char* up;
        const char* dn;
    } cases[] = {
            {100.0f, "", "110.00", "90.00"},
            {47.3f, "", "52.00", "42.60"},
            {47.3f, "x", "52.00", "42.60"},  // not a number: 10 percent
            {100.0f, "5", "105.00", "95.00"},
    };
    for (const Case& c : cases) {
        MyGVar::instance()->set("MAX_UPDN_PER", c.per);
        trade_at("2317", c.last);
        EntryForm f(EntryRules::quick_box());
        f.stock->setText("2317");
        // The entry writes the next session's values into the shared stock record, beside today's,
        // so they are read from the store and not from the form.
        NameValue* rec = MyStockBase::instance()->get("2317");
        EXPECT_EQ(rec->get("clUp"), c.up) << c.last;
        EXPECT_EQ(rec->get("clDn"), c.dn) << c.last;
        EXPECT_EQ(rec->get("clyClose"), order::price_text(c.last));
    }
    // Without limits the next session keeps today's.
    trade_at("9999", 100.0f);
    EntryForm f(EntryRules::quick_box());
    f.stock->setText("9999");
    // Ten percent on the trade at 100 would give 110.00; keeping 9995.00 shows that the stock
    // still counts as one without limits.
    EXPECT_EQ(MyStockBase::instance()->get_value("9999", "clUp"), "9995.00");
}

TEST_F(StockEntryTest, NoLimitStockRefusesLimitButtonsByEachBoxsThreshold) {
    add({{"stock_id", "9950"}, {"stock_name", "高價"}, {"MT", "1"}, {"UD", "1"}, {"Up", "9950.00"}, {"Dn", "0.01"}});
    for (bool staging : {false, true}) {
        // The check below compares the whole list of boxes, so the list has to be empty at the
        // start of each round.
        boxes->clear();
        EntryForm f(staging ? EntryRules::staging_box() : EntryRules::quick_box());
        // A recognisable old price: if the button is refused, this text must stay. It is written
        // before the mode is set, because with tick_pricing still false the change clears the
        // mode.
        f.price->setText("12.00");
        f.tick_pricing = true;
        f.state.priceMode = "漲";
        f.stock->setText("9950");
        // Above 9900 the quick box sees no limits; the staging box needs 9990.
        if (staging) {
            EXPECT_EQ(f.price->Text(), "9950.00");
        } else {
            EXPECT_EQ(f.price->Text(), "12.00");
            EXPECT_EQ(boxes->texts(), std::vector<std::string>{"此股票為 [無漲跌幅限制] 之股票 !"});
        }
    }
}

TEST_F(StockEntryTest, IntradayOddLotIdsAndTheStagingFallback) {
    EntryForm f(EntryRules::quick_box());
    f.item[3]->setChecked(true);
    f.stock->setText("2330");
    // With the intraday odd-lot type checked, the entry completes the id to the record that
    // carries the ".BT" suffix, and the unit becomes 1 share in place of 1000.
    EXPECT_EQ(f.stock->Text(), "2330.BT");
    ASSERT_NE(f.state.stockRec, nullptr);
    EXPECT_EQ(f.unit->Caption(), "1");
    f.stock->setText("1101");  // no odd-lot record: left alone, not looked up
    EXPECT_EQ(f.stock->Text(), "1101");
    EXPECT_EQ(f.state.stockRec, nullptr);
    EXPECT_TRUE(f.item[3]->Checked());

    EntryForm s(EntryRules::staging_box());
    // The same id and item type as above, now under the staging rules: the box tells the user,
    // moves the choice to the after-hours odd lot and carries on with the plain id.
    s.item[3]->setChecked(true);
    s.stock->setText("1101");
    EXPECT_EQ(boxes->texts().back(), "此股票無 [盤中零股] 交易 !");
    EXPECT_TRUE(s.item[2]->Checked());
    ASSERT_NE(s.state.stockRec, nullptr);  // looked up as an after-hours odd lot
}

TEST_F(StockEntryTest, EmergingStockSwitchesFixedPriceToBoardLot) {
    EntryForm f(EntryRules::quick_box());
    f.item[1]->setChecked(true);
    f.stock->setText("6666");
    // Fixed price does not apply to an emerging stock, so the choice moves to board lot as the
    // button is disabled; otherwise a disabled type would remain selected.
    EXPECT_TRUE(f.item[0]->Checked());
    EXPECT_FALSE(f.item[1]->Enabled());
    EXPECT_FALSE(f.item[3]->Enabled());
    EXPECT_FALSE(f.trade[1]->Enabled());
    EXPECT_EQ(f.info->Caption(), "(興櫃)");
    EXPECT_EQ(f.item[2]->Caption(), "零股");
    EXPECT_EQ(margin_requests(), 0);
    // The changes for the emerging stock must be undone by the next ordinary one, both the enabled
    // state and the caption of the odd-lot button.
    f.stock->setText("2330");
    EXPECT_TRUE(f.item[1]->Enabled());
    EXPECT_EQ(f.item[2]->Caption(), "盤後零股");
}

TEST_F(StockEntryTest, PriceFromTheTradeRegistersAndAnotherEntryLeaves) {
    trade_at("2330", 20.5f);
    EntryForm f(EntryRules::quick_box());
    f.state.priceMode = "現";
    f.stock->setText("2330");
    EXPECT_EQ(f.price->Text(), "20.50");
    EXPECT_TRUE(f.state.tickReg);
    // Comparing the whole list shows one registration for one typed id. The id is passed with a
    // trailing comma, as a list of one.
    EXPECT_EQ(regs, std::vector<std::string>{"2330,"});
    // Not a known stock, so the entry has nothing to follow and must remove the registration it
    // holds.
    f.stock->setText("23301234");
    EXPECT_FALSE(f.state.tickReg);
    EXPECT_EQ(regs.back(), "-");
}

TEST_F(StockEntryTest, TradeAfterTheCloseRecomputesPricesWithoutQuerying) {
    server_at("15:00:00");
    trade_at("2317", 100.0f);
    EntryForm f(EntryRules::quick_box());
    f.stock->setText("2317");
    EXPECT_EQ(margin_requests(), 1);
    f.state.priceMode = "漲";
    trade_at("2317", 50.0f);
    // Without this the price written by refresh_prices() would count as typed and clear the mode
    // that is checked below.
    f.tick_pricing = true;
    // Stands for a new trade arriving while the stock stays the same. The limit follows it, 50
    // plus 10 percent being 55.00, while the request count and the warning count stay at one.
    f.entry->refresh_prices();
    EXPECT_EQ(f.price->Text(), "55.00");
    EXPECT_EQ(f.state.priceMode, "漲");
    EXPECT_EQ(margin_requests(), 1);
    EXPECT_EQ(boxes->texts().size(), 1u);  // the warning of 2317, once
}

TEST_F(StockEntryTest, GoldIdsCountInMoneyWhereTheyAreLookedUp) {
    add({{"stock_id", "AU9999"}, {"stock_name", "黃金"}, {"MT", "1"}, {"Up", "2200.00"}, {"Dn", "1800.00"}});
    // The quick box looks up only ids that begin with a digit.
    EntryForm quick(EntryRules::quick_box());
    quick.stock->setText("au9999");
    // The upper-casing happens even though the lookup is then refused, so the two steps are
    // separate.
    EXPECT_EQ(quick.stock->Text(), "AU9999");
    EXPECT_EQ(quick.state.stockRec, nullptr);
    EntryForm staging(EntryRules::staging_box());
    staging.stock->setText("AU9999");
    ASSERT_NE(staging.state.stockRec, nullptr);
    EXPECT_EQ(staging.unit_cap->Caption(), "錢");
}

namespace {

// A page of the shell, as far as the entry looks for one: its class name.
class TfrmPanel : public TForm {
    VCL_CLASS(TfrmPanel, TForm)
public:
    TfrmPanel() : TForm(nullptr) {}
};

// A quote form of the page that records what it was given.
class TfrmStockQPT : public LumoraForm {
    VCL_CLASS(TfrmStockQPT, LumoraForm)
public:
    TfrmStockQPT(TComponent* owner, TPanel* host) : LumoraForm(owner, host) {}
    void Update_Form(NameValue*) override {}
    // Data and show calls share one list, so the test can see that the text is given before the
    // form is shown.
    void set_Data(const std::string& text) override { given.push_back(text); }
    void show_Data() override { given.push_back("shown"); }
    std::vector<std::string> given;
};

}  // namespace

TEST_F(StockEntryTest, PageQuoteFormGetsTheStockUnlessItAlreadyShowsIt) {
    TfrmPanel page;
    auto* host = new TPanel(&page);
    host->setParent(&page);
    auto* quote_host = new TPanel(&page);
    quote_host->setParent(&page);
    auto* quote = new TfrmStockQPT(&page, quote_host);
    // Answers for this page and this form name alone, and null otherwise. The lambda refers to
    // locals of the test, so it must be removed before they go.
    forms::shell().find_panel_of_form = [&](TWinControl* p, const std::string& name) -> TPanel* {
        return p == &page && name == "StockQPT" ? quote_host : nullptr;
    };
    {
        EntryForm f(EntryRules::quick_box());
        // The entry finds the page through the form's parents, so the form has to be placed before
        // the id is typed.
        f.setParent(host);
        f.stock->setText("2330");
        EXPECT_EQ(quote->given, (std::vector<std::string>{"2330", "shown"}));
        // The quote page tells it shows 2330: the quick box leaves it alone.
        MyGVar::instance()->set("QPT_SET_DATA2330", "2330");
        // Leaves the stock first, so that typing 2330 again is a real change and the unchanged
        // count is due to the global set above.
        f.stock->setText("");
        f.stock->setText("2330");
        EXPECT_EQ(quote->given.size(), 2u);
        // Not on a page: no link at all.
        f.setParent(nullptr);
        MyGVar::instance()->set("QPT_SET_DATA2330", "");
        f.stock->setText("2317");
        EXPECT_EQ(quote->given.size(), 2u);
    }
    // The shell is shared by the process, and this hook holds references to page and quote_host,
    // which end with this test.
    forms::shell().find_panel_of_form = nullptr;
    // SetUp does not reset this global, so the test has to clear it itself, or a later form would
    // take 2330 as already shown.
    MyGVar::instance()->set("QPT_SET_DATA2330", "");
}
